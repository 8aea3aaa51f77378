#pragma once
// Argument checks shared by the buffer built-ins: exact counts, numbers as
// reals truncated toward zero, texts as strings, buffers as live indices.
#include <cstdint>

#include "Value/Value_Main.h"

class IBuffer;

namespace buffer_builtins {

// kinds: one letter per argument, 'r' a real, 's' a string, '*' anything.
// Reports "Illegal argument count" / "Illegal argument type" (after
// "<prefix>: " when a prefix is given) and answers false.
bool Check(int argc, const ScriptValue* args, const char* kinds, const char* prefix = nullptr);
// Argument n as a 32-bit integer, truncated toward zero.
int32_t Int(const ScriptValue* args, int n);
// The live buffer of argument n, or null after reporting message (by
// default "Illegal Buffer Index").
IBuffer* BufferArg(const ScriptValue* args, int n, const char* message = "Illegal Buffer Index");
// A non-fatal runtime error.
void Error(const char* text);
// The value of a typed write or fill: a string for types 11 and 13, a real
// for the others.
bool ValueFitsType(int type, const ScriptValue* value);

}  // namespace buffer_builtins
