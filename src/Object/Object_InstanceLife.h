#pragma once
// Making, finding, destroying, (de)activating and freeing instances.
#include <cstdint>

#include "Object/Object_Instance.h"
#include "Platform/Platform_AreaState.h"
#include "Platform/Platform_Hash.h"

// The counter whose value each new instance keeps as its serial. A pass that
// must skip instances made during it takes the value and advances it
// (Instance_BeginPass); instances whose serial is greater were made later.
// It counts on through a restart (kept): serials are never given twice.
struct ObjectPassKept {
  uint64_t counter = 1;
  bool operator==(const ObjectPassKept&) const = default;
};
extern AreaState<ObjectPassKept, "Object"> Object_PassKept;
inline constexpr const uint64_t& Instance_PassCounter = Object_PassKept->counter;
inline uint64_t Instance_BeginPass() { return Object_PassKept.Mut<"Object">().counter++; }
inline bool Instance_MadeAfter(const CObjInstance* inst, uint64_t pass) { return inst->serial > pass; }

// The last instance id handed out; the next is one more. Ids are never
// given out twice in a run.
// Read anywhere; written only through the functions below.
struct ObjectInstanceLife {
  int32_t lastId = INSTANCE_ID_FIRST - 1;
  // Set when an instance is removed (and at a room's start), cleared by the
  // pass that frees removed instances, which skips its walk while it is clear.
  bool anyRemoved = true;
  bool operator==(const ObjectInstanceLife&) const = default;
};
extern AreaState<ObjectInstanceLife, "Object"> Object_InstanceLife;
inline constexpr const int32_t& Instance_LastId = Object_InstanceLife->lastId;
// The next id, handed out (a room's instance entry made at run time).
inline int32_t Instance_TakeId() { return ++Object_InstanceLife.Mut<"Object">().lastId; }
// An id given by a room's entries: later ids come after it.
inline void Instance_KeepIdsAbove(int32_t id) {
  if (id > Instance_LastId) Object_InstanceLife.Mut<"Object">().lastId = id;
}
// A saved game's counter, as it was saved.
void Instance_RestoreLastId(int32_t lastId);
inline constexpr const bool& Instance_AnyRemoved = Object_InstanceLife->anyRemoved;
inline void Instance_MarkRemoved() { Object_InstanceLife.Mut<"Object">().anyRemoved = true; }
// The pass that frees removed instances: whether it has any to walk for,
// cleared.
inline bool Instance_TakeRemoved() {
  const bool any = Instance_AnyRemoved;
  Object_InstanceLife.Mut<"Object">().anyRemoved = false;
  return any;
}
// Starts the id counter from the header's next free id.
void Instance_ResetIds(int32_t nextFreeId);

// The instance with that id (also a removed one, until it is freed); null
// for a negative or unknown id.
CObjInstance* Instance_Find(int32_t id);
int32_t Instance_Count();  // instances in the id table
// Enters an instance in the id table (and the fields' table of its id,
// Variable_InstanceIds, while no other instance has the id).
void Instance_TableInsert(CObjInstance* inst);

// Creates an instance of the object at (x, y) with the next id in the
// current room, runs its create event (while a room change is pending only
// for a persistent instance) and gives its body; returns its id. A missing
// object is the non-fatal error "Creating instance for non-existing object:
// %d" and -1.
int32_t Instance_Create(float x, float y, int32_t object);
// The same with a given id and no create event: the room start makes its
// instances this way. Null when the object does not exist.
CObjInstance* Instance_CreateWithId(float x, float y, int32_t object, int32_t id);

// Destroys an instance once: marks the destruction begun, runs its destroy
// event (not while a room change is pending) and marks it removed. It stays
// in memory until the room frees its removed instances.
void Instance_Destroy(CObjInstance* inst);

// Whether the target denotes a live instance: -1 self, -2 other, -3 any live
// instance of the room, an id, an object index (with its descendants);
// noone and any other negative target false.
bool Instance_Exists(CObjInstance* self, CObjInstance* other, int32_t target);

// Deactivation and activation: the flag changes at once, the move between
// the room's active and deactivated lists waits for the pending-work pass.
void Instance_Deactivate(CObjInstance* inst);
void Instance_Activate(CObjInstance* inst);
// Changes the instance's object at once; it joins the new object's lists
// in the pending-work pass (until then the target services and with-blocks
// find it through the room's changed-object list).
void Instance_ChangeObject(CObjInstance* inst, int32_t object);
// Queues the instance for re-insertion after a depth change.
void Instance_SetDepth(CObjInstance* inst, float depth);

// Copies every built-in property and variable of inst except the id into a
// new instance of its object (in the current room); with performEvent its
// create event runs. Returns the new id (-1 when inst has no object).
int32_t Instance_Copy(CObjInstance* inst, bool performEvent);

// Takes an instance out of the id table and its object's lists (which are
// marked for compaction); the room's lists are the caller's.
void Instance_Unregister(CObjInstance* inst);
// Frees one instance: out of every list and the id table, then deleted.
// The caller makes sure no walk holds it.
void Instance_Free(CObjInstance* inst);
// Frees every instance there is (end of the game).
void Instance_FreeAll();

// Calls fn for every instance of the id table (in no particular order); fn
// may free the instance it is given.
template <class Fn>
void Instance_ForEach(Fn fn);

// Recomputes the bounding box from the sprite's box (the mask sprite's when
// one is set) placed at the position with the scales and angle; without a
// sprite the box is the position.
void Compute_BoundingBox(CObjInstance* inst);

// The id table itself (the walk below).
Hash<CObjInstance>& Instance_Table();
template <class Fn>
void Instance_ForEach(Fn fn) {
  Hash<CObjInstance>& t = Instance_Table();
  for (int b = 0; b < t.BucketCount(); ++b)
    for (HashNode<CObjInstance>* n = t.Bucket(b).head; n;) {
      HashNode<CObjInstance>* next = n->next;  // fn may free n's instance
      fn(n->value);
      n = next;
    }
}
