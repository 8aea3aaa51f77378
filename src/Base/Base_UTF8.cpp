/*
 * Converts between UTF-8 bytes and character codes one character at a time, the caller's pointer
 * being the only state: decoding and encoding both move it past what they handled. Lengths are
 * counted by running the decoder, so the two agree on malformed bytes.
 */
#include "Base/Base_UTF8.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Continuation bytes look like 10xxxxxx, which neither ASCII nor a lead byte matches.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

uint32_t UTF8_Decode(const char** pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(*pos);
  unsigned char lead = p[0];
  if (lead == 0) return 0;
  int extra;
  uint32_t code;
  if (lead < 0x80) {
    *pos += 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07;
  } else {
    *pos += 1;  // a stray continuation byte or an invalid lead
    return lead;
  }
  // A NUL is not a continuation byte, so this stops at the terminator.
  for (int i = 1; i <= extra; ++i) {
    if (!IsContinuation(p[i])) {
      *pos += 1;
      // The bytes after the lead are read afresh by the next call: C3 41 gives 0xC3, then 0x41.
      return lead;
    }
    // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (p[i] & 0x3F);
  }
  *pos += 1 + extra;
  return code;
}

// The limits must match UTF8_Encode's branches, or buffers sized by this would not fit.
int UTF8_EncodedSize(uint32_t code) {
  if (code < 0x80) return 1;
  if (code < 0x800) return 2;
  if (code < 0x10000) return 3;
  if (code <= 0x10FFFF) return 4;
  return 3;  // written as U+FFFD
}

void UTF8_Encode(char** pos, uint32_t code) {
  auto* p = reinterpret_cast<unsigned char*>(*pos);
  // Replaced before the length is chosen, so such a code takes the three-byte branch.
  if (code > 0x10FFFF) code = kReplacement;
  if (code < 0x80) {
    p[0] = static_cast<unsigned char>(code);
    *pos += 1;
  } else if (code < 0x800) {
    p[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
    p[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    *pos += 2;
  } else if (code < 0x10000) {
    p[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
    p[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    p[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    *pos += 3;
  } else {
    p[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
    p[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    p[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    p[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    *pos += 4;
  }
}

size_t UTF8_Length(const char* text) {
  if (!text) return 0;
  size_t n = 0;
  while (*text) {
    UTF8_Decode(&text);
    ++n;
  }
  return n;
}
