#pragma once
// The script operators on values as the tree interpreter and constant
// folding compute them: reals and strings only, exact comparisons, truth at
// 0.5, rounding bitwise operators. (Compiled scripts and bytecode carry
// operators of their own with other rules.) Operator numbers are the
// lexer's token codes: unary 203 210 211 220, binary 101 and 201..222.
#include <cstdint>

#include "Value/Value_Main.h"
#include "Value/Value_Rules.h"

struct CCode;

// Computes in place on value. False after an error was reported at position.
bool Code_Operator_Unary(CCode* code, int32_t position, int32_t op, ScriptValue* value);
// left = left op right. False after an error was reported at position; left
// then keeps its value.
bool Code_Operator_Binary(CCode* code, int32_t position, int32_t op, ScriptValue* left, const ScriptValue* right);

// The two conversions to a signed 32-bit integer, shared with the runtime's
// value rules: NaN and values outside the range give INT32_MIN.
inline int32_t Code_Operator_Round(double value) { return Real_RoundToInt32(value); }  // halves to even
inline int32_t Code_Operator_Truncate(double value) { return Real_ToInt32(value); }    // towards zero
// The truth of a real: at least 0.5 (NaN is false).
inline bool Code_Operator_IsTrue(double value) { return value >= 0.5; }
