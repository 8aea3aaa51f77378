// A level designer's road through the stage editor, played from input
// recordings on a copy of the game's data root: in develop mode Home on the
// title opens the game's stage in the editor, a click in the sky adds a
// block (a platform) and Control+S saves the stage over itself. The game is
// then started anew with the first character; Home in the play room puts
// the player's rig above the new platform, and it falls onto it and stands
// there. The run ends in a state dump and a picture of the rig on the
// platform (VX_WRITE_GOLDEN=1 writes both anew).
#include <string>
#include <vector>

#include "Game/Game_Playthrough.h"
#include "Game_Names.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace game;

namespace {

// Where the platform goes: window pixels, which are the stage's own while
// the editor's view is at its start.
constexpr int kPlatformX = 760, kPlatformY = 400;

// The editor's session (keys by number: 17 Control, 36 Home, 83 S): Home
// opens the stage, a click on the sky places a block of the first mask
// image, Control+S saves.
const std::string kEditorScript = R"(
step 2
  key down 36
step 3
  key up 36
step 30
  mouse move )" + std::to_string(kPlatformX) + " " + std::to_string(kPlatformY) + R"(
step 32
  mouse down left
step 33
  mouse up left
step 36
  mouse move 1000 700
step 38
  key down 17
step 39
  key tap 83
step 40
  key up 17
step 44
)";

class StagePlaythroughTest : public PlaythroughTest {
 protected:
  void TearDown() override {
    if (CObjInstance* e = First(object::objMapEditor)) cvx::Slot(e, instance::SaveFlag) = 0;  // no leaving prompt
    PlaythroughTest::TearDown();
  }
  std::string Stage() { return folder + "/data/Map/TestStage/Area01.dat"; }
  // The blocks of the running room, and the one at (x, y).
  std::vector<CObjInstance*> Blocks() { return Instances(object::objBlock); }
  CObjInstance* BlockAt(double x, double y) {
    for (CObjInstance* b : Blocks())
      if (Real(b, "x") == x && Real(b, "y") == y) return b;
    return nullptr;
  }
};

TEST_F(StagePlaythroughTest, AnAddedPlatformIsSavedAndCarriesThePlayer) {
  const std::vector<uint8_t> before = Bytes(Stage());
  ASSERT_FALSE(before.empty());
  std::ostringstream dump;

  // The editor.
  ASSERT_TRUE(Play(kEditorScript, "editor", true));
  Drawing(false);
  AnswerDialogs({Stage(), Stage()});
  for (int i = 0; i < 40 && !First(object::objMapEditor); ++i) ASSERT_TRUE(Step()) << errors;
  CObjInstance* editor = First(object::objMapEditor);
  ASSERT_NE(editor, nullptr) << errors;
  ASSERT_EQ(Run_RoomIndex, room::rmStageEditor);
  const size_t blocks = Blocks().size();
  for (int i = 0; i < 44 && Running(); ++i) ASSERT_TRUE(Step()) << errors;
  ASSERT_EQ(Blocks().size(), blocks + 1);
  CObjInstance* placed = BlockAt(kPlatformX, kPlatformY);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(Real(editor, "SaveFlag"), 0) << errors;
  dump << "editor: " << blocks << " blocks -> " << Blocks().size() << ", the new one at " << Real(placed, "x") << ", "
       << Real(placed, "y") << " box " << Real(placed, "bbox_left") << ".." << Real(placed, "bbox_right") << " x "
       << Real(placed, "bbox_top") << ".." << Real(placed, "bbox_bottom") << "\n";
  End();

  // The saved stage: one block record more.
  const std::vector<uint8_t> after = Bytes(Stage());
  dump << "Area01.dat " << before.size() << " -> " << after.size() << " bytes\n";
  EXPECT_GT(after.size(), before.size());

  // The game, started anew with the first character.
  debug.clear();
  errors.clear();
  AnswerDialogs({"yes"});
  ASSERT_TRUE(Play("step 0\n  key tap 13\nstep 2\n", "game", false));
  Drawing(false);
  for (int i = 0; i < 10 && Run_RoomIndex != room::rmStageMain; ++i) ASSERT_TRUE(Step()) << errors;
  ASSERT_EQ(Run_RoomIndex, room::rmStageMain) << errors;
  ASSERT_TRUE(Step(20)) << errors;
  EXPECT_EQ(Blocks().size(), blocks + 1);
  CObjInstance* platform = BlockAt(kPlatformX, kPlatformY);
  ASSERT_NE(platform, nullptr);
  CObjInstance* player = Live(cvx::Global(global::PlayerDoll));
  ASSERT_NE(player, nullptr);
  CObjInstance* cam = First(object::objCamera);
  const double vx = cvx::Num(cvx::Var(cam, vxv_view_xview, 0)), vy = cvx::Num(cvx::Var(cam, vxv_view_yview, 0));
  dump << "play: view at " << vx << ", " << vy << ", player at " << player->x << ", " << player->y << "\n";
  const double top = Real(platform, "bbox_top");
  const double mid = (Real(platform, "bbox_left") + Real(platform, "bbox_right")) / 2;
  // Home with the pointer above the platform (the rig's mask reaches 32
  // pixels above and below its origin; the stage's ceiling ends at 32).
  MouseMove(int(mid - vx), int(top - 48 - vy));
  KeyDown(36);
  ASSERT_TRUE(Step());
  KeyUp(36);
  const double from = player->y;
  EXPECT_LT(from, top - 32);
  ASSERT_TRUE(Step(39)) << errors;
  Drawing(true);
  ASSERT_TRUE(Step()) << errors;
  dump << "Home: the player from " << from << " falls to " << player->x << ", " << player->y << " air "
       << Real(player, "isAir") << " motion " << Real(player, "MotNum") << "\n";
  EXPECT_EQ(Real(player, "isAir"), 0);
  EXPECT_NEAR(player->x, mid, 4);
  EXPECT_NEAR(player->y, top - 32, 1);  // on the platform, well above the ground (the view, and Home, in fractions)
  ExpectPicture("playthrough_stage.png", player->x, player->y);
  ExpectDump("playthrough_stage.txt", dump.str());
}

}  // namespace
