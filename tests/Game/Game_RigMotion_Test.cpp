// Rig motions: the reservation and the blend to a key, and the motion
// clock's interpolation between keys, on rigs built in the test.
#include "Game/Game_RigFixture.h"

namespace {

using namespace cvx;
using namespace game;

class RigMotionTest : public RigTest {};

// A fresh rig's fields and layer.
TEST_F(RigMotionTest, ANewRigHasItsDefaultsAndItsLayer) {
  Begin();
  MakeRig("one", {{}}, {{0, 4}});
  CObjInstance* a = Rig(CreateRig(100, 200, "one"));
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(N(a, instance::grav), 0.98);
  EXPECT_DOUBLE_EQ(N(a, instance::MotionSkipFrame), 2);
  EXPECT_DOUBLE_EQ(N(a, instance::ReservedMotNum), -99999);
  EXPECT_DOUBLE_EQ(N(a, instance::DamageMotion), -99999);
  EXPECT_DOUBLE_EQ(N(a, instance::BindChild), -4);
  EXPECT_DOUBLE_EQ(N(a, instance::BindParts), -1);
  EXPECT_DOUBLE_EQ(N(a, instance::Team), -1);
  EXPECT_DOUBLE_EQ(N(a, instance::HP), 100);
  EXPECT_EQ(a->maskIndex, sprite::sprMask);
  EXPECT_DOUBLE_EQ(N(a, instance::DollId), 1);
  EXPECT_DOUBLE_EQ(a->depth, -1000);
  CObjInstance* p = Part(a, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->x, 100);
  EXPECT_EQ(p->y, 200);
  // One part: nothing limp, one entry in the process order.
  EXPECT_DOUBLE_EQ(N(p, instance::IsRagDoll), 0);
  EXPECT_EQ(List(Slot(a, instance::ProcessOrderList)).size(), 1u);
}

// Keys at 0, 4, 8 with PosX 0, 40, 0, played from a fresh rig at rate 1.
TEST_F(RigMotionTest, KeysInterpolateWrapAndRaiseTheirFlags) {
  Begin();
  CObjInstance* data = MakeRig("walk", {{}}, {{0, 4, 8}});
  SetKey(data, 0, 0, 1, {{instance::mot_posx, 40}});
  CObjInstance* a = Rig(CreateRig(0, 0, "walk"));
  ASSERT_NE(a, nullptr);
  CObjInstance* p = Part(a, 0);
  const double posX[] = {10, 20, 30, 40, 30, 20, 10, 0, 10};
  const int keyFrame[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int keyNum[] = {1, 1, 1, 1, 2, 2, 2, 2, 1};
  const int motionEnd[] = {0, 0, 0, 0, 0, 0, 1, 1, 0};
  for (int u = 0; u < 9; ++u) {
    Update(a);
    EXPECT_DOUBLE_EQ(N(p, instance::PosX), posX[u]) << "update " << u + 1;
    EXPECT_EQ(N(a, instance::KeyFrame), keyFrame[u]) << "update " << u + 1;
    EXPECT_EQ(N(a, instance::KeyNum), keyNum[u]) << "update " << u + 1;
    EXPECT_EQ(N(a, instance::MotionEnd), motionEnd[u]) << "update " << u + 1;
  }
}

// Rate 0 holds the clock and the pose; a fractional rate reaches a key in
// the first update in which the clock passes it.
TEST_F(RigMotionTest, RateZeroHoldsAndAFractionalRateReachesKeysLate) {
  Begin();
  CObjInstance* data = MakeRig("walk", {{}}, {{0, 4, 8}});
  SetKey(data, 0, 0, 1, {{instance::mot_posx, 40}});
  CObjInstance* a = Rig(CreateRig(0, 0, "walk"));
  CObjInstance* p = Part(a, 0);
  Update(a);  // key 0 reached, PosX 10
  Slot(a, instance::MotionPlaySpeed) = 0;
  for (int i = 0; i < 3; ++i) Update(a);
  EXPECT_DOUBLE_EQ(N(p, instance::PosX), 10);
  EXPECT_DOUBLE_EQ(N(a, instance::Step), 1);
  EXPECT_DOUBLE_EQ(N(a, instance::MotionSkipFrameCounter), 3);
  Slot(a, instance::MotionPlaySpeed) = 0.5;
  int reached = 0;
  for (int u = 1; u <= 8 && !reached; ++u) {
    Update(a);
    if (N(a, instance::KeyFrame) == 1) reached = u;
  }
  // Step 1 + 0.5 per update stands at 4 before the seventh update (4 + 0.5 > 4).
  EXPECT_EQ(reached, 7);
  EXPECT_DOUBLE_EQ(N(a, instance::Step), 4.5);
  EXPECT_DOUBLE_EQ(N(p, instance::PosX), 40 - 5);
}

// A draw-update interval of 0 never refreshes the drawn pose.
TEST_F(RigMotionTest, AnIntervalOfZeroNeverRefreshes) {
  Begin();
  CObjInstance* data = MakeRig("walk", {{}}, {{0, 4, 8}});
  SetKey(data, 0, 0, 1, {{instance::mot_posx, 40}});
  for (int k = 0; k < 3; ++k) Elem(Slot(data, instance::mot_skip), 0, k) = 0;
  CObjInstance* a = Rig(CreateRig(0, 0, "walk"));
  CObjInstance* p = Part(a, 0);
  for (int i = 0; i < 3; ++i) Update(a);
  EXPECT_DOUBLE_EQ(N(a, instance::IsUpdateDrawParam), 0);
  EXPECT_DOUBLE_EQ(N(p, instance::PosX), 30);
  EXPECT_DOUBLE_EQ(N(p, instance::DrawPosX), 0);
}

// A motion of one key heads for a key that is not there.
TEST_F(RigMotionTest, AOneKeyMotionIsAFatalIndexError) {
  Begin();
  MakeRig("still", {{}}, {{0}});
  CObjInstance* a = Rig(CreateRig(0, 0, "still"));
  Update(a);
  EXPECT_NE(errors.find("second index out of bounds request"), std::string::npos) << errors;
}

// The reservation: the first request wins, a forced one overwrites, NULL
// keeps the current value.
TEST_F(RigMotionTest, TheReservationKeepsTheFirstRequestUnlessForced) {
  Begin();
  MakeRig("r", {{}}, {{0, 4}, {0, 4}, {0, 4}});
  CObjInstance* a = Rig(CreateRig(0, 0, "r"));
  struct Case {
    const char* what;
    std::vector<std::pair<bool, std::vector<double>>> calls;  // forced?, (m, k, c)
    double m, k, c;
  };
  const double NUL = -99999;
  const Case cases[] = {
      {"first reserve wins", {{false, {1, 0, 3}}, {false, {2, 1, 5}}}, 1, 0, 3},
      {"force overwrites", {{false, {1, 0, 3}}, {true, {2, 1, 5}}}, 2, 1, 5},
      {"reserve after force", {{true, {2, 1, 5}}, {false, {1, 0, 3}}}, 2, 1, 5},
      {"NULL key and count", {{false, {1, NUL, NUL}}}, 1, 0, 1},
      {"all NULL", {{false, {NUL, NUL, NUL}}}, 0, 0, 1},
      {"forced NULLs", {{true, {NUL, NUL, NUL}}}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    for (int32_t s : {instance::ReservedMotNum, instance::ReservedKeyNum, instance::ReservedKeyDiff})
      Slot(a, s) = NUL;
    for (auto& [forced, v] : c.calls)
      Run(forced ? cvx_Script_forceChangeMotion : cvx_Script_reserveChangeMotion, a, v[0], v[1], v[2]);
    EXPECT_EQ(N(a, instance::ReservedMotNum), c.m) << c.what;
    EXPECT_EQ(N(a, instance::ReservedKeyNum), c.k) << c.what;
    EXPECT_EQ(N(a, instance::ReservedKeyDiff), c.c) << c.what;
  }
  // The update takes it up and empties it.
  Update(a);
  EXPECT_EQ(N(a, instance::ReservedMotNum), NUL);
  EXPECT_EQ(N(a, instance::ChangingMotNum), 0);
}

// The request for another rig: the other motion, the same key and count;
// an other that names no instance reserves for self only.
TEST_F(RigMotionTest, AReservationCanTakeAnotherRigAlong) {
  Begin();
  MakeRig("r", {{}}, {{0, 4}, {0, 4}, {0, 4}});
  CObjInstance* a = Rig(CreateRig(0, 0, "r"));
  CObjInstance* b = Rig(CreateRig(0, 0, "r"));
  Run(cvx_Script_reserveChangeMotionWithOtherDoll, a, 1, 0, 3, -4, 2);
  EXPECT_EQ(N(a, instance::ReservedMotNum), 1);
  EXPECT_EQ(N(b, instance::ReservedMotNum), -99999);
  Slot(a, instance::ReservedMotNum) = -99999;
  Slot(a, instance::ReservedKeyNum) = -99999;
  Slot(a, instance::ReservedKeyDiff) = -99999;
  Run(cvx_Script_reserveChangeMotionWithOtherDoll, a, 1, 0, 3, b->id, 2);
  EXPECT_EQ(N(a, instance::ReservedMotNum), 1);
  EXPECT_EQ(N(b, instance::ReservedMotNum), 2);
  EXPECT_EQ(N(b, instance::ReservedKeyDiff), 3);
}

// PosX 30 takes up (motion 2, key 0, count 4) toward 70: 40, 50, 60, 70,
// then the fifth update takes the change over and snaps.
TEST_F(RigMotionTest, ABlendRunsItsCountThenSnapsOntoTheKey) {
  Begin();
  CObjInstance* data = MakeRig("b", {{}}, {{0, 10}, {0, 10}, {0, 5}});
  SetKey(data, 0, 0, 0, {{instance::mot_posx, 30}});
  SetKey(data, 0, 0, 1, {{instance::mot_posx, 30}});
  SetKey(data, 0, 2, 0, {{instance::mot_posx, 70}});
  SetKey(data, 0, 2, 1, {{instance::mot_posx, 120}});
  CObjInstance* a = Rig(CreateRig(0, 0, "b"));
  CObjInstance* p = Part(a, 0);
  Update(a);
  EXPECT_DOUBLE_EQ(N(p, instance::PosX), 30);
  Run(cvx_Script_reserveChangeMotion, a, 2, 0, 4);
  const double posX[] = {40, 50, 60, 70};
  for (int u = 0; u < 4; ++u) {
    Update(a);
    EXPECT_DOUBLE_EQ(N(p, instance::PosX), posX[u]);
    EXPECT_DOUBLE_EQ(N(a, instance::ChangeMotCount), 3 - u);
    EXPECT_DOUBLE_EQ(N(a, instance::MotNum), 0);
  }
  Update(a);
  EXPECT_DOUBLE_EQ(N(a, instance::MotNum), 2);
  EXPECT_DOUBLE_EQ(N(a, instance::KeyFrame), 1);
  EXPECT_DOUBLE_EQ(N(a, instance::KeyNum), 1);
  EXPECT_DOUBLE_EQ(N(p, instance::PosX), 70 + 10);
}

}  // namespace
