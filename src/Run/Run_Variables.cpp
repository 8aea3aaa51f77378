/*
 * Gives scripts the running game's state as built-in variables. Run_Variables_Register hands a
 * table of names with their accessors to the variable system, and after that a read or write
 * reaches the matching function here. The getters take their values from the current room, the
 * loop's counters and the current event, with fallbacks such as 0 or an empty text when there is
 * no current room. The setters report success even when they leave everything unchanged.
 */
#include "Run/Run_Variables.h"

#include "Base/Base_String.h"
#include "Value/Value_Rules.h"
#include "IO/IO_Async.h"
#include "Object/Object_Event.h"
#include "Object/Object_Variables.h"
#include "Room/Room_Main.h"
#include "Run/Run_Header.h"
#include "Run/Run_Loop.h"
#include "Session/Session_State.h"
#include "Variable/Variable_Names.h"

namespace {

bool Real(ScriptValue* out, double d) {
  Value_SetReal(out, d);
  return true;
}

bool GetRoom(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Run_RoomIndex); }
// Writing room asks for that room, as room_goto does.
bool SetRoom(CObjInstance*, int32_t, const ScriptValue* v) {
  // An index that names no room is dropped silently. A valid one is only recorded as pending, so
  // reading room straight afterwards still gives the old index.
  int32_t r = Real_RoundToInt32(Variable_NumberOf(v));
  if (Room_Exists(r)) Run_RequestRoom(r);
  return true;
}
bool GetRoomFirst(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Room_First()); }
bool GetRoomLast(CObjInstance*, int32_t, ScriptValue* out) {
  // The last entry of the room order, which need not be the highest room index; -1 when the order
  // is empty.
  return Real(out, Run_RoomOrderCount > 0 ? Run_RoomOrder[Run_RoomOrderCount - 1] : -1);
}
bool GetRoomSpeed(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Run_Room ? Run_Room->m_speed : 0); }
bool SetRoomSpeed(CObjInstance*, int32_t, const ScriptValue* v) {
  if (Run_Room) Run_Room->m_speed = Real_RoundToInt32(Variable_NumberOf(v));
  return true;
}
bool GetRoomWidth(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Run_Room ? Run_Room->m_width : 0); }
bool GetRoomHeight(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Run_Room ? Run_Room->m_height : 0); }
bool GetRoomPersistent(CObjInstance*, int32_t, ScriptValue* out) {
  return Real(out, Run_Room && Run_Room->m_persistent ? 1 : 0);
}
bool SetRoomPersistent(CObjInstance*, int32_t, const ScriptValue* v) {
  if (Run_Room) Run_Room->m_persistent = Real_IsTrue(Variable_NumberOf(v));
  return true;
}
bool GetRoomCaption(CObjInstance*, int32_t, ScriptValue* out) {
  Value_SetString(out, Run_Room && Run_Room->m_caption ? Run_Room->m_caption : "");
  return true;
}
bool SetRoomCaption(CObjInstance*, int32_t, const ScriptValue* v) {
  // A value that is not a string leaves the caption as it was, while a string with a null pointer
  // sets an empty one.
  if (Run_Room && v->Kind() == VALUE_STRING) Run_Room->SetCaption(v->str ? v->str : "");
  return true;
}
bool GetFps(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Run_Fps); }
bool GetAsyncLoad(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, AsyncLoadIndex); }
bool GetEventType(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Event_CurrentType); }
bool GetEventNumber(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Event_CurrentNumber); }
bool GetEventObject(CObjInstance*, int32_t, ScriptValue* out) { return Real(out, Event_CurrentObject); }
// Counts by walking the whole active list on every read. It must use the same Live() test as
// GetInstanceId, so that 0 to instance_count - 1 are the indices that find an instance.
bool GetInstanceCount(CObjInstance*, int32_t, ScriptValue* out) {
  int32_t n = 0;
  if (Run_Room)
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
      if (i->Live()) ++n;
  return Real(out, n);
}
// instance_id[i]: the id of the i-th live active instance, noone past the end.
bool GetInstanceId(CObjInstance*, int32_t index, ScriptValue* out) {
  // Plain instance_id without an index reads as instance_id[0]; a negative index skips the walk
  // and gives -4.
  int32_t k = index == ARRAY_INDEX_NONE ? 0 : index;
  if (Run_Room && k >= 0)
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
      if (i->Live() && k-- == 0) return Real(out, i->id);
  return Real(out, -4);
}

}  // namespace

void Run_Variables_Register() {
  // A row without a third entry has no setter function.
  static constexpr BuiltinVariableEntry rows[] = {
      {"room", GetRoom, SetRoom},
      {"room_first", GetRoomFirst},
      {"room_last", GetRoomLast},
      {"room_speed", GetRoomSpeed, SetRoomSpeed},
      {"room_width", GetRoomWidth},
      {"room_height", GetRoomHeight},
      {"room_persistent", GetRoomPersistent, SetRoomPersistent},
      {"room_caption", GetRoomCaption, SetRoomCaption},
      {"fps", GetFps},
      {"async_load", GetAsyncLoad},
      {"event_type", GetEventType},
      {"event_number", GetEventNumber},
      {"event_object", GetEventObject},
      {"instance_count", GetInstanceCount},
      {"instance_id", GetInstanceId},
  };
  Variable_BuiltIn_AddAll(rows);
}
