#pragma once
// Text forms of values, and numbers read from text.
#include <cstddef>

#include "Value/Value_Main.h"

// Appends the text of v to *text, a managed block (null counts as empty)
// that is grown as needed:
//   real      "NaN"; a whole number that fits 64 bits as "%lld"; else "%.2f"
//   string    its text (none for a string without text)
//   array     "{ " rows "}" with each row "{ " elements " }", comma separated
//   int64     "%lld"      int32  "%d"      undefined  "undefined"
//   pointer   "%p"
void Value_ToText(char** text, const ScriptValue* v);
// The text of v as a new managed string (never null).
char* Value_ToNewString(const ScriptValue* v);
// The text of a real into buf (size >= REAL_TEXT_SIZE), as above.
constexpr size_t REAL_TEXT_SIZE = 400;
void Real_ToText(char* buf, size_t size, double d);

// The number a text spells: bytes of 128 and up dropped, codes 1 to 32
// trimmed from both ends, then the longest leading decimal number (sign,
// digits, optional point, optional exponent) read; 0 when there is none.
double String_ToReal(const char* text);
