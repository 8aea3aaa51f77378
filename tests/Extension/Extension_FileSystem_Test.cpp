// The game's two file-system libraries, called the way the game calls them
// (defined by name through the external-call table), on a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_TestSupport.h"
#include "Extension/Extension_Library.h"

namespace {

// Calls the two file libraries by entry name and checks their answers against the disk. Real and
// Text go through Call, which defines the entry, calls it and releases the arguments, leaving the
// result in m_out. ReadAll, WriteAll and Exists reach the same files without the libraries, so a
// wrong answer cannot confirm itself. File handles and the save area live in the libraries between
// calls, and each test works in a fresh folder that TearDown deletes.
const std::string kFile = std::string(VX_FS_LIBRARY_DIR) + "/CVFile.dll";
const std::string kResource = std::string(VX_FS_LIBRARY_DIR) + "/CVResource.dll";

// Binary mode keeps CR LF as it is. A missing file also gives "", so a test that has to tell it
// from an empty one uses Exists.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
void WriteAll(const std::string& path, const std::string& bytes) {
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // library opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class FileSystemTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    char dir[] = "/tmp/vx_fs_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override {
    ReleaseValue(&m_out);
    DLL_FreeAll();
    std::system(("rm -rf " + m_dir).c_str());
    CoreTest::TearDown();
  }
  // Calls entry of a library: kinds "sr" are the arguments (string, real),
  // the result a string when text is set.
  const ScriptValue& Call(const std::string& lib, const char* entry, const char* kinds, bool text,
                          std::vector<ScriptValue> args) {
    // Zeroed and of fixed size, so kinds may be at most DLL_MAX_ARGS letters long.
    int flags[DLL_MAX_ARGS] = {};
    int n = int(std::string(kinds).size());
    for (int i = 0; i < n; ++i) flags[i] = kinds[i] == 's';
    int index = DLL_Define(lib.c_str(), entry, 0, n, flags, text);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to return
    // one.
    EXPECT_GE(index, 0) << entry;
    DLL_Call(index, int(args.size()), args.data(), &m_out);
    // Call owns the arguments: callers pass freshly made values and do not release them.
    for (ScriptValue& a : args) ReleaseValue(&a);
    return m_out;
  }
  double Real(const char* entry, const char* kinds, std::vector<ScriptValue> args, const std::string& lib = kFile) {
    return Call(lib, entry, kinds, false, std::move(args)).real;
  }
  std::string Text(const char* entry, const char* kinds, std::vector<ScriptValue> args,
                   const std::string& lib = kFile) {
    const ScriptValue& v = Call(lib, entry, kinds, true, std::move(args));
    // A null text would be invalid for std::string, so it reads as "". The copy also outlives the
    // next call, which overwrites m_out.
    return v.str ? v.str : "";
  }
  static ScriptValue S(const std::string& t) { return MakeString(t.c_str()); }
  static ScriptValue R(double d) { return Value_MakeReal(d); }

  // The lines a game reader gets: read to the line end, move past it, stop
  // at the end.
  std::vector<std::string> ReadLines(const std::string& path) {
    double h = Real("file_text_open_read", "s", {S(path)});
    std::vector<std::string> lines;
    // Reals stand for true and false, hence the 0.5. The guard ends the loop after 100 lines if
    // the end is never reported, so the test fails and does not hang.
    for (int guard = 0; guard < 100 && Real("file_text_eof", "r", {R(h)}) < 0.5; ++guard) {
      lines.push_back(Text("file_text_read_string", "r", {R(h)}));
      // Reading stops before the line end and only this moves past it. For a, two line feeds and
      // b, the turns give "a", "" and "b".
      Real("file_text_readln", "r", {R(h)});
    }
    Real("file_text_close", "r", {R(h)});
    return lines;
  }

  std::string m_dir;
  ScriptValue m_out = Value_MakeUndefined();
};

TEST_F(FileSystemTest, TextWrittenWithCrLfReadsBackLineByLine) {
  std::string path = m_dir + "/a.txt";
  double h = Real("file_text_open_write", "s", {S(path)});
  ASSERT_GE(h, 1);
  EXPECT_EQ(Real("file_text_write_string", "rs", {R(h), S("alpha")}), 1);
  Real("file_text_writeln", "r", {R(h)});
  Real("file_text_write_string", "rs", {R(h), S("b\xC3\xA9ta")});
  EXPECT_EQ(Real("file_text_close", "r", {R(h)}), 1);
  // Only writeln adds a line end, CR LF, so the second line has none.
  EXPECT_EQ(ReadAll(path), "alpha\r\nb\xC3\xA9ta");

  double r = Real("file_text_open_read", "s", {S(path)});
  EXPECT_NE(r, h);  // handles are not reused
  EXPECT_EQ(Text("file_text_read_string", "r", {R(r)}), "alpha");
  EXPECT_EQ(Real("file_text_eoln", "r", {R(r)}), 1);
  EXPECT_EQ(Real("file_text_eof", "r", {R(r)}), 0);
  Real("file_text_readln", "r", {R(r)});
  EXPECT_EQ(Text("file_text_read_string", "r", {R(r)}), "b\xC3\xA9ta");
  EXPECT_EQ(Real("file_text_eof", "r", {R(r)}), 1);
  EXPECT_EQ(Real("file_text_eoln", "r", {R(r)}), 1);  // a reader stops at either
  EXPECT_EQ(Text("file_text_read_string", "r", {R(r)}), "");  // past the end
  Real("file_text_close", "r", {R(r)});
  // Writing starts empty.
  h = Real("file_text_open_write", "s", {S(path)});
  Real("file_text_close", "r", {R(h)});
  EXPECT_EQ(ReadAll(path), "");
}

TEST_F(FileSystemTest, EveryLineEndIsRead) {
  // A line end closes a line and does not open another: "a\r\nb\r\n" has two lines, "\r\n" one
  // empty line and "" none.
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb", {"a", "b"}},      {"a\r\nb\r\n", {"a", "b"}}, {"a\rb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}}, {"", {}},                  {"\r\n", {""}},
  };
  for (const Case& c : cases) {
    std::string path = m_dir + "/lines.txt";
    WriteAll(path, c.bytes);
    EXPECT_EQ(ReadLines(path), c.lines) << c.bytes;
  }
}

TEST_F(FileSystemTest, BytesRoundTripAsTheirLowEightBits) {
  std::string path = m_dir + "/b.dat";
  double h = Real("file_bin_open", "sr", {S(path), R(1)});
  ASSERT_GE(h, 1);
  // 256 wraps to 0, -1 to 255 and 300 to 44 (300 - 256); 65.7 loses its fraction and becomes 65,
  // the byte 0x41.
  for (double v : {0.0, 255.0, 256.0, -1.0, 65.7, 300.0})
    EXPECT_EQ(Real("file_bin_write_byte", "rr", {R(h), R(v)}), 1);
  EXPECT_EQ(Real("file_bin_size", "r", {R(h)}), 6);
  Real("file_bin_close", "r", {R(h)});
  // The length is given because the first byte is zero and would otherwise end the text at once.
  EXPECT_EQ(ReadAll(path), std::string("\x00\xFF\x00\xFF\x41\x2C", 6));
  // A closed handle writes nothing.
  EXPECT_EQ(Real("file_bin_write_byte", "rr", {R(h), R(1)}), 0);

  h = Real("file_bin_open", "sr", {S(path), R(0)});
  EXPECT_EQ(Real("file_bin_size", "r", {R(h)}), 6);
  std::vector<double> bytes;
  // Eight reads from six bytes, so the last two show what a read past the end gives.
  for (int i = 0; i < 8; ++i) bytes.push_back(Real("file_bin_read_byte", "r", {R(h)}));
  EXPECT_EQ(bytes, (std::vector<double>{0, 255, 0, 255, 65, 44, 0, 0}));  // 0 past the end
  Real("file_bin_close", "r", {R(h)});
  EXPECT_EQ(Real("file_bin_open", "sr", {S(path), R(2)}), -1);  // no third mode
}

TEST_F(FileSystemTest, MissingFilesFoldersAndSeparators) {
  std::string file = m_dir + "/sub/x.txt";
  ASSERT_EQ(mkdir((m_dir + "/sub").c_str(), 0700), 0);
  EXPECT_EQ(Real("file_exists", "s", {S(file)}), 0);
  EXPECT_EQ(Real("file_text_open_read", "s", {S(file)}), -1);
  EXPECT_EQ(Real("file_bin_open", "sr", {S(file), R(0)}), -1);
  EXPECT_EQ(Real("file_delete", "s", {S(file)}), 0);
  // A failed open gives -1, and eof answers 1 for it, so a loop like the one in ReadLines ends at
  // once.
  EXPECT_EQ(Real("file_text_eof", "r", {R(-1)}), 1);
  EXPECT_EQ(Text("file_text_read_string", "r", {R(-1)}), "");
  EXPECT_EQ(Real("file_bin_open", "sr", {S(m_dir + "/none/x.dat"), R(1)}), -1);  // folders are not made
  WriteAll(file, "x");
  // Mixes both separators in one path, since m_dir itself keeps its forward slashes.
  std::string backslashed = m_dir + "\\sub\\x.txt";
  EXPECT_EQ(Real("file_exists", "s", {S(backslashed)}), 1);
  EXPECT_EQ(Real("directory_exists", "s", {S(m_dir + "/sub")}), 1);
  EXPECT_EQ(Real("directory_exists", "s", {S(file)}), 0);
  EXPECT_EQ(Real("file_exists", "s", {S(m_dir + "/sub")}), 0);
  // Relative paths go from the working directory, whose %NAME% parts come
  // from the environment.
  setenv("VX_FS_TEST_DIR", m_dir.c_str(), 1);
  Real("set_working_directory", "s", {S("%VX_FS_TEST_DIR%")});
  EXPECT_EQ(Real("file_exists", "s", {S("sub\\x.txt")}), 1);
  EXPECT_EQ(Real("file_delete", "s", {S("sub/x.txt")}), 1);
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(Real("file_delete", "s", {S(m_dir + "/sub")}), 0);  // never a folder
}

TEST_F(FileSystemTest, TemporaryNamesExportsImportsAndTheCleanUp) {
  std::string save = m_dir + "/save";
  ASSERT_EQ(mkdir(save.c_str(), 0700), 0);
  // Comes first: the names handed out below are plain names that lead to files only inside this
  // folder.
  EXPECT_EQ(Real("set_cv_save_area", "s", {S(save)}, kResource), 1);
  std::string a = Text("find_unique_fname", "ss", {S(""), S(".png")}, kResource);
  // No file has been written under the first name yet, so the two cannot differ merely because the
  // first is taken on disk.
  std::string b = Text("find_unique_fname", "ss", {S(""), S(".png")}, kResource);
  ASSERT_NE(a, b);
  EXPECT_EQ(a.substr(a.size() - 4), ".png");
  EXPECT_EQ(a.find('/'), std::string::npos);  // a plain name in the save area
  std::string raw = Text("find_unique_fname", "ss", {S(""), S("")}, kResource);

  // A built-in saved under the temporary names; they go where the game wants.
  WriteAll(save + "/" + a, "PNG-A");
  WriteAll(save + "/" + raw, "RAW");
  EXPECT_EQ(Real("export_image", "ss", {S(a), S(m_dir + "/out.png")}, kResource), 1);
  // The same name is exported a second time, so an export must copy and leave the temporary file
  // in place.
  EXPECT_EQ(Real("export_image_adv", "ssr", {S(a), S(m_dir + "/out2.png"), R(90)}, kResource), 1);
  EXPECT_EQ(Real("export_raw", "ss", {S(raw), S(m_dir + "\\out.dat")}, kResource), 1);
  EXPECT_EQ(ReadAll(m_dir + "/out.png"), "PNG-A");
  EXPECT_EQ(ReadAll(m_dir + "/out2.png"), "PNG-A");
  EXPECT_EQ(ReadAll(m_dir + "/out.dat"), "RAW");
  EXPECT_EQ(Real("export_raw", "ss", {S(b), S(m_dir + "/never.png")}, kResource), 0);  // nothing saved

  // Files anywhere come into reach under a new name, bytes unchanged.
  std::string copy = Text("copy_fast", "s", {S(m_dir + "/out.dat")}, kResource);
  std::string image = Text("import_image", "s", {S(m_dir + "/out.png")}, kResource);
  EXPECT_EQ(ReadAll(save + "/" + copy), "RAW");
  EXPECT_EQ(ReadAll(save + "/" + image), "PNG-A");
  EXPECT_EQ(image.substr(image.size() - 4), ".png");
  EXPECT_EQ(Text("copy_fast", "s", {S(m_dir + "/missing.dat")}, kResource), "");

  // The clean-up takes what the library handed out, nothing else.
  WriteAll(save + "/keep.sav", "mine");
  // a, raw, copy and image had files. b was handed out too but never written, so it does not
  // count.
  EXPECT_EQ(Real("clean_temporary", "", {}, kResource), 4);
  for (const std::string& n : {a, raw, copy, image}) EXPECT_FALSE(Exists(save + "/" + n)) << n;
  EXPECT_TRUE(Exists(save + "/keep.sav"));
  EXPECT_TRUE(Exists(m_dir + "/out.png"));
}

}  // namespace
