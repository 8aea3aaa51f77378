/*
 * Prints a script value on the user console, turning kinds other than strings into a temporary
 * text first, and offers this to scripts as a built-in.
 */
#include "Function/Function_Debug.h"

#include "Code/Code_Function.h"
#include "Value/Value_Text.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

void Debug_ShowValue(const ScriptValue* value) {
  if (value->Kind() == VALUE_STRING) {
    rel_csol.Output("%s\n", value->str ? value->str : "");
    return;
  }
  // The text is owned here, so it is freed after printing.
  char* text = Value_ToNewString(value);
  rel_csol.Output("%s\n", text ? text : "");
  MemoryManager_Free(text);
}

namespace {

BUILTIN(F_ShowDebugMessage) {
  if (argc < 1) return;  // only reachable from code that skipped the count check
  Debug_ShowValue(&args[0]);
}

}  // namespace

void Function_Debug_Register() {
  static const BuiltinEntry entries[] = {
      {"show_debug_message", F_ShowDebugMessage, 1},
  };
  Code_Function_AddAll(entries);
}
