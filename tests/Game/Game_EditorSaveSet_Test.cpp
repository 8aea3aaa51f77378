// The editors' saves of several files as one set, through their own input
// (Control+S, Control+Shift+S and the save dialog's answer) on folders that
// fail under them: a small file system with 4 KB left, a file its owner
// made read-only, a link out of the project folder. Each time every old
// file keeps its bytes, nothing of the save is left beside them, and the
// editor's message names the file that failed.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Game/Game_RigEditorFixture.h"
#include "Game/Game_StageEditorFixture.h"
#include "IO/IO_Mount.h"

using namespace game;

VX_USE_EXTENSION(FS_set_working_directory);

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_symlink()) out[e.path().string()] = "<link " + fs::read_symlink(e.path()).string() + ">";
    if (!e.is_regular_file() || e.is_symlink() || e.path().filename() == ".filler") continue;
    std::ifstream f(e.path(), std::ios::binary);
    out[e.path().string()] = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return out;
}

int Leftovers(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) n += e.path().string().find(".vxsave-") != std::string::npos;
  return n;
}

class RigEditorSetTest : public RigEditorTest {
 protected:
  void SetUp() override {
    RigEditorTest::SetUp();
    dir = folder + "/data/Doll/Dov";
  }
  void TearDown() override {
    area.Unmount();
    RigEditorTest::TearDown();
  }
  void Open() {
    CopyContentRig("Dov");
    Enter({"Dov", ""});
  }
  void SaveMotion() {
    AnswerDialogs({dir + "/stand0.motbase", "ok"});
    Chord({17}, 83);
  }
  void SaveRig() {
    AnswerDialogs({dir + "/chrbase.dat", "ok"});
    Chord({17, 16}, 83);
  }
  bool Said(const std::string& text) { return (errors + debug).find(text) != std::string::npos; }
  std::string dir;
  TinyMount area;
};

TEST_F(RigEditorSetTest, SavesOnAFullFolderReplaceNothing) {
  VX_MOUNT_OR_SKIP(area, folder + "/data/Doll/Dov", 2u << 20);
  Open();
  const auto before = Files(dir);
  ASSERT_GT(before.size(), 5u);
  area.LeaveFree(4096);
  SaveMotion();
  EXPECT_TRUE(Said("保存に失敗しました。\n" + dir + "/stand0.mot")) << errors << debug;
  EXPECT_TRUE(Said("No space left on device")) << errors << debug;
  EXPECT_EQ(Files(dir), before);
  EXPECT_EQ(Leftovers(dir), 0);
  debug.clear();
  errors.clear();
  SaveRig();
  EXPECT_TRUE(Said("保存に失敗しました。\n" + dir + "/")) << errors << debug;
  EXPECT_TRUE(Said("No space left on device")) << errors << debug;
  EXPECT_EQ(Files(dir), before);
  EXPECT_EQ(Leftovers(dir), 0);
  // Read-only: the save's folder cannot even be made.
  fs::remove(dir + "/.filler");
  area.ReadOnly(true);
  debug.clear();
  errors.clear();
  SaveRig();
  EXPECT_TRUE(Said("保存に失敗しました。\n" + dir)) << errors << debug;
  EXPECT_EQ(Files(dir), before);
  area.ReadOnly(false);
  // With room again both saves go through.
  SaveRig();
  SaveMotion();
  EXPECT_EQ(Files(dir), before) << "saved without an edit: the same bytes";
  EXPECT_EQ(Leftovers(dir), 0);
}

// The part file made read-only by its owner (root writes it anyway): the
// whole rig is refused, the base file and the image list included.
TEST_F(RigEditorSetTest, AReadOnlyFileRefusesTheWholeRig) {
  Open();
  Click(N(First(object::objPartsList), instance::PartsAddButton));  // an edit, so a save would change the files
  Step();
  const auto before = Files(dir);
  fs::permissions(dir + "/chrpart.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SaveRig();
  EXPECT_TRUE(Said("保存に失敗しました。\n" + dir + "/chrpart.dat\nthe file is read-only")) << errors << debug;
  EXPECT_EQ(Files(dir), before);
  EXPECT_EQ(Leftovers(dir), 0);
  fs::permissions(dir + "/chrpart.dat", fs::perms::owner_write, fs::perm_options::add);
  SaveRig();
  EXPECT_NE(Files(dir), before);
}

// A part marked deleted: the rig's save rewrites every motion and the
// motion list in the same set as its own files. The last motion's part
// file made read-only refuses the whole set: no motion, no list and no
// rig file changes (a motion written beside the set would already have
// replaced the first ones).
TEST_F(RigEditorSetTest, TheMotionsARigSaveRewritesAreOfItsSet) {
  Open();
  Click(Row(1, instance::DeleteButton));
  Step();
  std::string last;
  {
    std::ifstream list(dir + "/motion.dat");
    for (std::string line; std::getline(list, line) && !line.empty() && line != "\r";) last = line;
  }
  if (!last.empty() && last.back() == '\r') last.pop_back();
  ASSERT_FALSE(last.empty());
  const auto before = Files(dir);
  fs::permissions(dir + "/" + last + ".motpart", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SaveRig();
  EXPECT_TRUE(Said("保存に失敗しました。\n" + dir + "/" + last + ".motpart\nthe file is read-only")) << errors << debug;
  EXPECT_EQ(Files(dir), before);
  EXPECT_EQ(Leftovers(dir), 0);
  fs::permissions(dir + "/" + last + ".motpart", fs::perms::owner_write, fs::perm_options::add);
  SaveRig();
  EXPECT_NE(Files(dir)[dir + "/" + last + ".motpart"], before.at(dir + "/" + last + ".motpart"));
  EXPECT_NE(Files(dir)[dir + "/chrpart.dat"], before.at(dir + "/chrpart.dat"));
}

// A link in the rig's folder to a file outside the project folder: the save
// refuses to write through it (the outside file and the link stay), and a
// rig whose file links outside is not read.
TEST_F(RigEditorSetTest, LinksOutOfTheProjectFolderAreRefused) {
  Open();
  cvx::Ext(&m_any, &m_any, vxe_FS_set_working_directory, folder.c_str());
  const std::string outside = folder + "-outside";
  fs::create_directories(outside);
  fs::copy_file(dir + "/chrpart.dat", outside + "/chrpart.dat");
  fs::remove(dir + "/chrpart.dat");
  fs::create_symlink(outside + "/chrpart.dat", dir + "/chrpart.dat");
  const auto before = Files(dir), outsideBefore = Files(outside);
  Click(N(First(object::objPartsList), instance::PartsAddButton));
  Step();
  SaveRig();
  EXPECT_TRUE(Said("保存に失敗しました。\n" + dir + "/chrpart.dat\nthe link " + dir + "/chrpart.dat leads out of " + folder))
      << errors << debug;
  EXPECT_EQ(Files(dir), before);
  EXPECT_EQ(Files(outside), outsideBefore);
  EXPECT_TRUE(fs::is_symlink(dir + "/chrpart.dat"));
  // The rig's load does not read the outside file: its part file counts as
  // missing (the reader's message), the other files load.
  fs::create_directories(folder + "/data/Doll/Linked");
  for (const auto& e : fs::directory_iterator(dir))
    if (!e.is_symlink() && e.is_regular_file()) fs::copy_file(e.path(), folder + "/data/Doll/Linked/" + e.path().filename().string());
  fs::create_symlink(outside + "/chrpart.dat", folder + "/data/Doll/Linked/chrpart.dat");
  debug.clear();
  AnswerDialogs({"ok"});
  EXPECT_GE(cvx::Num(Run(cvx_Script_createDollInstance, m_any, 300, 200, "Linked")), 0);
  EXPECT_TRUE(Said("キャラパーツデータファイルがみつかりません。")) << errors << debug;
  std::system(("rm -rf '" + outside + "'").c_str());
}

class StageEditorSetTest : public StageEditorTest {
 protected:
  std::string File(const char* ending) { return folder + "/data/Map/T/A" + ending; }
  void Save() {
    AnswerDialogs({File(".dat"), "ok"});
    Chord({17, 83});
  }
  bool Said(const std::string& text) { return (errors + debug).find(text) != std::string::npos; }
  void TearDown() override {
    area.Unmount();
    StageEditorTest::TearDown();
  }
  TinyMount area;
};

TEST_F(StageEditorSetTest, AFullOrReadOnlyStageFolderKeepsTheOldSet) {
  VX_MOUNT_OR_SKIP(area, folder + "/data/Map/T", 2u << 20);
  Picture("data/Map/T/m.spr", 32, 32, 0xFFFF0000u, true);
  ASSERT_TRUE(StartEditorOn("0,0,T/m.spr\r\n", "", "")) << errors;
  Set(F(editor, instance::EditTarget), instance::StageWidth, 900);
  const std::string dir = folder + "/data/Map/T";
  const auto before = Files(dir);
  area.LeaveFree(4096);
  Save();
  EXPECT_TRUE(Said("ステージデータを保存できませんでした。 " + dir + "/A")) << errors << debug;
  EXPECT_TRUE(Said("No space left on device")) << errors << debug;
  EXPECT_EQ(Files(dir), before);
  EXPECT_EQ(Leftovers(dir), 0);
  EXPECT_EQ(F(editor, instance::SaveFlag), 1);
  // A list made read-only by its owner.
  fs::remove(dir + "/.filler");
  fs::permissions(File("_mask.sprlist"), fs::perms::owner_read);
  errors.clear();
  Save();
  EXPECT_TRUE(Said("ステージデータを保存できませんでした。 " + File("_mask.sprlist") + "\nthe file is read-only"))
      << errors << debug;
  EXPECT_EQ(Files(dir), before);
  fs::permissions(File("_mask.sprlist"), fs::perms::owner_write, fs::perm_options::add);
  Save();
  EXPECT_EQ(F(editor, instance::SaveFlag), 0) << errors << debug;
  EXPECT_NE(Files(dir)[File(".dat")], before.at(File(".dat")));
  EXPECT_EQ(Leftovers(dir), 0);
}

}  // namespace
