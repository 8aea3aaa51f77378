// Global and instance variables by name: variable_global_* and
// variable_local_*.
//
// A name becomes a variable id (a name never seen gets a new id). Indices
// are rounded; an index of 32000 or more cannot be encoded in the packed
// two-index form and is reported, not fatal, with nothing read or written.
#include "Code/Code_Args.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Misc.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"

namespace {

constexpr int32_t INDEX_LIMIT = 32000;

// The variable id of argument 0; false (after the type report) when it is
// not a string with text.
bool NameId(int argc, const ScriptValue* args, int32_t* id) {
  if (argc < 1) return false;
  const char* name = Arg_GetString(args, 0);
  if (!name) return false;
  *id = Code_Variable_FindOrAdd(name);
  return true;
}

// The packed index of the index arguments from position 1 (one or two of
// them); false after the report when one is out of the encodable range.
// Negative indices pass on (every read or write refuses them); a sum below
// the 32-bit range is pinned just above "no index".
bool PackedIndex(int argc, const ScriptValue* args, int count, int32_t* out) {
  if (argc < 1 + count) return false;
  const int64_t i = Arg_GetIntRounded(args, 1);
  const int64_t j = count == 2 ? Arg_GetIntRounded(args, 2) : 0;
  if (i >= INDEX_LIMIT || j >= INDEX_LIMIT) {
    Code_Error_Report("Array index >= 32000", false);
    return false;
  }
  int64_t packed = count == 2 ? i * ARRAY_ROW_STRIDE + j : i;
  if (packed <= ARRAY_INDEX_NONE) packed = static_cast<int64_t>(ARRAY_INDEX_NONE) + 1;
  *out = static_cast<int32_t>(packed);
  return true;
}

// ---- existence and whole reads ----------------------------------------------

bool GlobalExists(int32_t id) {
  if (Variable_Global_SlotOf(id) >= 0) return true;
  return Variable_Global_List()->Contains(id);
}

bool LocalExists(CObjInstance* self, int32_t id) {
  if (!self) return false;
  if (id < VARIABLE_BUILTIN_LIMIT) {
    ScriptValue temp = Value_MakeUndefined();
    const bool ok = Variable_GetValue(self, id, ARRAY_INDEX_NONE, &temp);
    ReleaseValue(&temp);
    return ok;
  }
  const InstanceHead* head = Instance_Head(self);
  if (Variable_Instance_SlotOf(id) >= 0 && head->slots) return true;
  return head->variables && head->variables->Contains(id);
}

// The whole variable into out; false (out untouched) when it does not exist.
bool ReadWhole(CObjInstance* self, bool global, int32_t id, ScriptValue* out) {
  if (global) return GlobalExists(id) && Variable_GetGlobal(id, ARRAY_INDEX_NONE, out);
  if (!LocalExists(self, id)) return false;
  return Variable_GetValue(self, id, ARRAY_INDEX_NONE, out);
}

// An element: a variable that does not exist or holds no array, and an
// element outside the array, read as undefined (never as the fatal error of
// indexing a plain value). Built-in variables take the index themselves.
void ReadElement(ScriptValue* result, CObjInstance* self, bool global, int32_t id, int32_t index) {
  ScriptValue temp = Value_MakeUndefined();
  if (!global && id < VARIABLE_BUILTIN_LIMIT) {
    if (self && Variable_GetValue(self, id, index, &temp)) Value_Copy(result, &temp);
    ReleaseValue(&temp);
    return;
  }
  if (ReadWhole(self, global, id, &temp) && temp.Kind() == VALUE_ARRAY) {
    ScriptValue element = Value_MakeUndefined();
    if (Value_GetArrayElement(&element, &temp, index)) Value_Copy(result, &element);
    ReleaseValue(&element);
  }
  ReleaseValue(&temp);
}

void Write(CObjInstance* self, bool global, int32_t id, int32_t index, const ScriptValue* value) {
  if (global) {
    Variable_SetGlobal(id, index, value);
  } else if (self) {
    Variable_SetValue(self, id, index, value);
  }
}

// ---- the built-ins -------------------------------------------------------------

void Exists(ScriptValue* result, CObjInstance* self, int argc, const ScriptValue* args, bool global) {
  int32_t id;
  if (!NameId(argc, args, &id)) return;
  ScriptValue temp = Value_MakeUndefined();
  Value_SetReal(result, ReadWhole(self, global, id, &temp) ? 1.0 : 0.0);
  ReleaseValue(&temp);
}

void Get(ScriptValue* result, CObjInstance* self, int argc, const ScriptValue* args, bool global, int indices) {
  int32_t id;
  if (!NameId(argc, args, &id)) return;
  if (indices == 0) {
    ScriptValue temp = Value_MakeUndefined();
    if (ReadWhole(self, global, id, &temp)) Value_Copy(result, &temp);
    ReleaseValue(&temp);
    return;
  }
  int32_t index;
  if (PackedIndex(argc, args, indices, &index)) ReadElement(result, self, global, id, index);
}

void Set(CObjInstance* self, int argc, const ScriptValue* args, bool global, int indices) {
  int32_t id;
  if (argc < 2 + indices || !NameId(argc, args, &id)) return;
  int32_t index = ARRAY_INDEX_NONE;
  if (indices > 0 && !PackedIndex(argc, args, indices, &index)) return;
  Write(self, global, id, index, &args[1 + indices]);
}

BUILTIN(F_VariableGlobalExists) { Exists(result, self, argc, args, true); }
BUILTIN(F_VariableGlobalGet) { Get(result, self, argc, args, true, 0); }
BUILTIN(F_VariableGlobalArrayGet) { Get(result, self, argc, args, true, 1); }
BUILTIN(F_VariableGlobalArray2Get) { Get(result, self, argc, args, true, 2); }
BUILTIN(F_VariableGlobalSet) {
  Set(self, argc, args, true, 0);
}
BUILTIN(F_VariableGlobalArraySet) {
  Set(self, argc, args, true, 1);
}
BUILTIN(F_VariableGlobalArray2Set) {
  Set(self, argc, args, true, 2);
}
BUILTIN(F_VariableLocalExists) { Exists(result, self, argc, args, false); }
BUILTIN(F_VariableLocalGet) { Get(result, self, argc, args, false, 0); }
BUILTIN(F_VariableLocalArrayGet) { Get(result, self, argc, args, false, 1); }
BUILTIN(F_VariableLocalArray2Get) { Get(result, self, argc, args, false, 2); }
BUILTIN(F_VariableLocalSet) {
  Set(self, argc, args, false, 0);
}
BUILTIN(F_VariableLocalArraySet) {
  Set(self, argc, args, false, 1);
}
BUILTIN(F_VariableLocalArray2Set) {
  Set(self, argc, args, false, 2);
}

}  // namespace

void Function_Variable_Register() {
  static const BuiltinEntry entries[] = {
      {"variable_global_exists", F_VariableGlobalExists, 1},
      {"variable_global_get", F_VariableGlobalGet, 1},
      {"variable_global_array_get", F_VariableGlobalArrayGet, 2},
      {"variable_global_array2_get", F_VariableGlobalArray2Get, 3},
      {"variable_global_set", F_VariableGlobalSet, 2},
      {"variable_global_array_set", F_VariableGlobalArraySet, 3},
      {"variable_global_array2_set", F_VariableGlobalArray2Set, 4},
      {"variable_local_exists", F_VariableLocalExists, 1},
      {"variable_local_get", F_VariableLocalGet, 1},
      {"variable_local_array_get", F_VariableLocalArrayGet, 2},
      {"variable_local_array2_get", F_VariableLocalArray2Get, 3},
      {"variable_local_set", F_VariableLocalSet, 2},
      {"variable_local_array_set", F_VariableLocalArraySet, 3},
      {"variable_local_array2_set", F_VariableLocalArray2Set, 4},
  };
  Code_Function_AddAll(entries);
}
