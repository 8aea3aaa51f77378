// script_exists, script_get_name, script_get_text and script_execute.
#include "Base/Base_String.h"
#include "Code/Code_Record.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Script/Script_Main.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Arguments.h"

using namespace resource_args;

namespace {

BUILTIN(F_ScriptExists) {
  Value_SetReal(result, Script_Exists(Arg_GetInt(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_ScriptGetName) {
  Resource_SetName(result, Script_GetName(Int(args, 0)));
}

BUILTIN(F_ScriptGetText) {
  const int index = Int(args, 0);
  const CScript* script = Script_Exists(index) ? Script_Data(index) : nullptr;
  Resource_SetName(result, script ? CCode::GetText(script->GetCode()) : nullptr);
}

// Runs a script with at most 15 of the arguments after the index. The
// arguments reach a compiled script directly and an interpreted one through
// the argument slots, which hold copies (the rest real 0) for the length of
// the call and what they held before afterwards. An error the script leaves
// pending is reported once it has returned, and the game goes on.
BUILTIN(F_ScriptExecute) {
  ReleaseValue(result);
  const int index = argc >= 1 && args[0].kind == VALUE_REAL ? Real_RoundToInt32(args[0].real) : -1;
  if (!Script_Exists(index)) {
    Resource_Report("Trying to execute non-existing script.");
    return;
  }
  const int n = argc < SCRIPT_ARGUMENT_SLOTS ? argc : SCRIPT_ARGUMENT_SLOTS;
  const int count = n - 1;
  ScriptValue passed[SCRIPT_ARGUMENT_SLOTS];
  for (int i = 0; i < SCRIPT_ARGUMENT_SLOTS; ++i) {
    passed[i] = Value_MakeUndefined();
    if (i < count) Value_Copy(&passed[i], &args[i + 1]);
  }
  ScriptValue value = Value_MakeUndefined();
  {
    ScriptArgumentsScope slots(passed, count);
    ScriptArgumentCountScope counted(count);
    Script_Perform(index, self, other, count, &value, passed);
  }
  for (ScriptValue& v : passed) ReleaseValue(&v);
  if (Code_PendingError) {
    Code_ClearPendingError();  // handled here: the caller's code goes on
    // The report replaces the last error text: pass it a copy.
    char* text = String_Duplicate(Code_LastError ? Code_LastError : "");
    Resource_Report(text);
    MEM_FREE(text);
  }
  ReleaseValue(result);
  *result = value;
}

}  // namespace

void Function_Resource_RegisterScript() {
  static const BuiltinEntry entries[] = {
      {"script_exists", F_ScriptExists, 1},
      {"script_get_name", F_ScriptGetName, 1},
      {"script_name", F_ScriptGetName, 1},
      {"script_get_text", F_ScriptGetText, 1},
      {"script_execute", F_ScriptExecute, BUILTIN_ANY_ARGC},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
