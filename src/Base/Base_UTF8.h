#pragma once
// UTF-8 reading and writing over raw text positions. Characters of 1 to 4
// bytes are handled, so text outside the basic plane (emoji, rare scripts)
// keeps its characters whole.
#include <cstddef>
#include <cstdint>

// The code of the character at *pos, advancing *pos past it. Never reads past
// a NUL: a lead byte whose continuation bytes are missing or wrong, and any
// stray byte, is taken alone as a character of its own byte value. At the
// terminator it gives 0 and does not advance.
uint32_t UTF8_Decode(const char** pos);
inline uint32_t UTF8_Decode(char** pos) { return UTF8_Decode(const_cast<const char**>(pos)); }

// Writes code as 1 to 4 UTF-8 bytes at *pos and advances *pos past them (no
// terminator). Codes above 0x10FFFF are written as U+FFFD.
void UTF8_Encode(char** pos, uint32_t code);

// The number of bytes UTF8_Encode writes for code.
int UTF8_EncodedSize(uint32_t code);

// The number of characters of a NUL-terminated text, counted as UTF8_Decode
// reads them; 0 for null or empty.
size_t UTF8_Length(const char* text);
