// The start-up object and the title screen of the game itself: the globals'
// first values, the folders outside develop mode, the fade, the key that
// starts the game (not the developer keys) and the move to the stage set-up
// room.
#include <cstdlib>
#include <string>

#include "Game/Game_Golden.h"
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Room/Room_Main.h"
#include "Run/Run_Link.h"

namespace {

class GameTitleTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    setenv("LOCALAPPDATA", "/home/player/.local/share", 1);
  }
  void TearDown() override {
    unsetenv("LOCALAPPDATA");
    GameRunTest::TearDown();
  }
};

TEST_F(GameTitleTest, StartUpGivesTheGlobalsTheirFirstValues) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  EXPECT_EQ(GlobalReal("DollId", 0), -4);
  EXPECT_EQ(GlobalReal("DollIdSize"), 0);
  EXPECT_EQ(GlobalReal("TimeSpeed"), 1);
  EXPECT_EQ(GlobalReal("PlayerDoll"), -4);
  EXPECT_EQ(GlobalReal("background_scrollx", 7), 1);
  EXPECT_EQ(GlobalReal("background_offsety", 0), 0);
  EXPECT_EQ(GlobalText("LoadMapData"), "");
  EXPECT_EQ(GlobalReal("EditFlag"), 0);
  EXPECT_EQ(GlobalReal("DevelopMode"), 0);
  // The three service instances, persistent, in creation order.
  ASSERT_NE(First(game::object::objDollCache), nullptr);
  EXPECT_EQ(GlobalReal("DollCacheObject"), Real(First(game::object::objDollCache), "id"));
  EXPECT_EQ(GlobalReal("DollCache"), GlobalReal("DollCacheObject"));
  EXPECT_EQ(GlobalReal("MapCacheObject"), GlobalReal("DollCacheObject") + 1);
  EXPECT_EQ(GlobalReal("MouseObject"), GlobalReal("DollCacheObject") + 2);
  // Outside develop mode: the program's folder; the temporary folder below
  // the working folder; the project folder from LOCALAPPDATA.
  const std::string root = GlobalText("rootDir");
  EXPECT_FALSE(root.empty());
  EXPECT_NE(root.back(), '/');
  EXPECT_EQ(GlobalText("tempDir").substr(GlobalText("tempDir").size() - 5), "/data");
  // The trace lines (show_debug_message: the user console).
  const std::string log = debug + errors;
  EXPECT_NE(log.find("objInit:setRootDir()\n"), std::string::npos) << log;
  EXPECT_NE(log.find("objInit:プロジェクトディレクトリ ： /home/player/.local/share\\Varnu\n"), std::string::npos) << log;
  EXPECT_NE(log.find("objInit:ルートディレクトリ ： " + root + "\n"), std::string::npos) << log;
}

TEST_F(GameTitleTest, TheTitleFadesInAndAKeyStartsTheStageSetUp) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  // The set-up room loads the stage from the game's root folder, its
  // pictures unscrambled through the test's folder.
  cvx::Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
  cvx::Global(game::global::tempDir) = folder.c_str();
  AnswerDialogs({"yes"});  // the play set-up's choice of character
  CObjInstance* title = First(game::object::objVarnuTitle);
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(Step(10));
  EXPECT_NEAR(Real(title, "Fade"), 0.75, 1e-9);
  ASSERT_TRUE(Step(31));
  EXPECT_EQ(Real(title, "Fade"), 0);
  // The developer keys never start the game.
  for (int key : {34, 36}) {
    KeyDown(key);
    ASSERT_TRUE(Step(1));
    KeyUp(key);
    ASSERT_TRUE(Step(1));
    EXPECT_EQ(Real(title, "Loading"), 0) << key;
  }
  // Any other key: loading now, the stage set-up room a step later.
  KeyDown(32);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Real(title, "Loading"), 1);
  EXPECT_EQ(GlobalText("LoadMapData"), "");
  KeyUp(32);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(GlobalText("LoadMapData"), "TestStage/Area01.dat");
  ASSERT_TRUE(Step(1));
  // The set-up room took the stage's size and went on to the play room.
  EXPECT_EQ(Run_RoomIndex, game::room::rmStageMain);
  EXPECT_NE(errors.find("objMapData:TileNum: 0"), std::string::npos) << errors;
  // The service instances went with the game.
  EXPECT_NE(First(game::object::objDollCache), nullptr);
  EXPECT_EQ(First(game::object::objInit), nullptr);
}

// The title once the fade is over: background strip, title, press start
// and its glow, the version line (tests/Game/data/title.png).
TEST_F(GameTitleTest, TheTitleMatchesItsGoldenImage) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  ASSERT_TRUE(Step(41));
  const int x0 = 0, y0 = 0, width = 1280, height = 720;
  const std::vector<uint8_t> rgba = ScreenRgba(x0, y0, width, height);
  const std::string golden = VX_TEST_SOURCE_DIR "/Game/data/title.png";
  const int off = GoldenChannelsOff(golden, rgba, width, height);
  ASSERT_GE(off, 0);
  EXPECT_LE(off, 200) << "pixels differ from " << golden;
}

}  // namespace
