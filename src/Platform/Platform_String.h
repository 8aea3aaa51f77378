#pragma once
// Managed copies of texts, for the platform layer and everything above it
// (Base/Base_String.h has the rest of the text helpers).
#include <cstddef>

// A new managed copy of text; null gives null.
char* String_Duplicate(const char* text);
// A new managed copy of the first n bytes of text, NUL-terminated.
char* String_DuplicateN(const char* text, size_t n);
