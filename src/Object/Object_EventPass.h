#pragma once
// The pass over one event of every object, inline for its hot path: the
// files that run passes include it (the object area and the step), the rest
// only Object/Object_Event.h.
#include <cstdint>
#include <type_traits>

#include "Code/Code_Record.h"
#include "Code/VM_Exec.h"
#include "Object/Object_Event.h"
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
    ObjectEventNow& now = Object_EventNow.Mut<"Object">();
    now.object = m_savedObject;
    now.type = m_savedType;
    now.number = m_savedNumber;
    now.depth = m_savedDepth;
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

// Event_PerformAllInPass for the instances that pred takes.
template <class Pred>
void Event_PerformAllIf(int32_t type, int32_t number, uint64_t pass, Pred pred) {
  Object_ForEachWithEvent(type, number, [=](CGameObject* o) { EventPassRun(o, type, number).Run(pass, pred); });
}
