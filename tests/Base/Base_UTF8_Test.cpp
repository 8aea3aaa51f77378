/*
 * Tests encoding, decoding and counting of UTF-8 text. Encoder and decoder both take the address
 * of a pointer and move it past the bytes they handled, so the tests check the distance moved as
 * well as the value. Malformed bytes are decoded one at a time as their own value, which keeps a
 * walk over broken text moving and stops it at the terminator.
 */
#include "Base/Base_UTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(UTF8, RoundTripsOneToFourByteCharacters) {
  struct Case {
    uint32_t code;
    const char* bytes;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},  // outside the basic plane
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  // The codes sit on both sides of each change in length, such as 0x7FF with two bytes and 0x800
  // with three.
  for (const Case& c : cases) {
    char buf[8] = {};
    char* w = buf;
    UTF8_Encode(&w, c.code);
    EXPECT_EQ(w - buf, static_cast<ptrdiff_t>(std::strlen(c.bytes))) << std::hex << c.code;
    EXPECT_EQ(UTF8_EncodedSize(c.code), w - buf);
    EXPECT_STREQ(buf, c.bytes) << std::hex << c.code;

    const char* r = buf;
    EXPECT_EQ(UTF8_Decode(&r), c.code);
    EXPECT_EQ(r, w);
  }
}

TEST(UTF8, TextWithFourByteCharactersDecodesAndCountsWhole) {
  const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(UTF8_Length(text), 5u);
  std::vector<uint32_t> codes;
  const char* p = text;
  while (*p) codes.push_back(UTF8_Decode(&p));
  EXPECT_EQ(codes, (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600, 'z'}));

  // Re-encoding the codes gives the same bytes back.
  std::string out(32, '\0');
  // The encoder gets no capacity, so the area must be large enough beforehand. These five codes
  // take 1 + 2 + 3 + 4 + 1 = 11 bytes.
  char* w = out.data();
  for (uint32_t c : codes) UTF8_Encode(&w, c);
  out.resize(static_cast<size_t>(w - out.data()));
  EXPECT_EQ(out, text);
}

TEST(UTF8, MalformedInputNeverReadsPastTheTerminator) {
  struct Case {
    const char* text;
    uint32_t first;
    size_t advance;
    size_t length;
  } cases[] = {
      {"\xF0\x9F\x98", 0xF0, 1, 3},  // cut short at the terminator
      {"\xE2\x82", 0xE2, 1, 2},
      {"\xC3", 0xC3, 1, 1},
      {"\x80x", 0x80, 1, 2},      // stray continuation byte
      {"\xC3x", 0xC3, 1, 2},      // lead without its continuation
      {"\xFF\xFE", 0xFF, 1, 2},   // never valid leads
  };
  for (const Case& c : cases) {
    const char* p = c.text;
    // A lead byte whose sequence is incomplete is not joined with what follows: F0 9F 98 gives
    // 0xF0, moves on by one and counts as three characters.
    EXPECT_EQ(UTF8_Decode(&p), c.first) << c.text;
    EXPECT_EQ(static_cast<size_t>(p - c.text), c.advance);
    EXPECT_EQ(UTF8_Length(c.text), c.length);
  }
  const char* end = "";
  EXPECT_EQ(UTF8_Decode(&end), 0u);
  EXPECT_EQ(*end, '\0');
  EXPECT_EQ(UTF8_Length(""), 0u);
  EXPECT_EQ(UTF8_Length(nullptr), 0u);
}

TEST(UTF8, CodesBeyondUnicodeEncodeAsReplacement) {
  char buf[8] = {};
  char* w = buf;
  UTF8_Encode(&w, 0x110000);
  EXPECT_STREQ(buf, "\xEF\xBF\xBD");
  EXPECT_EQ(w - buf, 3);
}
