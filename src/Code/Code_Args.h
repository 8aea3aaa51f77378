#pragma once
// Argument readers of the built-ins. n counts from 0; the messages name the
// built-in being called and count from 1. A wrong kind is reported through
// the error reporter (not fatal) and gives the reader's default.
#include <cstdint>
#include <initializer_list>

#include "Value/Value_Main.h"

// A real truncated toward zero (NaN and out-of-range give INT32_MIN), or a
// 32- or 64-bit integer; otherwise "%s argument %d incorrect type expecting
// a Number" and 0.
int32_t Arg_GetInt(const ScriptValue* args, int n);
// As Arg_GetInt, and a pointer gives its address; handles and pointers keep
// all 64 bits. Otherwise "%s argument %d incorrect type expecting a Number
// or Pointer" and -1.
intptr_t Arg_GetIntOrPtr(const ScriptValue* args, int n);
// A real, or a 32- or 64-bit integer as a double; otherwise "...expecting a
// Number" and 0.
double Arg_GetReal(const ScriptValue* args, int n);
// A string's text (null for a string without text); otherwise "...expecting
// a String" and null.
const char* Arg_GetString(const ScriptValue* args, int n);
// A number rounded to the nearest integer, halves to even (the usual
// reading of integer arguments); "...expecting a Number" and 0 otherwise.
int32_t Arg_GetIntRounded(const ScriptValue* args, int n);
// A flag: true at 0.5 or more once narrowed to a float.
bool Arg_GetBool(const ScriptValue* args, int n);

// True when the built-in may go on: exactly kinds.size() arguments ("Illegal
// argument count" otherwise) whose whole kind words equal the expected
// kinds ("Illegal argument type" otherwise). Both reports are not fatal.
bool Builtin_CheckArgs(int argc, const ScriptValue* args, std::initializer_list<uint32_t> kinds);
