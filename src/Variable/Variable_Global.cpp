/*
 * Keeps global variables in two stores: a slot array sized up front, and a list for ids without a
 * slot. Reads, writes and definitions ask the slot map first and turn to the list when it gives a
 * negative slot. Variable_Global_InitSlots must run before any binding, because it sets the count
 * that bindings are passed and clears earlier ones.
 */
#include "Variable/Variable_Global.h"

#include "Value/Value_Array.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_SlotMap.h"

AreaState<VariableGlobals, "Variable"> Variable_Globals;

namespace {
VariableGlobals& g = VX_OWN(Variable_Globals);
constexpr int32_t DEFINED_STEP = 1000;
}  // namespace

void Variable_Global_InitSlots(int32_t count) {
  // Values are released one by one while slotCount still describes the old array; only then can
  // the block go.
  for (int32_t i = 0; i < g.slotCount; ++i) FreeValue(&g.slots[i]);
  MemoryManager_Free(g.slots);
  g.slots = nullptr;
  g.slotCount = count > 0 ? count : 0;
  if (g.slotCount) g.slots = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * g.slotCount));
  g.slotMap.Clear();
}

void Variable_Global_BindSlot(int32_t slot, int32_t id) { g.slotMap.Bind(slot, g.slotCount, id); }

CVariableList* Variable_Global_MakeList() {
  if (!g.list) g.list = new CVariableList;
  return g.list;
}

bool Variable_GetGlobal(int32_t id, int32_t index, ScriptValue* out) {
  int32_t slot = Variable_Global_SlotOf(id);
  if (slot >= 0) return Value_GetArrayElement(out, &g.slots[slot], index);
  return Variable_Global_List()->Get(id, index, out);
}

void Variable_SetGlobal(int32_t id, int32_t index, const ScriptValue* value) {
  int32_t slot = Variable_Global_SlotOf(id);
  if (slot >= 0) {
    Value_Copy(Value_GetArrayElementForWrite(&g.slots[slot], index), value);
    return;
  }
  Variable_Global_List()->Set(id, index, value);
}

ScriptValue* Variable_Global_Define(int32_t id) {
  if (id < VARIABLE_USER_BASE) return nullptr;
  int32_t user = id - VARIABLE_USER_BASE;
  // Grows in whole steps until the index fits: user index 2500 on an empty table ends at 3000
  // flags.
  while (user >= g.definedCount) {
    g.definedCount += DEFINED_STEP;
    MEM_SETLENGTH(&g.defined, static_cast<size_t>(g.definedCount));
  }
  g.defined[user] = 1;
  int32_t slot = Variable_Global_SlotOf(id);
  if (slot >= 0) return &g.slots[slot];
  return Variable_Global_List()->FindOrAdd(id);
}

void Variable_Global_ClearValues() {
  for (int32_t s = 0; s < g.slotCount; ++s) Value_SetReal(&g.slots[s], 0);
  Variable_Global_List()->Clear();
}

void Variable_Global_Free() {
  Variable_Global_InitSlots(0);
  delete g.list;
  MemoryManager_Free(g.defined);
  // Resets the pointers just released, so the next use of the list makes a new one.
  g = {};
}
