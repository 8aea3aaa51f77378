#pragma once
// The object table: the OBJT chunk's objects by index, and the per-event
// object lists the event passes walk.
#include "Platform/Platform_AreaState.h"
#include <cstdint>

#include "Object/Object_Class.h"
#include "Platform/MemoryManager.h"

// Reads the OBJT chunk (checked beforehand); the CODE chunk must be loaded.
bool Object_Load(const uint8_t* body, uint32_t size);
// Deletes every object and the event lists.
void Object_Free();
// The whole area as before a game was loaded: every instance freed (the
// rooms, above, are freed first), every object and event list, the event
// being run, the target flags, the instance ids from the first again. Kept:
// the hooks the areas above fill at start-up, the counters that only move
// forward (the event lists' version, the pass counter: nothing taken before
// can look current after) and Object_MarkerFlag, never cleared.
void Object_Reset();

int32_t Object_Count();
bool Object_Exists(int32_t index);
CGameObject* Object_Get(int32_t index);  // null when no object has the index
const char* Object_Name(int32_t index);  // "<undefined>" when none
int32_t Object_Find(const char* name);   // -1 when none
// A new empty object named "__newobject" and its index; returns the index.
int32_t Object_Add();
// Deletes an object; its instances keep running until they are freed.
bool Object_Delete(int32_t index);

// Set when an object entry carried bit 31 of its sprite word with bits
// 28-30 clear; never cleared (kept through a restart).
struct ObjectMarkerKept {
  bool markerFlag = false;
  bool operator==(const ObjectMarkerKept&) const = default;
};
extern AreaState<ObjectMarkerKept, "Object"> Object_MarkerKept;
inline constexpr const bool& Object_MarkerFlag = Object_MarkerKept->markerFlag;

// Resolves every object's parent record. A parent that names no object, or
// a chain that comes back to itself, is cut (reported on the debug console)
// so that every walk up the parents ends.
void Object_LinkParents();

// The start-up step "Object_Prepare()": links the parents and compiles the
// events that carry source. Each failure is shown and its unit stays
// uncompiled (it runs as nothing); false when one failed.
bool Object_Prepare();

// The per-event lists: for each (type, number) the objects that have the
// event, their own or inherited, in ascending index. Built at game start and
// rebuilt when parents or events change; the collision pair table is
// rebuilt with them.
void Object_BuildEventLists();
struct EventObjectList {
  int32_t count;
  const int32_t* objects;
};
// The objects of event (type, number); an empty list when none has it.
EventObjectList Object_EventList(int32_t type, int32_t number);
// Calls fn(object) for each object of the list of event (type, number). The
// list is copied first, so the events that run may rebuild the lists.
template <class Fn>
void Object_ForEachWithEvent(int32_t type, int32_t number, Fn fn) {
  EventObjectList list = Object_EventList(type, number);
  if (list.count <= 0) return;
  int32_t local[64];
  int32_t* copy = list.count <= 64 ? local : static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * size_t(list.count)));
  for (int32_t k = 0; k < list.count; ++k) copy[k] = list.objects[k];
  const int32_t count = list.count;
  for (int32_t k = 0; k < count; ++k)
    if (CGameObject* o = Object_Get(copy[k])) fn(o);
  if (copy != local) MemoryManager_Free(copy);
}
// Whether the lists were built after the last change of events or parents
// (a pass that only skips work by them must not trust stale lists).
bool Object_EventListsCurrent();
// The highest event number of a type that any list holds, or -1.
int32_t Object_EventListMaxNumber(int32_t type);

// One unordered pair of objects whose collision the collision pass tests:
// A (or an ancestor) has a collision event with B (or an ancestor).
struct ObjectCollisionPair {
  int32_t a, b;
  CGameObject* objectA;
  CGameObject* objectB;
};
struct ObjectCollisionPairs {
  ObjectCollisionPair* pairs = nullptr;  // managed
  int32_t count = 0;
  bool operator==(const ObjectCollisionPairs&) const = default;
};
extern AreaState<ObjectCollisionPairs, "Object"> Object_Pairs;
inline constexpr ObjectCollisionPair* const& Object_CollisionPairs = Object_Pairs->pairs;
inline constexpr const int32_t& Object_CollisionPairCount = Object_Pairs->count;
void Object_BuildCollisionPairs();

// The deactivated instances' lists of the objects: an instance that
// enters the running room's deactivated list joins its object's list;
// leaving it marks that list for compaction.
void Object_ParkInstance(CObjInstance* inst);
void Object_UnparkInstance(CObjInstance* inst);

// Calls fn(object) for the object of that index and every object that
// descends from it as the parents are now, in ascending index; nothing
// when no object has the index.
template <class Fn>
void Object_ForEachInFamily(int32_t index, Fn fn) {
  if (!Object_Exists(index)) return;
  const int32_t count = Object_Count();
  for (int32_t i = 0; i < count; ++i)
    if (CGameObject* o = Object_Get(i); o && (i == index || o->IsChildOf(index))) fn(o);
}

// Marks the lists that hold an instance for compaction (it is leaving
// them): its object's and its ancestors', and those of the objects whose
// lists it joined under other parents (a family changed since).
void Object_MarkListsDirty(CObjInstance* inst);
// Drops instances that left an object's lists (freed, deactivated, changed
// object): every object whose lists were marked is compacted.
void Object_CompactInstanceLists();
