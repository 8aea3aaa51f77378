#pragma once
// Objects and their events.
//
// An object has up to 12 event types, each holding its events by number
// (null where the object has none), a parent (-1 none), the list of its own
// instances in the order they were added and the list of the instances of
// it and all its descendants in creation order.
#include "Platform/Platform_AreaState.h"
#include <cstddef>
#include <cstdint>

#include "Object/Object_List.h"

struct CCode;
struct CObjInstance;

constexpr int EVENT_TYPE_COUNT = 12;
enum EventType : int32_t {
  EVENT_CREATE = 0,
  EVENT_DESTROY = 1,
  EVENT_ALARM = 2,
  EVENT_STEP = 3,
  EVENT_COLLISION = 4,  // number: the other object
  EVENT_KEYBOARD = 5,   // number: key code 8..255, 0 no key, 1 any key
  EVENT_MOUSE = 6,
  EVENT_OTHER = 7,
  EVENT_DRAW = 8,
  EVENT_KEYPRESS = 9,
  EVENT_KEYRELEASE = 10,
};
// Step event numbers.
constexpr int32_t STEP_NORMAL = 0, STEP_BEGIN = 1, STEP_END = 2;
// Other event numbers.
enum OtherEvent : int32_t {
  OTHER_OUTSIDE_ROOM = 0,
  OTHER_BOUNDARY = 1,
  OTHER_GAME_START = 2,
  OTHER_GAME_END = 3,
  OTHER_ROOM_START = 4,
  OTHER_ROOM_END = 5,
  OTHER_NO_LIVES = 6,
  OTHER_ANIMATION_END = 7,
  OTHER_PATH_END = 8,
  OTHER_NO_HEALTH = 9,
  OTHER_USER0 = 10,  // user event n is 10 + n, n 0..15
  OTHER_CLOSE_BUTTON = 30,
  OTHER_OUTSIDE_VIEW0 = 40,
  OTHER_BOUNDARY_VIEW0 = 50,
  OTHER_ANIMATION_UPDATE = 58,
  OTHER_ASYNC_FIRST = 60,
};
// Draw event numbers.
constexpr int32_t DRAW_NORMAL = 0, DRAW_GUI = 64, DRAW_BEGIN = 72, DRAW_END = 73, DRAW_GUI_BEGIN = 74,
                  DRAW_GUI_END = 75;
constexpr int INSTANCE_ALARM_COUNT = 12;

// The code of one object event.
class CEvent {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CCode* m_code = nullptr;   // the unit of the code table, or null
  int32_t m_codeIndex = -1;  // -1 when the event has no code

  // Compiles the event's code when it carries source (and no compiled
  // function): the unit is named "Object.%s.%s.%d" (object name, short
  // event name, action number). On failure the last error is shown under
  // "COMPILATION ERROR in code action".
  bool Compile(int32_t object, int32_t type, int32_t number, int32_t action);
  void Clear() {}
};

struct EventSlot {
  int32_t count;    // numbers 0..count-1
  CEvent** events;  // managed; null where the object has no such event
};

// Counts changes of objects' events and parents; the per-event lists
// remember the count they were built at. It counts on through a restart
// (kept), so that no list built before it looks current after.
struct ObjectEventsKept {
  uint32_t version = 0;
  bool operator==(const ObjectEventsKept&) const = default;
};
extern AreaState<ObjectEventsKept, "Object"> Object_EventsKept;
inline constexpr const uint32_t& Object_EventsVersion = Object_EventsKept->version;

class CGameObject {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CGameObject(int32_t index, const char* name);
  ~CGameObject();
  CGameObject(const CGameObject&) = delete;
  CGameObject& operator=(const CGameObject&) = delete;

  // The event (type, number) of this object alone, null when none; reports
  // "Invalid event argument" for a type above 11 or a number below 0.
  CEvent* GetEvent(int32_t type, int32_t number);
  // The same without the report.
  CEvent* EventAt(int32_t type, int32_t number) const {
    if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0 || number >= m_events[type].count) return nullptr;
    return m_events[type].events[number];
  }
  // Puts an event in place (the object owns it; an old one is deleted).
  void SetEvent(int32_t type, int32_t number, CEvent* event);
  // Whether index is one of this object's ancestors.
  bool IsChildOf(int32_t index) const;
  // Appends a new instance to its object's own list and to the lists of
  // the object and every ancestor.
  void AddInstance(CObjInstance* inst);

  bool Solid() const { return (m_flags & 1) != 0; }
  bool Visible() const { return (m_flags & 2) != 0; }
  bool Persistent() const { return (m_flags & 4) != 0; }

  int32_t m_index;
  char* m_name;      // managed
  uint32_t m_flags;  // bit 0 solid, bit 1 visible, bit 2 persistent
  int32_t m_sprite = -1, m_mask = -1, m_depth = 0;
  int32_t m_parent = -1;                  // -1 none
  CGameObject* m_parentObject = nullptr;  // set by Object_LinkParents
  // Physics properties.
  bool m_usesPhysics = false;
  int32_t m_shape = 1, m_group = 0;
  float m_density = 0.5f, m_restitution = 0.1f, m_linearDamping = 0.1f, m_angularDamping = 0.1f,
        m_friction = 0.2f;
  bool m_sensor = false, m_awake = true, m_kinematic = false;
  int32_t m_pointCount = 0;
  float* m_points = nullptr;  // managed: x, y pairs

  EventSlot m_events[EVENT_TYPE_COUNT] = {};
  InstanceList m_instances;           // own instances, in the order added
  InstanceList m_instancesRecursive;  // of this object and its descendants
  bool m_listsDirty = false;          // an instance left; compact before the next walk
  // The running room's deactivated instances whose object this is (in no
  // particular order; each one's parkedObject names this object while it
  // counts), so that switching an object's instances on walks them alone.
  InstanceList m_parked;
  bool m_parkedDirty = false;  // one left; compacted with the other lists
};
