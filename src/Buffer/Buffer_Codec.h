#pragma once
// Encoding of script values into the bytes of a buffer data type and back,
// shared by the typed write, read, peek, poke and fill.
#include <cstdint>

#include "Value/Value_Main.h"

struct BufferEncoded {
  uint8_t local[8];
  const uint8_t* bytes;  // local, or a string's text
  int64_t length;
};

// The numeric value of a real or integer value; 0 for other kinds.
double Buffer_ValueNumber(const ScriptValue* v);

// Encodes value as type's bytes (little-endian). False for type 7, codes
// outside 1 to 13, and a string type given a value that is not a string. A
// string without text encodes as an empty text.
bool Buffer_Encode(int type, const ScriptValue* value, BufferEncoded* out);

// Decodes Buffer_TypeSize(type) bytes of a numeric type (not 7, 11 or 13)
// into a real.
double Buffer_Decode(int type, const uint8_t* bytes);
