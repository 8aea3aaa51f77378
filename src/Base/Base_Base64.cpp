#include "Base/Base_Base64.h"

#include <nettle/base64.h>

#include <cstdint>

size_t Base64_Encode(const void* bytes, size_t count, char* out) {
  if (!out) return 0;
  if (count == 0 || !bytes) {
    out[0] = '\0';
    return 0;
  }
  base64_encode_raw(out, count, static_cast<const uint8_t*>(bytes));
  size_t n = BASE64_ENCODE_RAW_LENGTH(count);
  out[n] = '\0';
  return n;
}

size_t Base64_Decode(const char* text, void* out, size_t capacity, bool terminate) {
  if (!out || capacity == 0) return 0;
  auto* dst = static_cast<uint8_t*>(out);
  // Room for the terminator is kept back from the decoded bytes.
  size_t room = terminate ? capacity - 1 : capacity;
  size_t written = 0;
  if (text) {
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    for (const char* p = text; *p && *p != '=' && written < room; ++p) {
      char c = *p;
      bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
      if (!inAlphabet) break;  // the decoder would skip white space; the text ends there instead
      uint8_t byte;
      if (base64_decode_single(&ctx, &byte, c) == 1) dst[written++] = byte;
    }
  }
  if (terminate) dst[written] = 0;
  return written;
}
