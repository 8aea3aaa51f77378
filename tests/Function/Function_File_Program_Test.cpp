// Programs, the environment, the command line and zip archives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <vector>

#include "Function/Function_FileTestSupport.h"
#include "IO/LoadSave_Unzip.h"
#include "Session/Session_CommandLine.h"
#include "Test_Environment.h"

namespace {

using Programs = FileBuiltinTest;

TEST_F(Programs, ExecuteProgramWaitsAndReportsFailure) {
  std::string program = box.root + "/my prog.sh";
  // printf repeats its format for each argument, so args.txt shows where the command line was
  // split. The quoted "a b" stays one argument and c is the second, which gives a b|c|.
  Sandbox::Write(program, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + box.root + "/args.txt\"\n");
  chmod(program.c_str(), 0755);
  EXPECT_EQ(Number("execute_program", {program, "\"a b\" c", 1}), 0);
  // Reading the file straight away relies on the last argument 1, which makes the call wait;
  // otherwise the script might not have written it yet.
  EXPECT_EQ(Sandbox::Read(box.root + "/args.txt"), "a b|c|");
  EXPECT_EQ(Number("execute_program", {box.root + "/nothing here", "", 1}), -1);
  EXPECT_NE(box.debugLog.find("Cannot execute " + box.root + "/nothing here\n"), std::string::npos);
  EXPECT_EQ(Number("execute_shell", {1.0, ""}), 0);  // no file: nothing happens
}

TEST_F(Programs, EnvironmentAndParameters) {
  // The list names each variable that this test sets or unsets, so a variable added below belongs
  // here too.
  const SavedEnvironment saved({"VX_TEST_VALUE", "LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME", "HOME"});
  setenv("VX_TEST_VALUE", "grün", 1);
  EXPECT_EQ(Text("environment_get_variable", {"VX_TEST_VALUE"}), "grün");
  EXPECT_EQ(Text("environment_get_variable", {"VX_TEST_UNSET_NAME"}), "");
  EXPECT_EQ(Text("environment_get_variable", {1.0}), "");
  EXPECT_TRUE(LogHas(log, "expecting a String"));

  // The application-data folders answer the user's data folder unless set.
  unsetenv("LOCALAPPDATA");
  unsetenv("APPDATA");
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(Text("environment_get_variable", {"LOCALAPPDATA"}), "/data/home");
  EXPECT_EQ(Text("environment_get_variable", {"APPDATA"}), "/data/home");
  // A relative XDG_DATA_HOME is passed over, and the folder is then built from HOME plus
  // /.local/share.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(Text("environment_get_variable", {"LOCALAPPDATA"}), "/home/player/.local/share");
  setenv("LOCALAPPDATA", "/given", 1);
  EXPECT_EQ(Text("environment_get_variable", {"LOCALAPPDATA"}), "/given");
  // Names are case sensitive, and the lower-case spelling does not get the data folder as a
  // fallback either.
  EXPECT_EQ(Text("environment_get_variable", {"localappdata"}), "");

  const char* tokens[] = {"game", "-x", "two words"};
  CommandLine_SetTokens(3, tokens);
  EXPECT_EQ(Number("parameter_count"), 3);
  // Indices run from 0, the program name, to count - 1. With three tokens 2 is the last one, while
  // -1 and 3 give an empty string.
  EXPECT_EQ(Text("parameter_string", {2}), "two words");
  EXPECT_EQ(Text("parameter_string", {-1}), "");
  EXPECT_EQ(Text("parameter_string", {3}), "");
  CommandLine_Free();
}

// Entries whose names would leave the folder are not written.
TEST_F(Programs, UnzipIntoTheSaveArea) {
  // The archive lies in the game folder but its files are looked for below the save area, so both
  // lookups are covered.
  std::string archive = box.game + "/pack.zip";
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  // ASSERT_GE returns from the lambda only, so the test goes on after a failed add. libzip borrows
  // the text until zip_close, which string literals outlive.
  auto add = [&](const char* name, const char* text) {
    zip_source_t* src = zip_source_buffer(z, text, std::strlen(text), 0);
    ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8), 0) << name;
  };
  add("a.txt", "A");
  add("d/b.txt", "B");
  add("empty.txt", "");
  add("../evil.txt", "E");
  // This name enters d, leaves it again and then leaves the target folder, so looking at the start
  // of the name alone would not catch it.
  add("d/../../evil2.txt", "E");
  add("/abs.txt", "E");
  add("..\\win.txt", "E");
  // libzip writes the archive when it is closed, so this has to come before zip_unzip.
  ASSERT_EQ(zip_close(z), 0);

  // The result counts the archive's entries, not the files written: two files, one empty entry and
  // four refused names make 7.
  EXPECT_EQ(Number("zip_unzip", {"pack.zip", "unpacked"}), 7);
  EXPECT_EQ(Sandbox::Read(box.save + "/unpacked/a.txt"), "A");
  EXPECT_EQ(Sandbox::Read(box.save + "/unpacked/d/b.txt"), "B");
  EXPECT_FALSE(Sandbox::Exists(box.save + "/unpacked/empty.txt"));
  for (const char* escaped : {"/evil.txt", "/evil2.txt", "/win.txt", "/xdg/evil.txt"})
    EXPECT_FALSE(Sandbox::Exists(box.save + escaped) || Sandbox::Exists(box.root + escaped)) << escaped;
  EXPECT_FALSE(Sandbox::Exists("/abs.txt"));

  EXPECT_EQ(Number("zip_unzip", {"missing.zip", "x"}), 0);
  EXPECT_NE(box.debugLog.find("Unable to open"), std::string::npos);
  EXPECT_EQ(Number("zip_unzip", {1.0, "x"}), 0);
  EXPECT_TRUE(LogHas(log, "Wrong type of arguments to zip_unzip()"));
  ClearErrors();
  EXPECT_EQ(Number("zip_unzip", {"pack.zip"}), 0);
  EXPECT_TRUE(LogHas(log, "Wrong number of arguments to function or script."));
}

// An archive of entries made in the test: name, bytes, how they are packed.
struct Entry {
  // The bytes are a std::string because its length is kept apart, so runs of zero bytes survive.
  std::string name, bytes;
  int32_t method = ZIP_CM_DEFLATE;
};
// Replaces whatever archive is at the path. The asserts need a void function and leave only this
// one, so a caller carries on after a failure. The entries must outlive zip_close, because libzip
// reads their buffers there.
void MakeArchive(const std::string& path, const std::vector<Entry>& entries) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (const Entry& e : entries) {
    zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
    const zip_int64_t at = zip_file_add(z, e.name.c_str(), src, 0);
    ASSERT_GE(at, 0) << e.name;
    ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(at), e.method, 0), 0) << e.name;
  }
  ASSERT_EQ(zip_close(z), 0);
}
// Gives the same pseudo-random bytes on each run, taking the top byte of a generator that wraps at
// 32 bits; the first state is 3554416254, so the first byte is 211. Such bytes hardly compress, so
// a deflated entry of them stays far from the ratio bound.
std::string Noise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) c = char((x = x * 1103515245u + 12345u) >> 24);
  return s;
}

// Archives that expand past a bound stop with a message and give 0; what
// was written of the unfinished entry is gone, the entries before it stay.
TEST_F(Programs, UnzipStopsAtItsBounds) {
  ASSERT_TRUE(zip_compression_method_supported(ZIP_CM_BZIP2, 1));
  const std::string zeros2(2u << 20, '\0');  // deflate packs it about 1,030 to 1: allowed
  const std::string noise = Noise(2u << 20);
  std::vector<Entry> many;
  // The <= makes one entry more than the limit, 10001 against 10000.
  for (int i = 0; i <= UNZIP_ENTRY_LIMIT; ++i) many.push_back({"n" + std::to_string(i), "x", ZIP_CM_STORE});
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    // Passed to Unzip_SetTotalLimit. 0 does not mean zero bytes, since the first case writes two
    // files under it. With 3 MiB, the first 2 MiB entry fits and the second would reach 4 MiB.
    uint64_t totalLimit;
    std::vector<std::string> kept, gone;
    const char* message;
  } cases[] = {
      {"a bzip2 bomb entry",
       {{"a.txt", "A"}, {"zeros.bin", zeros2}, {"bomb.bin", std::string(16u << 20, '\0'), ZIP_CM_BZIP2}, {"z.txt", "Z"}},
       0,
       {"a.txt", "zeros.bin"},
       {"bomb.bin", "z.txt"},
       "entry bomb.bin expands to more than 2000 times its packed size; stopped there"},
      {"more than the total",
       {{"one.bin", noise, ZIP_CM_STORE}, {"two.bin", noise}},
       3u << 20,
       {"one.bin"},
       {"two.bin"},
       "unpacks to more than 3145728 bytes, more than one archive may write here; stopped at entry two.bin"},
      {"too many entries", many, 0, {}, {"n0", "n1"}, "holds 10001 entries, more than the 10000 one archive may unpack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeArchive(box.game + "/pack.zip", c.entries);
    // Files left by the case before would otherwise upset the checks for missing names.
    std::filesystem::remove_all(box.save + "/out");
    ClearErrors();
    log.clear();
    Unzip_SetTotalLimit(c.totalLimit);
    EXPECT_EQ(Number("zip_unzip", {"pack.zip", "out"}), 0);
    // The limit outlasts the call, so it is put back at once for later tests.
    Unzip_SetTotalLimit(0);
    EXPECT_TRUE(LogHas(log, c.message)) << log;
    for (const std::string& name : c.kept) {
      const Entry* e = nullptr;
      // Each kept name must be among the case's entries, or e stays null for the comparison below.
      for (const Entry& x : c.entries) e = x.name == name ? &x : e;
      EXPECT_TRUE(Sandbox::Read(box.save + "/out/" + name) == e->bytes) << name;
    }
    for (const std::string& name : c.gone) EXPECT_FALSE(Sandbox::Exists(box.save + "/out/" + name)) << name;
  }
}

}  // namespace
