// The file road itself: links below an area and the temporary file of a
// write on a file system that fills (sets of files: Platform_FileSet_Test).
#include "Platform/Platform_FileRoad.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IO/IO_Mount.h"

namespace {

namespace fs = std::filesystem;

class FileRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vx_road_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    area = root + "/area";
    fs::create_directories(area + "/sub");
    fs::create_directories(root + "/outside");
    Put(area + "/a.txt", "a");
    Put(area + "/sub/b.txt", "b");
    Put(root + "/outside/secret.txt", "secret");
  }
  void TearDown() override {
    mount.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Get(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string Read(const std::string& path, FileRoadError* err) {
    const int fd = FileRoad_OpenRead(path, area, err);
    if (fd < 0) return "<refused>";
    char buf[64];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    return std::string(buf, size_t(n > 0 ? n : 0));
  }
  std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string root, area;
  std::unique_ptr<TinyMount> mount;
};

// Each kind of link planted below the area: followed while it stays inside,
// refused (with the link named) when it leads out, for reads and writes
// alike; the outside is never written.
TEST_F(FileRoadTest, LinksAreFollowedOnlyWhileTheyStayInside) {
  struct Case {
    const char* name;
    std::string target;  // what the link holds
    const char* reads;   // through the link ("<refused>" when refused)
  } cases[] = {
      {"rel", "a.txt", "a"},
      {"abs", area + "/a.txt", "a"},
      {"up", "sub/../a.txt", "a"},
      {"dir", "sub", nullptr},
      {"chain", "rel", "a"},
      {"out", "../outside/secret.txt", "<refused>"},
      {"absout", root + "/outside/secret.txt", "<refused>"},
      {"dirout", root + "/outside", nullptr},
      {"loop", "loop", "<refused>"},
  };
  for (const Case& c : cases) fs::create_symlink(c.target, area + "/" + c.name);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileRoadError err;
    if (c.reads) {
      EXPECT_EQ(Read(area + "/" + c.name, &err), c.reads);
      if (std::string(c.reads) == "<refused>") {
        EXPECT_TRUE(err.Failed());
      }
    }
  }
  FileRoadError err;
  EXPECT_EQ(Read(area + "/dir/b.txt", &err), "b");
  EXPECT_EQ(Read(area + "/dirout/secret.txt", &err), "<refused>");
  EXPECT_TRUE(err.link);
  EXPECT_NE(err.Reason().find("the link " + area + "/dirout leads out of " + area), std::string::npos) << err.Reason();
  EXPECT_EQ(Read(area + "/loop", &err), "<refused>");
  EXPECT_EQ(err.code, ELOOP);
  // Writes: through an inside link the file it names changes and the link
  // stays; an outside one is refused and the outside stays as it was.
  ASSERT_TRUE(FileRoad_Write(area + "/abs", area, "A", 1, 0, &err)) << err.Reason();
  EXPECT_TRUE(fs::is_symlink(area + "/abs"));
  EXPECT_EQ(Get(area + "/a.txt"), "A");
  for (const char* n : {"out", "absout", "dirout/new.txt", "dirout/x/y.txt"}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(FileRoad_Write(area + "/" + n, area, "x", 1, FileWriter::kMakeFolders, &err));
    EXPECT_TRUE(err.link);
    EXPECT_FALSE(FileRoad_MakeFolders(area + "/" + n, area, &err));
    EXPECT_FALSE(FileRoad_Rename(area + "/a.txt", area + "/" + n, area, &err));
  }
  EXPECT_EQ(Names(root + "/outside"), std::vector<std::string>{"secret.txt"});
  EXPECT_EQ(Get(root + "/outside/secret.txt"), "secret");
  // Without an area the system's own rules hold.
  EXPECT_TRUE(FileRoad_Write(area + "/out", "", "x", 1, 0, &err)) << err.Reason();
  EXPECT_EQ(Get(root + "/outside/secret.txt"), "x");
}

// A write that fills the file system leaves the old file and no temporary;
// so does an append that cannot be written whole.
TEST_F(FileRoadTest, AFullFileSystemKeepsTheOldFile) {
  mount = std::make_unique<TinyMount>();
  VX_MOUNT_OR_SKIP(*mount, area + "/tiny", 1u << 20);
  const std::string file = area + "/tiny/f.bin";
  Put(file, "old bytes");
  mount->LeaveFree(8 << 10);
  const std::string big(64 << 10, 'n');
  for (unsigned flags : {0u, unsigned(FileWriter::kKeepOld)}) {
    FileWriter w;
    ASSERT_TRUE(w.Begin(file, area, flags)) << w.Error().Reason();
    EXPECT_TRUE(fs::exists(w.Temporary()));
    EXPECT_NE(w.Temporary().find(FILEROAD_TEMP_MARK), std::string::npos);
    w.Write(big.data(), big.size());
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(w.Error().code, ENOSPC);
    EXPECT_EQ(w.Error().path, file);
    EXPECT_EQ(Get(file), "old bytes");
    EXPECT_EQ(Names(area + "/tiny"), (std::vector<std::string>{".filler", "f.bin"}));
  }
  FileWriter w;
  ASSERT_TRUE(w.Begin(file, area, FileWriter::kKeepOld));
  ASSERT_TRUE(w.Write(" and more", 9));
  ASSERT_TRUE(w.Commit());
  EXPECT_EQ(Get(file), "old bytes and more");
}

}  // namespace
