/*
 * Finds which object in a parent chain defines an event and runs its code as the current event.
 * The performing functions check the instance, with or without the room-change hold, and share one
 * lookup; Event_Run then saves the current event, replaces it and puts it back, so nested events
 * behave like a stack. The EventPassRun methods keep a lookup for a whole pass, set the current
 * event for its direct calls and handle the instances those calls cannot. Error reports and
 * inherited events read the same Object_EventNow record.
 */
#include "Object/Object_Event.h"

#include <cstdint>

#include "Value/Value_Error.h"
#include "Code/Code_Record.h"
#include "Code/VM_Exec.h"
#include "Object/Object_EventName.h"
#include "Object/Object_EventPass.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Session/Session_State.h"

AreaState<ObjectEventNow, "Object"> Object_EventNow;

namespace {
// The writable view of the record: Event_CurrentObject, Event_Depth and the others are const
// references into it, so a write here shows through them at once.
ObjectEventNow& now = VX_OWN(Object_EventNow);
}  // namespace

namespace {

const char kRecursionFailure[] =
    "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting";

// The first object from start upwards that has the event; collision events
// also try the ancestors of the object the number names.
CEvent* Lookup(CGameObject* start, int32_t type, int32_t number, CGameObject** owner) {
  CGameObject* target = type == EVENT_COLLISION ? Object_Get(number) : nullptr;
  for (CGameObject* o = start; o; o = o->m_parentObject) {
    if (CEvent* e = o->EventAt(type, number)) {
      *owner = o;
      return e;
    }
    // Ancestors of the other object are tried before moving up from o. If object 7 has parent 3,
    // o's own event for 3 wins over an event for 7 on o's parent.
    for (CGameObject* q = target ? target->m_parentObject : nullptr; q; q = q->m_parentObject) {
      if (CEvent* e = o->EventAt(type, q->m_index)) {
        *owner = o;
        return e;
      }
    }
  }
  // A miss leaves *owner untouched, so callers set it to null beforehand.
  return nullptr;
}

}  // namespace

void Event_Run(CObjInstance* inst, CObjInstance* other, CGameObject* owner, CEvent* ev, int32_t type,
               int32_t number) {
  // Tested before anything is saved or changed, so a refused event has nothing to undo.
  if (Event_Depth >= EVENT_MAX_NESTING) {
    Code_Error_Report(kRecursionFailure, true);
    return;
  }
  int32_t savedObject = Event_CurrentObject, savedType = Event_CurrentType, savedNumber = Event_CurrentNumber;
  // The object that defines the event, not inst's own: Event_Inherited goes on from this one's
  // parent, so a chain of inherited calls climbs instead of finding the same event again.
  now.object = owner->m_index;
  now.type = type;
  now.number = number;
  ++now.depth;
  CCode* code = ev->m_code;
  if (code && code->m_nativeEvent) {
    // A compiled event gives no result and reports its own errors.
    Code_ClearPendingError();
    // Asked again after the call, because the event may itself change whether sampling is on.
    if (VM_Sampling()) {
      VM_Profiler.begin(1, code->m_index);
      code->m_nativeEvent(&inst, &other);
      if (VM_Sampling()) VM_Profiler.end();
    } else {
      code->m_nativeEvent(&inst, &other);
    }
  } else {
    ScriptValue result = Value_MakeUndefined();
    bool ok = Code_Execute(inst, other, code, &result);
    ReleaseValue(&result);
    // Reported before the restore below, while the error context still names this event.
    if (!ok) Code_Error_Report(Code_LastError ? Code_LastError : "", false);
  }
  --now.depth;
  now.object = savedObject;
  now.type = savedType;
  now.number = savedNumber;
}

CEvent* Event_Find(CGameObject* start, int32_t type, int32_t number, CGameObject** owner) {
  return Lookup(start, type, number, owner);
}

// While a room change is pending only the create event of a persistent
// instance runs.
bool Event_HeldBack(const CObjInstance* inst, int32_t type) {
  return New_Room != ROOM_NONE && !(type == EVENT_CREATE && inst->persistent);
}

namespace {

// A null start, from an index without an object, finds no event and does nothing.
void Perform(CObjInstance* inst, CObjInstance* other, CGameObject* start, int32_t type, int32_t number) {
  CGameObject* owner = nullptr;
  if (CEvent* ev = Lookup(start, type, number, &owner)) Event_Run(inst, other, owner, ev, type, number);
}

bool ErrorContext_(ErrorContext* ctx) {
  if (Event_Depth <= 0) return false;
  ctx->objectName = Object_Name(Event_CurrentObject);
  ctx->eventName = Event_LongName(Event_CurrentType, Event_CurrentNumber);
  ctx->action = 0;
  return true;
}

}  // namespace

void Event_Perform(CObjInstance* inst, CObjInstance* other, int32_t type, int32_t number) {
  if (!inst || Event_HeldBack(inst, type)) return;
  Perform(inst, other, inst->object, type, number);
}

void Event_PerformObject(CObjInstance* inst, CObjInstance* other, int32_t object, int32_t type, int32_t number) {
  if (!inst || Event_HeldBack(inst, type)) return;
  Perform(inst, other, Object_Get(object), type, number);
}

void PerformEvent(CObjInstance* inst, CObjInstance* other, int32_t object, int32_t type, int32_t number) {
  if (!inst) return;
  Perform(inst, other, Object_Get(object), type, number);
}

bool Event_Has(const CObjInstance* inst, int32_t type, int32_t number) {
  CGameObject* owner = nullptr;
  return inst && Lookup(inst->object, type, number, &owner) != nullptr;
}

bool Event_GetCurrent(int32_t* object, int32_t* type, int32_t* number) {
  if (Event_Depth <= 0) return false;
  *object = Event_CurrentObject;
  *type = Event_CurrentType;
  *number = Event_CurrentNumber;
  return true;
}

void Event_Inherited(CObjInstance* self, CObjInstance* other) {
  if (Event_Depth <= 0 || !self) return;
  CGameObject* running = Object_Get(Event_CurrentObject);
  if (!running || !running->m_parentObject) return;
  // Type and number are passed by value, so they hold when Event_Run overwrites the current event.
  Event_PerformObject(self, other, running->m_parentObject->m_index, Event_CurrentType, Event_CurrentNumber);
}

void Event_User(CObjInstance* self, CObjInstance* other, int32_t n) {
  // Added in 64 bits so that a huge n cannot wrap: n = 3 gives 13, while n = -11 gives -1 and is
  // dropped.
  int64_t number = int64_t(n) + OTHER_USER0;
  if (number < 0 || number > INT32_MAX) return;
  Event_Perform(self, other, EVENT_OTHER, int32_t(number));
}

void Event_PerformAll(int32_t type, int32_t number) { Event_PerformAllInPass(type, number, Instance_BeginPass()); }

void Event_PerformAllInPass(int32_t type, int32_t number, uint64_t pass) {
  Event_PerformAllIf(type, number, pass, Event_EveryInstance{});
}

EventPassRun::EventPassRun(CGameObject* object, int32_t type, int32_t number)
    : m_object(object), m_type(type), m_number(number) {
  Find();
}

void EventPassRun::Find() {
  m_owner = nullptr;
  m_event = Lookup(m_object, m_type, m_number, &m_owner);
  m_version = Object_EventsVersion;
  // Null when there is no event, no code or no compiled function; Run then sends its instances to
  // PerformGeneral.
  m_native = m_event && m_event->m_code ? m_event->m_code->m_nativeEvent : nullptr;
}

// Needs a found event, as m_owner is read unchecked; Run tests the compiled function first, which
// implies one. Leave undoes the change.
bool EventPassRun::Enter() {
  if (Event_Depth >= EVENT_MAX_NESTING) return false;  // the general way reports it
  m_savedObject = Event_CurrentObject;
  m_savedType = Event_CurrentType;
  m_savedNumber = Event_CurrentNumber;
  m_savedDepth = Event_Depth;
  now.object = m_owner->m_index;
  now.type = m_type;
  now.number = m_number;
  now.depth = m_savedDepth + 1;
  m_entered = true;
  return true;
}

void EventPassRun::PerformGeneral(CObjInstance* inst) {
  if (inst->object != m_object) {  // changed object during the pass
    Event_Perform(inst, inst, m_type, m_number);
    return;
  }
  // Must come before m_event is used, since the stored event may be out of date; Run then copies
  // the new function and version.
  if (m_version != Object_EventsVersion) Find();
  if (m_event && !Event_HeldBack(inst, m_type)) Event_Run(inst, inst, m_owner, m_event, m_type, m_number);
}

void Event_InstallErrorContext() { Value_Error_SetContextProvider(ErrorContext_); }

void Event_SetCurrent(int32_t object, int32_t type, int32_t number, int32_t depth) {
  now.object = object;
  now.type = type;
  now.number = number;
  now.depth = depth;
}

void Event_Reset() { now = {}; }
