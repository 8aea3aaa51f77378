/*
 * Compares CRC32, MD5 and SHA-1 results with known values. The two hash helpers run a whole cycle
 * of reset, updates in chunks and finish, then turn the digest into hex, so one vector can be
 * tried with different splits of the same text. The last test starts a context again halfway
 * through to show that nothing of the earlier input remains.
 */
#include "Base/Base_Digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string s;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    s += two;
  }
  return s;
}

// The chunk must be above 0 or the loop never ends. Callers pass size + 1 for a single update,
// which also holds for the empty text, where no update is made at all.
std::string Md5Hex(const std::string& text, size_t chunk) {
  MD5Context ctx;
  MD5_Init(&ctx);
  for (size_t i = 0; i < text.size(); i += chunk) MD5_Update(&ctx, text.data() + i, std::min(chunk, text.size() - i));
  MD5_Final(&ctx);
  return Hex(ctx.digest, sizeof ctx.digest);
}

std::string Sha1Hex(const std::string& text, size_t chunk) {
  SHA1Context ctx;
  SHA1_Reset(&ctx);
  for (size_t i = 0; i < text.size(); i += chunk) SHA1_Input(&ctx, text.data() + i, std::min(chunk, text.size() - i));
  EXPECT_TRUE(SHA1_Result(&ctx));
  // Five words of eight hex digits and the terminator make 41 characters.
  char buf[41];
  std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x%08x", ctx.digest[0], ctx.digest[1], ctx.digest[2], ctx.digest[3],
                ctx.digest[4]);
  return buf;
}

// At 56 bytes, the end marker and the 8-byte length no longer fit in the 64-byte block, so the
// padding needs a second one.
const std::string kLong = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

}  // namespace

TEST(Digest, CRC32HasNoFinalInversion) {
  EXPECT_EQ(CRC32_String("123456789"), 0x340BC6D9u);
  EXPECT_EQ(CRC32_Data("123456789", 9), 0x340BC6D9u);
  EXPECT_EQ(CRC32_Data("abc", 3), 0xCADBBE3Du);  // the inverse of the usual 0x352441C2
  EXPECT_EQ(CRC32_Data("a\0b", 3), 0xEA17878Eu);  // runs over NULs when given a count
  // With no input the register keeps its starting value of all ones.
  EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
  EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
}

TEST(Digest, MD5Vectors) {
  struct Case {
    std::string text;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Md5Hex(c.text, c.text.size() + 1), c.hex);
    // 7 does not divide the 64-byte block, so in the long text some updates run across a block
    // border.
    EXPECT_EQ(Md5Hex(c.text, 7), c.hex);  // fed in chunks
  }
}

TEST(Digest, SHA1Vectors) {
  struct Case {
    std::string text;
    const char* hex;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {kLong, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sha1Hex(c.text, c.text.size() + 1), c.hex);
    EXPECT_EQ(Sha1Hex(c.text, 5), c.hex);
  }
}

TEST(Digest, ContextsCanBeReused) {
  MD5Context md5;
  MD5_Init(&md5);
  MD5_Update(&md5, "junk", 4);
  MD5_Init(&md5);
  MD5_Update(&md5, "abc", 3);
  MD5_Final(&md5);
  EXPECT_EQ(Hex(md5.digest, 16), "900150983cd24fb0d6963f7d28e17f72");

  SHA1Context sha;
  SHA1_Reset(&sha);
  SHA1_Input(&sha, "junk", 4);
  SHA1_Reset(&sha);
  SHA1_Input(&sha, "abc", 3);
  SHA1_Result(&sha);
  EXPECT_EQ(sha.digest[0], 0xa9993e36u);
  EXPECT_EQ(sha.digest[4], 0x9cd0d89du);
}
