#pragma once
// Variables of one instance.
//
// Every instance record (CObjInstance) begins with an InstanceHead: compiled
// code reaches an instance's variable slots through it without knowing the
// rest of the record, and slotless instances keep their variables in their
// own list. Every instance has every slot (the link record gives the count);
// slots start as real 0 and a write never creates one.
#include <cstdint>

#include "Platform/Platform_AreaState.h"
#include "Value/Value_Main.h"
#include "Variable/Variable_SlotMap.h"

struct CObjInstance;
class CVariableList;

struct InstanceHead {
  ScriptValue* slots;        // Variable_Instance_SlotCount values, or null
  CVariableList* variables;  // the instance's own variables, made on first write
};

// CObjInstance starts with an InstanceHead member, so the record's address
// is the head's address.
inline InstanceHead* Instance_Head(CObjInstance* inst) { return reinterpret_cast<InstanceHead*>(inst); }
inline ScriptValue* Instance_Slot(CObjInstance* inst, int32_t slot) { return &Instance_Head(inst)->slots[slot]; }

struct VariableInstanceLayout {
  int32_t slotCount = 0;
  VariableSlotMap slots;
  bool operator==(const VariableInstanceLayout&) const = default;
};
extern AreaState<VariableInstanceLayout, "Variable"> Variable_InstanceLayout;
inline constexpr const int32_t& Variable_Instance_SlotCount = Variable_InstanceLayout->slotCount;

// Sets the number of instance slots and drops every slot binding.
void Variable_Instance_SetSlotCount(int32_t count);
// Binds slot to a user variable id, so reads and writes by id reach it.
void Variable_Instance_BindSlot(int32_t slot, int32_t id);
// The slot of an id, or -1.
inline constexpr const VariableSlotMap& Variable_Instance_Slots = Variable_InstanceLayout->slots;
inline int32_t Variable_Instance_SlotOf(int32_t id) { return Variable_Instance_Slots.SlotOf(id); }
// A new zero-filled slot array for an instance (null without slots), and
// its release.
ScriptValue* Variable_Instance_NewSlots();
void Variable_Instance_FreeSlots(ScriptValue* slots);
// Releases everything an instance head holds (slots and own list).
void Variable_Instance_FreeHead(InstanceHead* head);

// Reads a variable of one instance. Ids below 10000 go through the built-in
// variable's getter (an unknown id: false); user ids read the bound slot,
// else the instance's own list (a variable it does not hold reads as
// CVariableList::Get says). index: element or ARRAY_INDEX_NONE.
bool Variable_GetValue(CObjInstance* inst, int32_t id, int32_t index, ScriptValue* out);
// Writes a variable of one instance. A built-in without a setter gives
// false and changes nothing; user ids write the bound slot, else the
// instance's own list, which is made when the instance has none yet.
bool Variable_SetValue(CObjInstance* inst, int32_t id, int32_t index, const ScriptValue* value);

// Drops the slot bindings (shutdown, tests).
void Variable_Instance_Free();
// The cell a write of user variable id makes in an instance's own list
// (the list made when the instance has none), as Variable_SetValue makes
// it: real 0 when new.
ScriptValue* Variable_Instance_MakeCell(InstanceHead* head, int32_t id);

// The instances a variable access through an instance id reaches, by id,
// for the bytecode machine's fields (`b.px`): a table of one place per id
// modulo its size, each holding an instance that exists and is not removed
// (a deactivated one is read and written through its id too). The instance
// area keeps it: an instance enters when it joins the id table (unless
// another holds its place, or the id is given twice) and leaves when it is
// removed or leaves the id table. An id the table does not hold may still
// name an instance: the caller then takes the services' full road.
struct VariableInstanceId {
  int32_t id;          // 0: none
  InstanceHead* head;
};
// The ids the table holds: instance ids from here up (below, a target is an
// object index, so no entry may answer for it).
constexpr int32_t VARIABLE_INSTANCE_ID_FIRST = 100000;
constexpr uint32_t VARIABLE_INSTANCE_IDS = 1u << 16;
// A record of its own, 1 MiB: Variable_InstanceIds_Clear empties it in place.
struct VariableInstanceIdTable {
  VariableInstanceId ids[VARIABLE_INSTANCE_IDS]{};
};
extern AreaState<VariableInstanceIdTable, "Variable"> Variable_InstanceIdTable;
inline constexpr const VariableInstanceId (&Variable_InstanceIds)[VARIABLE_INSTANCE_IDS] = Variable_InstanceIdTable->ids;
[[gnu::always_inline]] inline InstanceHead* Variable_InstanceOfId(int32_t id) {
  const VariableInstanceId& e = Variable_InstanceIds[static_cast<uint32_t>(id) & (VARIABLE_INSTANCE_IDS - 1)];
  return e.id == id ? e.head : nullptr;
}
// Enters the instance of a new id (VARIABLE_INSTANCE_ID_FIRST and up); its
// place is kept by an instance already there.
void Variable_InstanceIds_Enter(int32_t id, InstanceHead* head);
// Takes the instance out, when it is the one there.
void Variable_InstanceIds_Leave(int32_t id, const InstanceHead* head);
// Takes out whatever instance holds the id (an id given twice).
void Variable_InstanceIds_Forget(int32_t id);
void Variable_InstanceIds_Clear();
