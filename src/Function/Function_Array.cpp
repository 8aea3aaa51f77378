#include "Function/Function_Array.h"

#include "Value/Value_Array.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"

namespace {

// Each gives 0 for a value without an array, a wrong argument count, or a
// row that is not a real or not in the array; never an error.

BUILTIN(F_ArrayLength1d) {
  Value_SetReal(result, argc == 1 ? ScriptArray_RowLength(&args[0], 0) : 0);
}

BUILTIN(F_ArrayLength2d) {
  int32_t n = 0;
  if (argc == 2 && args[1].Kind() == VALUE_REAL) n = ScriptArray_RowLength(&args[0], Real_ToInt32(args[1].real));
  Value_SetReal(result, n);
}

BUILTIN(F_ArrayHeight2d) {
  Value_SetReal(result, argc == 1 ? ScriptArray_Height(&args[0]) : 0);
}

}  // namespace

void Function_Array_Register() {
  static const BuiltinEntry entries[] = {
      {"array_length_1d", F_ArrayLength1d, 1},
      {"array_length_2d", F_ArrayLength2d, 2},
      {"array_height_2d", F_ArrayHeight2d, 1},
  };
  Code_Function_AddAll(entries);
}
