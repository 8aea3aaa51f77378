// The key map, the key states read from injected keys, double taps, grab
// struggling and the game-over test of the controller base. A plain
// objRadar stands in for the controlled rig.
#include "Characters/Chars_KeyMap.h"
#include "Game/Chars_TestSupport.h"

using namespace cvx;
using namespace game;

namespace {

class CharsControllerTest : public CharsTest {
 protected:
  void SetUp() override {
    CharsTest::SetUp();
    Begin();
  }
  // An operated controller bound to a stand-in rig of the player's team.
  CObjInstance* Operated() {
    rig = Make(100, 100, object::objRadar);
    Slot(rig, instance::Team) = 1;
    Slot(rig, instance::HP) = 100;
    Slot(rig, instance::BindCounter) = 0;
    CObjInstance* c = Make(100, 100, object::objControllerBase);
    Slot(c, instance::CtrlTarget) = rig->id;
    Slot(c, instance::IsOperation) = 1;
    cvx::Global(global::PlayerDoll) = rig->id;
    return c;
  }
  void Tap(int32_t key) {
    KeyDown(key);
    ASSERT_TRUE(Step());
    KeyUp(key);
  }
  CObjInstance* rig = nullptr;
};

TEST_F(CharsControllerTest, KeyMapDefaultsAndKeySet) {
  CObjInstance* c = Make(0, 0, object::objControllerBase);
  EXPECT_EQ(Num(Read(cvx::Global(global::key), 12)), 37);
  EXPECT_EQ(Num(Read(cvx::Global(global::key), 31)), 2);
  EXPECT_EQ(Num(Read(cvx::Global(global::key), 6)), 82);  // keymouse_b3 and b4 are both R
  EXPECT_EQ(Num(Read(cvx::Global(global::key), 7)), 82);
  EXPECT_EQ(N(c, instance::controllMode), 1);
  EXPECT_EQ(N(c, instance::CtrlTarget), -4);
  EXPECT_EQ(N(c, instance::EVENT_SETUP), 15);
  EXPECT_EQ(N(c, instance::left), 0);
  struct {
    double index;
    int32_t slot;
    double before;
  } sets[] = {{1.9, instance::keymouse_left, 65}, {0, instance::ctrlMode, 1}, {32, instance::joy_cancel, 2}};
  for (auto s : sets) {
    Run(cvx_Script_KeySet, c, s.index, 7);
    EXPECT_EQ(N(c, s.slot), 7) << s.index;
  }
  Run(cvx_Script_KeySet, c, 33, 9);
  Run(cvx_Script_KeySet, c, -1, 9);
  EXPECT_EQ(N(c, instance::keymouse_left), 7);
  EXPECT_EQ(N(c, instance::joy_cancel), 7);
}

TEST_F(CharsControllerTest, JoystickTransitionsAndStick) {
  // previous state -> input on, input off
  const double table[4][3] = {{0, 2, 0}, {1, 1, 3}, {2, 1, 3}, {3, 2, 0}};
  for (auto& r : table) {
    EXPECT_EQ(Num(Run(cvx_Script_Joy_Onkey, nullptr, r[0])), r[1]) << r[0];
    EXPECT_EQ(Num(Run(cvx_Script_Joy_Offkey, nullptr, r[0])), r[2]) << r[0];
  }
  const struct {
    double reading, dir;
    bool on;
  } stick[] = {{0.5, 1, false}, {0.51, 1, true}, {-0.51, -1, true}, {-0.5, -1, false}, {1, 1, true}, {0, 1, false}};
  for (auto s : stick) EXPECT_EQ(chars::StickOn(s.reading, s.dir), s.on) << s.reading;
}

TEST_F(CharsControllerTest, KeyboardStatesStepByStep) {
  CObjInstance* c = Operated();
  KeyDown(37);
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(c, instance::left), 2);
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(c, instance::left), 1);
  KeyUp(37);
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(c, instance::left), 3);
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(c, instance::left), 0);
  // Mode 0: R drives b3 and b4 together.
  Slot(c, instance::controllMode) = 0;
  KeyDown('R');
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(c, instance::b3), 2);
  EXPECT_EQ(N(c, instance::b4), 2);
  KeyUp('R');
  // A mode outside 0-2 leaves the states alone.
  Slot(c, instance::controllMode) = 3;
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(c, instance::b3), 2);
}

TEST_F(CharsControllerTest, DoubleTapWindow) {
  // Second push 9 steps after the first: a double tap; 10 steps: not.
  for (int gap : {9, 10}) {
    SCOPED_TRACE(gap);
    CObjInstance* c = Operated();
    Tap(37);
    EXPECT_EQ(N(c, instance::DoubleLeft), 0);  // the first push never is
    ASSERT_TRUE(Step(gap - 1));
    Tap(37);
    EXPECT_EQ(N(c, instance::DoubleLeft), gap == 9 ? 1 : 0);
    ASSERT_TRUE(Step());
    EXPECT_EQ(N(c, instance::DoubleLeft), 0);  // one step only
    Instance_Destroy(c);
  }
}

TEST_F(CharsControllerTest, StrugglePushesCountOncePerStep) {
  CObjInstance* c = Operated();
  KeyDown(37);
  KeyDown(38);
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(rig, instance::BindCounter), 1);
  ASSERT_TRUE(Step());  // held keys do not count
  EXPECT_EQ(N(rig, instance::BindCounter), 1);
  KeyUp(37);
  KeyUp(38);
  ASSERT_TRUE(Step());
  Slot(rig, instance::HP) = 0;  // game over: pushes do not count
  Tap(39);
  EXPECT_EQ(N(rig, instance::BindCounter), 1);
  (void)c;
}

TEST_F(CharsControllerTest, GameOverAtHpZeroMakesOneScreen) {
  Operated();
  const struct {
    double hp, force;
    double over;
  } cases[] = {{0, 0, 1}, {0.5, 0, 0}, {-3, 0, 1}, {100, 1, 1}, {100, 0, 0}};
  for (auto k : cases) {
    Slot(rig, instance::HP) = k.hp;
    cvx::Global(global::ForceGameOver) = k.force;
    EXPECT_EQ(Num(Run(cvx_Script_isGameOver, nullptr)), k.over) << k.hp << " " << k.force;
  }
  cvx::Global(global::ForceGameOver) = 0;
  Slot(rig, instance::HP) = 0;
  ASSERT_TRUE(Step(3));
  EXPECT_EQ(Instances(object::objGameOver).size(), 1u);
  // A deactivated player rig is no game over.
  Fn(vxf_instance_deactivate_object, rig->id);
  EXPECT_EQ(Num(Run(cvx_Script_isGameOver, nullptr)), 0);
}

TEST_F(CharsControllerTest, AnUnoperatedControllerReadsNoKeys) {
  CObjInstance* c = Operated();
  Slot(c, instance::IsOperation) = 0.9999;  // the test is exact
  KeyDown(37);
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(c, instance::left), 0);
  EXPECT_EQ(N(rig, instance::BindCounter), 0);
}

}  // namespace
