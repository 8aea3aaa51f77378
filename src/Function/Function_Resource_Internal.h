#pragma once
// What the resource families share: the argument readers, the name result
// and the error report.
#include <cstdint>
#include <type_traits>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"

namespace resource_args {

// Indices and integers: rounded to the nearest integer, halves to even.
inline int32_t Int(const ScriptValue* a, int n) { return Real_RoundToInt32(Arg_GetReal(a, n)); }
// Truncated toward zero.
inline int32_t Trunc(const ScriptValue* a, int n) { return Real_ToInt32(Arg_GetReal(a, n)); }
inline double Real(const ScriptValue* a, int n) { return Arg_GetReal(a, n); }
inline float Float(const ScriptValue* a, int n) { return static_cast<float>(Arg_GetReal(a, n)); }
// A flag: true from 0.5 on.
inline bool Flag(const ScriptValue* a, int n) { return Arg_GetReal(a, n) >= 0.5; }
// A flag that is true only above 0.5.
inline bool Above(const ScriptValue* a, int n) { return Arg_GetReal(a, n) > 0.5; }
// The text of a string argument; another kind is reported and gives null.
inline const char* Text(const ScriptValue* a, int n) { return Arg_GetString(a, n); }

}  // namespace resource_args

// The built-in that reads one number of the record its arguments name: Find
// gives the record (null when there is none, after any report of its own),
// Read the number from the record (and from the arguments, when it takes
// them), and a missing record gives Missing. A family names its getters so:
//   template <auto Read> constexpr BuiltinRoutine Getter = FieldGetter<SpriteAt, Read>;
//   constexpr BuiltinRoutine F_SpriteGetWidth = Getter<[](const CSprite& s) { return s.m_width; }>;
template <auto Find, auto Read, int Missing = -1>
BUILTIN(FieldGetter) {
  const auto* record = Find(args);
  if (!record) return Value_SetReal(result, Missing);
  if constexpr (std::is_invocable_v<decltype(Read), decltype(*record), const ScriptValue*>)
    Value_SetReal(result, static_cast<double>(Read(*record, args)));
  else
    Value_SetReal(result, static_cast<double>(Read(*record)));
}

// A name result: a copy of the text, an empty text for none.
inline void Resource_SetName(ScriptValue* result, const char* name) { Value_SetString(result, name ? name : ""); }
inline void Resource_Report(const char* text) { Code_Error_Report(text, false); }

