// The grass strip and local wind puffs of the game.
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"

namespace {

using namespace cvx;
using namespace game;

class GameGrassTest : public GameRunTest {};

// With no stage wind and no rig near, every blade settles where
// w = 0.9 (w + 0.5): at 4.5 degrees. With no ground below, a blade stands
// 1,000 pixels down.
TEST_F(GameGrassTest, BladesSettleAtTheirRestAngle) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  cvx::Global(global::WindX) = 0;
  CObjInstance* grass = Instance_Find(Instance_Create(100, 100, object::objGrassDrawer));
  ASSERT_NE(grass, nullptr);
  EXPECT_EQ(Num(Elem(Slot(grass, instance::OffsetY), 499)), 1000);
  Slot(grass, instance::cNum) = 8;  // the first blades only: the test's speed
  ASSERT_TRUE(Step(200));
  for (int i : {0, 7}) EXPECT_NEAR(Num(Elem(Slot(grass, instance::Wind), i)), 4.5, 1e-6) << i;
  const double scale = Num(Elem(Slot(grass, instance::Scale), 7));
  EXPECT_GE(scale, 0.3);
  EXPECT_LT(scale, 0.6);
}

// A puff is used up in its first step, with nothing in reach or with
// tiles: of a tile that takes local wind, every corner holds the puff's
// wind, and only the corner whose rectangle from the tile's centre meets
// the puff's 32 x 32 square gains spring speed (gain 0.5: half the wind);
// a tile that takes no local wind, or lies out of reach, is untouched.
TEST_F(GameGrassTest, APuffActsOnceAndGoes) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  const int32_t lone = Instance_Create(900, 600, object::objWind);
  Slot(Instance_Find(lone), instance::Radius) = 32;
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Instance_Find(lone), nullptr);
  // Tiles of the 34 x 11 shadow (origin (17, 5)) at (300, 300): corners
  // (283, 295), (317, 295), (283, 306), (317, 306), centre (300, 300.5).
  auto tile = [&](double x, bool local) {
    CObjInstance* t = Instance_Find(Instance_Create(x, 300, object::objTile));
    Var(t, vxv_sprite_index) = sprite::sprDollShadow;
    Slot(t, instance::IsLocalWind) = local ? 1 : 0;
    Slot(t, instance::RepeatH) = 0;
    for (int j = 0; j < 4; ++j) {
      Elem(Slot(t, instance::WindTransAnimRate), j) = 0.5;
      Elem(Slot(t, instance::WindTransAnimRest), j) = 0;
      Elem(Slot(t, instance::WindTransAnimDump), j) = 0;
      Elem(Slot(t, instance::WindTransAnimRand), j) = 0;
    }
    return t;
  };
  CObjInstance* taking = tile(300, true);
  CObjInstance* deaf = tile(300, false);
  CObjInstance* far = tile(700, true);
  ASSERT_TRUE(Step(1));  // the corners placed
  CObjInstance* puff = Instance_Find(Instance_Create(305, 302, object::objWind));
  Slot(puff, instance::Radius) = 32;
  Slot(puff, instance::WindX) = 0.6;
  Slot(puff, instance::WindY) = -0.2;
  const int32_t puffId = puff->id;
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Instance_Find(puffId), nullptr);
  auto speed = [](CObjInstance* t, int32_t slot, int j) { return Num(Elem(Slot(t, slot), j)); };
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(speed(taking, instance::WindTransAnimSpdX, j), j == 3 ? 0.3 : 0, 1e-9) << j;
    EXPECT_NEAR(speed(taking, instance::WindTransAnimSpdY, j), j == 3 ? -0.1 : 0, 1e-9) << j;
    for (CObjInstance* t : {deaf, far}) {
      EXPECT_EQ(speed(t, instance::WindTransAnimSpdX, j), 0) << j;
      EXPECT_EQ(speed(t, instance::CurrentLocalWindX, j), 0) << j;
    }
  }
}

}  // namespace
