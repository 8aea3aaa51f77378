// The game's own stage: made by the content tool, it loads headless through
// the set-up room into the play room, reads back and writes out the same
// bytes, and looks as it should at the start.
#include <cstdlib>

#include "Game/Game_StageFixture.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"

using namespace game;

namespace {

// The blocks and tiles a version 8 stage file holds, counted by its layout.
std::pair<size_t, size_t> CountElements(const std::vector<uint8_t>& f) {
  size_t at = 2, blocks = 0, tiles = 0;
  while (at < f.size() && f[at] != 255) {
    const uint8_t code = f[at];
    if (code == 0 || code == 1) {
      (code == 0 ? blocks : tiles)++;
      at += 22 + 2 * size_t(f[at + 21]);
    } else {
      at += code == 2 ? 27 : code == 100 || code == 101 ? 5 : code == 102 ? 9 : 6;
    }
  }
  return {blocks, tiles};
}

class GameStageLoadTest : public GameStageTest {
 protected:
  // The current room, through the map cache, which lives in every room.
  double Room() { return Real(First(object::objMapCache), "room"); }
  void UseGameRoot() { cvx::Global(global::rootDir) = VX_GAME_ROOT_DIR; }
  // Through the set-up room into the play room, as a stage change does.
  void EnterStage() {
    UseGameRoot();
    cvx::Global(global::LoadMapData) = "TestStage/Area01.dat";
    cvx::Global(global::EditFlag) = 0;
    AnswerDialogs({"yes"});  // the play set-up's choice of character
    Call(vxf_random_set_seed, 1);  // the wind's gusts the same in every run
    Call(vxf_room_goto, room::rmStageSetup);
    for (int i = 0; i < 6 && Room() != room::rmStageMain; ++i)
      ASSERT_TRUE(Step()) << Log();
    ASSERT_TRUE(Step()) << Log();
  }
};

TEST_F(GameStageLoadTest, TheStageLoadsThroughTheSetUpRoomIntoThePlayRoom) {
  EnterStage();
  EXPECT_EQ(Room(), room::rmStageMain) << Log();
  EXPECT_EQ(Real(First(object::objMapCache), "room_width"), 7680);
  EXPECT_EQ(Real(First(object::objMapCache), "room_height"), 3200);
  // The size pass built nothing; the build pass everything.
  EXPECT_NE(Log().find("TileNum: 0"), std::string::npos) << Log();
  const auto [blocks, tiles] =
      CountElements(ReadBytes(std::string(VX_GAME_ROOT_DIR) + "/data/Map/TestStage/Area01.dat"));
  EXPECT_GT(blocks, 50u);
  EXPECT_GT(tiles, 300u);
  EXPECT_NE(Log().find("TileNum: " + std::to_string(tiles)), std::string::npos) << Log();
  EXPECT_EQ(Tiles().size(), tiles);
  EXPECT_EQ(Blocks().size(), blocks);
  CObjInstance* rec = Instances(object::objMapData).back();
  EXPECT_EQ(Slot(rec, instance::StartPositionX), 640);
  EXPECT_EQ(Slot(rec, instance::StartPositionY), 672);
  EXPECT_DOUBLE_EQ(GlobalReal("WindX"), 0.35);
  // Each picture was loaded once, in the set-up room.
  EXPECT_EQ(Log().find("createTileSprite(TestStage/ground.spr,1)"), Log().rfind("createTileSprite(TestStage/ground.spr,1)"));
  EXPECT_EQ(Failures(), "");
}

// For editing, the set-up room sizes the editor room and goes there.
TEST_F(GameStageLoadTest, WithTheEditFlagTheSetUpRoomSizesTheEditorRoom) {
  UseGameRoot();
  cvx::Global(global::LoadMapData) = "TestStage/Area01.dat";
  cvx::Global(global::EditFlag) = 1;
  Call(vxf_room_goto, room::rmStageSetup);
  for (int i = 0; i < 4 && Room() != room::rmStageEditor; ++i) Step();
  EXPECT_EQ(Room(), room::rmStageEditor) << Log();
  EXPECT_EQ(Real(First(object::objMapCache), "room_width"), 7680);
  EXPECT_EQ(Real(First(object::objMapCache), "room_height"), 3200);
}

// A floor under every place where a character, a generator or the trap
// starts: the stage's start, where the start marker puts the player's rig
// on its first step (the play set-up makes the rig elsewhere, and the play
// room's own marker takes the stage's start), and the places the play
// set-up gives the enemies, the generators and the trap. The first block
// straight below each point is solid ground, below the feet of a rig
// standing there (its mask reaches 32 pixels below its origin), so that no
// rig starts inside the ground.
TEST_F(GameStageLoadTest, EveryFixedPointStandsOverAFloor) {
  EnterStage();
  CObjInstance* rec = Instances(object::objMapData).back();
  struct Point {
    double x, y;
  } points[] = {{Num(Slot(rec, instance::StartPositionX)), Num(Slot(rec, instance::StartPositionY))},
                {3305, 3096}, {4281, 2954}, {4381, 2954}, {7084, 2931}, {7184, 2931},
                {7284, 2931}, {5012, 2876}, {5207, 2885}, {5135, 2890}};
  for (const Point& p : points) {
    double best = 1e9;
    for (CObjInstance* b : Blocks()) {
      const double bx = Real(b, "x"), by = Real(b, "y"), bw = 32 * Real(b, "image_xscale"), bh = 32 * Real(b, "image_yscale");
      if (p.x >= bx && p.x < bx + bw && by < p.y + 32 && by + bh > p.y - 32)
        ADD_FAILURE() << "a rig at (" << p.x << ", " << p.y << ") starts inside the ground";
      if (p.x >= bx && p.x < bx + bw && by >= p.y && by < best && by + bh > by) best = by;
    }
    EXPECT_LT(best - p.y, 72) << "no floor close under (" << p.x << ", " << p.y << ")";
    EXPECT_GE(best - p.y, 32) << "a rig at (" << p.x << ", " << p.y << ") starts inside the ground";
  }
  // The border is closed: walls at both sides, a floor and a ceiling
  // between them.
  double left = -1, right = -1;
  for (CObjInstance* b : Blocks()) {
    const double bx = Real(b, "x"), bw = 32 * Real(b, "image_xscale"), bh = 32 * Real(b, "image_yscale");
    if (bx == 0 && bh >= 3200) left = bx + bw;
    if (bx + bw >= 7680 && bh >= 3200) right = bx;
  }
  ASSERT_GT(left, 0);
  ASSERT_GT(right, left);
  int border = 0;
  for (CObjInstance* b : Blocks()) {
    const double bx = Real(b, "x"), by = Real(b, "y"), bw = 32 * Real(b, "image_xscale"), bh = 32 * Real(b, "image_yscale");
    if ((by == 0 || by + bh >= 3200) && bx <= left && bx + bw >= right) ++border;
  }
  EXPECT_EQ(border, 2);
}

TEST_F(GameStageLoadTest, TheGameReadsAndWritesItsStageByteForByte) {
  UseGameRoot();
  cvx::Global(game::global::LoadMapData) = "TestStage/Area01.dat";
  CObjInstance* editor = Instance_Find(int32_t(cvx::Create(0, 0, object::objMapEditor)));  // opens the stage
  AnswerDialogs({Path("Area01.dat")});
  ASSERT_EQ(Num(Run(cvx_Script_saveStageData, editor)), 1);
  const std::string made = std::string(VX_GAME_ROOT_DIR) + "/data/Map/TestStage/Area01";
  EXPECT_EQ(ReadBytes(Path("Area01.dat")), ReadBytes(made + ".dat"));
  for (const char* list : {"_mask.sprlist", "_tile.sprlist", "_back.sprlist"})
    EXPECT_EQ(ReadText(Path(std::string("Area01") + list)), ReadText(made + list)) << list;
  EXPECT_EQ(Failures(), "");
}

TEST_F(GameStageLoadTest, TheStartOfTheStageLooksRight) {
  EnterStage();
  ASSERT_TRUE(Step(24));  // the camera's fade-in is over
  // The frame-time meter's figures change with the machine's speed: hidden.
  for (CObjInstance* m : Instances(game::object::objProcessMeter)) m->visible = false;
  ASSERT_TRUE(Step(1));
  int w = 1280, h = 720;
  uint32_t* px = Graphics_ReadScreenPixels(1280, 720, 0, 0, &w, &h);
  ASSERT_NE(px, nullptr);
  std::vector<uint32_t> screen(px, px + size_t(w) * size_t(h));
  MemoryManager_Free(px);
  ASSERT_EQ(w, 1280);
  ExpectMatchesGolden("stage_start", screen, w, h, 8, "Game/golden");
}

}  // namespace
