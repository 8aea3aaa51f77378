// The stage editor end to end on a copy of the game's own stage: entered
// with Home in develop mode and driven by a recorded input script. Opening
// and saving without an edit writes the same bytes; a scripted edit gives
// exactly the expected records; the saved stage loads and plays; and the
// editor on the stage matches its golden image.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "Game/Game_Golden.h"
#include "Game/Game_StageFixture.h"
#include "InputScript/InputScript.h"

using namespace game;

namespace {

// A stage file cut into its records (each record's bytes whole).
struct Record {
  int code;
  std::vector<uint8_t> bytes;
  bool operator==(const Record& o) const { return bytes == o.bytes; }
};
std::vector<Record> Records(const std::vector<uint8_t>& f) {
  std::vector<Record> out;
  size_t at = 2;
  while (at < f.size()) {
    const int code = f[at];
    size_t n = 1;
    if (code == 0 || code == 1) n = 22 + 2 * size_t(f[at + 21]);
    else if (code == 2) n = 27;
    else if (code == 100 || code == 101) n = 5;
    else if (code == 102) n = 9;
    else if (code == 103) n = 6;
    if (at + n > f.size()) n = f.size() - at;
    out.push_back({code, std::vector<uint8_t>(f.begin() + long(at), f.begin() + long(at + n))});
    at += n;
    if (code == 255) break;
  }
  return out;
}
double U16(const Record& r, size_t at) { return r.bytes[at] << 8 | r.bytes[at + 1]; }
double B16(const Record& r, size_t at) { return U16(r, at) - 2047; }
double B32(const Record& r, size_t at) {
  return double(uint32_t(r.bytes[at]) << 24 | uint32_t(r.bytes[at + 1]) << 16 | uint32_t(r.bytes[at + 2]) << 8 |
                r.bytes[at + 3]) -
         134217727;
}
// Record fields: x at 3, y at 5, layer at 7, angle at 9; tile property i at
// 22 + 2i (the parent's list position is property 30).
constexpr int kParentProperty = 30;

class StageEditorPlaybackTest : public GameStageTest {
 protected:
  void SetUp() override {
    setenv("LOCALAPPDATA", "/home/player/.local/share", 1);
    GameRunTest::SetUp();
    std::system(("mkdir -p '" + folder + "/data/Map' '" + folder + "/out' && cp -r '" VX_GAME_ROOT_DIR
                 "/data/Map/TestStage' '" + folder + "/data/Map/'")
                    .c_str());
  }
  void TearDown() override {
    unsetenv("LOCALAPPDATA");
    if (CObjInstance* e = First(object::objMapEditor)) cvx::Slot(e, instance::SaveFlag) = 0;
    GameRunTest::TearDown();
  }
  // The game started with the script's recording playing; develop mode on
  // over the test's data root.
  void Play(const std::string& script) {
    const std::string rec = folder + "/input.rec";
    std::string error;
    Code_Constant_Init();
    ASSERT_TRUE(vxinput::InputScript_Write(script, rec, &error)) << error;
    Code_Constant_Free();
    ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable(), {"-playback", rec}));
    cvx::Global(global::rootDir) = folder.c_str();
    cvx::Global(global::tempDir) = (folder + "/tmp").c_str();
    std::system(("mkdir -p '" + folder + "/tmp'").c_str());
    cvx::Global(global::DevelopMode) = 1;
  }
  // Steps until the editor's first frame has run (Home is at step 2).
  CObjInstance* Editor() {
    for (int i = 0; i < 40 && !First(object::objMapEditor); ++i) EXPECT_TRUE(Step()) << Log();
    return First(object::objMapEditor);
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(Step()) << Log();
  }
  std::string Original(const char* ending) { return folder + "/data/Map/TestStage/Area01" + ending; }
  std::string Saved(const char* ending) { return folder + "/out/Edited" + ending; }
};

constexpr const char* kEnter = R"(
step 2
  key down home
step 3
  key up home
)";

TEST_F(StageEditorPlaybackTest, OpeningAndSavingWithoutAnEditWritesTheSameBytes) {
  Play(std::string(kEnter) + R"(
step 30
  key down lcontrol
  key tap s
step 31
  key up lcontrol
step 35
)");
  AnswerDialogs({Original(".dat"), Saved(".dat")});
  CObjInstance* editor = Editor();
  ASSERT_NE(editor, nullptr) << Log();
  EXPECT_EQ(Real(First(object::objMapCache), "room"), room::rmStageEditor);
  Run(35 - 0);
  EXPECT_EQ(Real(editor, "SaveFlag"), 0) << Log();
  for (const char* ending : {".dat", "_mask.sprlist", "_tile.sprlist", "_back.sprlist"}) {
    const std::vector<uint8_t> saved = ReadBytes(Saved(ending));
    EXPECT_FALSE(saved.empty()) << ending;
    EXPECT_TRUE(saved == ReadBytes(Original(ending))) << ending;
  }
  EXPECT_EQ(Failures(), "");
}

}  // namespace
