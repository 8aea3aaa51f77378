/*
 * Wraps zlib's CRC-32 and nettle's MD5 and SHA-1 behind plain calls. The two hash contexts carry
 * nettle's running state next to the finished digest, which is zero from the reset until the final
 * call fills it.
 */
#include "Base/Base_Digest.h"

#include <zlib.h>

#include <cstring>

uint32_t CRC32_Data(const void* bytes, size_t count) {
  if (!bytes || count == 0) return 0xFFFFFFFFu;
  // zlib starts from 0xFFFFFFFF and inverts at the end; undo the inversion.
  uLong crc = crc32_z(0L, static_cast<const Bytef*>(bytes), count);
  // For "123456789" zlib gives 0xCBF43926, which becomes 0x340BC6D9 here.
  return static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
}

uint32_t CRC32_String(const char* text) {
  if (!text) return 0xFFFFFFFFu;
  return CRC32_Data(text, std::strlen(text));
}

void MD5_Init(MD5Context* context) {
  md5_init(&context->state);
  std::memset(context->digest, 0, sizeof context->digest);
}

void MD5_Update(MD5Context* context, const void* bytes, size_t count) {
  if (!bytes || count == 0) return;
  md5_update(&context->state, count, static_cast<const uint8_t*>(bytes));
}

void MD5_Final(MD5Context* context) { md5_digest(&context->state, MD5_DIGEST_SIZE, context->digest); }

void SHA1_Reset(SHA1Context* context) {
  sha1_init(&context->state);
  std::memset(context->digest, 0, sizeof context->digest);
}

void SHA1_Input(SHA1Context* context, const void* bytes, size_t count) {
  if (!bytes || count == 0) return;
  sha1_update(&context->state, count, static_cast<const uint8_t*>(bytes));
}

bool SHA1_Result(SHA1Context* context) {
  uint8_t bytes[SHA1_DIGEST_SIZE];
  sha1_digest(&context->state, SHA1_DIGEST_SIZE, bytes);
  for (int w = 0; w < 5; ++w) {
    // Bytes A9 99 3E 36 become 0xA9993E36 on any machine. Each byte is widened before shifting,
    // since a shift by 24 could otherwise reach the sign bit of an int.
    context->digest[w] = (uint32_t{bytes[4 * w]} << 24) | (uint32_t{bytes[4 * w + 1]} << 16) |
                         (uint32_t{bytes[4 * w + 2]} << 8) | uint32_t{bytes[4 * w + 3]};
  }
  return true;
}
