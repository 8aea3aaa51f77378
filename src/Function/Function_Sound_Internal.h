#pragma once
// What the two audio families share: argument readings.
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"

namespace sound_args {

// "id": rounded to the nearest integer, halves to even.
inline int32_t Id(const ScriptValue* a, int n) { return Real_RoundToInt32(Arg_GetReal(a, n)); }
inline double Real(const ScriptValue* a, int n) { return Arg_GetReal(a, n); }
inline float Float(const ScriptValue* a, int n) { return float(Arg_GetReal(a, n)); }
inline bool Flag(const ScriptValue* a, int n) { return Id(a, n) != 0; }

}  // namespace sound_args

