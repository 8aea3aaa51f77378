#pragma once
// Debug output built-ins.
#include "Value/Value_Main.h"

// Prints a value and a line end on the user console: a string as it is,
// any other kind in its text form. The body of show_debug_message, also
// called directly by compiled scripts.
void Debug_ShowValue(const ScriptValue* value);

// Registers show_debug_message.
void Function_Debug_Register();
