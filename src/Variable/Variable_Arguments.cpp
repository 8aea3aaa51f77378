#include "Variable/Variable_Arguments.h"

#include <array>
#include <iterator>
#include <utility>

#include "Value/Value_Array.h"
#include "Variable/Variable_Names.h"

AreaState<VariableArgumentBase, "Variable"> Variable_ArgumentBase;
AreaState<VariableArguments, "Variable"> Variable_Args;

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

constexpr const char* kSlotNames[] = {"argument0",  "argument1",  "argument2",  "argument3",
                                     "argument4",  "argument5",  "argument6",  "argument7",
                                     "argument8",  "argument9",  "argument10", "argument11",
                                     "argument12", "argument13", "argument14", "argument15"};
static_assert(std::size(kSlotNames) == SCRIPT_ARGUMENT_SLOTS, "one name per argument slot");

// argument0 .. argument15, then the array and the count.
template <int... N>
constexpr auto Rows(std::integer_sequence<int, N...>) {
  return std::array<BuiltinVariableEntry, sizeof...(N) + 2>{{
      {kSlotNames[N], GetArgument<N>, SetArgument<N>}...,
      {"argument", GetArgumentArray, SetArgumentArray},
      {"argument_count", GetArgumentCount},
  }};
}
constexpr auto kRows = Rows(std::make_integer_sequence<int, SCRIPT_ARGUMENT_SLOTS>());

}  // namespace

void Variable_Arguments_Register() { Variable_BuiltIn_AddAll(kRows); }

void Variable_Arguments_Clear() {
  // Outside every call of the bytecode machine: the base slots are in use.
  VX_OWN(Variable_Args) = {};
  // The base slots' values are released in place (they read as undefined
  // after a restart, as before), not replaced by a fresh record's zeros.
  for (ScriptValue& v : VX_OWN(Variable_ArgumentBase).slots) ReleaseValue(&v);
}
