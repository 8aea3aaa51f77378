#pragma once
// Value operators of compiled code. Type errors are the fatal runtime
// errors of Runtime_Error; where that returns (suppressed errors, a game
// with an exit target) the operand is left unchanged and the code goes on.
#include <cstdint>

#include "Value/Value_Main.h"

// res = a + b: two strings are joined (a string without text counts as
// ""); two numbers are added (a 32- or 64-bit integer on the right counts
// as its number). A string meeting a value that is not a string, or a real
// meeting a string, is the error "unable to add a number to string" and
// gives a copy of a, as does a left operand of any other kind. res may be
// a or b.
ScriptValue* ValueAdd(ScriptValue* res, const ScriptValue* a, const ScriptValue* b);

// v += n: a real adds n; a string is the error "unable to add a number to
// string"; other kinds are left alone.
void ValueAddDouble(ScriptValue* v, double n);
// place += b on a place that owns its value (compiled code's variables): as
// ValueAdd(v, v, b), but a string grows in place with room to spare, so
// that joining n pieces one by one costs time in proportion to the total,
// not n times it. Strings are never shared, so nobody else sees the change.
void ValueAddAssign(ScriptValue* v, const ScriptValue* b);
// cell[index] += b for the interpreters, where cell is a variable's cell
// and index an element of it (ARRAY_INDEX_NONE: the whole value), when the
// element exists and holds a text and b is a text that is not empty (the
// text grows in place through ValueAddAssign), or both are plain reals.
// The element is taken for writing as a store takes it (a shared array is
// copied first). Anything else changes nothing and gives false: the caller
// reads, adds and stores as usual, with that path's rules and errors.
bool ValueAddAssignInPlace(ScriptValue* cell, int32_t index, const ScriptValue* b);
// v -= n: only a real changes; other kinds are left alone, silently.
void ValueSubtractDouble(ScriptValue* v, double n);
// v *= n: a real is multiplied; any other kind is the error "invalid type
// for *=".
void ValueMultiplyDouble(ScriptValue* v, double n);
void ValueMultiplyInt(ScriptValue* v, int32_t n);
// n * v as a number: v must be a real, else "invalid type for *=" and 0.
double NumberMultiplyValue(double n, const ScriptValue* v);
