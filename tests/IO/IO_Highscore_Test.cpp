// The highscore table: where added scores go, the byte layout of
// "hiscore.dat", saving and loading through the save area, damaged files,
// and the built-ins over the table.
#include "IO/IO_Highscore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Function/Function_Highscore.h"
#include "Function/Function_TestSupport.h"
#include "IO/IO_Sandbox.h"

namespace {

// Each test starts from a cleared table, ten entries named "<nobody>" with score 0, and resets it
// afterwards because the table outlives the fixture.
class HighscoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Highscore_Reset();
    Highscore_Clear();
  }
  void TearDown() override { Highscore_Reset(); }
  static std::vector<int32_t> Scores() {
    std::vector<int32_t> s;
    for (int p = 1; p <= HIGHSCORE_COUNT; ++p) s.push_back(Highscore_Value(p));
    return s;
  }
  static std::string Name(int p) { return Highscore_Name(p) ? Highscore_Name(p) : "<none>"; }
};

TEST_F(HighscoreTest, EqualScoresStayAheadAndLowScoresDropOff) {
  Highscore_Add("first", 50);
  Highscore_Add("best", 70);
  Highscore_Add("second", 50);
  EXPECT_EQ(Scores(), (std::vector<int32_t>{70, 50, 50, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Name(2), "first");
  EXPECT_EQ(Name(3), "second");
  EXPECT_EQ(Name(4), "<nobody>");
  // The last position counts from 0, while the value and name calls count from 1: "second" is at
  // place 3 and reported as 2.
  EXPECT_EQ(Highscore_LastPosition(), 2);
  EXPECT_TRUE(Highscore_Changed());

  // Scores 100 to 109 each enter at the top, so ten of them push out all earlier entries and 100
  // ends up last.
  for (int i = 0; i < 10; ++i) Highscore_Add("x", 100 + i);
  EXPECT_EQ(Scores().back(), 100);
  Highscore_Add(nullptr, 0);
  EXPECT_EQ(Highscore_LastPosition(), 0) << "0 beats none of the ten";
  // 109 down to 105 fill places 1 to 5. The new 105 goes behind its equal, to place 6, and the 100
  // drops off.
  Highscore_Add(nullptr, 105);
  EXPECT_EQ(Name(6), "<none>") << "no name given";
  EXPECT_EQ(Highscore_Value(0), 0);
  EXPECT_EQ(Highscore_Name(11), nullptr);
}

TEST_F(HighscoreTest, NamesArePaddedToFourBytesWithF0) {
  Highscore_Add("abcde", 7);
  Highscore_Add("abcd", 5);
  Highscore_Add(nullptr, 3);
  const std::vector<uint8_t> b = Highscore_Encode();
  // Reads a little-endian number. The cast keeps a top byte of 0x80 or more from being shifted
  // into the sign bit of an int.
  auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; };
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "HISC");
  // The size field counts the whole file, its own eight header bytes included.
  EXPECT_EQ(u32(4), b.size());
  // abcde: length 5, the bytes, three 0xF0, the score.
  const std::vector<uint8_t> first = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0xF0, 0xF0, 0xF0, 7, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 24), first);
  const std::vector<uint8_t> second = {4, 0, 0, 0, 'a', 'b', 'c', 'd', 5, 0, 0, 0};
  // Four characters already fill a multiple of four, so the score follows at once: 4 + 4 + 4 = 12
  // bytes.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 24, b.begin() + 36), second);
  // The entry without a name: length 0 and its score; then "<nobody>" (8
  // bytes, no padding) with 0.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 36, b.begin() + 44), (std::vector<uint8_t>{0, 0, 0, 0, 3, 0, 0, 0}));
  EXPECT_EQ(u32(44), 8u);
  EXPECT_EQ(std::string(b.begin() + 48, b.begin() + 56), "<nobody>");
  EXPECT_EQ(u32(56), 0u);
  // Header, "abcde", "abcd", the nameless entry, then seven "<nobody>" entries of 4 + 8 + 4 bytes:
  // 156 in all.
  EXPECT_EQ(b.size(), 8 + 16 + 12 + 8 + 7 * 16u);
}

TEST_F(HighscoreTest, SavedTableLoadsBackAndDamagedFilesAreRefusedWhole) {
  Sandbox box;
  Highscore_Add("名前", 900);
  Highscore_Add("Bob", 30);
  Highscore_Save();
  EXPECT_FALSE(Highscore_Changed());
  const std::string file = box.save + "/hiscore.dat";
  const std::string good = Sandbox::Read(file);
  ASSERT_FALSE(good.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.save), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left";

  Highscore_Clear();
  Highscore_Load();
  EXPECT_EQ(Name(1), "名前");
  EXPECT_EQ(Highscore_Value(2), 30);
  EXPECT_EQ(Name(3), "<nobody>");

  // Every cut of the file, a size field beyond the data, a name length
  // above 256 and a foreign tag leave the table as it was.
  std::vector<std::string> damaged;
  for (size_t n = 0; n < good.size(); ++n) damaged.push_back(good.substr(0, n));
  std::string big = good;
  // The file has 8 + 16 + 12 + 8 * 16 = 164 bytes; 0xFF in the low byte of the size field claims
  // 255.
  big[4] = char(0xFF);
  damaged.push_back(big);
  std::string longName = good;
  longName[8] = 1, longName[9] = 1;  // 257
  damaged.push_back(longName);
  damaged.push_back("HISK" + good.substr(4));
  for (const std::string& d : damaged) {
    Highscore_Clear();
    // The entry shows that a refused load keeps the table. Adding it also raises the changed flag,
    // which must be down again after the load.
    Highscore_Add("kept", 1);
    Sandbox::Write(file, d);
    Highscore_Load();
    EXPECT_EQ(Name(1), "kept") << d.size();
    EXPECT_FALSE(Highscore_Changed());
  }
  // A size field below the file's length still reads the entries.
  std::string small = good;
  // A size of 8 covers the header alone. The table still holds "kept" with 1 here, so reading 900
  // proves that the entries were loaded.
  small[4] = 8, small[5] = 0, small[6] = 0, small[7] = 0;
  Sandbox::Write(file, small);
  Highscore_Load();
  EXPECT_EQ(Highscore_Value(1), 900);
}

TEST_F(HighscoreTest, AnUnchangedTableIsNotWritten) {
  Sandbox box;
  // Clearing does not count as a change, so the save that follows has nothing to write.
  Highscore_Clear();
  Highscore_Save();
  EXPECT_FALSE(Sandbox::Exists(box.save + "/hiscore.dat"));
}

class HighscoreBuiltinTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Highscore_Reset();
    Highscore_Clear();
    Function_Highscore_Register();
  }
  void TearDown() override {
    Highscore_Reset();
    BuiltinTest::TearDown();
  }
  // As a member it exists before SetUp and until after TearDown, so the whole test runs inside the
  // sandbox.
  Sandbox box;
};

TEST_F(HighscoreBuiltinTest, BuiltinsAddReadAndRenameClearedEntries) {
  ScriptValue name = MakeString("Ann");
  // The score is rounded, not cut: 41.6 is stored as 42.
  Call("highscore_add", {name, Value_MakeReal(41.6)});
  ReleaseValue(&name);
  EXPECT_EQ(Real("highscore_value", {1}), 42);
  EXPECT_STREQ(Call("highscore_name", {Value_MakeReal(1)}).str, "Ann");
  EXPECT_STREQ(Call("highscore_name", {Value_MakeReal(12)}).str, "") << "outside the table";

  ScriptValue a = MakeString("c"), dash = MakeString("-"), e = MakeString("e");
  Call("highscore_set_strings", {a, dash, e});
  ReleaseValue(&a);
  ReleaseValue(&dash);
  ReleaseValue(&e);
  // The strings are released before the clear, and the middle one must still turn up as the name
  // of all ten entries.
  Call("highscore_clear", {});
  for (int p = 1; p <= HIGHSCORE_COUNT; ++p) EXPECT_STREQ(Highscore_Name(p), "-");
}

}  // namespace
