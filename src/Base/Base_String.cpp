#include "Base/Base_String.h"

#include <cstdlib>
#include <cstring>

#include "Base/Base_UTF8.h"
#include "Platform/MemoryManager.h"

char* String_ConcatList(char* block, const char* const* texts, size_t count) {
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    if (texts[i]) total += std::strlen(texts[i]);
  }
  if (total == 0) return nullptr;
  // Build into a fresh block and only then let the old one go: any text may
  // be the old block or lie inside it.
  char* out = static_cast<char*>(MemoryManager_Alloc(total + 1, __FILE__, __LINE__, false));
  char* p = out;
  for (size_t i = 0; i < count; ++i) {
    if (!texts[i]) continue;
    size_t n = std::strlen(texts[i]);
    std::memcpy(p, texts[i], n);
    p += n;
  }
  *p = '\0';
  MemoryManager_Free(block);
  return out;
}

char* String_Concat(const char* a, const char* b) {
  size_t na = a ? std::strlen(a) : 0;
  size_t nb = b ? std::strlen(b) : 0;
  char* out = static_cast<char*>(MemoryManager_Alloc(na + nb + 1, __FILE__, __LINE__, false));
  if (na) std::memcpy(out, a, na);
  if (nb) std::memcpy(out + na, b, nb);
  out[na + nb] = '\0';
  return out;
}

size_t String_LengthMax(const char* bytes, size_t n) {
  if (!bytes) return 0;
  return strnlen(bytes, n);
}

size_t String_HashToNewline(char* text) {
  if (!text) return 0;
  char* out = text;
  char prev = '\0';  // the previous input byte (the output may lag behind)
  for (const char* in = text; *in; ++in) {
    char c = *in;
    if (c != '#') {
      *out++ = c;
    } else if (prev == '\\') {
      out[-1] = '#';  // "\#" is a literal "#": it takes the backslash's place
    } else {
      *out++ = '\r';
    }
    prev = c;
  }
  *out = '\0';
  return UTF8_Length(text);
}

char* String_WideToNarrow(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = 0;
  while (text[n]) ++n;
  char* out = static_cast<char*>(MemoryManager_Alloc(n + 1, __FILE__, __LINE__, false));
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  out[n] = '\0';
  return out;
}

char* Environment_GetVariable(const char* name) {
  if (!name || !*name) return nullptr;
  return String_Duplicate(std::getenv(name));
}
