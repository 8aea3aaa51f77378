// Folder trees, the parts of names and the run's temporary folder.
#include "Platform/Platform_Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "IO/IO_Sandbox.h"
#include "Platform/MemoryManager.h"

namespace {

// Copies the returned text and then frees the block, so a case can compare it inline without
// leaking. Null turns into "<null>", which keeps it distinct from an empty result.
std::string Take(char* managed) {
  std::string s = managed ? managed : "<null>";
  MemoryManager_Free(managed);
  return s;
}

class PlatformFiles : public ::testing::Test {
 protected:
  Sandbox box;
};

TEST_F(PlatformFiles, TreeDeleteRemovesReadOnlyEntriesAndNeverFollowsLinks) {
  std::string tree = box.root + "/tree";
  Sandbox::Write(tree + "/ro.txt", "r");
  Sandbox::Write(tree + "/sub/deeper/f.txt", "f");
  Sandbox::Write(box.root + "/outside/keep.txt", "k");
  // Modes are taken away from the inside out: once sub has mode 0, an ordinary user can no longer
  // reach deeper by path to change it.
  chmod((tree + "/ro.txt").c_str(), 0444);
  chmod((tree + "/sub/deeper").c_str(), 0500);
  chmod((tree + "/sub").c_str(), 0);
  std::filesystem::create_directory_symlink(box.root + "/outside", tree + "/link");
  std::filesystem::create_symlink(box.root + "/outside/keep.txt", tree + "/filelink");
  EXPECT_TRUE(File_DeleteDirectoryTree(tree.c_str()));
  EXPECT_FALSE(Sandbox::Exists(tree));
  EXPECT_EQ(Sandbox::Read(box.root + "/outside/keep.txt"), "k");

  // Here the link is the root of the deletion itself. The call must refuse it and leave the folder
  // it points to untouched.
  std::filesystem::create_directory_symlink(box.root + "/outside", box.root + "/alias");
  EXPECT_FALSE(File_DeleteDirectoryTree((box.root + "/alias").c_str()));
  EXPECT_EQ(Sandbox::Read(box.root + "/outside/keep.txt"), "k");
  for (const char* refused : {"", "/", "//", static_cast<const char*>(nullptr)}) EXPECT_FALSE(File_DeleteDirectoryTree(refused));
  EXPECT_FALSE(File_DeleteDirectoryTree((box.root + "/missing").c_str()));
}

TEST_F(PlatformFiles, NameParts) {
  struct Case {
    const char* path;
    const char* folder;
    // The split is at the last separator, slash or backslash alike: "a\\b/c" gives "a\\b" and "c",
    // while "dir/" has an empty name.
    const char* name;
  } cases[] = {{"file.txt", "", "file.txt"}, {"\\file.txt", "", "file.txt"}, {"/a/b.txt", "/a", "b.txt"},
               {"a\\b/c", "a\\b", "c"},       {"", "", ""},                   {"dir/", "dir", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Take(File_GetPath(c.path)), c.folder) << c.path;
    EXPECT_EQ(Take(File_GetName(c.path)), c.name) << c.path;
  }
  // Only the last dot counts, and only inside the last name: the dot in "x.d/y" belongs to the
  // folder, so the extension is empty.
  EXPECT_EQ(Take(File_GetExt("x/y.tar.gz")), ".gz");
  EXPECT_EQ(Take(File_GetExt("x.d/y")), "");
  EXPECT_EQ(Take(File_GetDrive("D:\\games")), "D:");
  EXPECT_EQ(Take(File_GetDrive("/home")), "");
  Sandbox::Write(box.root + "/f", "");
  EXPECT_TRUE(File_Exists((box.root + "/f").c_str()));
  EXPECT_FALSE(File_Exists(box.root.c_str()));
  EXPECT_TRUE(File_DirectoryExists(box.root.c_str()));
  EXPECT_FALSE(File_DirectoryExists((box.root + "/f").c_str()));
  EXPECT_EQ(Take(File_GetCurrentDirectory()), box.game);
}

TEST_F(PlatformFiles, TemporaryFolderIsMadeFreshAndDeleted) {
  // TMPDIR belongs to the whole process, so its value is kept here and put back at the end; an
  // empty value counts as unset.
  const std::string before = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  setenv("TMPDIR", box.root.c_str(), 1);
  ASSERT_TRUE(File_InitTempFolder());
  std::string folder = Take(File_GetTempFolder());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(folder.rfind(box.root + "/cv_ttt_", 0), 0u) << folder;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);  // private to this user
  Sandbox::Write(folder + "/x/y.txt", "y");
  File_DeleteTempFolder();
  EXPECT_FALSE(Sandbox::Exists(folder));
  // After the deletion the getter gives null, so there is nothing for Take to free.
  EXPECT_EQ(File_GetTempFolder(), nullptr);
  if (before.empty()) unsetenv("TMPDIR");
  else setenv("TMPDIR", before.c_str(), 1);
}

}  // namespace
