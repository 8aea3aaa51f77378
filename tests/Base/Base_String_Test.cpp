/*
 * Tests the C-style text functions, several of which return managed blocks that the caller must
 * free. The fixture compares the number of live blocks before and after each test, so a test has
 * to free its results even where it only looks at their content.
 */
#include "Base/Base_String.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/MemoryManager.h"

namespace {

// Every managed text a test makes must be freed again.
class StringTest : public ::testing::Test {
 protected:
  void SetUp() override { m_live = MemoryManager_Stats().liveBlocks; }
  void TearDown() override { EXPECT_EQ(MemoryManager_Stats().liveBlocks, m_live) << "managed blocks leaked"; }
  int64_t m_live = 0;
};

}  // namespace

TEST_F(StringTest, ConcatManySkipsNullAndEmptyAndAllEmptyGivesNull) {
  char* s = String_ConcatMany(nullptr, "__new", nullptr, "", "sprite", "12");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "__newsprite12");
  EXPECT_TRUE(MemoryManager_IsValid(s));

  char* block = String_Duplicate("kept");
  // When all the texts are empty the result is null but the block still belongs to the caller.
  // Assigning that null over the only pointer to the block would leak it.
  EXPECT_EQ(String_ConcatMany(block, "", nullptr), nullptr);
  EXPECT_STREQ(block, "kept");  // left as it was
  MemoryManager_Free(block);
  MemoryManager_Free(s);
}

TEST_F(StringTest, ConcatManyReadsTextsThatAliasTheBlock) {
  // The block is both destination and source, also in a later position and
  // from inside it.
  char* s = String_Duplicate("abc");
  // The first argument is the block to build in and the others are the texts, so this joins "abc",
  // "-" and "abc" although the result overwrites its own source.
  s = String_ConcatMany(s, s, "-", s);
  EXPECT_STREQ(s, "abc-abc");
  // s + 4 points at the second "abc" of "abc-abc", so the text is read from the middle of the
  // block being rewritten.
  s = String_ConcatMany(s, "<", s + 4, ">", s);
  EXPECT_STREQ(s, "<abc>abc-abc");
  const char* ten[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  s = String_ConcatMany(s, ten[0], ten[1], ten[2], ten[3], ten[4], ten[5], ten[6], ten[7], ten[8], ten[9]);
  EXPECT_STREQ(s, "0123456789");
  MemoryManager_Free(s);
}

TEST_F(StringTest, ConcatTreatsNullAsEmpty) {
  struct Case {
    const char* a;
    const char* b;
    const char* want;
  } cases[] = {{"ab", "cd", "abcd"}, {nullptr, "cd", "cd"}, {"ab", nullptr, "ab"}, {nullptr, nullptr, ""}};
  for (const Case& c : cases) {
    char* s = String_Concat(c.a, c.b);
    // Two nulls still give an allocated empty text here, while String_ConcatMany returns null when
    // there is nothing to join.
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, c.want);
    MemoryManager_Free(s);
  }
}

TEST_F(StringTest, LengthMaxStopsAtLimit) {
  const char bytes[] = {'a', 'b', 'c', 'd'};  // no terminator
  // The limit is the only thing that stops the scan here, as no NUL follows the "d".
  EXPECT_EQ(String_LengthMax(bytes, 4), 4u);
  EXPECT_EQ(String_LengthMax("ab", 10), 2u);
  EXPECT_EQ(String_LengthMax("abcdef", 3), 3u);
  EXPECT_EQ(String_LengthMax(nullptr, 3), 0u);
}

TEST_F(StringTest, HashToNewline) {
  struct Case {
    const char* in;
    const char* out;
    size_t count;
  } cases[] = {
      {"a#b", "a\rb", 3},
      {"a\\#b", "a#b", 3},
      {"##", "\r\r", 2},
      {"\\##", "#\r", 2},
      {"\\\\#", "\\#", 2},
      {"x\\", "x\\", 2},
      {"\xC3\xA9#", "\xC3\xA9\r", 2},  // counts characters, not bytes
      {"", "", 0},
  };
  // The text is rewritten in place, so each case needs a writable copy. A backslash counts as an
  // escape only directly before "#": in \\# the first one stays and the second turns the "#" into
  // a plain character, giving \# with a count of 2.
  for (const Case& c : cases) {
    std::string buf = c.in;
    EXPECT_EQ(String_HashToNewline(buf.data()), c.count) << c.in;
    EXPECT_STREQ(buf.c_str(), c.out) << c.in;
  }
  EXPECT_EQ(String_HashToNewline(nullptr), 0u);
}

TEST_F(StringTest, WideToNarrowKeepsLowBytes) {
  // Each 16-bit unit becomes one byte, so U+0141 loses its high byte and turns into "A".
  char* s = String_WideToNarrow(u"A\u00E9\u0141z");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::strlen(s), 4u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 'A');
  EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xE9);
  EXPECT_EQ(static_cast<unsigned char>(s[2]), 0x41);  // U+0141's low byte
  EXPECT_EQ(static_cast<unsigned char>(s[3]), 'z');
  MemoryManager_Free(s);
  EXPECT_EQ(String_WideToNarrow(nullptr), nullptr);
}

TEST_F(StringTest, EnvironmentVariable) {
  ASSERT_EQ(setenv("VX_STRING_TEST_VAR", "value \xE2\x82\xAC", 1), 0);
  char* v = Environment_GetVariable("VX_STRING_TEST_VAR");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "value \xE2\x82\xAC");
  EXPECT_TRUE(MemoryManager_IsValid(v));
  MemoryManager_Free(v);
  unsetenv("VX_STRING_TEST_VAR");
  EXPECT_EQ(Environment_GetVariable("VX_STRING_TEST_VAR"), nullptr);
  EXPECT_EQ(Environment_GetVariable(nullptr), nullptr);
}
