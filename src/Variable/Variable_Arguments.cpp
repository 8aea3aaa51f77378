#include "Variable/Variable_Arguments.h"

#include <cstdio>
#include <utility>

#include "Value/Value_Array.h"
#include "Variable/Variable_Names.h"

ScriptValue Script_ArgumentBase[SCRIPT_ARGUMENT_SLOTS];
ScriptValue* Script_Arguments = Script_ArgumentBase;
int Script_ArgumentCount = 0;

namespace {

template <int N>
bool GetArgument(CObjInstance*, int32_t index, ScriptValue* out) {
  return Value_GetArrayElement(out, &Script_Arguments[N], index);
}

template <int N>
bool SetArgument(CObjInstance*, int32_t index, const ScriptValue* value) {
  Value_Copy(Value_GetArrayElementForWrite(&Script_Arguments[N], index), value);
  return true;
}

// argument[i]: slot i (a one-dimensional index within the slots).
bool GetArgumentArray(CObjInstance*, int32_t index, ScriptValue* out) {
  if (index < 0 || index >= SCRIPT_ARGUMENT_SLOTS) return false;
  Value_Copy(out, &Script_Arguments[index]);
  return true;
}

bool SetArgumentArray(CObjInstance*, int32_t index, const ScriptValue* value) {
  if (index < 0 || index >= SCRIPT_ARGUMENT_SLOTS) return false;
  Value_Copy(&Script_Arguments[index], value);
  return true;
}

bool GetArgumentCount(CObjInstance*, int32_t, ScriptValue* out) {
  Value_SetReal(out, Script_ArgumentCount);
  return true;
}

template <int... N>
void AddSlots(std::integer_sequence<int, N...>) {
  char name[16];
  ((std::snprintf(name, sizeof name, "argument%d", N), Variable_BuiltIn_Add(name, GetArgument<N>, SetArgument<N>)),
   ...);
}

}  // namespace

void Variable_Arguments_Register() {
  AddSlots(std::make_integer_sequence<int, SCRIPT_ARGUMENT_SLOTS>());
  Variable_BuiltIn_Add("argument", GetArgumentArray, SetArgumentArray);
  Variable_BuiltIn_Add("argument_count", GetArgumentCount, nullptr);
}

void Variable_Arguments_Clear() {
  for (int i = 0; i < SCRIPT_ARGUMENT_SLOTS; ++i) ReleaseValue(&Script_Arguments[i]);
  Script_ArgumentCount = 0;
}
