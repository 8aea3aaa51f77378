// The file road itself: links below an area, the temporary file of a write
// on a file system that fills, and sets of files moved in as one, also when
// the process writing them is killed between the renames.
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

class FileSetTest : public FileRoadTest {
 protected:
  void SetUp() override {
    FileRoadTest::SetUp();
    journals = root + "/journals";
    for (const char* n : {"one", "two", "three"}) Put(area + "/" + std::string(n) + ".dat", std::string("old ") + n);
  }
  // The new files written into a scratch folder and added to set.
  void Prepare(FileSet* set, const std::string& scratch) {
    ASSERT_TRUE(set->Begin(journals, scratch, area)) << set->Error().Reason();
    fs::create_directories(scratch);
    for (const char* n : {"one", "two", "three"}) {
      Put(scratch + "/" + n + ".dat", std::string("new ") + n);
      set->Add(scratch + "/" + n + ".dat", area + "/" + n + ".dat", area);
    }
  }
  // No journal left (the folder goes with its last one).
  bool NoJournal() { return !fs::exists(journals) || fs::is_empty(journals); }
  std::string Set() { return Get(area + "/one.dat") + "|" + Get(area + "/two.dat") + "|" + Get(area + "/three.dat"); }
  std::string journals;
};

TEST_F(FileSetTest, ASetMovesInWholeOrNotAtAll) {
  {
    FileSet set;
    Prepare(&set, area + "/.scratch");
    ASSERT_TRUE(set.Commit()) << set.Error().Reason();
  }
  EXPECT_EQ(Set(), "new one|new two|new three");
  EXPECT_EQ(Names(area), (std::vector<std::string>{"a.txt", "one.dat", "sub", "three.dat", "two.dat"}));
  EXPECT_TRUE(NoJournal());
  // The second file's new copy lies on another file system: its rename
  // fails after the first is in, and the first goes back.
  for (const char* n : {"one", "two", "three"}) Put(area + "/" + std::string(n) + ".dat", std::string("old ") + n);
  mount = std::make_unique<TinyMount>();
  VX_MOUNT_OR_SKIP(*mount, root + "/elsewhere", 1u << 20);
  fs::create_directories(area + "/.scratch");
  Put(area + "/.scratch/one.dat", "new one");
  Put(root + "/elsewhere/two.dat", "new two");
  {
    FileSet failing;
    ASSERT_TRUE(failing.Begin(journals, area + "/.scratch", area));
    failing.Add(area + "/.scratch/one.dat", area + "/one.dat", "");
    failing.Add(root + "/elsewhere/two.dat", area + "/two.dat", "");
    EXPECT_FALSE(failing.Commit());
    EXPECT_EQ(failing.Error().path, area + "/two.dat");
    EXPECT_EQ(failing.Error().code, EXDEV);
  }
  EXPECT_EQ(Set(), "old one|old two|old three");
  EXPECT_EQ(Names(area), (std::vector<std::string>{"a.txt", "one.dat", "sub", "three.dat", "two.dat"}));
  EXPECT_TRUE(NoJournal());
  // A read-only target refuses the whole set before anything moves.
  fs::permissions(area + "/three.dat", fs::perms::owner_read);
  FileSet set;
  Prepare(&set, area + "/.scratch");
  EXPECT_FALSE(set.Commit());
  EXPECT_EQ(set.Error().path, area + "/three.dat");
  EXPECT_EQ(set.Error().Reason(), "the file is read-only");
  EXPECT_EQ(Set(), "old one|old two|old three");
  EXPECT_FALSE(fs::exists(area + "/.scratch"));
  EXPECT_TRUE(NoJournal());
}

// A process killed after the first rename of three leaves a mixed set; the
// next start finds its journal and moves the rest in, saying so once.
TEST_F(FileSetTest, AKillBetweenTheRenamesIsRepairedAtTheNextStart) {
  const pid_t child = fork();
  if (child == 0) {
    setenv(FILESET_KILL_AFTER, "1", 1);
    FileSet set;
    Prepare(&set, area + "/.scratch");
    set.Commit();
    _exit(0);  // not reached: the hook kills the process
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Set(), "new one|old two|old three");
  ASSERT_FALSE(NoJournal());
  std::vector<std::string> said;
  EXPECT_EQ(FileRoad_RecoverSets(journals, [&](const std::string& s) { said.push_back(s); }), 1);
  EXPECT_EQ(Set(), "new one|new two|new three");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("Finished a save that was stopped between its renames"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find(area + "/three.dat"), std::string::npos) << said[0];
  EXPECT_TRUE(NoJournal());
  EXPECT_EQ(Names(area), (std::vector<std::string>{"a.txt", "one.dat", "sub", "three.dat", "two.dat"}));
  EXPECT_EQ(FileRoad_RecoverSets(journals, [&](const std::string& s) { said.push_back(s); }), 0);
  EXPECT_EQ(said.size(), 1u);
}

// Killed while the new files were still being written: the old set stands
// and the scratch goes at the next start.
TEST_F(FileSetTest, AKillBeforeTheMoveLeavesTheOldSet) {
  const pid_t child = fork();
  if (child == 0) {
    FileSet* set = new FileSet;  // never destroyed: as a killed process leaves it
    Prepare(set, area + "/.scratch");
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(fs::exists(area + "/.scratch/two.dat"));
  std::vector<std::string> said;
  EXPECT_EQ(FileRoad_RecoverSets(journals, [&](const std::string& s) { said.push_back(s); }), 1);
  EXPECT_EQ(Set(), "old one|old two|old three");
  EXPECT_FALSE(fs::exists(area + "/.scratch"));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("stopped before its files were moved in"), std::string::npos) << said[0];
}

}  // namespace
