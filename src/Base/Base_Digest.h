#pragma once
// Digests: CRC-32 (zlib), MD5 and SHA-1 (nettle), with context-style calls.
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <cstddef>
#include <cstdint>

// CRC-32 with the reflected polynomial 0xEDB88320 and start value
// 0xFFFFFFFF, without the usual final inversion ("123456789" gives
// 0x340BC6D9). Text runs to its terminator; null gives 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);
uint32_t CRC32_Data(const void* bytes, size_t count);

// MD5 (RFC 1321): MD5_Init, any number of MD5_Update, then MD5_Final leaves
// the 16-byte digest in the context (and readies it for a new digest).
struct MD5Context {
  md5_ctx state;
  uint8_t digest[MD5_DIGEST_SIZE];
};
void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* bytes, size_t count);
void MD5_Final(MD5Context* context);

// SHA-1 (FIPS 180-1): SHA1_Reset, any number of SHA1_Input, then SHA1_Result
// leaves the digest in the context as five 32-bit words, the first word the
// digest's first four bytes (big-endian). Returns true.
struct SHA1Context {
  sha1_ctx state;
  uint32_t digest[5];
};
void SHA1_Reset(SHA1Context* context);
void SHA1_Input(SHA1Context* context, const void* bytes, size_t count);
bool SHA1_Result(SHA1Context* context);
