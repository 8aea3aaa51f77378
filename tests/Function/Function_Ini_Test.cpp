// The ini built-ins: one open ini at a time, read from the save area or the
// game folder, written back whole into the save area.
#include <gtest/gtest.h>

#include <string>

#include "Function/Function_FileTestSupport.h"

namespace {

using Ini = FileBuiltinTest;

// The example text: quotes, a comment after a value; written back with the
// keys newest first and every value in double quotes.
TEST_F(Ini, ExampleTextReadAndWrittenBack) {
  // Three spellings in one text: a bare value, spaces around "=", and a value in single quotes
  // with a comment behind it.
  Sandbox::Write(box.game + "/settings.ini", "[a]\r\nk=1\r\nk2 = 'two words' ; note\r\n");
  Run("ini_open", {"settings.ini"});
  EXPECT_EQ(Text("ini_read_string", {"a", "k", "none"}), "1");
  EXPECT_EQ(Text("ini_read_string", {"a", "k2", "none"}), "two words");
  EXPECT_EQ(Number("ini_read_real", {"a", "k", 0.0}), 1);
  // The closing call returns the rewritten text even when nothing was changed. k2 stands before k
  // because it was read later.
  EXPECT_EQ(Text("ini_close"), "[a]\r\nk2=\"two words\"\r\nk=\"1\"\r\n");
  EXPECT_FALSE(Sandbox::Exists(box.save + "/settings.ini"));  // unchanged: nothing written

  Run("ini_open", {"settings.ini"});
  // Replacing a value leaves the key in its place, so k still follows k2 below. A real is stored
  // as text with six decimals: 2.5 becomes "2.500000".
  Run("ini_write_real", {"a", "k", 2.5});
  Run("ini_close");
  EXPECT_EQ(Sandbox::Read(box.save + "/settings.ini"), "[a]\r\nk2=\"two words\"\r\nk=\"2.500000\"\r\n");
  EXPECT_EQ(Sandbox::Read(box.game + "/settings.ini"), "[a]\r\nk=1\r\nk2 = 'two words' ; note\r\n");
  // The save area's copy is the one read from now on.
  Run("ini_open", {"settings.ini"});
  EXPECT_EQ(Text("ini_read_string", {"a", "k", ""}), "2.500000");
  Run("ini_close");
}

TEST_F(Ini, FlushWritesAtOnceAndAddsNoSection) {
  Run("ini_open", {"cfg/flush.ini"});
  Run("ini_write_string", {"s", "name", "value"});
  EXPECT_FALSE(Sandbox::Exists(box.save + "/cfg/flush.ini"));
  // This section, key and value together act as a command: the text reaches the save area while
  // the ini stays open. The check before it shows that an ordinary write stays in memory.
  Run("ini_write_string", {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
  EXPECT_EQ(Sandbox::Read(box.save + "/cfg/flush.ini"), "[s]\r\nname=\"value\"\r\n");
  // A different key under the same section is swallowed too, so no section of that name may
  // appear.
  Run("ini_write_string", {"SYSTEM_COMMAND", "OTHER", "NOW"});
  EXPECT_EQ(Number("ini_section_exists", {"SYSTEM_COMMAND"}), 0);
  // An ini still open at the end is not written.
  Run("ini_write_string", {"s", "late", "x"});
  // Shutdown drops the open ini with its pending change, so the file keeps the flushed text
  // without "late".
  Function_File_Shutdown();
  EXPECT_EQ(Sandbox::Read(box.save + "/cfg/flush.ini"), "[s]\r\nname=\"value\"\r\n");
}

TEST_F(Ini, CommentsQuotesAndDroppedKeys) {
  // The first key stands before any section header, so it must not turn up in [s], the section
  // that follows.
  Run("ini_open_from_string", {"ignored=1\n; intro\n[s]\n# comment\nq = \"semi;colon\" # after\n"
                               "p='it\"s' \nempty=\nbare = text ; note\n[t]\nlast="});
  EXPECT_EQ(Number("ini_key_exists", {"s", "ignored"}), 0);
  // Inside quotes ";" belongs to the value; the "#" after the closing quote starts a comment.
  EXPECT_EQ(Text("ini_read_string", {"s", "q", ""}), "semi;colon");
  EXPECT_EQ(Text("ini_read_string", {"s", "p", ""}), "it\"s");
  EXPECT_EQ(Text("ini_read_string", {"s", "bare", ""}), "text");
  EXPECT_EQ(Number("ini_key_exists", {"s", "empty"}), 0);  // nothing after "=" on its line
  EXPECT_EQ(Number("ini_key_exists", {"t", "last"}), 1);   // "=" at the very end stays
  // A number is accepted as the default of a string read and comes back cut to a whole number: 2.9
  // gives "2", not "3".
  EXPECT_EQ(Text("ini_read_string", {"s", "missing", 2.9}), "2");
  EXPECT_EQ(Text("ini_read_string", {"s", "missing", "dflt"}), "dflt");
  EXPECT_EQ(Number("ini_read_real", {"s", "missing", 4.5}), 4.5);
  Run("ini_key_delete", {"s", "q"});
  Run("ini_section_delete", {"t"});
  // Of the keys left, bare was read after p and so comes first. The double quote inside p is
  // written as it is, with no escape.
  EXPECT_EQ(Text("ini_close"), "[s]\r\nbare=\"text\"\r\np=\"it\"s\"\r\n");
  // The first close left no ini open, so a second one returns an empty text.
  EXPECT_EQ(Text("ini_close"), "");
}

TEST_F(Ini, ErrorsWithoutAnOpenIniOrWithWrongArguments) {
  struct Case {
    const char* function;
    std::initializer_list<Arg> args;
    const char* error;
  };
  // The last four rows pass one argument of the wrong kind while no ini is open either; the
  // message about the arguments has to appear all the same.
  const Case cases[] = {
      {"ini_read_string", {"s", "k", "d"}, "Trying to read from undefined INI file"},
      {"ini_write_string", {"s", "k", "v"}, "Trying to read from undefined INI file"},
      {"ini_key_exists", {"s", "k"}, "Trying to read from undefined INI file"},
      {"ini_key_delete", {"s", "k"}, "Trying to change undefined INI file"},
      {"ini_section_delete", {"s"}, "Trying to change undefined INI file"},
      {"ini_read_string", {"s", 1.0, "d"}, "ini_read_string wrong type of arguments"},
      {"ini_read_real", {"s", "k", "d"}, "ini_read_real wrong type of arguments"},
      {"ini_write_string", {"s", "k", 1.0}, "Wrong argument types for ini_write_string"},
      {"ini_write_real", {"s", "k", "v"}, "Wrong argument types for ini_write_real"},
  };
  for (const Case& c : cases) {
    // Several rows expect the same message, so the log is emptied first; otherwise an earlier row
    // could satisfy a later one.
    ClearErrors();
    Run(c.function, c.args);
    EXPECT_TRUE(LogHas(log, c.error)) << c.function << ": " << log;
  }
  ClearErrors();
  // Without an open ini the read still returns its default, next to the logged error.
  EXPECT_EQ(Number("ini_read_real", {"s", "k", 7.0}), 7);
  EXPECT_TRUE(LogHas(log, "Trying to read from undefined INI file"));
  ClearErrors();
  Run("ini_open", {1.0});
  EXPECT_TRUE(LogHas(log, "FATAL"));
  EXPECT_TRUE(LogHas(log, "invalid parameter"));
}

TEST_F(Ini, ARefusedNameFailsSilentlyOnWrite) {
  Run("ini_open", {"../outside.ini"});
  // The write and the close go on as usual after the refused name; the refusal shows only as a
  // line in the debug log and as the absence of the file.
  Run("ini_write_string", {"s", "k", "v"});
  Run("ini_close");
  EXPECT_FALSE(Sandbox::Exists(box.root + "/outside.ini"));
  EXPECT_NE(box.debugLog.find("Error! not allowing save with filename"), std::string::npos);
}

}  // namespace
