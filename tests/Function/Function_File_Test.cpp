// The file built-ins: text and binary files, slots, files and folders,
// searches and attributes, names, the older single file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Function/Function_FileTestSupport.h"

namespace {

using TextFiles = FileBuiltinTest;

TEST_F(TextFiles, WrittenTextReadsBackLineByLine) {
  // The folder notes is created along the way. Handles count from 1, and -1 means failure.
  double f = Number("file_text_open_write", {"notes/a.txt"});
  ASSERT_GE(f, 1);
  EXPECT_NE(box.debugLog.find("Output file is " + box.save + "/notes/a.txt\n"), std::string::npos);
  // A lone \n is written as \r\n, while the \r\n written further down stays as it is and does not
  // gain a second \r.
  Run("file_text_write_string", {f, "one\ntwo"});
  Run("file_text_writeln", {f});
  // Each number is followed by one space and has no needless decimals, so these two calls give
  // "1.5 -2 ".
  Run("file_text_write_real", {f, 1.5});
  Run("file_text_write_real", {f, -2});
  Run("file_text_writeln", {f});
  Run("file_text_write_string", {f, "a\r\nlast"});
  EXPECT_FALSE(Sandbox::Exists(box.save + "/notes/a.txt"));  // written when closed
  Run("file_text_close", {f});
  EXPECT_EQ(Sandbox::Read(box.save + "/notes/a.txt"), "one\r\ntwo\r\n1.5 -2 \r\na\r\nlast");

  f = Number("file_text_open_read", {"notes/a.txt"});
  ASSERT_GE(f, 1);
  EXPECT_EQ(Text("file_text_read_string", {f}), "one");
  EXPECT_EQ(Number("file_text_eoln", {f}), 1);
  EXPECT_EQ(Text("file_text_read_string", {f}), "");  // the line end stays
  // readln returns the rest of the line together with its end. Nothing but the line end is left
  // here, because read_string stopped in front of it.
  EXPECT_EQ(Text("file_text_readln", {f}), "\r\n");
  EXPECT_EQ(Text("file_text_readln", {f}), "two\r\n");
  EXPECT_EQ(Number("file_text_read_real", {f}), 1.5);
  EXPECT_EQ(Number("file_text_read_real", {f}), -2);
  // read_real stops right behind the number, so the space written after -2 is still there.
  EXPECT_EQ(Text("file_text_readln", {f}), " \r\n");
  EXPECT_EQ(Number("file_text_read_real", {f}), 0);  // no number: only the white space goes
  // The failed number read above left the letter in place, so the line is still whole.
  EXPECT_EQ(Text("file_text_readln", {f}), "a\r\n");
  EXPECT_EQ(Number("file_text_eof", {f}), 0);
  EXPECT_EQ(Text("file_text_read_string", {f}), "last");  // the last line has no line end
  EXPECT_EQ(Number("file_text_eof", {f}), 1);
  EXPECT_EQ(Text("file_text_read_string", {f}), "");
  EXPECT_EQ(Text("file_text_readln", {f}), "");
  Run("file_text_close", {f});
  // Reading at the end of the file, as just done twice, gives empty strings and counts as no
  // error.
  EXPECT_EQ(log.find("ERROR!!!"), std::string::npos) << log;
}

TEST_F(TextFiles, OpeningForReadingFindsTheSaveAreaFirstAndSkipsTheMark) {
  // The three bytes are the UTF-8 byte order mark. The literal works because g is no hex digit; a
  // text starting with a to f would be taken into the last escape.
  Sandbox::Write(box.game + "/cfg.txt", "\xEF\xBB\xBFgame");
  double f = Number("file_text_open_read", {"cfg.txt"});
  EXPECT_EQ(Text("file_text_read_string", {f}), "game");
  Run("file_text_close", {f});
  Sandbox::Write(box.save + "/cfg.txt", "save");
  f = Number("file_text_open_read", {"cfg.txt"});
  EXPECT_EQ(Text("file_text_read_string", {f}), "save");
  Run("file_text_close", {f});

  // Failures to open give -1 and are reported in the debug log, with different messages for a
  // missing file and for a name that is not a string.
  EXPECT_EQ(Number("file_text_open_read", {"missing.txt"}), -1);
  EXPECT_NE(box.debugLog.find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos);
  EXPECT_EQ(Number("file_text_open_read", {3.0}), -1);
  EXPECT_NE(box.debugLog.find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
  EXPECT_EQ(Number("file_text_open_from_string", {3.0}), -1);
}

TEST_F(TextFiles, FromStringAndWrongStates) {
  // A string opened as a file takes a slot like any other but can only be read. The number read
  // takes 12 and leaves the space in front of x.
  double f = Number("file_text_open_from_string", {"12 x\nend"});
  EXPECT_EQ(Number("file_text_read_real", {f}), 12);
  EXPECT_EQ(Text("file_text_read_string", {f}), " x");
  Run("file_text_write_string", {f, "no"});
  EXPECT_TRUE(LogHas(log, "File not opened for writing."));
  ClearErrors();
  double w = Number("file_text_open_write", {"w.txt"});
  Run("file_text_read_string", {w});
  EXPECT_TRUE(LogHas(log, "File is not opened for reading."));
  ClearErrors();
  // Slot 30 is within the table but not open, and it gives the same message as a file opened for
  // writing.
  Run("file_text_eof", {30});
  EXPECT_TRUE(LogHas(log, "File is not opened for reading."));
  ClearErrors();
  // Slot 0 is outside the range of handles and is an error, unlike the free slot closed twice
  // below.
  Run("file_text_close", {0});
  EXPECT_TRUE(LogHas(log, "Trying to close text file that has not been opened."));
  ClearErrors();
  Run("file_text_close", {f});
  Run("file_text_close", {f});  // a free slot stays free silently
  EXPECT_EQ(log.find("ERROR!!!"), std::string::npos);
  Run("file_text_close", {w});
}

// The old content comes from the game folder, but the result is saved in the save area and the
// shipped file stays unchanged. Text is added right behind the last byte, with no line end put
// between.
TEST_F(TextFiles, AppendContinuesAGameFileInTheSaveArea) {
  Sandbox::Write(box.game + "/log.txt", "old\r\n");
  double f = Number("file_text_open_append", {"log.txt"});
  ASSERT_GE(f, 1);
  Run("file_text_write_string", {f, "new"});
  Run("file_text_close", {f});
  EXPECT_EQ(Sandbox::Read(box.save + "/log.txt"), "old\r\nnew");
  EXPECT_EQ(Sandbox::Read(box.game + "/log.txt"), "old\r\n");
}

// Both tables hold 31 open files; the next open is refused.
TEST_F(TextFiles, SlotLimitOfBothTables) {
  struct Case {
    const char* open;
    const char* close;
    // -1 marks an open function that takes just a name; other values are passed on as its second
    // argument.
    double mode;
  } cases[] = {{"file_text_open_write", "file_text_close", -1}, {"file_bin_open", "file_bin_close", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    ClearErrors();
    for (int i = 1; i <= 31; ++i) {
      std::string name = "slot" + std::to_string(i);
      double f = c.mode < 0 ? Number(c.open, {name}) : Number(c.open, {name, c.mode});
      // Slots are given out from 1 upwards, so the handle equals the loop counter. This needs both
      // tables to be empty at the start, so a file left open elsewhere would shift the numbers.
      EXPECT_EQ(f, i);
    }
    EXPECT_EQ(log.find("ERROR!!!"), std::string::npos);
    double extra = c.mode < 0 ? Number(c.open, {"extra"}) : Number(c.open, {"extra", c.mode});
    EXPECT_EQ(extra, -1);
    EXPECT_TRUE(LogHas(log, "Cannot open another file (maximum exceeded)."));
    // Closing all 31 gives the slots back, so that later tests start from an empty table.
    for (int i = 1; i <= 31; ++i) Run(c.close, {i});
  }
}

using BinaryFiles = FileBuiltinTest;

TEST_F(BinaryFiles, WriteSeekReadAndRewrite) {
  double f = Number("file_bin_open", {"data/b.bin", 1});
  ASSERT_EQ(f, 1);
  // Only the low eight bits are stored, so 256 + 7 is written as 7.
  for (int b : {1, 2, 255, 256 + 7}) Run("file_bin_write_byte", {f, b});
  EXPECT_EQ(Number("file_bin_size", {f}), 4);
  EXPECT_EQ(Number("file_bin_position", {f}), 4);
  // The size is 4 and seeking beyond it is allowed. The write at position 6 then fills bytes 4 and
  // 5 with zeros and makes the size 7.
  Run("file_bin_seek", {f, 6});
  Run("file_bin_write_byte", {f, 9});  // past the end: the file grows
  Run("file_bin_read_byte", {f});      // mode 1 cannot read
  EXPECT_TRUE(LogHas(log, "Error reading byte."));
  Run("file_bin_close", {f});
  // The length is given because the literal holds zero bytes, at which the string would otherwise
  // end.
  EXPECT_EQ(Sandbox::Read(box.save + "/data/b.bin"), std::string("\x01\x02\xFF\x07\0\0\x09", 7));

  ClearErrors();
  f = Number("file_bin_open", {"data/b.bin", 0});
  EXPECT_EQ(Number("file_bin_read_byte", {f}), 1);
  // A negative position is moved up to 0.
  Run("file_bin_seek", {f, -3});
  EXPECT_EQ(Number("file_bin_position", {f}), 0);
  Run("file_bin_seek", {f, 6});
  EXPECT_EQ(Number("file_bin_read_byte", {f}), 9);
  // The 9 at position 6 was the last of seven bytes, so this read gives 0 and reports an error.
  EXPECT_EQ(Number("file_bin_read_byte", {f}), 0);
  EXPECT_TRUE(LogHas(log, "Error reading byte."));
  Run("file_bin_write_byte", {f, 5});  // mode 0 writes nothing
  Run("file_bin_close", {f});
  // The position was at the end, so a write that got through would have made the size 8.
  EXPECT_EQ(Sandbox::Read(box.save + "/data/b.bin").size(), 7u);

  // Any other mode reads and writes; rewrite empties the file.
  f = Number("file_bin_open", {"data/b.bin", 5});
  EXPECT_EQ(Number("file_bin_read_byte", {f}), 1);
  // Reading and writing share one position. The read moved it to 1, so 0x41 replaces the second
  // byte and the first stays.
  Run("file_bin_write_byte", {f, 0x41});
  Run("file_bin_close", {f});
  EXPECT_EQ(Sandbox::Read(box.save + "/data/b.bin").substr(0, 2), "\x01\x41");
  f = Number("file_bin_open", {"data/b.bin", 2});
  Run("file_bin_rewrite", {f});
  Run("file_bin_write_byte", {f, 0x5A});
  Run("file_bin_close", {f});
  // 0x5A is the letter Z. It is the whole content, so rewrite dropped the old bytes and the write
  // landed at the start.
  EXPECT_EQ(Sandbox::Read(box.save + "/data/b.bin"), "Z");
}

TEST_F(BinaryFiles, GameFilesAreReadInPlaceAndWrittenToTheSaveArea) {
  Sandbox::Write(box.game + "/level.bin", "AB");
  double f = Number("file_bin_open", {"level.bin", 2});
  EXPECT_EQ(Number("file_bin_read_byte", {f}), 'A');
  // The read moved the position to 1, so C replaces B. The change goes to a copy in the save area
  // that also holds the unchanged A.
  Run("file_bin_write_byte", {f, 'C'});
  Run("file_bin_close", {f});
  EXPECT_EQ(Sandbox::Read(box.game + "/level.bin"), "AB");
  EXPECT_EQ(Sandbox::Read(box.save + "/level.bin"), "AC");
}

TEST_F(BinaryFiles, UnopenedAndRefusedFiles) {
  const char* cases[][2] = {{"file_bin_close", "Trying to close unopened file."},
                            {"file_bin_rewrite", "Trying to rewrite unopened file."},
                            {"file_bin_position", "File is not opened."},
                            {"file_bin_size", "File is not opened."}};
  for (auto& c : cases) {
    ClearErrors();
    // Slot 3 is within the table but nothing is open in it, so each function must report the slot
    // itself.
    Run(c[0], {3});
    EXPECT_TRUE(LogHas(log, c[1])) << c[0];
  }
  // Mode 0 does not create a missing file, while mode 1 does.
  EXPECT_EQ(Number("file_bin_open", {"missing.bin", 0}), -1);
  EXPECT_NE(box.debugLog.find("Error opening binary file missing.bin\n"), std::string::npos);
  EXPECT_EQ(Number("file_bin_open", {"../escape.bin", 1}), -1);
  EXPECT_FALSE(Sandbox::Exists(box.root + "/escape.bin"));
}

using Folders = FileBuiltinTest;

TEST_F(Folders, ExistsDeleteRenameCopy) {
  Sandbox::Write(box.game + "/g.txt", "game");
  Sandbox::Write(box.save + "/s.txt", "save");
  EXPECT_EQ(Number("file_exists", {"g.txt"}), 1);
  EXPECT_EQ(Number("file_exists", {"s.txt"}), 1);
  EXPECT_EQ(Number("file_exists", {"nope.txt"}), 0);
  EXPECT_EQ(Number("file_delete", {"g.txt"}), 0);  // only from the save area
  EXPECT_TRUE(Sandbox::Exists(box.game + "/g.txt"));

  // file_copy answers 0 for success and -1 for failure, whereas file_rename and file_delete answer
  // 1 for success and 0 for failure. The missing folder copies is created.
  EXPECT_EQ(Number("file_copy", {"g.txt", "copies/g2.txt"}), 0);
  EXPECT_EQ(Sandbox::Read(box.save + "/copies/g2.txt"), "game");
  EXPECT_EQ(Number("file_copy", {"nope.txt", "x.txt"}), -1);
  EXPECT_NE(box.debugLog.find("Unable to open source file nope.txt\n"), std::string::npos);
  // The source exists here, so the failure comes from the destination, whose name leads out of the
  // save area.
  EXPECT_EQ(Number("file_copy", {"s.txt", "../out.txt"}), -1);
  EXPECT_NE(box.debugLog.find("Unable to open destination file ../out.txt\n"), std::string::npos);
  // A copy onto itself keeps the file.
  EXPECT_EQ(Number("file_copy", {"s.txt", "s.txt"}), 0);
  // Emptying the destination before reading the source would lose the content, since both are the
  // same file.
  EXPECT_EQ(Sandbox::Read(box.save + "/s.txt"), "save");

  EXPECT_EQ(Number("file_rename", {"g.txt", "h.txt"}), 0);  // not in the save area
  EXPECT_EQ(Number("file_rename", {"s.txt", "t.txt"}), 1);
  EXPECT_EQ(Sandbox::Read(box.save + "/t.txt"), "save");
  EXPECT_EQ(Number("file_delete", {"t.txt"}), 1);
  EXPECT_FALSE(Sandbox::Exists(box.save + "/t.txt"));
}

TEST_F(Folders, CreateExistsAndDestroy) {
  // Both slashes separate folders, and missing parents are created too.
  EXPECT_EQ(Number("directory_create", {"a\\b/c"}), 1);
  EXPECT_TRUE(std::filesystem::is_directory(box.save + "/a/b/c"));
  std::filesystem::create_directories(box.game + "/shipped");
  EXPECT_EQ(Number("directory_exists", {"a/b"}), 1);
  EXPECT_EQ(Number("directory_exists", {"shipped"}), 1);
  EXPECT_EQ(Number("directory_exists", {"none"}), 0);
  EXPECT_EQ(Number("directory_create", {"../up"}), 0);

  Sandbox::Write(box.save + "/a/b/c/file.txt", "x");
  Sandbox::Write(box.save + "/a/ro.txt", "r");
  chmod((box.save + "/a/ro.txt").c_str(), 0444);
  // Removing a file needs write permission on its folder, not on the file. For an ordinary user,
  // file.txt can go only after the folder's mode has been changed.
  chmod((box.save + "/a/b/c").c_str(), 0555);  // a folder without write permission
  Run("directory_destroy", {"a"});
  EXPECT_FALSE(Sandbox::Exists(box.save + "/a"));
}

// A refused name must not reach the tree delete, links are removed as links,
// and nothing outside the save area (or the save area itself) is deleted.
TEST_F(Folders, DestroyStaysInsideTheSaveArea) {
  std::string outside = box.root + "/precious";
  Sandbox::Write(outside + "/keep.txt", "keep");
  Sandbox::Write(box.save + "/mine/x.txt", "x");
  std::filesystem::create_directories(box.save + "/tree");
  // A tree delete that followed this link would empty the folder outside.
  std::filesystem::create_directory_symlink(outside, box.save + "/tree/link");
  std::filesystem::create_directory_symlink(outside, box.save + "/direct");

  // The names cover a path to the outside folder, the save area itself in three spellings, its
  // parent, and the link with and without a trailing dot. None of them may delete anything.
  for (const char* name : {"../../precious", "", ".", "/", "..", "direct", "direct/."}) {
    Run("directory_destroy", {name});
  }
  Run("directory_destroy", {(box.root + "/precious").c_str()});
  EXPECT_EQ(Sandbox::Read(outside + "/keep.txt"), "keep");
  EXPECT_EQ(Sandbox::Read(box.save + "/mine/x.txt"), "x");
  EXPECT_TRUE(Sandbox::Exists(box.save + "/direct"));

  // This is a real folder in the save area, so it goes together with the link in it, but not what
  // the link points to.
  Run("directory_destroy", {"tree"});
  EXPECT_FALSE(Sandbox::Exists(box.save + "/tree"));
  EXPECT_EQ(Sandbox::Read(outside + "/keep.txt"), "keep");
  // A link inside the save area to a folder outside it: not a way out.
  Run("directory_destroy", {"direct/"});
  // Just the target's content is checked; whether the link itself goes is left open.
  EXPECT_EQ(Sandbox::Read(outside + "/keep.txt"), "keep");
}

TEST_F(Folders, Attributes) {
  Sandbox::Write(box.save + "/plain.txt", "p");
  Sandbox::Write(box.save + "/.hidden", "h");
  Sandbox::Write(box.game + "/ro.txt", "r");
  chmod((box.game + "/ro.txt").c_str(), 0444);
  std::filesystem::create_directories(box.save + "/dir");
  struct Case {
    const char* name;
    // The bits add up: 32 for an ordinary file, 16 for a folder, 2 for a name starting with a dot
    // and 1 for a file without write permission. So .hidden gives 32 + 2 = 34 and ro.txt 32 + 1 =
    // 33. A missing name gives 0.
    double bits;
  } cases[] = {{"plain.txt", 32}, {".hidden", 34}, {"ro.txt", 33}, {"dir", 16}, {"none", 0}};
  for (const Case& c : cases) EXPECT_EQ(Number("file_attributes", {c.name, 0}), c.bits) << c.name;
}

TEST_F(Folders, FindWithWildcardsAndAttributes) {
  Sandbox::Write(box.save + "/saves/b.SAV", "");
  Sandbox::Write(box.save + "/saves/a.sav", "");
  Sandbox::Write(box.save + "/saves/notes.txt", "");
  Sandbox::Write(box.game + "/saves/a.sav", "");  // in both places: listed once
  Sandbox::Write(box.game + "/saves/c.sav", "");
  Sandbox::Write(box.game + "/saves/ro.sav", "");
  chmod((box.game + "/saves/ro.sav").c_str(), 0444);
  std::filesystem::create_directories(box.save + "/saves/old.sav");

  // Runs one search to its end and joins the names, so a check covers their order as well.
  // file_find_next takes no handle, so each search is closed before the next one starts.
  auto all = [&](const char* mask, double attributes) {
    std::string names;
    for (std::string n = Text("file_find_first", {mask, attributes}); !n.empty(); n = Text("file_find_next"))
      names += n + ";";
    Run("file_find_close");
    return names;
  };
  EXPECT_EQ(all("saves/*.sav", 0), "a.sav;b.SAV;c.sav;ro.sav;");
  // 16 adds folders to the files instead of replacing them. That old.sav stands before c.sav shows
  // the order: the save area's names first, then the game's, each group sorted.
  EXPECT_EQ(all("saves/*.sav", 16), "a.sav;b.SAV;old.sav;c.sav;ro.sav;");
  // 1 narrows the search to read-only files, although a search with 0 lists ro.sav as well.
  EXPECT_EQ(all("saves/*.sav", 1), "ro.sav;");
  // The mask ignores case and takes a backslash as separator. The ? stands for exactly one
  // character, which leaves out ro.sav.
  EXPECT_EQ(all("saves\\?.SAV", 0), "a.sav;b.SAV;c.sav;");
  EXPECT_EQ(all("saves/*.*", 0), "a.sav;b.SAV;notes.txt;c.sav;ro.sav;");
  EXPECT_EQ(all("saves/*.none", 0), "");
  EXPECT_EQ(Text("file_find_next"), "");  // no search open
}

using Names = FileBuiltinTest;

TEST_F(Names, PartsOfNames) {
  struct Case {
    const char* function;
    const char* path;
    const char* result;
  } cases[] = {
      {"filename_name", "C:\\dir\\file.txt", "file.txt"}, {"filename_name", "a/b/c", "c"},
      {"filename_name", "plain", "plain"},                 {"filename_path", "dir/sub/f.txt", "dir/sub/"},
      {"filename_path", "C:\\dir\\f.txt", "C:\\dir\\"},   {"filename_dir", "dir/sub/f.txt", "dir/sub"},
      {"filename_dir", "a\\b/c", "a\\b"},                  {"filename_drive", "C:\\x.txt", "C:"},
      {"filename_drive", "/home/x", ""},                   {"filename_ext", "a.b/c.tar.gz", ".gz"},
      {"filename_ext", "a.b/c", ""},                       {"filename_path", "nowhere.txt", ""},
  };
  // filename_path keeps the closing separator and filename_dir drops it. The extension starts at
  // the last dot of the name itself, so a.b/c has none and c.tar.gz gives .gz.
  for (const Case& c : cases) EXPECT_EQ(Text(c.function, {c.path}), c.result) << c.function << " " << c.path;

  Sandbox::Write(box.game + "/shipped.txt", "");
  // A bare name has no folder in it, but when the file exists the folder it was found in is given;
  // nowhere.txt above gives an empty string.
  EXPECT_EQ(Text("filename_path", {"shipped.txt"}), box.game + "/");
  EXPECT_EQ(Text("filename_dir", {"shipped.txt"}), box.game);
}

TEST_F(Names, ChangeExtension) {
  struct Case {
    const char* path;
    const char* ext;
    const char* result;
  } cases[] = {{"save.dat", ".txt", "save.txt"}, {"save.dat", "txt", "savetxt"}, {"save", "txt", "save.txt"},
               {"save", ".txt", "save.txt"},     {"save", "", "save"},           {"my.dir\\save", ".txt", "my.txt"}};
  // The name is cut at its last dot, even one in the folder part, and the extension is added as
  // given, so save.dat with txt becomes savetxt. A name without a dot gets one, unless the
  // extension brings its own or is empty.
  for (const Case& c : cases) EXPECT_EQ(Text("filename_change_ext", {c.path, c.ext}), c.result) << c.path;
  EXPECT_EQ(Text("filename_change_ext", {1.0, "x"}), "");
}

TEST_F(Names, NullPathIsFatal) {
  // A number in place of the path counts as a null string and ends in a fatal error, where
  // filename_change_ext just gives an empty string.
  Run("filename_path", {1.0});
  EXPECT_TRUE(LogHas(log, "FATAL"));
  EXPECT_TRUE(LogHas(log, "null string passed to filename_path"));
}

using LegacyFile = FileBuiltinTest;

TEST_F(LegacyFile, WritesLinesAsCarriageReturnLineFeedAndReadsThemBack) {
  // Written into the save area under the name given.
  std::string name = "legacy.txt", path = box.save + "/legacy.txt";
  // These functions take no handle, because there is a single current file, open either for
  // writing or for reading.
  Run("file_open_write", {name});
  Run("file_write_string", {"a b\nc"});
  Run("file_writeln");
  // The number is written ten characters wide with four decimals, so 2.5 becomes four spaces and
  // 2.5000.
  Run("file_write_real", {2.5});
  Run("file_writeln");
  Run("file_close");
  EXPECT_EQ(Sandbox::Read(path), "a b\r\nc\r\n    2.5000\r\n");

  Run("file_open_read", {name});
  EXPECT_EQ(Text("file_read_string"), "a b");
  // Unlike file_text_read_string, file_read_string also takes the line end, so this call starts at
  // c. The \r\n in the file is returned as \n.
  EXPECT_EQ(Text("file_readln"), "c\n");
  EXPECT_EQ(Number("file_read_real"), 2.5);
  // The first read takes what is left of the number's line, just its end; the second is already at
  // the end of the file.
  EXPECT_EQ(Text("file_read_string"), "");
  EXPECT_EQ(Text("file_read_string"), "");
  EXPECT_EQ(Number("file_eof"), 1);
  Run("file_write_string", {"x"});
  EXPECT_TRUE(LogHas(log, "File not opened for writing."));
  Run("file_close");
  ClearErrors();
  Run("file_read_string");
  EXPECT_TRUE(LogHas(log, "File not opened for reading."));
  ClearErrors();
  Run("file_open_write", {1.0});
  EXPECT_TRUE(LogHas(log, "Error opening file for writing."));

  // Long lines come in pieces of 1,024 characters.
  Sandbox::Write(path, std::string(1500, 'x') + "\n");
  Run("file_open_read", {name});
  EXPECT_EQ(Text("file_read_string").size(), 1024u);
  // The next read goes on where the last one stopped: 1500 - 1024 = 476 characters, up to the line
  // end.
  EXPECT_EQ(Text("file_read_string").size(), 476u);
  Run("file_close");
}

}  // namespace
