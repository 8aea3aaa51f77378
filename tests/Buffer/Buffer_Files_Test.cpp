// Saving and loading buffers through the save area and the game's folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Files.h"
#include "Buffer_TestHelpers.h"

using namespace buffer_test;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh temporary tree with a save folder and a game folder, and points the file
// layer at them before any buffer is saved or loaded. The tests then go through Save and Load and
// compare with the disk directly, using WriteFile and ReadFile. The roots are global state, so
// TearDown clears them before it deletes the tree.
class BufferFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vx_buffer_files_XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so root may only be taken from
    // it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    save = root / "save";
    game = root / "game";
    fs::create_directories(save);
    fs::create_directories(game);
    BufferFiles_Install(nullptr);  // the stand-in, whatever a run before installed
    BufferFiles_SetRoots(save.c_str(), game.c_str());
  }
  void TearDown() override {
    BufferFiles_SetRoots(nullptr, nullptr);
    // With an error code remove_all reports a failure without throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A missing file reads as an empty string, so
    // tests of existence need fs::exists.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root, save, game;
};

TEST_F(BufferFiles, SaveWritesTheClampedRangeIntoTheSaveArea) {
  auto b = Make(BUFFER_WRAP, 6, 1);
  std::memcpy(b->Data(), "abcdef", 6);
  EXPECT_TRUE(b->Save("whole.bin", 0, -1));
  EXPECT_EQ(ReadFile(save / "whole.bin"), "abcdef");
  // The backslash counts as a folder separator and the subfolder is made on the way. Offset 4 plus
  // 10 is cut at the size of 6, leaving "ef".
  EXPECT_TRUE(b->Save("sub\\range.bin", 4, 10));  // ranges never wrap
  EXPECT_EQ(ReadFile(save / "sub" / "range.bin"), "ef");
  EXPECT_FALSE(fs::exists(game / "whole.bin"));
}

TEST_F(BufferFiles, LoadPrefersTheSaveAreaThenTheGameFolder) {
  WriteFile(game / "a.bin", "game");
  WriteFile(game / "b.bin", "bundle");
  WriteFile(save / "a.bin", "saved");
  auto b = Make(BUFFER_GROW, 0, 1);
  EXPECT_TRUE(b->Load("a.bin", 0, -1, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b->Data()), b->Size()), "saved");
  auto c = Make(BUFFER_FIXED, 4, 1);
  EXPECT_TRUE(c->Load("b.bin", 1, -1, 1));  // "undle" into 3 bytes at offset 1
  // The length is given because the expected text starts with a zero byte, which would otherwise
  // end it at once.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c->Data()), 4), std::string("\0und", 4));
  EXPECT_FALSE(c->Load("missing.bin", 0, -1, 0));
  EXPECT_FALSE(c->Load(nullptr, 0, -1, 0));
}

TEST_F(BufferFiles, NamesCannotLeaveTheirFolders) {
  WriteFile(root / "outside.bin", "secret");
  auto b = Make(BUFFER_FIXED, 4, 1);
  // One name climbs directly, one goes down before climbing out, and one is absolute and outside
  // both roots.
  const std::string names[] = {"../outside.bin", "sub/../../outside.bin", (root / "outside.bin").string()};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(b->Load(name.c_str(), 0, -1, 0));
    EXPECT_FALSE(b->Save(name.c_str(), 0, -1));
  }
  // Reading the file back shows that none of the refused saves touched it.
  EXPECT_EQ(ReadFile(root / "outside.bin"), "secret");
  EXPECT_FALSE(b->Save("", 0, -1));
  // An absolute name inside the save area is used as it is.
  EXPECT_TRUE(b->Save((save / "in.bin").c_str(), 0, -1));
  EXPECT_TRUE(fs::exists(save / "in.bin"));
}

TEST_F(BufferFiles, PermittedFoldersAcceptAbsoluteNames) {
  fs::path granted = root / "Granted";
  fs::create_directories(granted);
  BufferFiles_PermitLocation((root / "granted").c_str());  // any letter case
  auto b = Make(BUFFER_FIXED, 2, 1);
  std::memcpy(b->Data(), "ok", 2);
  EXPECT_TRUE(b->Save((granted / "x.bin").c_str(), 0, -1));
  EXPECT_EQ(ReadFile(granted / "x.bin"), "ok");
  auto c = Make(BUFFER_GROW, 0, 1);
  EXPECT_TRUE(c->Load((granted / "x.bin").c_str(), 0, -1, 0));
  EXPECT_EQ(c->Size(), 2);
}

TEST_F(BufferFiles, EmptyFilesLoadAsNothing) {
  WriteFile(save / "empty.bin", "");
  auto b = Make(BUFFER_GROW, 0, 1);
  // An empty file is a successful load, unlike a missing one, and saving an empty buffer still
  // creates a file.
  EXPECT_TRUE(b->Load("empty.bin", 0, -1, 0));
  EXPECT_EQ(b->Size(), 0);
  EXPECT_TRUE(b->Save("empty2.bin", 0, -1));
  EXPECT_TRUE(fs::exists(save / "empty2.bin"));
  EXPECT_EQ(fs::file_size(save / "empty2.bin"), 0u);
}

}  // namespace
