/*
 * Turns script values into little-endian bytes and back, whatever the machine's own byte order.
 * Most numbers pass through a double, become integer or float bits, and have their low bytes
 * stored by PutLE; Buffer_Decode gathers them with GetLE and widens the result to a real. Strings
 * are not copied but lent by pointer.
 */
#include "Buffer/Buffer_Codec.h"

#include <cmath>
#include <cstring>

#include "Buffer/Buffer_Class.h"

int32_t Buffer_TruncToInt32(double d) {
  // The processor's truncating conversion gives the "integer indefinite"
  // value for NaN and for anything outside the range; a C++ cast would be
  // undefined there.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

int64_t Buffer_TruncToInt64(double d) {
  // The lower bound is included because it is itself a double and the next one below is already
  // out of range. NaN fails both comparisons and so leaves here too.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

int Buffer_TypeSize(int type) {
  switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_BOOL:
      return 1;
    case BUFFER_U16:
    case BUFFER_S16:
    case BUFFER_F16:
      return 2;
    case BUFFER_U32:
    case BUFFER_S32:
    case BUFFER_F32:
      return 4;
    case BUFFER_F64:
    case BUFFER_U64:
      return 8;
    default:
      return 0;
  }
}

double Buffer_ValueNumber(const ScriptValue* v) {
  if (!v) return 0.0;
  switch (v->Kind()) {
    case VALUE_REAL:
      return v->real;
    case VALUE_INT32:
      return v->v32;
    case VALUE_INT64:
      return static_cast<double>(v->v64);
    default:
      return 0.0;
  }
}

namespace {

void PutLE(uint8_t* out, uint64_t bits, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

uint64_t GetLE(const uint8_t* in, int n) {
  uint64_t bits = 0;
  // Widened before the shift, as a byte promoted to int cannot be shifted by 32 or more.
  for (int i = 0; i < n; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
  return bits;
}

}  // namespace

bool Buffer_Encode(int type, const ScriptValue* value, BufferEncoded* out) {
  // This points into the struct itself, or later at the value's text, so the result must not be
  // copied or outlive that text.
  out->bytes = out->local;
  out->length = Buffer_TypeSize(type);
  if (type == BUFFER_STRING || type == BUFFER_TEXT) {
    if (!value || value->Kind() != VALUE_STRING) return false;
    const char* text = value->str ? value->str : "";
    out->bytes = reinterpret_cast<const uint8_t*>(text);
    out->length = static_cast<int64_t>(std::strlen(text)) + (type == BUFFER_STRING ? 1 : 0);
    return true;
  }
  if (type == BUFFER_U64) {
    // Taken straight from the payload: by way of a double, integers beyond 2^53 could lose low
    // bits.
    uint64_t bits = value ? static_cast<uint64_t>(value->v64) : 0;
    PutLE(out->local, bits, 8);
    return true;
  }
  double d = Buffer_ValueNumber(value);
  switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_U16:
    case BUFFER_S16:
    case BUFFER_S32:
      // Numbers too wide for the type keep their low bytes: 300 as one byte stores 44, and -1
      // stores 255.
      PutLE(out->local, static_cast<uint32_t>(Buffer_TruncToInt32(d)), static_cast<int>(out->length));
      return true;
    case BUFFER_U32:
      // Needs the 64-bit conversion: 3000000000 is out of range for the 32-bit one, and -1 still
      // stores 4294967295.
      PutLE(out->local, static_cast<uint64_t>(Buffer_TruncToInt64(d)), 4);
      return true;
    case BUFFER_F32: {
      float f = static_cast<float>(d);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      PutLE(out->local, bits, 4);
      return true;
    }
    case BUFFER_F64: {
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      PutLE(out->local, bits, 8);
      return true;
    }
    case BUFFER_BOOL:
      // Exactly 0.5, negative numbers and NaN store 0.
      out->local[0] = d > 0.5 ? 1 : 0;
      return true;
    default:  // type 7 and unknown codes
      return false;
  }
}

double Buffer_Decode(int type, const uint8_t* bytes) {
  switch (type) {
    case BUFFER_U8:
    case BUFFER_BOOL:
      // A bool comes back as the byte found, so a stored 7 reads as 7.
      return bytes[0];
    case BUFFER_S8:
      // The cast brings back the sign: 0xC8 gives -56.
      return static_cast<int8_t>(bytes[0]);
    case BUFFER_U16:
      return static_cast<uint16_t>(GetLE(bytes, 2));
    case BUFFER_S16:
      return static_cast<int16_t>(GetLE(bytes, 2));
    case BUFFER_U32:
      return static_cast<uint32_t>(GetLE(bytes, 4));
    case BUFFER_S32:
      return static_cast<int32_t>(GetLE(bytes, 4));
    case BUFFER_F32: {
      uint32_t bits = static_cast<uint32_t>(GetLE(bytes, 4));
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case BUFFER_F64:
    case BUFFER_U64: {
      uint64_t bits = GetLE(bytes, 8);
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    default:
      return 0.0;
  }
}
