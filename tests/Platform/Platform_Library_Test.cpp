// Libraries kept for the process: a library whose name ends with the suffix
// stays loaded after its last unload; others go as before.
#include "Platform/Platform_Library.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LibraryKeepLoaded, OnlyLibrariesWithTheSuffixOutliveTheirUnload) {
  char folder[] = "/tmp/vx_keep_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // Copies of the extension test library under names of their own are
  // libraries of their own, unknown to every other test.
  const std::string kept = std::string(folder) + "/KeepMe_drv.so";
  const std::string other = std::string(folder) + "/LetGo.so";
  fs::copy_file(VX_EXT_TEST_LIBRARY, kept);
  fs::copy_file(VX_EXT_TEST_LIBRARY, other);
  void* a = Library_Open(kept.c_str());
  void* b = Library_Open(other.c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Library_KeepLoaded("_drv.so"), 1);
  EXPECT_EQ(Library_KeepLoaded("_none.so"), 0);
  EXPECT_EQ(Library_KeepLoaded(""), 0);
  Library_Close(a);
  Library_Close(b);
  EXPECT_TRUE(Library_IsLoaded(kept.c_str()));
  EXPECT_FALSE(Library_IsLoaded(other.c_str()));
  fs::remove_all(folder);
}

}  // namespace
