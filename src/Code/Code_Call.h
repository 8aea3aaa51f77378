#pragma once
// The call services of compiled code: built-ins by index, scripts by index
// and extension functions by index. Each takes copies of the arguments
// (strings duplicated, arrays shared), releases the result to undefined,
// calls with the copies and releases them afterwards, so a callee can never
// change the caller's values, a callee that sets no result gives undefined,
// and a caller may pass its result value as an argument.
#include "Code/Code_Function.h"
#include "Value/Value_Main.h"

struct CObjInstance;

ScriptValue* VM_CallBuiltin(CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc, int index,
                            ScriptValue** args);

// Runs script `script` (an index of the script table). The area that owns
// scripts installs the runner; it answers false for an index that names no
// script, which is the fatal runtime error "call to non-existent script".
ScriptValue* VM_CallScript(int script, CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc,
                           ScriptValue** args);
using ScriptRunner = bool (*)(int script, CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc,
                              ScriptValue** args);
void VM_SetScriptRunner(ScriptRunner runner);

// Calls extension function index - 500000 through the caller that the
// extension area installs (none installed: nothing is called).
ScriptValue* VM_CallExtensionFunction(CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc,
                                      int index, ScriptValue** args);
using ExtensionCaller = void (*)(int id, CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc,
                                 ScriptValue* args);
void VM_SetExtensionCaller(ExtensionCaller caller);
