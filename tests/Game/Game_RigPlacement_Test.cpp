// Part placement on rigs built in the test: pivots on their parents with
// facing, scale and offset rate; drawn scales; the process order and its
// cycle guard; depths; a limp part's angle from its mass points.
#include "Game/Game_RigFixture.h"

namespace {

using namespace cvx;
using namespace game;

class RigPlacementTest : public RigTest {};

TEST_F(RigPlacementTest, ARootPartHangsOnTheRigWithFacingScaleAndRate) {
  Begin();
  MakeRig("one", {{}}, {{0, 4}});
  CObjInstance* a = Rig(CreateRig(100, 200, "one"));
  CObjInstance* p = Part(a, 0);
  struct Case {
    double frip, scale, rate, dx, dy, x, y;
  };
  const Case cases[] = {
      {.frip = 1, .scale = 1, .rate = 1, .dx = 10, .dy = 0, .x = 110, .y = 200}, {.frip = -1, .scale = 1, .rate = 1, .dx = 10, .dy = 0, .x = 90, .y = 200},  {.frip = 1, .scale = 2, .rate = 1, .dx = 10, .dy = 0,
                                                                .x = 120, .y = 200},
      {.frip = -1, .scale = 1, .rate = 1, .dx = 0, .dy = 10, .x = 100, .y = 210}, {.frip = 1, .scale = 1, .rate = 0, .dx = 10, .dy = 0, .x = 100, .y = 200}, {.frip = 1, .scale = 1, .rate = 0.5, .dx = 10, .dy = 0,
                                                                .x = 105, .y = 200},
  };
  for (const Case& c : cases) {
    Slot(a, instance::Frip) = c.frip;
    Slot(a, instance::DollScale) = c.scale;
    Slot(p, instance::ParentOffsetRate) = c.rate;
    Slot(p, instance::DrawPosX) = c.dx;
    Slot(p, instance::DrawPosY) = c.dy;
    Run(cvx_Script_finalizePartPosition, a, a->id);
    EXPECT_DOUBLE_EQ(N(p, instance::CurrentPosX), c.x) << c.frip << " " << c.scale << " " << c.rate;
    EXPECT_DOUBLE_EQ(N(p, instance::CurrentPosY), c.y) << c.frip << " " << c.scale << " " << c.rate;
    EXPECT_EQ(p->x, c.x);
  }
  // The angle is the drawn angle plus the rig's, whatever the facing; the
  // turn and the previous pivot are kept.
  const double before = p->imageAngle, px = N(p, instance::CurrentPosX);
  Var(a, vxv_image_angle) = 15;
  Slot(p, instance::DrawAngle) = 30;
  Run(cvx_Script_finalizePartPosition, a, a->id);
  EXPECT_FLOAT_EQ(p->imageAngle, 45);
  EXPECT_FLOAT_EQ(N(p, instance::AngleSpeed), 45 - before);
  EXPECT_DOUBLE_EQ(N(p, instance::PreviousPosX), px);
}

TEST_F(RigPlacementTest, ChildrenHangOnTheirParentsAndTakeItsScale) {
  Begin();
  MakeRig("two", {{-4}, {0, 0, 1, 1}}, {{0, 4}});
  CObjInstance* a = Rig(CreateRig(100, 200, "two"));
  CObjInstance* root = Part(a, 0);
  CObjInstance* child = Part(a, 1);
  Slot(child, instance::IsRagDoll) = 0;
  Slot(root, instance::DrawAngle) = 90;  // the root points up
  Slot(child, instance::DrawPosX) = 10;
  Run(cvx_Script_finalizePartPosition, a, a->id);
  EXPECT_NEAR(N(child, instance::CurrentPosX), 100, 1e-9);
  EXPECT_NEAR(N(child, instance::CurrentPosY), 190, 1e-9);
  EXPECT_FLOAT_EQ(child->imageAngle, 90);
  // A flagged part multiplies each corner by its parent's drawn corner.
  Slot(root, instance::DrawScaleX2) = 2;
  Slot(child, instance::ScaleX2) = 1.5;
  Run(cvx_Script_applyDrawParam, nullptr, child->id);
  EXPECT_DOUBLE_EQ(N(child, instance::DrawScaleX2), 3);
  EXPECT_DOUBLE_EQ(N(child, instance::DrawScaleX1), 1);
  Slot(child, instance::IsApplyParentScale) = 0;
  Run(cvx_Script_applyDrawParam, nullptr, child->id);
  EXPECT_DOUBLE_EQ(N(child, instance::DrawScaleX2), 1.5);
}

TEST_F(RigPlacementTest, TheProcessOrderPutsParentsFirstAndSiblingsReversed) {
  Begin();
  // R, A (parent R), A1 (parent A), B (parent R).
  MakeRig("tree", {{-4}, {0}, {1}, {0}}, {{0, 4}});
  CObjInstance* a = Rig(CreateRig(0, 0, "tree"));
  std::vector<double> parts = List(Slot(a, instance::PartsList));
  std::vector<double> order = List(Slot(a, instance::ProcessOrderList));
  EXPECT_EQ(order, (std::vector<double>{parts[0], parts[3], parts[1], parts[2]}));
  // Building it again into the same list adds nothing.
  Run(cvx_Script_createProcessList, a, a->id, Slot(a, instance::ProcessOrderList));
  EXPECT_EQ(List(Slot(a, instance::ProcessOrderList)), order);
  // Part 3's parent instance is the part at position 0, part 2's at 1.
  EXPECT_DOUBLE_EQ(N(Part(a, 2), instance::ParentInstance), parts[1]);
}

TEST_F(RigPlacementTest, AParentCycleFailsTheSetUpInsteadOfRecursing) {
  Begin();
  // R, then A and B each the other's parent.
  MakeRig("loop", {{-4}, {2}, {1}}, {{0, 4}});
  EXPECT_EQ(CreateRig(0, 0, "loop"), -4);
  EXPECT_NE(errors.find("failed create ProcessOrderList."), std::string::npos) << errors;
  EXPECT_NE(errors.find("---------[PartsList]----------"), std::string::npos);
}

TEST_F(RigPlacementTest, DepthsCountDownThroughTheParentChain) {
  Begin();
  CObjInstance* data = MakeRig("stack", {{-4}, {0}, {1}}, {{0, 4}});
  SetKey(data, 1, 0, 0, {{instance::mot_order, 5}});
  SetKey(data, 2, 0, 0, {{instance::mot_order, 2}});
  CObjInstance* a = Rig(CreateRig(0, 0, "stack"));
  ASSERT_DOUBLE_EQ(a->depth, -1000);
  Run(cvx_Script_setupPartsDrawOrder, a);
  EXPECT_EQ(Part(a, 0)->depth, -1000);
  EXPECT_EQ(Part(a, 1)->depth, -1005);
  EXPECT_EQ(Part(a, 2)->depth, -1007);
}

// A limp part whose tip hangs straight below its pivot: Angle 270, and on a
// refresh update image_angle 270 + 90 = 360.
TEST_F(RigPlacementTest, ALimpPartTakesItsAngleFromItsMassPoints) {
  Begin();
  MakeRig("one", {{}}, {{0, 4}});
  CObjInstance* a = Rig(CreateRig(100, 200, "one"));
  CObjInstance* p = Part(a, 0);
  Slot(p, instance::IsRagDoll) = 1;
  CObjInstance* pivot = Rig(N(p, instance::RagDollPoint));
  CObjInstance* tip = Rig(N(p, instance::RagDollPointTip));
  Slot(pivot, instance::PosX) = 100, Slot(pivot, instance::PosY) = 200;
  Slot(tip, instance::PosX) = 100, Slot(tip, instance::PosY) = 232;
  Slot(a, instance::MotionSkipFrameCounter) = 0;
  Slot(a, instance::MotionSkipFrame) = 2;
  Run(cvx_Script_finalizePartPosition, a, a->id);
  EXPECT_DOUBLE_EQ(N(p, instance::Angle), 270);
  EXPECT_FLOAT_EQ(p->imageAngle, 360);
  // Not a refresh update: the drawn angle stays.
  Slot(p, instance::DrawAngle) = 5;
  Slot(a, instance::MotionSkipFrameCounter) = 1;
  Run(cvx_Script_finalizePartPosition, a, a->id);
  EXPECT_DOUBLE_EQ(N(p, instance::DrawAngle), 5);
  EXPECT_DOUBLE_EQ(N(p, instance::Angle), 270);
}

}  // namespace
