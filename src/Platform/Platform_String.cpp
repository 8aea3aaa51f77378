/*
 * Copies texts into managed memory, with one extra byte for the NUL.
 */
#include "Platform/Platform_String.h"

#include <cstring>

#include "Platform/MemoryManager.h"

char* String_Duplicate(const char* text) {
  if (!text) return nullptr;
  return String_DuplicateN(text, std::strlen(text));
}

char* String_DuplicateN(const char* text, size_t n) {
  if (!text) return nullptr;
  char* copy = static_cast<char*>(MemoryManager_Alloc(n + 1, __FILE__, __LINE__, false));
  // Copies n bytes even past a NUL, so all must be readable.
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}
