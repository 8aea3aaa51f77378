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

// The rotation spring with the corner spring's numbers: offset 10, speed
// 0, stiffness 0.5, damping 0.1 and no wind give speed -4.5 and offset 5.5
// after one step, -6.525 and -1.025 after the next; the displayed angle
// turns by the offset.
TEST_F(GameTilesTest, TheRotationSpringSettlesWithItsStiffnessAndDamping) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* t = Tile(100, 50);
  Slot(t, instance::RepeatH) = 0;
  Slot(t, instance::WindRotAnimRate) = 1;
  Slot(t, instance::WindRotAnimOffset) = 10;
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(Num(Slot(t, instance::WindRotAnimSpd)), -4.5, 1e-9);
  EXPECT_NEAR(Num(Slot(t, instance::WindRotAnimOffset)), 5.5, 1e-9);
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(Num(Slot(t, instance::WindRotAnimSpd)), -6.525, 1e-9);
  EXPECT_NEAR(Num(Slot(t, instance::WindRotAnimOffset)), -1.025, 1e-9);
  // The quad is drawn at image_angle - offset: TL turned by +1.025 degrees.
  const double a = 1.025 * M_PI / 180;
  EXPECT_NEAR(CX(t, 0), 100 - 17 * std::cos(a) - 5 * std::sin(a), 1e-4);
  EXPECT_NEAR(CY(t, 0), 50 + 17 * std::sin(a) - 5 * std::cos(a), 1e-4);
}

// The global wind at the gust front (wind (2, -1), the manager's rate 1):
// corner 0 (gain 0.5, no spread) gains half the wind as speed, then its
// spring (stiffness 0.5, damping 0.1) takes a tenth off; the turning force
// on each of the four corners, their places all at the origin on the first
// step, is the wind along -90 degrees (sqrt(5) cos(116.565) = -1), times
// the gain 0.2, four times; the held wind is gone at the step's end.
TEST_F(GameTilesTest, TheGlobalWindDrivesTheCornerAndRotationSprings) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  cvx::Global(global::WindX) = 2;
  cvx::Global(global::WindY) = -1;
  CObjInstance* wind = Instance_Find(Instance_Create(0, 0, object::objWindManager));
  Slot(wind, instance::Rate) = 1;
  CObjInstance* t = Tile(10, 300);  // where the front is after the manager's step
  Slot(t, instance::RepeatH) = 0;
  Slot(t, instance::IsGlobalWind) = 1;
  Elem(Slot(t, instance::WindTransAnimRate), 0) = 0.5;
  Elem(Slot(t, instance::WindTransAnimRand), 0) = 0;
  Slot(t, instance::WindRotAnimRate) = 0.2;
  Slot(t, instance::WindRotAnimRand) = 0;
  ASSERT_TRUE(Step(1));
  ASSERT_EQ(Num(Slot(wind, instance::CurrentGlobalWindOffset)), 10);
  EXPECT_NEAR(Num(Elem(Slot(t, instance::WindTransAnimSpdX), 0)), 0.9, 1e-9);
  EXPECT_NEAR(Num(Elem(Slot(t, instance::WindTransAnimSpdY), 0)), -0.45, 1e-9);
  EXPECT_NEAR(Num(Elem(Slot(t, instance::WindTransAnimOffsetX), 0)), 0.9, 1e-9);
  EXPECT_NEAR(Num(Elem(Slot(t, instance::WindTransAnimOffsetY), 0)), -0.45, 1e-9);
  EXPECT_EQ(Num(Elem(Slot(t, instance::WindTransAnimSpdX), 1)), 0);  // no gain, no spring
  EXPECT_NEAR(Num(Slot(t, instance::WindRotAnimSpd)), -0.72, 1e-6);  // single-precision angles
  EXPECT_NEAR(Num(Slot(t, instance::WindRotAnimOffset)), -0.72, 1e-6);
  EXPECT_NEAR(Num(Slot(t, instance::CurrentGlobalWindX)), 0, 1e-12);
}

// Parallax and drift: ScrollX 0 holds a tile on the screen (its offset is
// the view's left edge plus the camera's adjustment), 0.5 follows the view
// at half its speed; SpdH drifts a tile every step, and its child keeps
// its anchor at the parent's base position without drifting.
TEST_F(GameTilesTest, ParallaxAndDrift) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* camera = Instance_Find(Instance_Create(0, 0, object::objCamera));
  CObjInstance* fixed = Tile(100, 100);
  CObjInstance* half = Tile(100, 100);
  CObjInstance* drifting = Tile(200, 200);
  CObjInstance* child = Tile(0, 0);
  for (CObjInstance* t : {fixed, half, drifting, child}) Slot(t, instance::RepeatH) = 0;
  Slot(fixed, instance::ScrollX) = 0;
  Slot(half, instance::ScrollX) = 0.5;
  Slot(drifting, instance::SpdH) = 3;
  Slot(child, instance::ParentBlock) = double(drifting->id);
  Slot(child, instance::ParentBlockDis) = 10;
  ASSERT_TRUE(Step(1));
  CObjInstance* s = fixed;
  Var(s, vxv_view_xview, 0) = 400;
  ASSERT_TRUE(Step(1));
  const double edge = Num(Var(s, vxv_view_xview, 0)) + Num(Slot(camera, instance::ScrollAdjustX));
  EXPECT_NEAR(Num(Slot(fixed, instance::OffsetX)), edge, 1e-9);
  EXPECT_NEAR(Num(Slot(half, instance::OffsetX)), edge * 0.5, 1e-9);
  EXPECT_NEAR(Real(half, "x"), 100 + edge * 0.5, 1e-9);
  EXPECT_NEAR(Real(drifting, "x"), 206, 1e-9);
  EXPECT_NEAR(Num(Slot(child, instance::PosX)), 210, 1e-4);
  EXPECT_NEAR(Real(child, "x"), 210, 1e-4);
}

// A parent turning by +10 degrees in a step gives v_angle -10; its child
// with bend rate 0.5 (a rotation spring without stiffness or damping)
// lags 5 degrees behind it, and a child without a spring turns rigidly.
TEST_F(GameTilesTest, AChildBendsBehindItsTurningParent) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* parent = Tile(300, 300);
  CObjInstance* bending = Tile(0, 0);
  CObjInstance* rigid = Tile(0, 0);
  for (CObjInstance* c : {bending, rigid}) {
    Slot(c, instance::ParentBlock) = double(parent->id);
    Slot(c, instance::ParentBlockDis) = 20;
    Slot(c, instance::ParentBendRate) = 0.5;
  }
  Slot(bending, instance::WindRotAnimRate) = 1;
  Slot(bending, instance::WindRotAnimRest) = 0;
  Slot(bending, instance::WindRotAnimDump) = 0;
  ASSERT_TRUE(Step(1));
  Slot(parent, instance::Angle) = 10;
  ASSERT_TRUE(Step(1));
  EXPECT_NEAR(Num(Slot(parent, instance::v_angle)), -10, 1e-9);
  EXPECT_NEAR(Num(Slot(bending, instance::WindRotAnimOffset)), 5, 1e-9);
  EXPECT_NEAR(Real(bending, "image_angle") - Num(Slot(bending, instance::WindRotAnimOffset)), 5, 1e-9);
  EXPECT_NEAR(Num(Slot(bending, instance::v_angle)), -5, 1e-9);
  EXPECT_EQ(Num(Slot(rigid, instance::WindRotAnimOffset)), 0);
  EXPECT_NEAR(Real(rigid, "image_angle"), 10, 1e-9);
  EXPECT_NEAR(Num(Slot(rigid, instance::v_angle)), -10, 1e-9);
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
