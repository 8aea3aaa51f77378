#include "Variable/Variable_Global.h"

#include "Value/Value_Array.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_SlotMap.h"

ScriptValue* Global_Slots = nullptr;
int32_t Global_SlotCount = 0;
VariableSlotMap Global_SlotMap;
CVariableList* Global_List = nullptr;
uint8_t* Global_Defined = nullptr;
int32_t Global_DefinedCount = 0;

namespace {
constexpr int32_t DEFINED_STEP = 1000;
}  // namespace

void Variable_Global_InitSlots(int32_t count) {
  for (int32_t i = 0; i < Global_SlotCount; ++i) FreeValue(&Global_Slots[i]);
  MemoryManager_Free(Global_Slots);
  Global_Slots = nullptr;
  Global_SlotCount = count > 0 ? count : 0;
  if (Global_SlotCount) Global_Slots = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * Global_SlotCount));
  Global_SlotMap.Clear();
}

void Variable_Global_BindSlot(int32_t slot, int32_t id) { Global_SlotMap.Bind(slot, Global_SlotCount, id); }

CVariableList* Variable_Global_MakeList() {
  if (!Global_List) Global_List = new CVariableList;
  return Global_List;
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

ScriptValue* Variable_Global_Define(int32_t id) {
  if (id < VARIABLE_USER_BASE) return nullptr;
  int32_t user = id - VARIABLE_USER_BASE;
  while (user >= Global_DefinedCount) {
    Global_DefinedCount += DEFINED_STEP;
    MEM_SETLENGTH(&Global_Defined, static_cast<size_t>(Global_DefinedCount));
  }
  Global_Defined[user] = 1;
  int32_t slot = Variable_Global_SlotOf(id);
  if (slot >= 0) return &Global_Slots[slot];
  return Variable_Global_List()->FindOrAdd(id);
}

void Variable_Global_ClearValues() {
  for (int32_t s = 0; s < Global_SlotCount; ++s) Value_SetReal(&Global_Slots[s], 0);
  Variable_Global_List()->Clear();
}

void Variable_Global_Free() {
  Variable_Global_InitSlots(0);
  delete Global_List;
  Global_List = nullptr;
  MemoryManager_Free(Global_Defined);
  Global_Defined = nullptr;
  Global_DefinedCount = 0;
}
