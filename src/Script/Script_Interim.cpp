/*
 * Keeps the last error text and runs scripts by index for compiled code.
 */
#include "Script/Script_Interim.h"

#include "Base/Base_String.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Script/Script_Main.h"

char* Code_LastError = nullptr;

void Code_SetLastError(const char* text) {
  // Copying before freeing lets text be Code_LastError itself.
  char* copy = String_Duplicate(text);
  MemoryManager_Free(Code_LastError);
  Code_LastError = copy;
}

ScriptValue* VM_CallScript(int script, CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc,
                           ScriptValue** args) {
  ReleaseValue(result);
  // Only an unknown index gets here; Script_Run prints a failing script's error itself.
  if (!Script_Run(script, self, other, result, argc, args)) dbg_csol.Output("call to non-existent script\n");
  return result;
}
