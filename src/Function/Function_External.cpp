// The external library built-ins: they check and repack their arguments
// for the definition table (Extension/Extension_Library.h), which does the work.
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Function/Function_Misc.h"
#include "Data/Data_Header.h"
#include "Extension/Extension_Library.h"

namespace {

// Kinds, counts and indices are rounded; anything but a number reads 0.
int Rounded(const ScriptValue& v) {
  switch (v.Kind()) {
    case VALUE_REAL: return Real_RoundToInt32(v.real);
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return int(v.v64);
    default: return 0;
  }
}

const char* TextOf(const ScriptValue& v) { return v.Kind() == VALUE_STRING ? v.str : nullptr; }

// A definition's result: its index, or -1 with the error report.
void Defined(ScriptValue* result, int index) {
  Value_SetReal(result, index);
  if (index < 0) Code_Error_Report("Error defining an external function.", false);
}

// external_define(library, name, convention, result kind, n, kind 1 ... kind n)
BUILTIN(F_ExternalDefine) {
  if (argc < 5 || argc != int64_t(Rounded(args[4])) + 5) {
    Code_Error_Report("Wrong number of arguments to external_define()", false);
    return;
  }
  int n = argc - 5;
  if (n > DLL_MAX_ARGS) {
    Code_Error_Report("DLL functions can have at most 16 arguments", false);
    return;
  }
  int flags[DLL_MAX_ARGS] = {};
  for (int i = 0; i < n; ++i) {
    int kind = Rounded(args[5 + i]);
    if (n > DLL_MAX_MIXED_ARGS && kind != 0) {
      Code_Error_Report("DLL functions with more than 4 arguments cannot have string arguments", false);
      return;
    }
    flags[i] = kind == 1 ? 1 : 0;
  }
  Defined(result, DLL_Define(TextOf(args[0]), TextOf(args[1]), Rounded(args[2]), n, flags, Rounded(args[3]) == 1));
}

// external_define0 .. external_define4: library, name, kinds, result kind.
template <int N>
BUILTIN(F_ExternalDefineMixed) {
  if (argc != N + 3) return;
  int flags[DLL_MAX_ARGS] = {};
  for (int i = 0; i < N; ++i) flags[i] = Rounded(args[2 + i]) == 1 ? 1 : 0;
  Defined(result, DLL_Define(TextOf(args[0]), TextOf(args[1]), 0, N, flags, Rounded(args[2 + N]) == 1));
}

// external_define5 .. external_define8: library, name, result kind; reals.
template <int N>
BUILTIN(F_ExternalDefineReals) {
  if (argc != 3) return;
  Defined(result, DLL_Define(TextOf(args[0]), TextOf(args[1]), 0, N, nullptr, Rounded(args[2]) == 1));
}

// external_call(index, arguments...) and external_call0 .. external_call8.
BUILTIN(F_ExternalCall) {
  if (argc < 1 || argc - 1 > DLL_MAX_ARGS) {
    Value_SetReal(result, 0);
    return;
  }
  DLL_Call(Rounded(args[0]), argc - 1, args + 1, result);
}

BUILTIN(F_ExternalFree) {
  if (argc == 1 && TextOf(args[0])) DLL_Free(args[0].str);
}

}  // namespace

void Function_External_Register() {
  if (Run_SteamSwitch) return;
  Code_Constant_AddCallConventions();
  static const BuiltinEntry entries[] = {
      {"external_define", F_ExternalDefine, BUILTIN_ANY_ARGC},
      {"external_call", F_ExternalCall, BUILTIN_ANY_ARGC},
      {"external_free", F_ExternalFree, 1},
      {"external_define0", F_ExternalDefineMixed<0>, 3},
      {"external_define1", F_ExternalDefineMixed<1>, 4},
      {"external_define2", F_ExternalDefineMixed<2>, 5},
      {"external_define3", F_ExternalDefineMixed<3>, 6},
      {"external_define4", F_ExternalDefineMixed<4>, 7},
      {"external_define5", F_ExternalDefineReals<5>, 3},
      {"external_define6", F_ExternalDefineReals<6>, 3},
      {"external_define7", F_ExternalDefineReals<7>, 3},
      {"external_define8", F_ExternalDefineReals<8>, 3},
      // external_callN takes the function's id and N arguments.
      {"external_call0", F_ExternalCall, 1},
      {"external_call1", F_ExternalCall, 2},
      {"external_call2", F_ExternalCall, 3},
      {"external_call3", F_ExternalCall, 4},
      {"external_call4", F_ExternalCall, 5},
      {"external_call5", F_ExternalCall, 6},
      {"external_call6", F_ExternalCall, 7},
      {"external_call7", F_ExternalCall, 8},
      {"external_call8", F_ExternalCall, 9},
  };
  Code_Function_AddAll(entries);
}
