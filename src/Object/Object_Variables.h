#pragma once
// Built-in variables of instance state (id, object_index, depth, visible,
// solid, persistent, alarm, the image and sprite variables).
#include "Value/Value_Main.h"

void Object_Variables_Register();
// A written value read as a number: reals, 32- and 64-bit integers; any
// other kind (undefined included) reads 0.
double Variable_NumberOf(const ScriptValue* v);
