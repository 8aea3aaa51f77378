// Sets of files moved in as one: whole or not at all, also when the process
// is killed between the renames or a read-only remount stops them; the
// repair at the next start from the set's record, which acts only on what a
// set of this program can have written; and the sweep of leftovers.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IO/IO_Mount.h"
#include "Platform/Platform_FileRoad.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGonePid = "999999999";  // above any process id

class FileSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vx_set_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    area = root + "/area";
    outside = root + "/outside";
    records = area + "/" + FILEROAD_SET_RECORDS;
    fs::create_directories(area + "/sub");
    fs::create_directories(outside + "/folder");
    Put(outside + "/secret.txt", "secret");
    Put(outside + "/folder/inside.txt", "inside");
    Old();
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
  static std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Every file and link below dir with its bytes (or where it leads).
  static std::map<std::string, std::string> Tree(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_symlink()) out[e.path().string()] = "<link " + fs::read_symlink(e.path()).string() + ">";
      else if (e.is_directory()) out[e.path().string()] = "<folder>";
      else out[e.path().string()] = Get(e.path().string());
    }
    return out;
  }
  void Old() {
    for (const char* n : {"one", "two", "three"}) Put(area + "/" + std::string(n) + ".dat", std::string("old ") + n);
  }
  // A set of the three files with the new bytes given, begun and filled.
  void Prepare(FileSet* set, const std::string& bytes = "new") {
    ASSERT_TRUE(set->Begin(area, area)) << set->Error().Reason();
    ASSERT_TRUE(fs::is_directory(set->Scratch())) << set->Scratch();
    for (const char* n : {"one", "two", "three"}) {
      Put(set->Scratch() + "/" + n + ".dat", bytes + " " + n);
      set->Add(std::string(n) + ".dat");
    }
  }
  bool NoRecord() { return !fs::exists(records) || fs::is_empty(records); }
  std::string Set() { return Get(area + "/one.dat") + "|" + Get(area + "/two.dat") + "|" + Get(area + "/three.dat"); }
  int Recover() { return FileRoad_RecoverSets(area, [&](const SetRepairNote& n) { notes.push_back(n); }); }

  std::string root, area, outside, records;
  std::vector<SetRepairNote> notes;
  std::unique_ptr<TinyMount> mount;
};

TEST_F(FileSetTest, ASetMovesInWholeOrNotAtAll) {
  {
    FileSet set;
    Prepare(&set);
    EXPECT_EQ(fs::path(set.Scratch()).parent_path().string(), area);
    EXPECT_FALSE(NoRecord()) << "the record is written before anything moves";
    ASSERT_TRUE(set.Commit()) << set.Error().Reason();
  }
  EXPECT_EQ(Set(), "new one|new two|new three");
  EXPECT_EQ(Names(area), (std::vector<std::string>{"one.dat", "sub", "three.dat", "two.dat"}));
  // The second file's target lies on another file system: its rename fails
  // after the first is in, and the first goes back.
  Old();
  mount = std::make_unique<TinyMount>();
  VX_MOUNT_OR_SKIP(*mount, area + "/mnt", 1u << 20);
  Put(area + "/mnt/two.dat", "old two");
  {
    FileSet failing;
    ASSERT_TRUE(failing.Begin(area, area));
    fs::create_directories(failing.Scratch() + "/mnt");
    Put(failing.Scratch() + "/one.dat", "new one");
    Put(failing.Scratch() + "/mnt/two.dat", "new two");
    failing.Add("one.dat");
    failing.Add("mnt/two.dat");
    EXPECT_FALSE(failing.Commit());
    EXPECT_EQ(failing.Error().path, area + "/mnt/two.dat");
    EXPECT_EQ(failing.Error().code, EXDEV);
    EXPECT_FALSE(failing.Stopped());
    EXPECT_FALSE(failing.Unfinished());
  }
  EXPECT_EQ(Get(area + "/one.dat") + "|" + Get(area + "/mnt/two.dat"), "old one|old two");
  EXPECT_EQ(Names(area), (std::vector<std::string>{"mnt", "one.dat", "sub", "three.dat", "two.dat"}));
  EXPECT_EQ(Names(area + "/mnt"), std::vector<std::string>{"two.dat"});
  EXPECT_TRUE(NoRecord());
  // A read-only target refuses the whole set before anything moves.
  fs::permissions(area + "/three.dat", fs::perms::owner_read);
  FileSet set;
  Prepare(&set);
  EXPECT_FALSE(set.Commit());
  EXPECT_EQ(set.Error().path, area + "/three.dat");
  EXPECT_EQ(set.Error().Reason(), "the file is read-only");
  EXPECT_EQ(Set(), "old one|old two|old three");
  EXPECT_FALSE(fs::exists(set.Scratch()));
  EXPECT_TRUE(NoRecord());
}

// A process killed after the first rename of three leaves a mixed set; the
// next start finds its record and moves the rest in, saying so once.
TEST_F(FileSetTest, AKillBetweenTheRenamesIsRepairedAtTheNextStart) {
  const pid_t child = fork();
  if (child == 0) {
    setenv(FILESET_KILL_AFTER, "1", 1);
    FileSet set;
    Prepare(&set);
    set.Commit();
    _exit(0);  // not reached: the hook kills the process
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Set(), "new one|old two|old three");
  ASSERT_FALSE(NoRecord());
  EXPECT_EQ(Recover(), 1);
  EXPECT_EQ(Set(), "new one|new two|new three");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, SetRepairNote::kFinished);
  EXPECT_NE(notes[0].line.find("Finished a save that was stopped between its renames"), std::string::npos)
      << notes[0].line;
  EXPECT_EQ(notes[0].files, (std::vector<std::string>{area + "/one.dat", area + "/two.dat", area + "/three.dat"}));
  EXPECT_FALSE(fs::exists(records)) << "the folder goes with its last record";
  EXPECT_EQ(Names(area), (std::vector<std::string>{"one.dat", "sub", "three.dat", "two.dat"}));
  EXPECT_EQ(Recover(), 0);
  EXPECT_EQ(notes.size(), 1u);
}

// Killed while the new files were still being written: the old set stands
// and the scratch goes at the next start.
TEST_F(FileSetTest, AKillBeforeTheMoveLeavesTheOldSet) {
  const pid_t child = fork();
  if (child == 0) {
    FileSet* set = new FileSet;  // never destroyed: as a killed process leaves it
    Prepare(set);
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string scratch = area + "/.set" + FILEROAD_TEMP_MARK + std::to_string(child) + ".0";
  ASSERT_TRUE(fs::exists(scratch + "/two.dat"));
  EXPECT_EQ(Recover(), 1);
  EXPECT_EQ(Set(), "old one|old two|old three");
  EXPECT_FALSE(fs::exists(scratch));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, SetRepairNote::kRemoved);
  EXPECT_NE(notes[0].line.find("stopped before its files were moved in"), std::string::npos) << notes[0].line;
  EXPECT_EQ(notes[0].files, std::vector<std::string>{area});
}

// The file system goes read-only between the first and the second rename
// (the process stops itself there, the test remounts): neither the rest of
// the move nor its undo can be done. The set says so (the next start
// finishes it), and the next start does: all new. A second save of the same
// process, once the file system is writable again, finishes the first one
// before its own, so the older set never lands over the newer.
TEST_F(FileSetTest, RenamesStoppedByAReadOnlyRemountAreFinishedAtTheNextStart) {
  mount = std::make_unique<TinyMount>();
  VX_MOUNT_OR_SKIP(*mount, area, 1u << 20);
  fs::create_directories(area + "/sub");
  Old();
  for (bool saveAgain : {false, true}) {
    SCOPED_TRACE(saveAgain);
    const pid_t child = fork();
    if (child == 0) {
      setenv(FILESET_STOP_AFTER, "1", 1);
      int code = 0;
      {
        FileSet set;
        Prepare(&set);
        code = set.Commit() ? 10 : set.Unfinished() ? 11 : 12;
      }
      if (saveAgain) {
        unsetenv(FILESET_STOP_AFTER);
        raise(SIGSTOP);  // the test makes the file system writable again
        FileSet newer;
        Prepare(&newer, "newer");
        if (!newer.Commit()) code = 13;
      }
      _exit(code);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    mount->ReadOnly(true);
    kill(child, SIGCONT);
    if (saveAgain) {
      ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
      ASSERT_TRUE(WIFSTOPPED(status)) << status;
      mount->ReadOnly(false);
      kill(child, SIGCONT);
    }
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (saveAgain) {
      EXPECT_EQ(WEXITSTATUS(status), 11);
      EXPECT_EQ(Set(), "newer one|newer two|newer three");
      EXPECT_TRUE(NoRecord());
      EXPECT_EQ(Recover(), 0);
      EXPECT_EQ(Set(), "newer one|newer two|newer three");
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 11) << "the set says that the next start finishes it";
      EXPECT_EQ(Set(), "new one|old two|old three");
      ASSERT_FALSE(NoRecord());
      mount->ReadOnly(false);
      EXPECT_EQ(Recover(), 1);
      EXPECT_EQ(Set(), "new one|new two|new three");
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0].kind, SetRepairNote::kFinished);
      notes.clear();
    }
    EXPECT_EQ(Names(area), (std::vector<std::string>{"one.dat", "sub", "three.dat", "two.dat"}));
    Old();
  }
}

// Records planted in the area's records folder, each shape of the ones a
// set of this program never writes: each is refused with one line naming
// it, it stays, and nothing it names is touched, inside the area or out.
TEST_F(FileSetTest, RecordsThatNoSetOfThisProgramWroteAreRefused) {
  auto field = [](const std::string& s) { return " " + std::to_string(s.size()) + ":" + s; };
  auto record = [&](const char* state, const std::string& scratch, const std::string& key,
                    const std::vector<std::vector<std::string>>& entries) {
    std::string t = std::string("vxset 2\nstate ") + state + "\nscratch" + field(scratch) + "\nkey" + field(key) + "\n";
    for (const auto& e : entries) t += "entry" + field(e[0]) + field(e[1]) + field(e[2]) + "\n";
    return t + "end\n";
  };
  const std::string mark = std::string(".set") + FILEROAD_TEMP_MARK + kGonePid;
  const std::string own = area + "/" + mark + ".0";  // of the right form, made by this test
  fs::create_directories(own);
  Put(own + "/one.dat", "planted");
  Put(area + "/one.dat.vxsave-old." + std::string(kGonePid), "kept");
  struct stat st;
  ASSERT_EQ(stat(own.c_str(), &st), 0);
  const std::string key = std::to_string(st.st_ino), wrongKey = std::to_string(st.st_ino + 1);
  fs::create_directories(outside + "/" + mark + ".0");
  Put(outside + "/" + mark + ".0/x.dat", "outside scratch");
  fs::create_directories(area + "/keep");
  Put(area + "/keep/k.dat", "keep");
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"a scratch folder outside", record("writing", outside + "/" + mark + ".0", "0", {})},
      {"a scratch folder outside, by ..", record("writing", area + "/../outside/" + mark + ".0", "0", {})},
      {"a scratch folder not of the form", record("writing", area + "/keep", "0", {})},
      {"another process's scratch", record("writing", area + "/.set" + FILEROAD_TEMP_MARK + "12345.0", "0", {})},
      {"the area as the scratch", record("writing", area, "0", {})},
      {"a set being written with files", record("writing", own, "0", {{outside + "/folder", area + "/x", ""}})},
      {"a target outside", record("moving", own, key, {{own + "/one.dat", outside + "/secret.txt", ""}})},
      {"a target not beside", record("moving", own, key, {{own + "/one.dat", area + "/sub/one.dat", ""}})},
      {"a new file outside", record("moving", own, key, {{outside + "/secret.txt", area + "/secret.txt", ""}})},
      {"a kept file outside", record("moving", own, key, {{own + "/one.dat", area + "/one.dat", outside + "/secret.txt"}})},
      {"a kept file not of the form", record("moving", own, key, {{own + "/one.dat", area + "/one.dat", area + "/two.dat"}})},
      {"a copied record (another scratch folder)",
       record("moving", own, wrongKey, {{own + "/one.dat", area + "/one.dat", area + "/one.dat.vxsave-old." + kGonePid}})},
      {"a moving set without files", record("moving", own, key, {})},
      {"a key too large to be a number", record("moving", own, "99999999999999999999", {{own + "/one.dat", area + "/one.dat", ""}})},
      {"an older record with an empty area",
       "vxset 1\nstate writing\nscratch" + field(outside + "/folder") + field("") + "\nend\n"},
      {"not a record", "rm -rf /\n"},
  };
  fs::create_directories(records);
  std::vector<std::string> paths;
  for (size_t i = 0; i < std::size(cases); ++i) {
    paths.push_back(records + "/" + kGonePid + "." + std::to_string(i + 1) + ".vxset");
    Put(paths.back(), cases[i].text);
  }
  Put(outside + "/record.vxset", record("writing", own, "0", {}));
  paths.push_back(records + "/" + kGonePid + ".99.vxset");
  fs::create_symlink(outside + "/record.vxset", paths.back());
  const auto before = Tree(root);
  EXPECT_EQ(Recover(), 0);
  EXPECT_EQ(Tree(root), before) << "nothing touched";
  ASSERT_EQ(notes.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(i < std::size(cases) ? cases[i].what : "a record that is a link");
    const auto said = std::find_if(notes.begin(), notes.end(), [&](const SetRepairNote& n) {
      return n.line.find(paths[i] + ":") != std::string::npos;
    });
    ASSERT_NE(said, notes.end());
    EXPECT_EQ(said->kind, SetRepairNote::kRefused);
    EXPECT_EQ(said->line.find("A record of an unfinished save is refused and nothing it names is touched: "), 0u)
        << said->line;
  }
  // The same record, of this form and bound to its scratch folder, is
  // acted on: the shapes above are refused for what they are.
  fs::remove_all(records);
  fs::create_directories(records);
  Put(records + "/" + kGonePid + ".1.vxset",
      record("moving", own, key, {{own + "/one.dat", area + "/one.dat", area + "/one.dat.vxsave-old." + kGonePid}}));
  notes.clear();
  EXPECT_EQ(Recover(), 1);
  EXPECT_EQ(Get(area + "/one.dat"), "planted");
  EXPECT_FALSE(fs::exists(own));
  EXPECT_FALSE(fs::exists(area + "/one.dat.vxsave-old." + std::string(kGonePid)));
}

// The records folder made a link to a folder outside, which holds a record
// that would be good there: the folder is not read, nothing is touched.
TEST_F(FileSetTest, ARecordsFolderThatIsALinkIsNotRead) {
  const std::string scratch = outside + "/.set" + FILEROAD_TEMP_MARK + kGonePid + ".0";
  fs::create_directories(scratch);
  Put(scratch + "/secret.txt", "replaced");
  fs::create_directories(outside + "/recs");
  const std::string text = "vxset 2\nstate writing\nscratch " + std::to_string(scratch.size()) + ":" + scratch +
                           "\nkey 1:0\nend\n";
  Put(outside + "/recs/" + std::string(kGonePid) + ".1.vxset", text);
  fs::create_symlink(outside + "/recs", records);
  const auto before = Tree(root);
  EXPECT_EQ(Recover(), 0);
  EXPECT_EQ(Tree(root), before);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, SetRepairNote::kUnread);
  EXPECT_NE(notes[0].line.find("is not a plain folder"), std::string::npos) << notes[0].line;
}

// The names that are the road's own, and the sweep that removes only the
// road's own temporaries of processes that are gone.
TEST_F(FileSetTest, OnlyTheRoadsOwnLeftoversAreSwept) {
  const std::string gone = kGonePid, live = std::to_string(getpid());
  for (const char* name : {".vxsets", "a.dat.vxsave-partial.12", "a.dat.vxsave-partial.12.3", "a.vxsave-old.7",
                           ".set.vxsave-partial.5.0"})
    EXPECT_TRUE(FileRoad_OwnName(name)) << name;
  for (const char* name : {".vxsets2", "vxsets", "notes.vxsave-partial.txt", "a.vxsave-old.", "save.dat"})
    EXPECT_FALSE(FileRoad_OwnName(name)) << name;
  EXPECT_TRUE(FileRoad_OwnPath(area + "/sub/.vxsets/x", area));
  EXPECT_FALSE(FileRoad_OwnPath(area + "/sub/x", area));
  struct Entry {
    std::string name;
    enum { kFile, kFolder, kLink } kind;
    bool swept;
  } entries[] = {
      {"a.dat.vxsave-partial." + gone, Entry::kFile, true},
      {"a.dat.vxsave-partial." + gone + ".2", Entry::kFile, true},
      {"b.dat.vxsave-old." + gone, Entry::kFile, true},
      {".set.vxsave-partial." + gone + ".0", Entry::kFolder, true},
      {"c.dat.vxsave-partial." + live, Entry::kFile, false},
      {"d.vxsave-partial." + gone, Entry::kFolder, false},   // no temporary of the road is such a folder
      {"e.vxsave-old." + gone + ".1", Entry::kFile, false},  // a kept file has no number
      {"f.vxsave-partial." + gone, Entry::kLink, false},
      {"g.dat.vxsave-partial." + gone + ".x", Entry::kFile, false},
  };
  for (const Entry& e : entries) {
    const std::string path = area + "/sub/" + e.name;
    if (e.kind == Entry::kFile) Put(path, "x");
    if (e.kind == Entry::kFolder) fs::create_directories(path + "/in");
    if (e.kind == Entry::kLink) fs::create_symlink(outside + "/secret.txt", path);
  }
  std::vector<std::string> said;
  EXPECT_EQ(FileRoad_SweepStale(area, 4, [&](const std::string& s) { said.push_back(s); }), 4);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(!fs::exists(fs::symlink_status(area + "/sub/" + e.name)), e.swept);
    EXPECT_EQ(std::count(said.begin(), said.end(), area + "/sub/" + e.name), e.swept ? 1 : 0);
  }
  EXPECT_EQ(Get(outside + "/secret.txt"), "secret");
}

}  // namespace
