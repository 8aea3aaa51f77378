// A game under the bare runner reading a text file through the game's
// file-system libraries, found beside its data file; with "-ext" every call
// gives 0 and the game goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Extension/Extension_TestSupport.h"
#include "Run/Run_Process.h"

namespace {

using namespace vxbuilder;

// Builds a small game in memory, stores it in a temporary folder with links to the file libraries
// and a text file, then runs the runner on it as a separate process. The text file's path travels
// from SetUp into the game's script source, and the script prints what it read. The tests judge a
// run only by its exit code and that printed text. SetUp must finish before Run, since the runner
// opens game.win from the folder.
std::vector<uint8_t> ReaderGame(const std::string& file) {
  GameDef g;
  g.header.displayName = "Extension Game";
  ExtPackageDef pkg;
  pkg.name = "CVFileSystem";
  ExtFileDef lib;
  lib.fileName = "CVFile.dll";
  lib.functions = {ExtTest_Function("FS_file_exists", "file_exists", 1, {1}, 2),
                   ExtTest_Function("FS_file_text_open_read", "file_text_open_read", 2, {1}, 2),
                   ExtTest_Function("FS_file_text_read_string", "file_text_read_string", 3, {2}, 1),
                   ExtTest_Function("FS_file_text_readln", "file_text_readln", 4, {2}, 2),
                   ExtTest_Function("FS_file_text_eof", "file_text_eof", 5, {2}, 2),
                   ExtTest_Function("FS_file_text_close", "file_text_close", 6, {2}, 2)};
  ExtFileDef res;
  res.fileName = "CVResource.dll";
  // The finalisation is given by function name, so the same package has to list FS_clean_temporary
  // among its functions.
  res.final = "FS_clean_temporary";
  res.functions = {ExtTest_Function("FS_clean_temporary", "clean_temporary", 61, {}, 2)};
  pkg.files = {lib, res};
  g.extensions.push_back(pkg);
  // The path is pasted between quotes as it stands, so it must hold no quote or backslash. Each
  // pass appends one line and a semicolon, then steps past the line end, so the file hello, world
  // prints as "lines: hello;world;|". The closing bar makes an empty text visible as "lines: |".
  std::string source = "var f, h, text; f = \"" + file +
                       "\";\n"
                       "show_debug_message(\"exists: \" + string(FS_file_exists(f)));\n"
                       "text = \"\";\n"
                       "if (FS_file_exists(f)) {\n"
                       "  h = FS_file_text_open_read(f);\n"
                       "  while (!FS_file_text_eof(h)) { text += FS_file_text_read_string(h) + \";\"; "
                       "FS_file_text_readln(h); }\n"
                       "  FS_file_text_close(h);\n"
                       "}\n"
                       "show_debug_message(\"lines: \" + text + \"|\");\n"
                       "game_end();\n";
  ObjectDef o;
  o.name = "objReader";
  o.events.push_back({0, 0, g.AddCode("Object_objReader_Create_0", source)});
  g.objects.push_back(o);
  RoomDef r;
  r.name = "rmA";
  // This one instance is what makes the Create event run; without it nothing is printed and
  // game_end is never reached.
  r.instances.push_back({0, 0, 0, 0, -1});
  g.rooms.push_back(r);
  std::vector<uint8_t> bytes;
  std::string error;
  // EXPECT is used because ASSERT cannot return from a function that gives back a value.
  EXPECT_TRUE(Builder_Write(g, &bytes, &error)) << error;
  return bytes;
}

class ExtensionRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/vx_extrun_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    // The package names its files with .dll while the links end in .so, so these runs also cover
    // the runner's change of library name.
    for (const char* lib : {"CVFile.so", "CVResource.so"})
      ASSERT_EQ(symlink((std::string(VX_FS_LIBRARY_DIR) + "/" + lib).c_str(), (m_dir + "/" + lib).c_str()), 0);
    // The carriage returns are written on purpose: the expected output shows that neither they nor
    // the newlines end up in the text read.
    std::ofstream(m_dir + "/hello.txt", std::ios::binary) << "hello\r\nworld\r\n";
    std::vector<uint8_t> bytes = ReaderGame(m_dir + "/hello.txt");
    std::ofstream(m_dir + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  // The game ends itself once it has shown what it read.
  ProcessResult Run(const char* option = nullptr) {
    // With -oldexec the script runs from its source text.
    std::vector<std::string> argv{VX_RUNNER_PATH, "-game", m_dir + "/game.win", "-oldexec"};
    if (option) argv.push_back(option);
    return RunToEnd(argv);
  }
  std::string m_dir;
};

TEST_F(ExtensionRunnerTest, AGameReadsATextFileThroughTheLibraries) {
  ProcessResult r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("exists: 1"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("lines: hello;world;|"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("is not defined"), std::string::npos) << r.output;
}

TEST_F(ExtensionRunnerTest, WithExtEveryCallGivesZero) {
  ProcessResult r = Run("-ext");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("exists: 0"), std::string::npos) << r.output;
  // The existence test gave 0, so the script skipped the whole reading block and text stayed
  // empty.
  EXPECT_NE(r.output.find("lines: |"), std::string::npos) << r.output;
}

TEST_F(ExtensionRunnerTest, WithoutTheLibrariesTheGameStillRuns) {
  // Only the links in the temporary folder go; the built libraries they point to stay for the
  // other tests.
  unlink((m_dir + "/CVFile.so").c_str());
  unlink((m_dir + "/CVResource.so").c_str());
  ProcessResult r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Extension function FS_file_exists"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("exists: 0"), std::string::npos) << r.output;
}

}  // namespace

namespace {

TEST(ExtensionGame, TheGameFindsItsFileLibrariesBesideIt) {
  // The exit code is not checked here; reaching the room line is the proof that start-up got past
  // the extensions.
  ProcessResult r = RunUntil({VX_GAME_PATH}, "StartGame(): room");
  EXPECT_NE(r.output.find("Extension_Prepare()"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("StartGame(): room"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("cannot be loaded"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("is not defined"), std::string::npos) << r.output;
}

}  // namespace
