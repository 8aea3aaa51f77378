#pragma once
// Argument conversions of the drawing built-ins. Every reader takes a real
// (or an integer kind); another kind is reported and reads as 0.
#include <cmath>
#include <cstdint>

#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"

namespace graphics_args {

inline double Real(const ScriptValue* a, int n) { return Arg_GetReal(a, n); }
// Coordinates, sizes, angles and alphas.
inline float Float(const ScriptValue* a, int n) { return static_cast<float>(Arg_GetReal(a, n)); }
// Narrowed to a float, then rounded to the nearest integer (halves to even).
inline int32_t Colour(const ScriptValue* a, int n) {
  return Real_RoundToInt32(static_cast<float>(Arg_GetReal(a, n)));
}
// Rounded to the nearest integer (halves to even).
inline int32_t Int(const ScriptValue* a, int n) { return Real_RoundToInt32(Arg_GetReal(a, n)); }
// Truncated toward zero.
inline int32_t Trunc(const ScriptValue* a, int n) { return Real_ToInt32(Arg_GetReal(a, n)); }
// Narrowed to a float, then rounded down.
inline int32_t Floor(const ScriptValue* a, int n) {
  return Real_ToInt32(std::floor(static_cast<float>(Arg_GetReal(a, n))));
}
// True at 0.5 or more once narrowed to a float.
inline bool Flag(const ScriptValue* a, int n) { return Flag_IsTrue(Arg_GetReal(a, n)); }
// True above 0.5.
inline bool Above(const ScriptValue* a, int n) { return Arg_GetReal(a, n) > 0.5; }

}  // namespace graphics_args

