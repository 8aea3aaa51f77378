// The rag-doll's springs, integration and angle limits on mass points and
// rigs made in the test.
#include "Game/Game_RigFixture.h"
#include "Object/Object_InstanceLife.h"

namespace {

using namespace cvx;
using namespace game;

class RigRagDollTest : public RigTest {
 protected:
  CObjInstance* Point(double x, double y) {
    CObjInstance* p = Instance_Find(Instance_Create(0, 0, object::objRagDollPoint));
    Slot(p, instance::PosX) = x;
    Slot(p, instance::PosY) = y;
    return p;
  }
  double Acc(CObjInstance* p, int32_t slot, int i) { return Num(Elem(Slot(p, slot), i)); }
};

TEST_F(RigRagDollTest, AStretchedSpringIsClampedAndPushesWithItsFullLength) {
  Begin();
  CObjInstance* a = Point(0, 0);
  CObjInstance* b = Point(72, 0);
  Run(cvx_Script_RagDollSpringProc, nullptr, a->id, b->id, 32, 0.85, 0.4);
  // 72 becomes 48: each end 12 toward the other.
  EXPECT_DOUBLE_EQ(N(a, instance::PosX), 12);
  EXPECT_DOUBLE_EQ(N(b, instance::PosX), 60);
  // The force still comes from 72: (32 - 72) x 0.85 = -34 on b, +34 on a.
  EXPECT_DOUBLE_EQ(Acc(b, instance::posVecFromDiff, 0), -34);
  EXPECT_DOUBLE_EQ(Acc(b, instance::posVecFromSelf, 0), 0);
  EXPECT_DOUBLE_EQ(Acc(a, instance::posVecFromSelf, 0), 34);
  // A weaker spring the same way does not add: only the strongest counts.
  CObjInstance* c = Point(60 + 42, 0);  // 42 from b, rest 32: -8.5 on b's way
  Run(cvx_Script_RagDollSpringProc, nullptr, c->id, b->id, 32, 0.85, 0.4);
  EXPECT_DOUBLE_EQ(Acc(b, instance::posVecFromSelf, 0), 8.5);
  EXPECT_DOUBLE_EQ(Acc(b, instance::posVecFromDiff, 0), -34);
  // The integration takes half of the extremes, then friction and the move;
  // a length of 31.5 leaves no correction.
  Run(cvx_Script_RagDollSpringFinalize, nullptr, 1, a->id, b->id, 60 - 12 - 12.75, 0, 0, 1);
  EXPECT_DOUBLE_EQ(N(b, instance::SpdX), (8.5 - 34) / 2);
  EXPECT_DOUBLE_EQ(N(b, instance::PosX), 60 - 12.75);
  EXPECT_DOUBLE_EQ(Acc(b, instance::posVecFromDiff, 0), 0);
  EXPECT_DOUBLE_EQ(Acc(b, instance::posVecFromSelf, 0), 0);
}

TEST_F(RigRagDollTest, CoincidentPointsAndRateZero) {
  Begin();
  CObjInstance* a = Point(5, 5);
  CObjInstance* b = Point(5, 5);
  Run(cvx_Script_RagDollSpringProc, nullptr, a->id, b->id, 32, 0.85, 0.4);
  EXPECT_DOUBLE_EQ(Acc(b, instance::posVecFromSelf, 0), 0);
  EXPECT_DOUBLE_EQ(N(b, instance::PosX), 5);
  // Rate 0: the speed is gone, the fifth of the length error still moves it.
  CObjInstance* p = Point(50, 0);
  CObjInstance* o = Point(0, 0);
  Slot(p, instance::SpdX) = 7;
  Run(cvx_Script_RagDollSpringFinalize, nullptr, 0, o->id, p->id, 40, 0.98, -90, 0.8);
  EXPECT_DOUBLE_EQ(N(p, instance::SpdX), 0);
  EXPECT_DOUBLE_EQ(N(p, instance::PosX), 48);
}

TEST_F(RigRagDollTest, WindComesFromEveryWindManager) {
  Begin();
  CObjInstance* o = Point(0, 0);
  CObjInstance* p = Point(0, 0);
  Run(cvx_Script_RagDollSpringFinalize, nullptr, 1, o->id, p->id, 0, 0, 0, 1);
  EXPECT_DOUBLE_EQ(N(p, instance::SpdX), 0);
  for (int i = 0; i < 2; ++i) {
    CObjInstance* w = Instance_Find(Instance_Create(0, 0, object::objWindManager));
    Slot(w, instance::CurrentGlobalWindX) = 1;
    Slot(w, instance::CurrentGlobalWindY) = 0;
  }
  double most = 0;
  for (int i = 0; i < 20; ++i) {
    Slot(p, instance::SpdX) = 0;
    Run(cvx_Script_RagDollSpringFinalize, nullptr, 1, o->id, p->id, 0, 0, 0, 1);
    EXPECT_GE(N(p, instance::SpdX), 0);
    EXPECT_LT(N(p, instance::SpdX), 8);
    most = std::max(most, N(p, instance::SpdX));
  }
  EXPECT_GT(most, 4);  // two draws of up to 4 each
}

// A root part limp at 45 degrees up with soft limit 20 and hard limit 30:
// the soft push comes first, the hard limit puts the tip back and stops it.
TEST_F(RigRagDollTest, TheHardLimitWinsOverTheSoftPush) {
  Begin();
  MakeRig("one", {{}}, {{0, 4}});
  CObjInstance* a = Rig(CreateRig(100, 200, "one"));
  CObjInstance* p = Part(a, 0);
  Slot(p, instance::RagDollAngMax) = 20;
  Slot(p, instance::RagDollAngMaxHard) = 30;
  Slot(p, instance::RagDollLength) = 32;
  Slot(p, instance::RagDollDump) = 0.05;
  CObjInstance* pivot = Rig(N(p, instance::RagDollPoint));
  CObjInstance* tip = Rig(N(p, instance::RagDollPointTip));
  Slot(pivot, instance::PosX) = 100, Slot(pivot, instance::PosY) = 200;
  Slot(tip, instance::PosX) = 100 + 20, Slot(tip, instance::PosY) = 200 - 20;
  Slot(tip, instance::SpdX) = 3;
  Run(cvx_Script_RagDollAngleLimit, p, a->id, -4);
  EXPECT_DOUBLE_EQ(N(tip, instance::SpdX), 0);
  EXPECT_DOUBLE_EQ(N(tip, instance::SpdY), 0);
  EXPECT_NEAR(N(tip, instance::PosX), 100 + 32 * std::cos(30 * M_PI / 180), 1e-4);
  EXPECT_NEAR(N(tip, instance::PosY), 200 - 32 * std::sin(30 * M_PI / 180), 1e-4);
  // Only past the soft limit: pushed back, not placed.
  Slot(tip, instance::PosX) = 100 + 32 * std::cos(25 * M_PI / 180);
  Slot(tip, instance::PosY) = 200 - 32 * std::sin(25 * M_PI / 180);
  Run(cvx_Script_RagDollAngleLimit, p, a->id, -4);
  EXPECT_GT(N(tip, instance::SpdY), 0);  // turned back clockwise: down the screen
}

// Limp from creation (motion 0, key 0 marks part 1 limp): its mass points
// start on the pose, not at the room's origin.
TEST_F(RigRagDollTest, PartsLimpAtCreationStartOnThePose) {
  Begin();
  CObjInstance* data = MakeRig("arm", {{-4}, {0}}, {{0, 4}});
  SetKey(data, 1, 0, 0, {{instance::mot_isRagDoll, 1}, {instance::mot_posx, 10}});
  CObjInstance* a = Rig(CreateRig(300, 400, "arm"));
  CObjInstance* p = Part(a, 1);
  CObjInstance* pivot = Rig(N(p, instance::RagDollPoint));
  CObjInstance* tip = Rig(N(p, instance::RagDollPointTip));
  EXPECT_DOUBLE_EQ(N(pivot, instance::PosX), N(p, instance::CurrentPosX));
  EXPECT_DOUBLE_EQ(N(pivot, instance::PosY), 400);
  EXPECT_NEAR(N(tip, instance::PosY), 400 + 32, 1e-4);
  // Its angle is the pose's: hanging straight down is image_angle 0 (360).
  EXPECT_FLOAT_EQ(std::fmod(p->imageAngle, 360), 0);
  for (int i = 0; i < 5; ++i) Update(a);
  EXPECT_DOUBLE_EQ(N(p, instance::IsRagDoll), 1);
  // Back on the motion: the next step puts both points on the pose at rest.
  Slot(p, instance::IsRagDoll) = 0;
  Update(a);
  EXPECT_DOUBLE_EQ(N(pivot, instance::PosX), N(p, instance::PreviousPosX));
  EXPECT_DOUBLE_EQ(N(tip, instance::SpdX), 0);
}

}  // namespace
