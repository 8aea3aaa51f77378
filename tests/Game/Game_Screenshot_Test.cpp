// The README's picture: the first character on the game's stage, an enemy
// placed with E and a click, the character running in and striking. In a
// normal run the test checks the frame shows the scene (the stage, the
// meter, both rigs); with VX_WRITE_SCREENSHOT=1 (scripts/screenshot, under
// Xvfb) it writes docs/screenshot.png.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Game/Game_Golden.h"
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Image/Image_File.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

namespace {

class GameScreenshotTest : public GameRunTest {};

TEST_F(GameScreenshotTest, TheFirstCharacterStrikesAnEnemy) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  cvx::Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
  cvx::Global(game::global::tempDir) = folder.c_str();
  AnswerDialogs({"yes"});
  ASSERT_TRUE(Step(41));
  KeyDown(32);
  ASSERT_TRUE(Step(1));
  KeyUp(32);
  for (int i = 0; i < 10 && Run_RoomIndex != game::room::rmStageMain; ++i) ASSERT_TRUE(Step(1));
  ASSERT_EQ(Run_RoomIndex, game::room::rmStageMain) << errors;
  ASSERT_TRUE(Step(25));
  // An enemy a little ahead on the start ground.
  KeyDown(69);
  MouseDown(1, 800, 380);
  ASSERT_TRUE(Step(1));
  MouseUp(1, 800, 380);
  KeyUp(69);
  ASSERT_TRUE(Step(20));
  KeyDown(39);
  ASSERT_TRUE(Step(6));
  KeyUp(39);
  for (int i = 0; i < 3; ++i) {
    KeyDown(90);
    ASSERT_TRUE(Step(1));
    KeyUp(90);
    ASSERT_TRUE(Step(4));
  }
  ASSERT_EQ(Instances(game::object::objTestEnemy).size(), 7u);  // the six first ones and ours
  // The strike landed: our enemy (the newest) lost hit points and shows it.
  CObjInstance* ours = Instances(game::object::objTestEnemy).back();
  CObjInstance* rig = Instance_Find(cvx::ToInt(cvx::Slot(ours, game::instance::MyDoll)));
  ASSERT_NE(rig, nullptr);
  CObjInstance* data = Instance_Find(cvx::ToInt(cvx::Slot(rig, game::instance::Data)));
  ASSERT_NE(data, nullptr);
  EXPECT_GT(cvx::Num(cvx::Slot(data, game::instance::HPMax)), 0);
  EXPECT_LT(cvx::Num(cvx::Slot(rig, game::instance::HP)), cvx::Num(cvx::Slot(data, game::instance::HPMax)));
  const std::vector<uint8_t> rgba = ScreenRgba(0, 0, 1280, 720);
  if (std::getenv("VX_WRITE_SCREENSHOT")) {
    ASSERT_TRUE(write_png_file(VX_TEST_SOURCE_DIR "/../docs/screenshot.png", rgba.data(), 1280, 720));
    return;
  }
  // A frame with a scene in it: many colours, nothing left black.
  std::set<uint32_t> colours;
  int black = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 7) {
    colours.insert(uint32_t(rgba[i]) | uint32_t(rgba[i + 1]) << 8 | uint32_t(rgba[i + 2]) << 16);
    black += rgba[i] < 8 && rgba[i + 1] < 8 && rgba[i + 2] < 8;
  }
  EXPECT_GT(colours.size(), 2000u);
  EXPECT_LT(black, int(rgba.size() / 4 / 7 / 20));
}

}  // namespace
