/*
 * Feeds fixed vectors and a full byte range through the encoder and the decoder. The encoder
 * writes into an area sized by Base64_EncodedSize and ends it with a NUL that its result leaves
 * out. The decoder takes a capacity and a flag that asks for a terminator, and the flag costs one
 * byte of that capacity.
 */
#include "Base/Base_Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(Base64, EncodeVectorsAreAlwaysTerminated) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"", ""},         {"M", "TQ=="},      {"Ma", "TWE="},         {"Man", "TWFu"},
      {"abc", "YWJj"},  {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}, {std::string("\xFB\xFF\xBF", 3), "+/+/"},
  };
  for (const Case& c : cases) {
    // A dirty area: the terminator must be written also when the length is a
    // multiple of 3.
    std::vector<char> area(Base64_EncodedSize(c.in.size()), 'X');
    size_t n = Base64_Encode(c.in.data(), c.in.size(), area.data());
    EXPECT_EQ(n, std::strlen(c.out));
    EXPECT_EQ(area[n], '\0') << c.in;
    EXPECT_STREQ(area.data(), c.out);
  }
}

TEST(Base64, DecodeStopsAtPaddingOrForeignCharacter) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TWE", "Ma"},               // an unpadded end still gives its whole bytes
      {"TWFu=TWFu", "Man"},        // nothing after the first "="
      {"TW Fu", "M"},              // white space is foreign too
      {"TWFu\nTWFu", "Man"},
      {"YWJj!", "abc"},
      {"+/+/", std::string("\xFB\xFF\xBF", 3)},
      {"", ""},
  };
  // Only whole bytes come out: "TW" carries 12 bits, so the text cut at the space gives the 8 bits
  // of "M" and the other 4 are dropped.
  for (const Case& c : cases) {
    std::vector<char> out(32, 0);
    size_t n = Base64_Decode(c.in, out.data(), out.size(), false);
    EXPECT_EQ(std::string(out.data(), n), c.out) << c.in;
  }
}

TEST(Base64, DecodeKeepsWithinCapacity) {
  char out[8];
  std::memset(out, '#', sizeof out);
  // The text holds the six bytes of "foobar". The "#" behind the capacity must survive, which
  // shows that nothing is written past it.
  EXPECT_EQ(Base64_Decode("Zm9vYmFy", out, 4, false), 4u);
  EXPECT_EQ(std::string(out, 5), "foob#");

  std::memset(out, '#', sizeof out);
  EXPECT_EQ(Base64_Decode("Zm9vYmFy", out, 4, true), 3u);  // room kept for the terminator
  EXPECT_EQ(std::string(out, 5), std::string("foo\0#", 5));

  std::memset(out, '#', sizeof out);
  EXPECT_EQ(Base64_Decode(nullptr, out, 4, true), 0u);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(Base64_Decode("TWFu", out, 0, true), 0u);
}

TEST(Base64, RoundTripOfAllByteValues) {
  // 256 is 85 x 3 + 1, so the encoded text ends in two padding characters.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  std::vector<char> text(Base64_EncodedSize(bytes.size()));
  Base64_Encode(bytes.data(), bytes.size(), text.data());
  std::vector<char> back(bytes.size() + 1);
  size_t n = Base64_Decode(text.data(), back.data(), back.size(), true);
  EXPECT_EQ(std::string(back.data(), n), bytes);
}
