#pragma once
// Global variables. Compiled code reaches the globals it names through a
// slot array (its size comes from the link record); each slot is bound to
// its variable id, so a read or write by id reaches the same cell. Globals
// that only appear at run time live in the global CVariableList. Every
// global starts as real 0.
#include <cstdint>

#include "Platform/Platform_AreaState.h"
#include "Value/Value_Main.h"
#include "Variable/Variable_SlotMap.h"

class CVariableList;

struct VariableGlobals {
  ScriptValue* slots = nullptr;  // managed
  int32_t slotCount = 0;
  VariableSlotMap slotMap;
  CVariableList* list = nullptr;
  uint8_t* defined = nullptr;  // managed; one flag per user id
  int32_t definedCount = 0;
  bool operator==(const VariableGlobals&) const = default;
};
extern AreaState<VariableGlobals, "Variable"> Variable_Globals;
inline constexpr ScriptValue* const& Global_Slots = Variable_Globals->slots;
inline constexpr const int32_t& Global_SlotCount = Variable_Globals->slotCount;

// Makes count zero-filled global slots (any earlier ones are released).
void Variable_Global_InitSlots(int32_t count);
// Binds slot to a user variable id.
void Variable_Global_BindSlot(int32_t slot, int32_t id);
// The slot of an id, or -1.
inline constexpr const VariableSlotMap& Global_SlotMap = Variable_Globals->slotMap;
inline int32_t Variable_Global_SlotOf(int32_t id) { return Global_SlotMap.SlotOf(id); }
// The list of the globals without a slot (made on first use).
inline constexpr CVariableList* const& Global_List = Variable_Globals->list;
CVariableList* Variable_Global_MakeList();
inline CVariableList* Variable_Global_List() { return Global_List ? Global_List : Variable_Global_MakeList(); }

// Reads a global (element index or ARRAY_INDEX_NONE) as CVariableList::Get.
bool Variable_GetGlobal(int32_t id, int32_t index, ScriptValue* out);
// Writes a global, creating it when missing; always succeeds.
void Variable_SetGlobal(int32_t id, int32_t index, const ScriptValue* value);

// Whether a user variable id is marked as a declared global.
inline constexpr const uint8_t* const& Global_Defined = Variable_Globals->defined;
inline constexpr const int32_t& Global_DefinedCount = Variable_Globals->definedCount;
inline bool Variable_Global_IsDefined(int32_t id) {
  return id >= VARIABLE_USER_BASE && id - VARIABLE_USER_BASE < Global_DefinedCount &&
         Global_Defined[id - VARIABLE_USER_BASE];
}
// Marks a user variable id as a declared global and returns its cell (made
// when missing); null for an id below the user range.
ScriptValue* Variable_Global_Define(int32_t id);

// Every global variable real 0 in its slot, none in the list (a saved
// game's load, before it puts back the saved ones); the declared marks stay.
void Variable_Global_ClearValues();
// Releases every global (part of Variable_Reset).
void Variable_Global_Free();
