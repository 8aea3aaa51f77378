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

// The current event (object -1, type -1, number -1 outside every event).
extern int32_t Event_CurrentObject, Event_CurrentType, Event_CurrentNumber;
// Events in progress.
extern int32_t Event_Depth;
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
// The same inside a pass already begun (Instance_BeginPass gave pass); the
// instances a predicate refuses are skipped too.
void Event_PerformAllInPass(int32_t type, int32_t number, uint64_t pass);
template <class Pred>
void Event_PerformAllIf(int32_t type, int32_t number, uint64_t pass, Pred pred);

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

// ---------------------------------------------------------------------------
#include <type_traits>

#include "Code/Code_Record.h"
#include "Code/VM_Exec.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Session/Session_State.h"

// The predicate of the passes that take every instance.
struct Event_EveryInstance {
  bool operator()(const CObjInstance*) const { return true; }
};

// One object's part of a pass: performs the object's event on its live
// instances that were there when the pass began and that pred takes, as
// Event_Perform would, in list order. The event is looked up once, and again
// only when events or parents change during the pass. A compiled event is
// called directly: the current event (object, type, number, depth) is set
// when the first instance runs and stays set from one instance to the next
// (every event that nests restores it); it is put back before anything else
// runs (an instance that needs the general way, the predicate) and when the
// object is done.
class EventPassRun {
 public:
  EventPassRun(CGameObject* object, int32_t type, int32_t number);
  ~EventPassRun() { Leave(); }
  EventPassRun(const EventPassRun&) = delete;
  EventPassRun& operator=(const EventPassRun&) = delete;

  template <class Pred>
  void Run(uint64_t pass, Pred pred);

 private:
  bool Enter();
  void Leave() {
    if (!m_entered) return;
    m_entered = false;
    Event_CurrentObject = m_savedObject;
    Event_CurrentType = m_savedType;
    Event_CurrentNumber = m_savedNumber;
    Event_Depth = m_savedDepth;
  }
  void Find();
  void PerformGeneral(CObjInstance* inst);

  CGameObject* m_object;
  int32_t m_type, m_number;
  CGameObject* m_owner = nullptr;
  CEvent* m_event = nullptr;
  EventFunction m_native = nullptr;  // the event's compiled function, if it has one
  uint32_t m_version = 0;
  bool m_entered = false;
  int32_t m_savedObject = -1, m_savedType = -1, m_savedNumber = -1, m_savedDepth = 0;
};

template <class Pred>
void EventPassRun::Run(uint64_t pass, Pred pred) {
  CGameObject* const o = m_object;
  // Kept in registers across the calls; refreshed after the general way.
  EventFunction native = m_native;
  uint32_t version = m_version;
  // The count is read afresh: instances made during the pass are appended
  // (and skipped by their serial).
  for (int32_t i = 0; i < o->m_instances.Count(); ++i) {
    CObjInstance* inst = o->m_instances.At(i);
    // The instances lie apart in memory: ask early for one a few ahead (and
    // for the position and box lines a predicate reads).
    if (i + 16 < o->m_instances.Count()) {
      const char* ahead = reinterpret_cast<const char*>(o->m_instances.At(i + 16));
      __builtin_prefetch(ahead);
      if constexpr (!std::is_same_v<Pred, Event_EveryInstance>) {
        __builtin_prefetch(ahead + 64);
        __builtin_prefetch(ahead + 128);
      }
    }
    if (!inst->Live() || Instance_MadeAfter(inst, pass)) continue;
    if constexpr (!std::is_same_v<Pred, Event_EveryInstance>) {
      Leave();  // the predicate sees no event of the pass as current
      if (!pred(inst)) continue;
    }
    // Whatever needs more than the plain call goes the general way: an
    // instance that changed object, changed events, a pending room change,
    // the profiler sampling, the nesting limit.
    if (__builtin_expect(native && inst->object == o && version == Object_EventsVersion && New_Room == ROOM_NONE &&
                             !VM_Sampling() && (m_entered || Enter()),
                         1)) {
      Code_ClearPendingError();
      CObjInstance* self = inst;  // the event may move its own self and other
      CObjInstance* other = inst;
      native(&self, &other);
      continue;
    }
    Leave();
    PerformGeneral(inst);
    native = m_native;
    version = m_version;
  }
  Leave();
}

template <class Pred>
void Event_PerformAllIf(int32_t type, int32_t number, uint64_t pass, Pred pred) {
  Object_ForEachWithEvent(type, number, [=](CGameObject* o) { EventPassRun(o, type, number).Run(pass, pred); });
}
