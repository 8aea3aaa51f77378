#pragma once
// The value rules of compiled code: truth, comparisons, switch matching,
// integer conversions and the remainder. Every comparison of reals reads
// Compare_Epsilon afresh, and NaN makes every comparison false.
//
//   a == b  |a - b| <= eps          a != b  |a - b| > eps
//   a <  b  a - b < -eps            a >  b  a - b > eps
//   a <= b  a - b <= eps            a >= b  a - b >= -eps
//
// Comparisons of values whose kinds are known only at run time (Value_*)
// check the kinds first: different kinds are unequal and unordered; two
// reals are equal when |a - b| < eps (strictly); strings compare by bytes,
// a string without text counting as "".
#include <cmath>
#include <cstdint>

#include "Value/Value_Main.h"

// ---- truth --------------------------------------------------------------

// A condition (if, loops, !): true above 0.5; NaN is false.
inline bool Real_IsTrue(double d) { return d > 0.5; }
// A value as a condition: its payload read as a double, whatever its kind.
inline bool Value_IsTrue(const ScriptValue* v) { return v->real > 0.5; }

// ---- integer conversions ------------------------------------------------

// Truncation toward zero; NaN and values outside the 32-bit range give
// INT32_MIN instead of undefined behaviour.
inline int32_t Real_ToInt32(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}
// Rounding to the nearest integer, halves to the even neighbour (2.5 gives
// 2, 3.5 gives 4, -2.5 gives -2); NaN and out-of-range give INT32_MIN.
inline int32_t Real_RoundToInt32(double d) {
  if (!(d > -2147483648.5 && d < 2147483647.5)) return INT32_MIN;
  double f = std::floor(d);
  double diff = d - f;
  int64_t r = static_cast<int64_t>(f);
  if (diff > 0.5 || (diff == 0.5 && (r & 1) != 0)) ++r;
  return static_cast<int32_t>(r);
}
// Truncation to 64 bits; NaN and out-of-range give INT64_MIN.
inline int64_t Real_ToInt64(double d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// An operand of && and ||: truncated, true when above 0 (so 0.7 is false).
inline bool Logic_IsTrue(double d) { return Real_ToInt32(d) > 0; }
// A flag argument of a built-in: true at 0.5 or more once narrowed to a float.
inline bool Flag_IsTrue(double d) {
  if (!(d < 1.0)) return d >= 1.0;  // large values and NaN
  return static_cast<float>(d) >= 0.5f;
}
// The count of repeat, taken once: truncated; zero or less runs nothing.
inline int32_t Repeat_Count(double d) { return Real_ToInt32(d); }

// ---- reals ---------------------------------------------------------------

inline bool Real_Eq(double a, double b) { return std::fabs(a - b) <= Compare_Epsilon; }
inline bool Real_Ne(double a, double b) { return std::fabs(a - b) > Compare_Epsilon; }
inline bool Real_Lt(double a, double b) { return a - b < -Compare_Epsilon; }
inline bool Real_Gt(double a, double b) { return a - b > Compare_Epsilon; }
inline bool Real_Le(double a, double b) { return a - b <= Compare_Epsilon; }
inline bool Real_Ge(double a, double b) { return a - b >= -Compare_Epsilon; }
// "Non-zero" in the epsilon sense.
inline bool Real_IsNonZero(double d) { return std::fabs(d) > Compare_Epsilon; }

// mod: the remainder with the sign of the dividend; by 0 it is NaN.
inline double Real_Mod(double a, double b) { return std::fmod(a, b); }

// ---- values of any kind -------------------------------------------------

bool Value_CompareEq(const ScriptValue* a, const ScriptValue* b);
bool Value_CompareNe(const ScriptValue* a, const ScriptValue* b);
bool Value_CompareLt(const ScriptValue* a, const ScriptValue* b);
bool Value_CompareGt(const ScriptValue* a, const ScriptValue* b);
bool Value_CompareLe(const ScriptValue* a, const ScriptValue* b);
bool Value_CompareGe(const ScriptValue* a, const ScriptValue* b);

// A switch case test: the subject (taken once) against one case label, by
// the kind-checked equality above.
inline bool Value_SwitchMatch(const ScriptValue* subject, const ScriptValue* label) {
  return Value_CompareEq(subject, label);
}
