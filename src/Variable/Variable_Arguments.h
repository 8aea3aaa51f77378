#pragma once
// The argument slots argument0 .. argument15 and the argument count of the
// running script. script_execute and extension calls fill them and save and
// restore them around the call; the bytecode machine's calls give the
// callee slots of its own (in the call's record on the machine's stack) and
// point Script_Arguments there for the length of the call; natively
// compiled scripts get their arguments passed directly.
#include "Value/Value_Main.h"

constexpr int SCRIPT_ARGUMENT_SLOTS = 16;

// The slots in use: Script_ArgumentBase outside the machine's calls.
extern ScriptValue* Script_Arguments;
extern ScriptValue Script_ArgumentBase[SCRIPT_ARGUMENT_SLOTS];
extern int Script_ArgumentCount;

// Registers the built-in variables argument0 .. argument15, argument (the
// slots as an array, argument[i]) and argument_count (read-only).
void Variable_Arguments_Register();
// Releases the slots and sets the count to 0.
void Variable_Arguments_Clear();
