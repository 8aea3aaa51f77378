#pragma once
// Stand-ins for services of the runtime core that scripts need (the last
// error text and the script call service), until the core provides them.
#include "Code/Code_Value.h"

struct CObjInstance;

extern char* Code_LastError;  // managed text of the last error, or null
void Code_SetLastError(const char* text);

ScriptValue* VM_CallScript(int script, CObjInstance* self, CObjInstance* other, ScriptValue* result, int argc,
                           ScriptValue** args);
