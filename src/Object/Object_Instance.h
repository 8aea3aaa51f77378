#pragma once
// Instances.
//
// Every instance record begins with the core's InstanceHead (its variable
// slots and own variable list), so compiled code reaches its variables
// without knowing the rest. Reals are single precision, indices and ids
// 32-bit, flags bytes. An instance is live while it is neither removed nor
// deactivated.
//
// Every instance is in the id table from its creation until it is freed.
// Its object lists and the room's lists say where it takes part: the active
// list of the room (ascending depth), or the room's deactivated list.
#include "Platform/Platform_AreaState.h"
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <cstring>

#include "Code/Code_Target.h"
#include "Object/Object_Class.h"
#include "Variable/Variable_Instance.h"

class CGameObject;
class CGameRoom;
class RoomInstances;
struct CPhysicsObject;     // owned by the physics area
struct CSkeletonInstance;  // owned by the skeleton sprites
struct SpriteRect;

// The mark that an instance's box is out of date (its position, scales,
// angle, sprite or mask changed since the box was placed). It reads and is
// written as a bool; marking a box that was up to date also tells the
// spatial index (Object/Object_Index.h), whichever code marks it, so that
// the index never misses a box that may have moved. Beside it, in the same
// byte, whether the index needs no word of a move (the instance waits in
// its queue, or it holds no place in the index): a move in a frame that
// asks nothing of the index then touches nothing but this byte, in the
// record's first line.
class BoxMark {
 public:
  BoxMark& operator=(bool dirty) {
    if (dirty && !(m_bits & (kDirty | kTold))) Moved();
    m_bits = static_cast<uint8_t>((m_bits & ~kDirty) | (dirty ? kDirty : 0));
    return *this;
  }
  BoxMark& operator=(const BoxMark& other) { return *this = bool(other); }
  operator bool() const { return (m_bits & kDirty) != 0; }
  // Kept by the index (Object_Index.cpp): queued or not indexed.
  bool Told() const { return (m_bits & kTold) != 0; }
  void SetTold(bool told) { m_bits = static_cast<uint8_t>((m_bits & ~kTold) | (told ? kTold : 0)); }

 private:
  static constexpr uint8_t kDirty = 1, kTold = 2;
  void Moved();  // Object_Index.cpp: the instance holding this mark
  uint8_t m_bits = kDirty | kTold;
};

// Where the spatial index holds an instance (Object_Index.cpp keeps it).
struct IndexPlace {
  int32_t left = 0, top = 0, right = -1, bottom = -1;  // the cells of its box (none: right < left)
  int64_t pointX = 0, pointY = 0;                      // the cell of its position
  int32_t queued = -1;      // its place in the queue of boxes to bring up to date, or -1
  int32_t loose = -1;       // its place in the list of boxes held outside the cells, or -1
  int32_t loosePoint = -1;  // the same for positions
  bool indexed = false;     // in the index at all (while it is in the id table)
  bool inCells = false, pointInCells = false;
};

// The object lists an instance can be in at once, one for its object and
// each ancestor, kept with the instance (a deeper family is counted and
// searched by walking).
constexpr int INSTANCE_LIST_CHAIN = 6;

// What the spatial index and the object lists keep of an instance, in a
// block of its own beside the record: the passes over every instance of a
// step read the record's first lines, and a record kept to the size it had
// before the index keeps those passes' memory traffic as it was.
struct InstanceIndexData {
  // The objects whose lists of their own and their descendants' instances
  // hold it (m_instancesRecursive: the object it joined and its ancestors
  // then, less those whose lists dropped it since), and the count it joined
  // them at (ascending along every one of those lists, which only grow at
  // the end).
  CGameObject* listChain[INSTANCE_LIST_CHAIN] = {};
  uint8_t listChainCount = 0;
  bool listChainOverflow = false;
  uint64_t joinSerial = 0;
  IndexPlace place;
  // In managed memory like the runner's other blocks.
  static void* operator new(size_t size);
  static void operator delete(void* block);
};

constexpr int32_t INSTANCE_ID_FIRST = TARGET_INSTANCE_FIRST;
constexpr int32_t TILE_ID_FIRST = 10000000;

// Instance targets: the core's (-1 self to -7 local), and these.
constexpr int32_t TARGET_LOCAL_OR_SELF = -8;  // bytecode: the locals, else self
constexpr int32_t TARGET_NULL = -99999;       // no instance given

struct CObjInstance final {
  static void* operator new(size_t size);
  static void operator delete(void* block);

  // A new instance at (x, y) of the object: its object's sprite, mask,
  // depth and flags, motion 0, image speed and scales 1, every variable slot
  // real 0. With add it joins its object's instance lists; without, no list
  // (the temporary self of code that runs outside any instance).
  CObjInstance(float x, float y, int32_t id, int32_t objectIndex, bool add);
  ~CObjInstance();
  CObjInstance(const CObjInstance&) = delete;
  CObjInstance& operator=(const CObjInstance&) = delete;

  // Releases what the instance owns (variables, physics body, skeleton).
  void Free();
  // Alarm i (0..11); -1 outside that range.
  int32_t GetAlarm(int32_t i) const { return i >= 0 && i < INSTANCE_ALARM_COUNT ? alarms[i] : -1; }
  void SetAlarm(int32_t i, int32_t value) {
    if (i >= 0 && i < INSTANCE_ALARM_COUNT) alarms[i] = value;
  }
  // Frames of the instance's sprite (0 without one).
  int32_t GetImageNumber() const;
  void SetImageAngle(float angle);
  // Whether the room point lies in the bounding box (and, for precise masks
  // when asked, on a set pixel of the mask).
  bool CollisionPoint(float px, float py, bool precise);
  // Gives the instance its physics body when its object uses physics and
  // its sprite exists, in a room (the physics area makes none when the room
  // has no world).
  void CreatePhysicsBody(CGameRoom* room);
  // Advances along the path; true when its end was reached in this call.
  bool FollowPath();
  CSkeletonInstance* GetSkeleton();

  // Neither removed nor deactivated: the two adjacent flags read as one
  // (every pass asks this of every instance).
  bool Live() const {
    uint16_t both;
    std::memcpy(&both, reinterpret_cast<const char*>(this) + offsetof(CObjInstance, removed), sizeof both);
    return both == 0;
  }

  InstanceHead head;  // must stay the first member

  // What the per-instance passes of a step read (the walks, motion,
  // animation, event dispatch) fills the first two cache lines of the
  // record, which the pool aligns: a pass over many instances touches
  // little else.
  int32_t id;
  int32_t objectIndex;
  CGameObject* object;  // null when the index names no object
  uint64_t serial = 0;  // Instance_PassCounter when it was made
  CObjInstance* next = nullptr;  // next in the room's active list
  CObjInstance* prev = nullptr;  // previous in the active list
  bool visible = true, solid = false, persistent = false;
  bool removed = false, deactivated = false, destroyBegun = false;
  BoxMark bboxDirty;
  bool mouseOver = false;  // the mouse was over it at the last mouse pass
  // (second line: what the animation and motion passes and the placing of
  // the box read)
  float x = 0, y = 0, xprevious = 0, yprevious = 0;
  float hspeed = 0, vspeed = 0, friction = 0, gravity = 0;
  float imageIndex = 0, imageSpeed = 1;
  int32_t spriteIndex = -1;
  int32_t pathIndex = -1;
  int32_t maskIndex = -1;
  float imageXscale = 1, imageYscale = 1, imageAngle = 0;

  // (third line) The box, the depth, what the motion setters keep beside
  // the speeds, the rest of drawing, then what few passes read.
  int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
  float depth = 0;
  float speed = 0, direction = 0, gravityDirection = 270;
  float imageAlpha = 1;
  uint32_t imageBlend = 0xFFFFFF;
  float xstart = 0, ystart = 0;
  int32_t timelineIndex = -1;
  int32_t alarms[INSTANCE_ALARM_COUNT];
  // Path state (followed by the motion pass).
  int32_t pathEndAction = 0;
  float pathPosition = 0, pathPositionPrevious = 0, pathSpeed = 0, pathScale = 1, pathOrientation = 0;
  float pathXstart = 0, pathYstart = 0;
  // Timeline state.
  float timelinePosition = 0, timelineSpeed = 1;
  bool timelineRunning = false, timelineLoop = false;

  CPhysicsObject* physics = nullptr;
  CSkeletonInstance* skeleton = nullptr;

  // Bookkeeping of the lists (the room's and the objects').
  RoomInstances* room = nullptr;           // the room whose lists hold it
  CGameObject* listedObject = nullptr;     // whose instance lists hold it
  bool inActiveList = false, inDeactivatedList = false;
  bool depthQueued = false, activationQueued = false, changeQueued = false;
  // Its place in the room's active list as a number: ascending along the
  // list, so that instances found another way are put in the list's order
  // without walking it (RoomInstances::LinkActive keeps it).
  int64_t activeKey = 0;
  // While it waits in the room's deactivated list: the object whose list of
  // them holds it too (its object when it got there) and its place in the
  // room's list as a number (ascending along that list).
  CGameObject* parkedObject = nullptr;
  uint64_t parkSerial = 0;
  // Marks an instance already taken by the search that gathers them (each
  // search takes a new mark).
  uint32_t gatherMark = 0;
  // Its places in the object lists and the spatial index (never null).
  InstanceIndexData* indexData;
};

static_assert(offsetof(CObjInstance, deactivated) == offsetof(CObjInstance, removed) + 1,
              "Live reads the two flags together");

// The instance that code outside every instance runs with (room creation
// code, extension initialisation): a bare record in no list, position 0, 0,
// id 0, object index 0 (but no object record). Freed with the instances.
CObjInstance* Instance_Dummy();
void Instance_FreeDummy();

// What other areas do for instances (physics bodies, paths, skeletons).
// Empty hooks do nothing: no body is made, a path never ends.
struct InstanceHooks {
  void (*createBody)(CObjInstance* inst, CGameRoom* room) = nullptr;
  void (*destroyBody)(CObjInstance* inst) = nullptr;
  bool (*followPath)(CObjInstance* inst) = nullptr;
  CSkeletonInstance* (*makeSkeleton)(CObjInstance* inst) = nullptr;
  void (*freeSkeleton)(CObjInstance* inst) = nullptr;
  // A copied instance's pose, made from the source instance's (null when
  // it has none that still fits its sprite).
  CSkeletonInstance* (*copySkeleton)(CObjInstance* source) = nullptr;
  // The box of a skeleton sprite's bounding polygons as the instance stands;
  // false leaves the sprite's own box.
  bool (*skeletonBox)(CObjInstance* inst, SpriteRect* out) = nullptr;
};
// Wiring the areas above install at start-up: kept through a restart.
extern AreaState<InstanceHooks, "Object"> Object_InstanceHooks;
inline constexpr const InstanceHooks& Instance_Hooks = *Object_InstanceHooks;
// Fills one slot, null empties it: Instance_SetHook(&InstanceHooks::followPath, f).
template <class F>
void Instance_SetHook(F InstanceHooks::*slot, std::type_identity_t<F> call) {
  Object_InstanceHooks.Mut<"Object">().*slot = call;
}
inline void Instance_ClearHooks() { Object_InstanceHooks.Mut<"Object">() = InstanceHooks{}; }
