// The stage's blocks, the start position marker and the frame-time meter
// of the game, in the started game.
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"

namespace {

using namespace cvx;
using namespace game;

// Small pieces of the stage are checked in the running game: each test starts it from its
// description, since the instances and scripts need the live runner. Three tests then create
// instances, set their slots and compare them after one or two steps, so what is checked is the
// work of the objects' own events. The test of layers and depths takes no step and calls its two
// scripts directly.
class GameElementsTest : public GameRunTest {
 protected:
  // Instance_Create gives a number; the pointer found for it holds only while the instance lives.
  CObjInstance* Make(double x, double y, int32_t object) { return Instance_Find(Instance_Create(x, y, object)); }
};

TEST_F(GameElementsTest, ABlockFollowsItsBasePositionAndDrawsInFrontWhenVisible) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* block = Make(0, 0, object::objBlock);
  ASSERT_NE(block, nullptr);
  Slot(block, instance::PosX) = 64;
  Slot(block, instance::PosY) = 96;
  Slot(block, instance::Angle) = 30;
  Var(block, vxv_depth) = 100005;
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Real(block, "x"), 64);
  EXPECT_EQ(Real(block, "y"), 96);
  EXPECT_EQ(Real(block, "depth"), 100005);  // invisible: no draw, the depth it was given
  // Being visible is what lets the draw event run, and this event sets the depth far in front and
  // passes Angle on to image_angle.
  Var(block, vxv_visible) = 1;
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Real(block, "depth"), -100000000);
  EXPECT_EQ(Real(block, "image_angle"), 30);
}

TEST_F(GameElementsTest, TheStartMarkerPlacesTheRigCentresTheCamerasAndGoes) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* doll = Make(10, 10, object::objDeactevatedOutView);  // a stand-in for the rig
  CObjInstance* camera = Make(0, 0, object::objCamera);
  ASSERT_TRUE(doll && camera);
  // The marker moves whatever instance this global names, so it has to be set before the step.
  cvx::Global(global::PlayerDoll) = double(doll->id);
  // The number is kept, not a pointer, because the marker destroys itself in the step and a
  // pointer could not be checked afterwards.
  const int32_t marker = Instance_Create(700, 400, object::objStartPosition);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Real(doll, "x"), 700);
  EXPECT_EQ(Real(doll, "y"), 400);
  EXPECT_EQ(Num(Slot(doll, instance::Frip)), -1);
  EXPECT_EQ(Instance_Find(marker), nullptr);  // used up outside the stage editor
  // The view's corner lies half a view left of and above the marker: 700 - 640 = 60 and 400 - 360
  // = 40.
  EXPECT_EQ(Num(Slot(camera, instance::my_view_xview)), 700 - 640);
  EXPECT_EQ(Num(Slot(camera, instance::my_view_yview)), 400 - 360);
}

TEST_F(GameElementsTest, TheMeterMeasuresCalculationThenDrawing) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* meter = Make(0, 0, object::objProcessMeter);
  ASSERT_NE(meter, nullptr);
  EXPECT_DOUBLE_EQ(Num(Slot(meter, instance::BaseTime)), 33333.3333333333);
  ASSERT_TRUE(Step(2));
  const double begin = Num(Slot(meter, instance::CalcBeginTime)), end = Num(Slot(meter, instance::CalcEndTime));
  EXPECT_LE(begin, end);
  // Drawing starts at the very moment calculation ends, so the two are equal, while the other
  // pairs need only be in order.
  EXPECT_EQ(Num(Slot(meter, instance::DrawBeginTime)), end);
  EXPECT_LE(end, Num(Slot(meter, instance::DrawEndTime)));
}

// Layers lie 100000 away from depth 0 on their own side; the conversions
// are inverse only on the depths layer_to_depth gives.
TEST_F(GameElementsTest, LayersAndDepthsConvertBothWays) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* self = First(object::objInit);
  CObjInstance* other = self;
  const struct {
    double layer, depth;
  } toDepth[] = {{0, 100000}, {5, 100005}, {-3, -100003}, {2.5, 100002.5}, {-99950, -199950}};
  for (const auto& c : toDepth) EXPECT_EQ(Num(Call(cvx_Script_layer_to_depth, &self, &other, c.layer)), c.depth) << c.layer;
  const struct {
    double depth, layer;
  } toLayer[] = {{100000, 0}, {-100003, -3}, {0, -100000}, {50, -99950}};
  for (const auto& c : toLayer) EXPECT_EQ(Num(Call(cvx_Script_depth_to_layer, &self, &other, c.depth)), c.layer) << c.depth;
}

}  // namespace
