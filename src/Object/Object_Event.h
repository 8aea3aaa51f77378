#pragma once
// Performing events.
//
// An event (type, number) is looked up on an object and then up its
// parents (collision events also try the ancestors of the object whose
// index is the number); the first object that has it runs it with the
// given self and other. While it runs it is the current event: its object,
// type and number (event_object, event_type, event_number), restored after.
// At most 32 events nest; the 33rd is not run and is the fatal error
// "PerformEvent recursion depth failure - check for infinite loops, check
// objects for parenting".
#include <cstdint>

#include "Platform/Platform_AreaState.h"

struct CObjInstance;
class CGameObject;

constexpr int EVENT_MAX_NESTING = 32;

// Performs event (type, number) of the instance's object with inst as self.
// Nothing happens while a room change is pending, except the create event
// of a persistent instance.
void Event_Perform(CObjInstance* inst, CObjInstance* other, int32_t type, int32_t number);
// The same, looking the event up from the given object.
void Event_PerformObject(CObjInstance* inst, CObjInstance* other, int32_t object, int32_t type, int32_t number);
// Looks up from the given object and performs whatever room change is
// pending.
void PerformEvent(CObjInstance* inst, CObjInstance* other, int32_t object, int32_t type, int32_t number);

// Whether the instance's object or an ancestor has the event.
bool Event_Has(const CObjInstance* inst, int32_t type, int32_t number);

// The current event (object -1, type -1, number -1 outside every event)
// and the events in progress.
struct ObjectEventNow {
  int32_t object = -1, type = -1, number = -1;
  int32_t depth = 0;
  bool operator==(const ObjectEventNow&) const = default;
};
extern AreaState<ObjectEventNow, "Object"> Object_EventNow;
inline constexpr const int32_t& Event_CurrentObject = Object_EventNow->object;
inline constexpr const int32_t& Event_CurrentType = Object_EventNow->type;
inline constexpr const int32_t& Event_CurrentNumber = Object_EventNow->number;
inline constexpr const int32_t& Event_Depth = Object_EventNow->depth;
// Puts the running event and the depth as an event in progress leaves them:
// a pass started from inside an event (tests of the nesting).
void Event_SetCurrent(int32_t object, int32_t type, int32_t number, int32_t depth);
// True while an event runs, with its object, type and number.
bool Event_GetCurrent(int32_t* object, int32_t* type, int32_t* number);

// action_inherited / event_inherited: runs the current event as the parent
// of the running event's object defines it (looked up from the parent
// upwards), with the same self and other; while it runs, the object found
// counts as the running object. Nothing without a current event or parent.
void Event_Inherited(CObjInstance* self, CObjInstance* other);
// event_user(n): other event 10 + n of self's object, at once.
void Event_User(CObjInstance* self, CObjInstance* other, int32_t n);

// Every live instance of the objects that have event (type, number), object
// by object in ascending index and each object's own instances in the order
// they were added, self = other = the instance. Instances made during the
// pass, removed and deactivated ones are skipped.
void Event_PerformAll(int32_t type, int32_t number);
// The same inside a pass already begun (Instance_BeginPass gave pass).
// Event_PerformAllIf (Object/Object_EventPass.h) skips the instances a
// predicate refuses too.
void Event_PerformAllInPass(int32_t type, int32_t number, uint64_t pass);

// The event (type, number) as found from object start up its parents, with
// the object that has it in *owner; null when none has it.
class CEvent;
CEvent* Event_Find(CGameObject* start, int32_t type, int32_t number, CGameObject** owner);
// Runs an event found by Event_Find as Event_Perform would (the room-change
// hold is the caller's to check).
void Event_Run(CObjInstance* inst, CObjInstance* other, CGameObject* owner, CEvent* ev, int32_t type,
               int32_t number);
// Whether a pending room change holds the event back from the instance.
bool Event_HeldBack(const CObjInstance* inst, int32_t type);

// Installs the event context of runtime error reports (object, event name,
// action) into the error reporter.
void Event_InstallErrorContext();
// Back to no event (tests, the restart loop).
void Event_Reset();
