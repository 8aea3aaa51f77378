#pragma once
// Global variables. Compiled code reaches the globals it names through a
// slot array (its size comes from the link record); each slot is bound to
// its variable id, so a read or write by id reaches the same cell. Globals
// that only appear at run time live in the global CVariableList. Every
// global starts as real 0.
#include <cstdint>

#include "Value/Value_Main.h"
#include "Variable/Variable_SlotMap.h"

class CVariableList;

extern ScriptValue* Global_Slots;
extern int32_t Global_SlotCount;

// Makes count zero-filled global slots (any earlier ones are released).
void Variable_Global_InitSlots(int32_t count);
// Binds slot to a user variable id.
void Variable_Global_BindSlot(int32_t slot, int32_t id);
// The slot of an id, or -1.
extern VariableSlotMap Global_SlotMap;
inline int32_t Variable_Global_SlotOf(int32_t id) { return Global_SlotMap.SlotOf(id); }
// The list of the globals without a slot (made on first use).
extern CVariableList* Global_List;
CVariableList* Variable_Global_MakeList();
inline CVariableList* Variable_Global_List() { return Global_List ? Global_List : Variable_Global_MakeList(); }

// Reads a global (element index or ARRAY_INDEX_NONE) as CVariableList::Get.
bool Variable_GetGlobal(int32_t id, int32_t index, ScriptValue* out);
// Writes a global, creating it when missing; always succeeds.
void Variable_SetGlobal(int32_t id, int32_t index, const ScriptValue* value);

// Whether a user variable id is marked as a declared global.
extern uint8_t* Global_Defined;  // one flag per user id
extern int32_t Global_DefinedCount;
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
