// Saving from the stage editor with Control+S when one of the four files
// cannot be written: the stage file and its three sprite lists stay the old
// set, whole and in step, no temporary file is left, the message names the
// file that failed, and the stage still counts as modified. A save that can
// write them all replaces all four.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Game/Game_StageEditorFixture.h"

namespace {

using namespace game;

class StageEditorSaveTest : public StageEditorTest {
 protected:
  bool Open() {
    Picture("data/Map/T/m.spr", 32, 32, 0xFFFF0000u, true);
    Picture("data/Map/T/t.spr", 32, 16, 0xFF0000FFu, true);
    Picture("data/Map/T/b.spr", 16, 16, 0xFF808080u, true);
    if (!StartEditorOn("0,0,T/m.spr\r\n", "1,0,0,T/t.spr\r\n", "T/b.spr\r\n")) return false;
    for (const char* e : kEndings) old[Index(e)] = Read(e);
    return true;
  }
  static constexpr const char* kEndings[] = {".dat", "_mask.sprlist", "_tile.sprlist", "_back.sprlist"};
  static int Index(const char* ending) {
    for (int i = 0; i < 4; ++i)
      if (std::string(kEndings[i]) == ending) return i;
    return -1;
  }
  std::string File(const char* ending) { return folder + "/data/Map/T/A" + ending; }
  std::string Read(const char* ending) {
    std::ifstream f(File(ending), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Control+S, the dialog answered with the stage file (and the message
  // that may follow with "ok").
  void Save(bool failing) {
    if (failing) AnswerDialogs({File(".dat"), "ok"});
    else AnswerDialogs({File(".dat")});
    Chord({17, 83});
  }
  int Leftovers() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder + "/data/Map/T")) {
      const std::string name = e.path().filename().string();
      n += name.find(".saving") != std::string::npos || name.find(".replaced") != std::string::npos ||
           name.find(".vxsave-") != std::string::npos;
    }
    return n;
  }
  std::string old[4];
};

TEST_F(StageEditorSaveTest, AListThatCannotBeWrittenLeavesTheOldSetWhole) {
  ASSERT_TRUE(Open()) << errors;
  Set(F(editor, instance::EditTarget), instance::StageWidth, 900);
  // The tile list was made read-only by its owner (as root the mode stops
  // nothing by itself), and then the back list cannot be moved in (a folder
  // stands where it goes).
  namespace fs = std::filesystem;
  struct Case {
    const char* in;
    bool folder;
  } cases[] = {{"_tile.sprlist", false}, {"_back.sprlist", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    if (c.folder) {
      fs::remove_all(File(c.in));
      fs::create_directories(File(c.in));
    } else {
      fs::permissions(File(c.in), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    debug.clear();
    errors.clear();
    Save(true);
    for (const char* e : kEndings)
      if (!c.folder || std::string(e) != c.in) {
        EXPECT_EQ(Read(e), old[Index(e)]) << e;
      }
    EXPECT_NE((debug + errors).find("ステージデータを保存できませんでした。 " + File(c.in)), std::string::npos)
        << debug << errors;
    EXPECT_EQ(F(editor, instance::SaveFlag), 1);
    if (c.folder) {
      fs::remove_all(File(c.in));
      std::ofstream(File(c.in), std::ios::binary) << old[3];
    } else {
      fs::permissions(File(c.in), fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(Leftovers(), 0);
  }
  // Nothing in the way: all four are written.
  Save(false);
  EXPECT_EQ(F(editor, instance::SaveFlag), 0) << debug << errors;
  EXPECT_NE(Read(".dat"), old[0]);
  EXPECT_EQ(Leftovers(), 0);
}

}  // namespace
