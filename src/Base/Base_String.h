#pragma once
// Managed text helpers. Every string the runner hands around is a managed
// block (MemoryManager) holding NUL-terminated UTF-8.
#include <cstddef>

// String_Duplicate, String_DuplicateN: the memory manager's copies of texts.
#include "Platform/Platform_String.h"

// Joins the non-empty texts of the list, in order, into one managed text that
// replaces block (block is freed once the texts are read, so a text may be
// block itself or point into it). Null and empty texts are skipped. When all
// are empty the result is null and block is left as it was; a null block
// gives a new text.
char* String_ConcatList(char* block, const char* const* texts, size_t count);

// String_ConcatList over one to ten texts given as arguments.
template <class... Texts>
inline char* String_ConcatMany(char* block, Texts... texts) {
  static_assert(sizeof...(Texts) >= 1 && sizeof...(Texts) <= 10, "String_ConcatMany takes 1 to 10 texts");
  const char* const list[] = {texts...};
  return String_ConcatList(block, list, sizeof...(Texts));
}

// A new managed text of b after a; a null text counts as empty, so the result
// is never null.
char* String_Concat(const char* a, const char* b);

// The length of the text at bytes, looking at no more than n bytes: n when
// none of them is a NUL.
size_t String_LengthMax(const char* bytes, size_t n);

// Rewrites text in place for message display: each "#" becomes a carriage
// return (13), except that "\#" becomes a plain "#". Returns the number of
// UTF-8 characters of the result; null gives 0.
size_t String_HashToNewline(char* text);

// A new managed 8-bit text holding the low byte of each UTF-16 unit of text,
// up to its terminating 0 unit; null gives null.
char* String_WideToNarrow(const char16_t* text);

// The value of the environment variable name as a new managed text, or null
// when it is not set (or name is null or empty).
char* Environment_GetVariable(const char* name);
