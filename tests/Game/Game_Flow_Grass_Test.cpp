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

// A puff with nothing in reach is used up in its first step.
TEST_F(GameGrassTest, APuffActsOnceAndGoes) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  const int32_t puff = Instance_Create(300, 300, object::objWind);
  Slot(Instance_Find(puff), instance::Radius) = 32;
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Instance_Find(puff), nullptr);
}

}  // namespace
