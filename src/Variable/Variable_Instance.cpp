/*
 * Routes reads and writes of an instance's variables by id: built-ins go to their get and set
 * functions, user ids to a bound slot or else to the instance's own list. One layout, shared by
 * all instances, holds the slot count and the bindings, so the count must be set before slots are
 * bound or slot arrays made. A separate fixed table leads from instance ids to instance heads.
 */
#include "Variable/Variable_Instance.h"

#include "Value/Value_Array.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_SlotMap.h"

AreaState<VariableInstanceLayout, "Variable"> Variable_InstanceLayout;
namespace {
VariableInstanceLayout& layout = VX_OWN(Variable_InstanceLayout);
}  // namespace


void Variable_Instance_SetSlotCount(int32_t count) {
  layout.slotCount = count > 0 ? count : 0;
  // Drops only the id bindings; slot arrays that instances already hold are not touched.
  Variable_Instance_Free();
}

void Variable_Instance_BindSlot(int32_t slot, int32_t id) {
  layout.slots.Bind(slot, Variable_Instance_SlotCount, id);
}

ScriptValue* Variable_Instance_NewSlots() {
  // With no slots the head keeps a null array, which sends reads and writes of user ids to the
  // list.
  if (!Variable_Instance_SlotCount) return nullptr;
  return static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * Variable_Instance_SlotCount));
}

void Variable_Instance_FreeSlots(ScriptValue* slots) {
  if (!slots) return;
  // Walks the current count, not one stored with the array, so arrays must be released before the
  // count changes.
  for (int32_t i = 0; i < Variable_Instance_SlotCount; ++i) FreeValue(&slots[i]);
  MemoryManager_Free(slots);
}

void Variable_Instance_FreeHead(InstanceHead* head) {
  Variable_Instance_FreeSlots(head->slots);
  // Clearing both pointers lets a second call on the same head pass without releasing anything
  // twice.
  head->slots = nullptr;
  delete head->variables;
  head->variables = nullptr;
}

bool Variable_GetValue(CObjInstance* inst, int32_t id, int32_t index, ScriptValue* out) {
  if (!inst) return false;
  if (id < VARIABLE_BUILTIN_LIMIT) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(id);
    return v && v->get && v->get(inst, index, out);
  }
  if (id < VARIABLE_USER_BASE) return false;
  InstanceHead* head = Instance_Head(inst);
  int32_t slot = Variable_Instance_SlotOf(id);
  // A binding alone is not enough: an instance without a slot array uses its list even for a bound
  // id.
  if (slot >= 0 && head->slots) return Value_GetArrayElement(out, &head->slots[slot], index);
  if (head->variables) return head->variables->Get(id, index, out);
  // A read does not create the list; only writes do.
  return CVariableList::GetMissing(out);
}

bool Variable_SetValue(CObjInstance* inst, int32_t id, int32_t index, const ScriptValue* value) {
  if (!inst) return false;
  if (id < VARIABLE_BUILTIN_LIMIT) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(id);
    return v && v->set && v->set(inst, index, value);
  }
  if (id < VARIABLE_USER_BASE) return false;
  InstanceHead* head = Instance_Head(inst);
  int32_t slot = Variable_Instance_SlotOf(id);
  if (slot >= 0 && head->slots) {
    Value_Copy(Value_GetArrayElementForWrite(&head->slots[slot], index), value);
    return true;
  }
  if (!head->variables) head->variables = new CVariableList;
  head->variables->Set(id, index, value);
  return true;
}

ScriptValue* Variable_Instance_MakeCell(InstanceHead* head, int32_t id) {
  // Goes to the list without looking for a slot. For a bound id on an instance with slots,
  // Variable_GetValue would not see this cell.
  if (!head->variables) head->variables = new CVariableList;
  return head->variables->FindOrAdd(id);
}

void Variable_Instance_Free() {
  layout.slots.Clear();
}

AreaState<VariableInstanceIdTable, "Variable"> Variable_InstanceIdTable;

namespace {
VariableInstanceId& PlaceOf(int32_t id) {
  // The mask works as a modulo because the table size is a power of two. Ids 100000 and 165536
  // both land on place 34464, so users of the place must compare the id.
  return VX_OWN(Variable_InstanceIdTable).ids[static_cast<uint32_t>(id) & (VARIABLE_INSTANCE_IDS - 1)];
}
}  // namespace

void Variable_InstanceIds_Enter(int32_t id, InstanceHead* head) {
  VariableInstanceId& e = PlaceOf(id);
  if (id >= VARIABLE_INSTANCE_ID_FIRST && e.id == 0) e = VariableInstanceId{id, head};
}

void Variable_InstanceIds_Leave(int32_t id, const InstanceHead* head) {
  VariableInstanceId& e = PlaceOf(id);
  // Both must match, so an instance that never got the place cannot evict the one holding it.
  if (e.id == id && e.head == head) e = VariableInstanceId{0, nullptr};
}

void Variable_InstanceIds_Forget(int32_t id) {
  VariableInstanceId& e = PlaceOf(id);
  if (e.id == id) e = VariableInstanceId{0, nullptr};
}

void Variable_InstanceIds_Clear() {
  for (VariableInstanceId& e : VX_OWN(Variable_InstanceIdTable).ids) e = VariableInstanceId{0, nullptr};
}
