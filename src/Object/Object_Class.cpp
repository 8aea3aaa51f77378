/*
 * Stores an object's events in arrays indexed by type and number, compiles their code on demand
 * and enters instances in the object lists. SetEvent takes ownership of an event, and a
 * replacement or the destructor deletes it. IsChildOf and AddInstance both climb m_parentObject,
 * so the parents must be linked first: an instance added earlier misses its ancestors' lists.
 */
#include "Object/Object_Class.h"

#include "Object/Object_Index.h"

#include <cstdio>

#include "Base/Base_String.h"
#include "Value/Value_Error.h"
#include "Code/Code_Record.h"
#include "Object/Object_EventName.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"

void* CEvent::operator new(size_t size) { return MEM_ALLOC(size); }
void CEvent::operator delete(void* block) { MemoryManager_Free(block); }

bool CEvent::Compile(int32_t object, int32_t type, int32_t number, int32_t action) {
  // True also means there was nothing to compile: no code, no source text, or a compiled or native
  // function already there.
  if (!m_code || !CCode::GetText(m_code) || m_code->m_compiled || m_code->m_nativeEvent) return true;
  char name[1024];
  // Event_ShortName may call Object_Name, whose text stays put; copy the
  // object's name first all the same.
  char objectName[512];
  std::snprintf(objectName, sizeof objectName, "%s", Object_Name(object));
  std::snprintf(name, sizeof name, "Object.%s.%s.%d", objectName, Event_ShortName(type, number), action);
  if (CCode::Compile(m_code, name)) return true;
  char text[CODE_ERROR_TEXT_SIZE];
  std::snprintf(text, sizeof text, "COMPILATION ERROR in code action\n%s", Code_LastError ? Code_LastError : "");
  Code_Error_Show(text, false);
  return false;
}

void* CGameObject::operator new(size_t size) { return MEM_ALLOC(size); }
void CGameObject::operator delete(void* block) { MemoryManager_Free(block); }

CGameObject::CGameObject(int32_t index, const char* name)
    : m_index(index), m_name(String_Duplicate(name ? name : "")), m_flags(2) {}

CGameObject::~CGameObject() {
  for (EventSlot& slot : m_events) {
    for (int32_t i = 0; i < slot.count; ++i) delete slot.events[i];
    MemoryManager_Free(slot.events);
  }
  MemoryManager_Free(m_points);
  MemoryManager_Free(m_name);
}

CEvent* CGameObject::GetEvent(int32_t type, int32_t number) {
  if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0) {
    Code_Error_Report("Invalid event argument", false);
    return nullptr;
  }
  return EventAt(type, number);
}

AreaState<ObjectEventsKept, "Object"> Object_EventsKept;

void CGameObject::SetEvent(int32_t type, int32_t number, CEvent* event) {
  // Counted before the range check, so even a rejected event makes lists built at the old version
  // count as outdated.
  ++VX_OWN(Object_EventsKept).version;
  if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0) {
    delete event;
    return;
  }
  EventSlot& slot = m_events[type];
  if (number >= slot.count) {
    // Number 5 in a slot of count 2 grows it to 6 pointers; entries 2 to 4 must read as null,
    // because EventAt returns them and the destructor deletes them.
    MEM_SETLENGTH(&slot.events, sizeof(CEvent*) * static_cast<size_t>(number + 1));
    slot.count = number + 1;
  }
  delete slot.events[number];
  slot.events[number] = event;
}

bool CGameObject::IsChildOf(int32_t index) const {
  // The walk starts at the parent, so an object is not its own child; Activation_Matches compares
  // the object's own index separately.
  for (const CGameObject* p = m_parentObject; p; p = p->m_parentObject)
    if (p->m_index == index) return true;
  return false;
}

void CGameObject::AddInstance(CObjInstance* inst) {
  m_instances.Append(inst);
  // With C under B under A, an instance of C joins the recursive lists of C, B and A, but only C's
  // own list.
  for (CGameObject* o = this; o; o = o->m_parentObject) {
    o->m_instancesRecursive.Append(inst);
    Index_JoinedList(inst, o);
  }
  inst->listedObject = this;
  inst->indexData->joinSerial = Index_NextJoinSerial();
}
