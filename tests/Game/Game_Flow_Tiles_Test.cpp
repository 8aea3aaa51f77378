// The stage tiles of the game: corner placement, wrap, the wind springs,
// parent links, and the tile list's bookkeeping.
#include <cmath>

#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"

namespace {

using namespace cvx;
using namespace game;

class GameTilesTest : public GameRunTest {
 protected:
  // A tile of the 34 x 11 shadow picture (origin (17, 5)) at (x, y).
  CObjInstance* Tile(double x, double y) {
    CObjInstance* t = Instance_Find(Instance_Create(x, y, object::objTile));
    if (t) Var(t, vxv_sprite_index) = sprite::sprDollShadow;
    return t;
  }
  double CX(CObjInstance* t, int k) { return Num(Elem(Slot(t, instance::CornerPosX), k)); }
  double CY(CObjInstance* t, int k) { return Num(Elem(Slot(t, instance::CornerPosY), k)); }
};

TEST_F(GameTilesTest, CornersFollowTheScaledTurnedRectangle) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* t = Tile(100, 50);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(Step(1));
  const double at0[4][2] = {{83, 45}, {117, 45}, {83, 56}, {117, 56}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(CX(t, k), at0[k][0], 1e-9) << k;
    EXPECT_NEAR(CY(t, k), at0[k][1], 1e-9) << k;
  }
  Slot(t, instance::Angle) = 90;
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(CX(t, 0), 95, 1e-9);
  EXPECT_NEAR(CY(t, 0), 67, 1e-9);
}

// The corners and a child's link are made with the runner's lengthdir_x and
// lengthdir_y (single precision), one call per length and direction, as
// the tile's own rule says: at 30 degrees they differ from double-precision
// sines in their last bits.
TEST_F(GameTilesTest, CornersAndLinksAreMeasuredWithLengthdir) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* parent = Tile(300, 200);
  CObjInstance* child = Tile(0, 0);
  Slot(parent, instance::Angle) = 30;
  Slot(child, instance::ParentBlock) = double(parent->id);
  Slot(child, instance::ParentBlockDis) = 41.3;
  Slot(child, instance::ParentBlockDir) = 7;
  ASSERT_TRUE(Step(1));
  CObjInstance* s = parent;
  auto ldx = [&](double len, double dir) { return Num(Builtin(&s, &s, vxf_lengthdir_x, len, dir)); };
  auto ldy = [&](double len, double dir) { return Num(Builtin(&s, &s, vxf_lengthdir_y, len, dir)); };
  // TL of the 34 x 11 picture, origin (17, 5): (h, v) = (-17, -5).
  EXPECT_EQ(CX(parent, 0), 300 + (ldx(-17, 30) + ldx(-5, -60)));
  EXPECT_EQ(CY(parent, 0), 200 + (ldy(-17, 30) + ldy(-5, -60)));
  EXPECT_EQ(Num(Slot(child, instance::PosX)), 300 + ldx(41.3, 37));
  EXPECT_EQ(Num(Slot(child, instance::PosY)), 200 + ldy(41.3, 37));
}

TEST_F(GameTilesTest, RepeatingTilesWrapOnceAroundTheRoom) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));  // the title room: 1280 x 720
  const struct {
    double posX, x;
  } cases[] = {{-10, 1270}, {1290, 10}, {0, 0}, {1280, 1280}, {3000, 1720}};
  for (const auto& c : cases) {
    CObjInstance* t = Tile(0, 0);
    Slot(t, instance::PosX) = c.posX;
    ASSERT_TRUE(Step(1));
    EXPECT_NEAR(Real(t, "x"), c.x, 1e-9) << c.posX;
    Instance_Destroy(t);
  }
}

TEST_F(GameTilesTest, ACornerSpringSettlesWithItsStiffnessAndDamping) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* t = Tile(100, 50);
  Elem(Slot(t, instance::WindTransAnimRate), 3) = 1;
  Elem(Slot(t, instance::WindTransAnimOffsetX), 3) = 10;
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(Num(Elem(Slot(t, instance::WindTransAnimSpdX), 3)), -4.5, 1e-9);
  EXPECT_NEAR(Num(Elem(Slot(t, instance::WindTransAnimOffsetX), 3)), 5.5, 1e-9);
  EXPECT_NEAR(CX(t, 3), 117 + 5.5, 1e-9);  // only that corner moves
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(Num(Elem(Slot(t, instance::WindTransAnimSpdX), 3)), -6.525, 1e-9);
  EXPECT_NEAR(Num(Elem(Slot(t, instance::WindTransAnimOffsetX), 3)), -1.025, 1e-9);
}

TEST_F(GameTilesTest, AChildFollowsItsParentAndACycleDoesNotEndTheGame) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* parent = Tile(200, 200);
  CObjInstance* child = Tile(0, 0);
  Slot(child, instance::ParentBlock) = double(parent->id);
  Slot(child, instance::ParentBlockDis) = 50;
  Slot(child, instance::ParentBlockDir) = 0;
  Slot(parent, instance::Angle) = 90;
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(Num(Slot(child, instance::PosX)), 200, 1e-9);
  EXPECT_NEAR(Num(Slot(child, instance::PosY)), 150, 1e-9);
  EXPECT_NEAR(Real(child, "image_angle"), 90, 1e-9);
  // A cycle: each waits for the other once, and the game goes on.
  Slot(parent, instance::ParentBlock) = double(child->id);
  EXPECT_TRUE(Step(3)) << errors;
}

TEST_F(GameTilesTest, TheTileListKeepsTheLiveTilesInCreationOrder) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* a = Tile(0, 0);
  CObjInstance* b = Tile(0, 0);
  CObjInstance* c = Tile(0, 0);
  const int32_t cid = c->id;
  Instance_Destroy(b);
  const double list = GlobalReal("MapTileList");
  CObjInstance* self = a;
  CObjInstance* other = a;
  EXPECT_EQ(Num(Builtin(&self, &other, vxf_ds_list_size, list)), 2);
  EXPECT_EQ(Num(Builtin(&self, &other, vxf_ds_list_find_value, list, 0)), a->id);
  EXPECT_EQ(Num(Builtin(&self, &other, vxf_ds_list_find_value, list, 1)), cid);
}

}  // namespace

namespace {

class GameWindTest : public GameRunTest {};

// The front sweeps view 0 in a 129-step cycle; with no stage wind the gust
// is nothing whatever the rate.
TEST_F(GameWindTest, TheGustFrontSweepsTheView) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* wind = Instance_Find(Instance_Create(0, 0, object::objWindManager));
  ASSERT_NE(wind, nullptr);
  ASSERT_TRUE(Step(128));
  EXPECT_EQ(Num(Slot(wind, instance::CurrentGlobalWindOffset)), 1280);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Num(Slot(wind, instance::CurrentGlobalWindOffset)), 0);
  EXPECT_EQ(Num(Slot(wind, instance::CurrentGlobalWindX)), 0);
  const double rate = Num(Slot(wind, instance::Rate));
  EXPECT_GE(rate, 0);
  EXPECT_LE(rate, 1);
}

}  // namespace
