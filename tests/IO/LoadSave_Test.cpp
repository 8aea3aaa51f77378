// The save-area rules: where names resolve for reading and writing, what is
// refused and what a file dialog grants.
#include "IO/LoadSave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "IO/IO_Sandbox.h"
#include "Platform/MemoryManager.h"

namespace {

std::string SavePath(const char* name) {
  char out[LOADSAVE_PATH_SIZE];
  LoadSave_SavePath(out, sizeof out, name);
  return out;
}

std::string BundlePath(const char* name) {
  char out[LOADSAVE_PATH_SIZE];
  LoadSave_BundlePath(out, sizeof out, name);
  return out;
}

class SaveArea : public ::testing::Test {
 protected:
  Sandbox box;
};

TEST_F(SaveArea, SaveAreaIsTheGameFolderUnderTheDataHome) {
  ASSERT_NE(GetSavePrePend(), nullptr);
  EXPECT_EQ(std::string(GetSavePrePend()), box.save + "/");
  EXPECT_NE(box.debugLog.find("SavePrePend = " + box.save + "/\n"), std::string::npos);
  EXPECT_EQ(std::string(LoadSave_GameFolder()), box.game + "/");
}

TEST_F(SaveArea, DataHomeFallsBackToHomeAndGameNamesStayOneFolder) {
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", box.root.c_str(), 1);
  struct Case {
    const char* name;
    const char* folder;
  } cases[] = {{"My Game", "My Game"}, {"../up", ".._up"}, {"a/b\\c", "a_b_c"}, {"..", "__"}, {"", "game"}};
  for (const Case& c : cases) {
    LoadSave_SetGameName(c.name);
    ASSERT_NE(GetSavePrePend(), nullptr) << c.name;
    EXPECT_EQ(std::string(GetSavePrePend()), box.root + "/.local/share/" + c.folder + "/") << c.name;
  }
}

// Reads look in the save area first, then beside the game; writes go into
// the save area only.
TEST_F(SaveArea, ResolverTable) {
  Sandbox::Write(box.save + "/both.txt", "save");
  Sandbox::Write(box.game + "/both.txt", "game");
  Sandbox::Write(box.game + "/only_game.txt", "game");
  Sandbox::Write(box.save + "/only_save.txt", "save");
  struct Case {
    std::string name;
    bool inSave, inGame;
    std::string savePath, bundlePath;
  } cases[] = {
      {"both.txt", true, true, box.save + "/both.txt", box.game + "/both.txt"},
      {"only_game.txt", false, true, box.save + "/only_game.txt", box.game + "/only_game.txt"},
      {"only_save.txt", true, false, box.save + "/only_save.txt", box.game + "/only_save.txt"},
      {"missing.txt", false, false, box.save + "/missing.txt", box.game + "/missing.txt"},
      {"sub\\deep/x.txt", false, false, box.save + "/sub/deep/x.txt", box.game + "/sub/deep/x.txt"},
      {"./sub/../y.txt", false, false, box.save + "/y.txt", box.game + "/y.txt"},
      {box.game + "/abs.txt", false, false, box.save + "/abs.txt", box.game + "/abs.txt"},
      {box.save + "/only_save.txt", true, false, box.save + "/only_save.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadSave_SaveFileExists(c.name.c_str()), c.inSave);
    EXPECT_EQ(LoadSave_BundleFileExists(c.name.c_str()), c.inGame);
    EXPECT_EQ(SavePath(c.name.c_str()), c.savePath);
    EXPECT_EQ(BundlePath(c.name.c_str()), c.bundlePath);
  }
  size_t size = 0;
  uint8_t* bytes = LoadSave_ReadSaveFile("both.txt", &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "save");
  MemoryManager_Free(bytes);
  EXPECT_EQ(LoadSave_ReadSaveFile("only_game.txt", &size), nullptr);
  EXPECT_EQ(box.debugLog.find("not allowing"), std::string::npos);
}

TEST_F(SaveArea, WritesLandInTheSaveAreaWithTheirFolders) {
  EXPECT_TRUE(LoadSave_WriteSaveFile("scores/best.txt", "42", 2));
  EXPECT_EQ(Sandbox::Read(box.save + "/scores/best.txt"), "42");
  // An absolute name into the game's own folder is redirected, silently.
  EXPECT_TRUE(LoadSave_WriteSaveFile((box.game + "/g.txt").c_str(), "g", 1));
  EXPECT_EQ(Sandbox::Read(box.save + "/g.txt"), "g");
  EXPECT_FALSE(Sandbox::Exists(box.game + "/g.txt"));
  EXPECT_FALSE(Sandbox::Exists(box.game + "/scores"));
  EXPECT_EQ(box.debugLog.find("redirected"), std::string::npos);
}

TEST_F(SaveArea, RefusedNamesAreLoggedAndNeitherReadNorWritten) {
  std::string outside = box.root + "/outside.txt";
  Sandbox::Write(outside, "secret");
  struct Case {
    std::string name;
    std::string full;  // the logged full path
  } cases[] = {
      {"../outside.txt", outside},
      {outside, outside},
      {"../game2/x.txt", box.root + "/game2/x.txt"},  // shares the game folder's bytes, not its folder
      {"/etc/passwd", "/etc/passwd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.debugLog.clear();
    EXPECT_EQ(SavePath(c.name.c_str()), "");
    EXPECT_NE(box.debugLog.find("Error! not allowing save with filename '" + c.full + "'\n"), std::string::npos);
    EXPECT_EQ(BundlePath(c.name.c_str()), "");
    EXPECT_FALSE(LoadSave_SaveFileExists(c.name.c_str()));
    EXPECT_FALSE(LoadSave_BundleFileExists(c.name.c_str()));
    EXPECT_EQ(LoadSave_ReadBundleFile(c.name.c_str(), nullptr), nullptr);
    EXPECT_FALSE(LoadSave_WriteSaveFile(c.name.c_str(), "x", 1));
  }
  EXPECT_EQ(Sandbox::Read(outside), "secret");
  EXPECT_FALSE(Sandbox::Exists(box.root + "/game2"));
  // Null and empty names resolve to nothing and log nothing.
  box.debugLog.clear();
  EXPECT_EQ(SavePath(nullptr), "");
  EXPECT_EQ(SavePath(""), "");
  EXPECT_EQ(BundlePath(nullptr), "");
  EXPECT_FALSE(LoadSave_WriteSaveFile(nullptr, "x", 1));
  EXPECT_EQ(box.debugLog, "");
}

TEST_F(SaveArea, DialogGrantedNames) {
  std::string chosen = box.root + "/docs/export.txt";
  EXPECT_EQ(SavePath(chosen.c_str()), "");
  LoadSave_GrantSave(chosen.c_str(), false);
  box.debugLog.clear();
  EXPECT_EQ(SavePath(chosen.c_str()), chosen);  // used as chosen, no message
  EXPECT_EQ(box.debugLog, "");
  EXPECT_TRUE(LoadSave_WriteSaveFile(chosen.c_str(), "e", 1));
  EXPECT_EQ(Sandbox::Read(chosen), "e");
  EXPECT_EQ(SavePath((box.root + "/docs/other.txt").c_str()), "");  // exact entries grant one file

  // A chosen name inside the game folder is still written to the save area,
  // and the redirect is shown.
  std::string inGame = box.game + "/level.dat";
  LoadSave_GrantSave(inGame.c_str(), false);
  box.debugLog.clear();
  EXPECT_EQ(SavePath(inGame.c_str()), box.save + "/level.dat");
  EXPECT_NE(box.debugLog.find("Warning! Save location - redirected to: '" + box.save + "/level.dat'\n"),
            std::string::npos);

  // Open dialogs grant reading.
  std::string picked = box.root + "/docs/picked.png";
  EXPECT_EQ(BundlePath(picked.c_str()), "");
  LoadSave_GrantOpen(picked.c_str(), false);
  EXPECT_EQ(BundlePath(picked.c_str()), picked);
}

TEST_F(SaveArea, GrantedFoldersMatchAtASeparator) {
  LoadSave_GrantSave((box.root + "/shared").c_str(), true);
  EXPECT_EQ(SavePath((box.root + "/shared/a/b.txt").c_str()), box.root + "/shared/a/b.txt");
  EXPECT_TRUE(NameList_PrefixCovers(LoadSave_SaveList, (box.root + "/shared").c_str()));
  EXPECT_EQ(SavePath((box.root + "/shared2/b.txt").c_str()), "");
  EXPECT_EQ(SavePath((box.root + "/SHARED/b.txt").c_str()), "");  // another folder on this system
}

TEST_F(SaveArea, ResolvingTwiceGivesTheSameFileEvenWithTheSaveAreaInTheCurrentFolder) {
  ASSERT_EQ(chdir(box.root.c_str()), 0);  // the save area <root>/xdg/testgame now lies in the current folder
  std::string once = SavePath("a.txt");
  EXPECT_EQ(once, box.save + "/a.txt");
  EXPECT_EQ(SavePath(once.c_str()), once);
  std::string bundle = BundlePath("b.txt");
  EXPECT_EQ(bundle, box.game + "/b.txt");
  EXPECT_EQ(BundlePath(bundle.c_str()), bundle);
}

// A game folder inside the current directory (the game started from the
// home folder) keeps its files at the top of the save area, so what a
// script writes by the game file's path it reads back by the bare name.
TEST_F(SaveArea, TheInnerOfCurrentAndWorkingDirectoryDecides) {
  ASSERT_EQ(chdir(box.root.c_str()), 0);
  EXPECT_EQ(SavePath((box.game + "/level.bin").c_str()), box.save + "/level.bin");
  EXPECT_EQ(SavePath("notes.txt"), box.save + "/notes.txt");  // relative to the current directory
  EXPECT_EQ(BundlePath("game/level.bin"), box.game + "/level.bin");
  // The current directory below the working directory: names relative to it.
  std::filesystem::create_directories(box.game + "/sub");
  ASSERT_EQ(chdir((box.game + "/sub").c_str()), 0);
  EXPECT_EQ(SavePath("a.txt"), box.save + "/a.txt");
  EXPECT_EQ(BundlePath("a.txt"), box.game + "/sub/a.txt");  // already in the game folder
}

TEST_F(SaveArea, PathsThatDoNotFitAreRefusedWholly) {
  std::string longName(5000, 'n');
  EXPECT_EQ(SavePath(longName.c_str()), "");
  char small[16];
  std::memset(small, 'x', sizeof small);
  EXPECT_FALSE(LoadSave_SavePath(small, sizeof small, "a.txt"));
  EXPECT_EQ(small[0], '\0');
}

TEST_F(SaveArea, WholeFileReads) {
  Sandbox::Write(box.game + "/empty.txt", "");
  size_t size = 99;
  uint8_t* bytes = LoadSave_ReadBundleFile("empty.txt", &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(size, 0u);
  MemoryManager_Free(bytes);
  // A folder is not a file.
  std::filesystem::create_directories(box.game + "/folder");
  EXPECT_FALSE(LoadSave_BundleFileExists("folder"));
  EXPECT_EQ(LoadSave_ReadBundleFile("folder", &size), nullptr);
}

TEST_F(SaveArea, CreateDirectoryMakesEveryParent) {
  std::string deep = box.root + "/a/b/c/";
  EXPECT_TRUE(File_CreateDirectory(deep.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(box.root + "/a/b/c"));
  EXPECT_TRUE(File_CreateDirectory(deep.c_str()));  // already there
  EXPECT_FALSE(File_CreateDirectory(""));
  EXPECT_FALSE(File_CreateDirectory(nullptr));
  Sandbox::Write(box.root + "/file", "x");
  EXPECT_FALSE(File_CreateDirectory((box.root + "/file/sub").c_str()));
  EXPECT_TRUE(File_CreateDirectoryFor((box.root + "\\d\\e.txt").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(box.root + "/d"));
}

}  // namespace
