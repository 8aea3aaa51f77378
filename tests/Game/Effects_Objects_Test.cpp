// The effect objects: the time-scaled base and its smoke puff, the fluid
// droplet and the rectangle marker.
#include "Game/Effects_TestSupport.h"
#include "Graphics/Graphics_DrawCapture.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"

void cvx_Object_objRectDrawer_Draw_0(CObjInstance** self, CObjInstance** other);

namespace {

using namespace cvx;
using namespace game;

class EffectObjectsTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    StartGame();
  }
  CObjInstance* Make(double x, double y, int32_t object) { return Instance_Find(int32_t(Create(x, y, object))); }
};

// Under TimeSpeed an effect moves, falls and animates at that share of its
// own rates; its speeds stay as they are.
TEST_F(EffectObjectsTest, TimeScaledBase) {
  struct Case {
    double timeSpeed;
    double dx;        // moved in one step at hspeed 4
    double gravity;   // the built-in after the end step, gravityBase 1
    double index;     // image_index after two steps at image speed 1
  };
  const Case cases[] = {{1, 4, 1, 2}, {0.5, 2, 0.5, 1}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    cvx::Global(global::TimeSpeed) = c.timeSpeed;
    CObjInstance* e = Make(100, 100, object::objSmoke);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Real(e, "gravityBase"), 0) << "the parent's create";
    Var(e, vxv_hspeed) = 4;
    ASSERT_TRUE(Step());
    EXPECT_NEAR(Real(e, "x"), 100 + c.dx, 1e-5) << c.timeSpeed;
    EXPECT_EQ(Real(e, "hspeed"), 4);
    Slot(e, instance::gravityBase) = 1;
    Var(e, vxv_gravity) = 5;  // set directly: lost at the end step
    ASSERT_TRUE(Step());
    EXPECT_NEAR(Real(e, "gravity"), c.gravity, 1e-6) << c.timeSpeed;
    EXPECT_NEAR(Real(e, "image_index"), c.index, 1e-5) << c.timeSpeed;
    Instance_Destroy(e);
  }
  EXPECT_EQ(errors, "");
}

// Slow lowers TimeSpeed until the camera's alarm sets it back: an effect
// moves at half its speed for those steps, then at its own.
TEST_F(EffectObjectsTest, TimeScaledBaseUnderSlow) {
  ASSERT_NE(Make(0, 0, object::objCamera), nullptr);
  CObjInstance* e = Make(300, 300, object::objSmoke);
  Var(e, vxv_hspeed) = 4;
  Var(e, vxv_image_speed) = 0;
  Run(cvx_Script_Slow, 0.5, 3);  // the alarm ends it within the third step, before its end step
  const double moves[] = {2, 2, 4, 4};
  for (double move : moves) {
    const double x = Real(e, "x");
    ASSERT_TRUE(Step()) << errors;
    EXPECT_NEAR(Real(e, "x") - x, move, 1e-5) << "TimeSpeed " << GlobalReal("TimeSpeed");
  }
  EXPECT_EQ(GlobalReal("TimeSpeed"), 1);
}

// A smoke puff shows its ten frames once and is gone.
TEST_F(EffectObjectsTest, SmokePuffLivesTenSteps) {
  CObjInstance* s = Make(200, 200, object::objSmoke);
  const int32_t id = s->id;
  ASSERT_TRUE(Step(9));
  EXPECT_NE(Instance_Find(id), nullptr);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Instance_Find(id), nullptr);
  cvx::Global(global::TimeSpeed) = 0.5;
  const int32_t slow = Make(200, 200, object::objSmoke)->id;
  ASSERT_TRUE(Step(17));
  EXPECT_NE(Instance_Find(slow), nullptr) << "twice as long at half speed";
  ASSERT_TRUE(Step(3));
  EXPECT_EQ(Instance_Find(slow), nullptr);
}

// A droplet falls onto a block, stops touching it, flattens, waits 30 steps,
// fades 0.1 a step and is destroyed when DelCount reaches 40.
TEST_F(EffectObjectsTest, FluidDropletLandsFadesAndGoes) {
  CObjInstance* block = Make(200, 300, object::objBlock);
  ASSERT_NE(block, nullptr);
  Slot(block, instance::PosX) = 200;  // a block keeps to its base position
  Slot(block, instance::PosY) = 300;
  CObjInstance* f = Make(216, 250, object::objFluid);
  const int32_t id = f->id;
  const double angle = Real(f, "image_angle");
  EXPECT_GE(angle, 0);
  EXPECT_LT(angle, 360);
  Var(f, vxv_vspeed) = 7;
  int steps = 0;
  while (Real(f, "IsHit") == 0 && steps < 20) {
    ASSERT_TRUE(Step());
    ++steps;
  }
  ASSERT_EQ(Real(f, "IsHit"), 1);
  EXPECT_EQ(Real(f, "y"), 299) << "touching the block's top";
  EXPECT_EQ(Real(f, "x"), 216);
  EXPECT_EQ(Real(f, "speed"), 0);
  EXPECT_EQ(Real(f, "image_angle"), -1);
  EXPECT_NEAR(Real(f, "image_yscale"), 0.2, 1e-6);
  EXPECT_NEAR(Real(f, "image_xscale"), 1.2, 1e-6);
  double last = 0;
  for (int k = 0; k < 60 && Instance_Find(id); ++k) {
    last = Real(f, "DelCount");
    if (last <= 30) {
      EXPECT_EQ(Real(f, "image_alpha"), 1) << last;
    }
    ASSERT_TRUE(Step());
  }
  EXPECT_EQ(Instance_Find(id), nullptr);
  EXPECT_EQ(last, 39) << "gone in the begin step in which DelCount reaches 40";
  EXPECT_EQ(errors, "");
}

// The marker outlines its rectangle in red, corners in either order, and is
// gone after 30 steps.
TEST_F(EffectObjectsTest, RectangleMarker) {
  CObjInstance* m = Make(300, 200, object::objRectDrawer);
  const int32_t id = m->id;
  EXPECT_EQ(Real(m, "image_blend"), 255);
  EXPECT_EQ(Real(m, "alarm", 0), 30);
  Slot(m, instance::X2) = 100;
  Slot(m, instance::Y2) = 50;
  BatchCapture capture;
  CObjInstance* self = m;
  CObjInstance* other = m;
  cvx_Object_objRectDrawer_Draw_0(&self, &other);
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  size_t n = 0;
  for (const CapturedBatch& b : capture.Take())
    for (const Vertex24& v : b.v) {
      EXPECT_EQ(v.colour, 0xFFFF0000u) << "opaque red";
      lo[0] = std::min(lo[0], v.x), lo[1] = std::min(lo[1], v.y);
      hi[0] = std::max(hi[0], v.x), hi[1] = std::max(hi[1], v.y);
      ++n;
    }
  EXPECT_GT(n, 0u);
  EXPECT_NEAR(lo[0], 100, 1.01);
  EXPECT_NEAR(lo[1], 50, 1.01);
  EXPECT_NEAR(hi[0], 300, 1.01);
  EXPECT_NEAR(hi[1], 200, 1.01);
  ASSERT_TRUE(Step(29));
  EXPECT_NE(Instance_Find(id), nullptr);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Instance_Find(id), nullptr);
}

}  // namespace
