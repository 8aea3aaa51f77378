// Rig ids and one rig holding another, on rigs built in the test.
#include "Game/Game_RigFixture.h"

namespace {

using namespace cvx;
using namespace game;

class RigBindTest : public RigTest {};

TEST_F(RigBindTest, IdsComeOutOneZeroTwoAndAreReused) {
  Begin();
  MakeRig("one", {{}}, {{0, 4}});
  double ids[4];
  CObjInstance* rigs[4];
  for (int i = 0; i < 3; ++i) rigs[i] = Rig(CreateRig(0, 0, "one"));
  for (int i = 0; i < 3; ++i) ids[i] = N(rigs[i], instance::DollId);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 0);
  EXPECT_EQ(ids[2], 2);
  EXPECT_EQ(rigs[1]->depth, 0);
  EXPECT_EQ(rigs[2]->depth, -2000);
  Instance_Destroy(rigs[1]);
  EXPECT_EQ(N(Rig(CreateRig(0, 0, "one")), instance::DollId), 0);
  // Ids 0, 1, 2 in use: the highest freed comes back only after a new one.
  Instance_Destroy(rigs[2]);
  EXPECT_EQ(N(Rig(CreateRig(0, 0, "one")), instance::DollId), 3);
  EXPECT_EQ(N(Rig(CreateRig(0, 0, "one")), instance::DollId), 2);
  // Its parts and mass points go with a destroyed rig.
  EXPECT_EQ(Instances(object::objParts).size(), 4u);
  EXPECT_EQ(Instances(object::objRagDollPoint).size(), 8u);
}

TEST_F(RigBindTest, GivingAnIdBackTwiceIsFatal) {
  Begin();
  MakeRig("one", {{}}, {{0, 4}});
  CObjInstance* a = Rig(CreateRig(0, 0, "one"));
  Run(cvx_Script_returnDollId, nullptr, a->id);
  EXPECT_EQ(errors.find("DollIDの返却に失敗しています。"), std::string::npos);
  Run(cvx_Script_returnDollId, nullptr, a->id);
  EXPECT_NE(errors.find("DollIDの返却に失敗しています。"), std::string::npos) << errors;
}

TEST_F(RigBindTest, AHoldLastsUntilTheStrugglesReachTheMaximum) {
  Begin();
  MakeRig("one", {{}}, {{0, 4}, {0, 4}, {0, 4}});
  CObjInstance* holder = Rig(CreateRig(100, 200, "one"));
  CObjInstance* held = Rig(CreateRig(0, 0, "one"));
  CObjInstance* third = Rig(CreateRig(0, 0, "one"));
  EXPECT_EQ(Num(Run(cvx_Script_BindStart, holder, held->id, 30, 1, 2, 0, 1, -1, 60, 0, 1)), 1);
  EXPECT_EQ(Num(Run(cvx_Script_isBinded, nullptr, held->id)), 1);
  EXPECT_EQ(N(holder, instance::ReservedMotNum), 1);
  EXPECT_EQ(N(held, instance::ReservedMotNum), 2);
  // Already held in this step: refused, the first hold intact.
  EXPECT_EQ(Num(Run(cvx_Script_BindStart, third, held->id, 5, 1, 2, 0, 1, -1, 10, 0, 1)), 0);
  EXPECT_EQ(N(third, instance::BindChild), -4);
  EXPECT_EQ(N(held, instance::BindCounterMax), 30);
  for (int i = 0; i < 29; ++i) AddAssign(Slot(held, instance::BindCounter), 1);
  EXPECT_EQ(Num(Run(cvx_Script_isBinded, nullptr, held->id)), 1);
  AddAssign(Slot(held, instance::BindCounter), 1);
  EXPECT_EQ(Num(Run(cvx_Script_isBinded, nullptr, held->id)), 0);
  // Released: both on their own layers, the counters cleared.
  Var(held, vxv_depth) = 5;
  Run(cvx_Script_BindEnd, holder, held->id, 0, 0, 1, 0, 0, 1);
  EXPECT_EQ(holder->depth, -1000);
  EXPECT_EQ(held->depth, 0);
  EXPECT_EQ(N(holder, instance::BindChild), -4);
  EXPECT_EQ(N(held, instance::BindCounter), 0);
  EXPECT_EQ(N(held, instance::BindCounterMax), 0);
  EXPECT_EQ(Num(Run(cvx_Script_isBinded, nullptr, -4)), 0);
}

// The held rig stands off the hold point in room axes, mirrored by the
// holder's facing, and runs its update inside the holder's.
TEST_F(RigBindTest, TheHeldRigIsCarriedAtItsOffset) {
  Begin();
  MakeRig("one", {{}}, {{0, 4}});
  struct Case {
    double frip, dir, bindFrip, x, y, heldFrip;
  };
  const Case cases[] = {
      {.frip = 1, .dir = 0, .bindFrip = 1, .x = 40, .y = 200, .heldFrip = 1}, {.frip = -1, .dir = 0, .bindFrip = 1, .x = 160, .y = 200, .heldFrip = -1}, {.frip = 1, .dir = 90, .bindFrip = 1, .x = 100, .y = 140,
                                                        .heldFrip = 1}, {.frip = 1, .dir = 0, .bindFrip = -1,
                                                                                 .x = 40, .y = 200, .heldFrip = -1},
      {.frip = -1, .dir = 0, .bindFrip = 0, .x = 160, .y = 200, .heldFrip = 1},
  };
  for (const Case& c : cases) {
    CObjInstance* holder = Rig(CreateRig(100, 200, "one"));
    CObjInstance* held = Rig(CreateRig(0, 0, "one"));
    Slot(holder, instance::Frip) = c.frip;
    ASSERT_EQ(Num(Run(cvx_Script_BindStart, holder, held->id, 30, 0, 0, 0, 1, -1, 60, c.dir, c.bindFrip)), 1);
    Slot(held, instance::xspeed) = 9;
    Update(holder);
    EXPECT_NEAR(held->x, c.x, 1e-4) << c.frip << " " << c.dir;
    EXPECT_NEAR(held->y, c.y, 1e-4) << c.frip << " " << c.dir;
    EXPECT_EQ(held->imageAngle, 0);
    EXPECT_EQ(N(held, instance::Frip), c.heldFrip);
    EXPECT_EQ(N(held, instance::xspeed), 0);
    EXPECT_EQ(N(held, instance::StepDone), 1);  // updated inside the holder's update
    Instance_Destroy(holder);
    Instance_Destroy(held);
  }
}

}  // namespace

namespace {

using namespace cvx;
using namespace game;

class RigFrameTest : public RigTest {};

// Through the game loop: a free rig updates in its end step; a held one is
// updated by its holder in the same frame; a paused rig editor stops the
// clock after the placement.
TEST_F(RigFrameTest, FramesUpdateFreeRigsAndCarryHeldOnes) {
  Begin();
  ClearRoom();  // the title would take the End key below as the start of a stage
  MakeRig("one", {{-4, double(sprite::sprMask)}}, {{0, 4}});
  CObjInstance* holder = Rig(CreateRig(100, 200, "one"));
  CObjInstance* held = Rig(CreateRig(500, 500, "one"));
  ASSERT_TRUE(Step(1)) << errors;
  EXPECT_EQ(N(holder, instance::KeyFrame), 1);
  EXPECT_EQ(N(held, instance::StepDone), 1);
  Run(cvx_Script_BindStart, holder, held->id, 30, 0, 0, 0, 1, -1, 60, 0, 1);
  Var(holder, vxv_x) = 300;
  ASSERT_TRUE(Step(1)) << errors;
  EXPECT_EQ(N(held, instance::WaitStep), 1);
  EXPECT_EQ(held->x, 240);
  EXPECT_EQ(Part(held, 0)->x, 240);  // its parts placed in the same frame
  // The rig editor paused: parts placed, the clock held, StepDone left 0.
  AnswerDialogs({"", ""});  // the editor's rig prompts, answered empty
  CObjInstance* editor = Instance_Find(Instance_Create(0, 0, object::objDollEditor));
  Slot(editor, instance::isPlay) = 0;
  const double step = N(holder, instance::Step);
  ASSERT_TRUE(Step(1)) << errors;
  EXPECT_EQ(N(holder, instance::Step), step);
  EXPECT_EQ(N(holder, instance::StepDone), 0);
  // The End key shows the mass points, red at pivots and blue at tips.
  KeyDown(35);
  ASSERT_TRUE(Step(1)) << errors;
  CObjInstance* part = Part(holder, 0);
  CObjInstance* pivot = Rig(N(part, instance::RagDollPoint));
  CObjInstance* tip = Rig(N(part, instance::RagDollPointTip));
  EXPECT_TRUE(pivot->visible && tip->visible);
  EXPECT_EQ(N(pivot, instance::Color), 255);
  EXPECT_EQ(N(tip, instance::Color), 16711680);
  KeyUp(35);
  ASSERT_TRUE(Step(1)) << errors;
  EXPECT_FALSE(pivot->visible);
}

}  // namespace
