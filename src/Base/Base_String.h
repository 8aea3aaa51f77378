#pragma once
// Managed text helpers. Every string the runner hands around is a managed
// block (MemoryManager) holding NUL-terminated UTF-8.
#include <cstddef>

// A new managed copy of text; null gives null.
char* String_Duplicate(const char* text);
// A new managed copy of the first n bytes of text, NUL-terminated.
char* String_DuplicateN(const char* text, size_t n);
