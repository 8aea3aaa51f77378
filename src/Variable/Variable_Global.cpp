#include "Variable/Variable_Global.h"

#include "Code/Code_Array.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_SlotMap.h"

ScriptValue* Global_Slots = nullptr;
int32_t Global_SlotCount = 0;

namespace {

constexpr int32_t DEFINED_STEP = 1000;

CVariableList* g_list = nullptr;
uint8_t* g_defined = nullptr;  // one flag per user id
int32_t g_definedCount = 0;
VariableSlotMap g_slots;

}  // namespace

void Variable_Global_InitSlots(int32_t count) {
  for (int32_t i = 0; i < Global_SlotCount; ++i) FreeValue(&Global_Slots[i]);
  MemoryManager_Free(Global_Slots);
  Global_Slots = nullptr;
  Global_SlotCount = count > 0 ? count : 0;
  if (Global_SlotCount) Global_Slots = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * Global_SlotCount));
  g_slots.Clear();
}

void Variable_Global_BindSlot(int32_t slot, int32_t id) { g_slots.Bind(slot, Global_SlotCount, id); }

int32_t Variable_Global_SlotOf(int32_t id) { return g_slots.SlotOf(id); }

CVariableList* Variable_Global_List() {
  if (!g_list) g_list = new CVariableList;
  return g_list;
}

bool Variable_GetGlobal(int32_t id, int32_t index, ScriptValue* out) {
  int32_t slot = Variable_Global_SlotOf(id);
  if (slot >= 0) return Value_GetArrayElement(out, &Global_Slots[slot], index);
  return Variable_Global_List()->Get(id, index, out);
}

void Variable_SetGlobal(int32_t id, int32_t index, const ScriptValue* value) {
  int32_t slot = Variable_Global_SlotOf(id);
  if (slot >= 0) {
    Value_Copy(Value_GetArrayElementForWrite(&Global_Slots[slot], index), value);
    return;
  }
  Variable_Global_List()->Set(id, index, value);
}

bool Variable_Global_IsDefined(int32_t id) {
  int32_t user = id - VARIABLE_USER_BASE;
  return id >= VARIABLE_USER_BASE && user < g_definedCount && g_defined[user];
}

ScriptValue* Variable_Global_Define(int32_t id) {
  if (id < VARIABLE_USER_BASE) return nullptr;
  int32_t user = id - VARIABLE_USER_BASE;
  while (user >= g_definedCount) {
    g_definedCount += DEFINED_STEP;
    MEM_SETLENGTH(&g_defined, static_cast<size_t>(g_definedCount));
  }
  g_defined[user] = 1;
  int32_t slot = Variable_Global_SlotOf(id);
  if (slot >= 0) return &Global_Slots[slot];
  return Variable_Global_List()->FindOrAdd(id);
}

void Variable_Global_Free() {
  Variable_Global_InitSlots(0);
  delete g_list;
  g_list = nullptr;
  MemoryManager_Free(g_defined);
  g_defined = nullptr;
  g_definedCount = 0;
}
