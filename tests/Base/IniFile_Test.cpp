// The ini parser and writer: list order, comments, quoting, the flush command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Base/IniFile.h"
#include "Platform/MemoryManager.h"

namespace {

std::string Text(IniFile& ini) {
  char* t = ini.ToText();
  std::string s = t;
  MemoryManager_Free(t);
  return s;
}

TEST(IniFile, ParsesQuotesCommentsAndWritesBackNewestFirst) {
  IniFile ini;
  ini.LoadFromString("[a]\r\nk=1\r\nk2 = 'two words' ; note\r\n");
  EXPECT_STREQ(ini.ReadString("a", "k", nullptr), "1");
  EXPECT_STREQ(ini.ReadString("a", "k2", nullptr), "two words");
  EXPECT_EQ(ini.ReadInt("a", "k", 0), 1);
  EXPECT_EQ(Text(ini), "[a]\r\nk2=\"two words\"\r\nk=\"1\"\r\n");
}

TEST(IniFile, EdgeCasesOfTheParser) {
  struct Case {
    const char* text;
    const char* section;
    const char* key;
    const char* expect;  // null: the key is absent
  } cases[] = {
      {"[s]\nk=\nnext=2\n", "s", "k", nullptr},          // nothing after "=" on its line: dropped
      {"[s]\nk=\nnext=2\n", "s", "next", "2"},
      {"[s]\nk=", "s", "k", ""},                           // "=" at the very end: empty value
      {"; comment\n[s]\nk=v", "s", "k", "v"},            // a comment ended by LF before a section
      {"top=1\n[s]\nk=v", "s", "top", nullptr},          // keys before the first section are ignored
      {"\xEF\xBB\xBF[s]\nk=v", "s", "k", "v"},          // byte-order mark
      {"[s]\nk = v # c\n", "s", "k", "v"},               // unquoted value ends at a comment, trimmed
      {"[s]\nk=\"a;b\" rest\n", "s", "k", "a;b"},         // quoted value keeps comment characters
      {"[s]\nk=1\n[s]\nk=2\n", "s", "k", "2"},            // the later of two equal sections is found
      {"[s]\nk=1\nk=2\n", "s", "k", "2"},                 // likewise of two equal keys
      {"[unterminated\nk=1", "unterminated", "k", nullptr},
  };
  for (const Case& c : cases) {
    IniFile ini;
    ini.LoadFromString(c.text);
    const char* got = ini.ReadString(c.section, c.key, nullptr);
    if (!c.expect)
      EXPECT_EQ(got, nullptr) << c.text;
    else
      EXPECT_STREQ(got, c.expect) << c.text;
  }
}

TEST(IniFile, WritesDeletesAndFlushes) {
  char dir[] = "/tmp/vx_ini_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/options.ini";
  {
    IniFile ini(path.c_str(), false);  // missing file: empty
    EXPECT_EQ(ini.Sections(), nullptr);
    EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
    EXPECT_TRUE(ini.WriteString("b", "x", "1"));
    EXPECT_TRUE(ini.WriteString("a", "y", nullptr));  // a null value stores ""
    EXPECT_STREQ(ini.ReadString("a", "y", "def"), "");
    // The flush command writes at once and adds no section.
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_FALSE(ini.IsDirty());
  }
  {
    IniFile ini(path.c_str(), false);
    EXPECT_STREQ(ini.ReadString("b", "x", nullptr), "1");
    EXPECT_TRUE(ini.DeleteKey("b", "x"));
    EXPECT_FALSE(ini.DeleteKey("b", "x"));
    EXPECT_TRUE(ini.DeleteSection("a"));
    EXPECT_EQ(Text(ini), "[b]\r\n");  // dirty: written back
  }
  {
    IniFile ini(path.c_str(), false);
    EXPECT_NE(ini.FindSection("b"), nullptr);
    EXPECT_EQ(ini.FindSection("a"), nullptr);
    Text(ini);  // not dirty: nothing is written
  }
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace
