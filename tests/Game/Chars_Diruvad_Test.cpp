// The second character's controller on a stand-in rig (an instance without
// events that carries the rig's fields): the set-up's motion numbers, the
// movement by motion and the motion hand-overs of the motion event.
#include "Characters/Chars_Nem.h"
#include "Game/Chars_TestSupport.h"

using namespace cvx;
using namespace game;

namespace {

using Log = std::vector<std::string>;

class CharsDiruvadTest : public CharsTest {
 protected:
  void SetUp() override {
    CharsTest::SetUp();
    Begin();
    rig = Make(500, 300, object::objRadar);
    ctrl = Make(500, 300, object::objDiruvadController);
    Slot(ctrl, instance::CtrlTarget) = rig->id;
    Slot(ctrl, instance::IsOperation) = 1;
    User(ctrl, 15);
  }
  void User(CObjInstance* inst, int n) {
    CObjInstance* s = inst;
    CObjInstance* o = inst;
    EventUser(&s, &o, n);
  }
  void Reset(double motion, double key = 0) {
    Slot(rig, instance::MotNum) = motion;
    Slot(rig, instance::KeyNum) = key;
    Slot(rig, instance::KeyFrame) = 0;
    Slot(rig, instance::MotionEnd) = 0;
    Slot(rig, instance::ChangeMotCount) = -1;
    Slot(rig, instance::isAir) = 0;
    Slot(rig, instance::Frip) = 1;
    Slot(rig, instance::xspeed) = 0;
    Slot(rig, instance::yspeed) = 0;
    for (int32_t k : {instance::left, instance::right, instance::up}) Slot(ctrl, k) = 0;
    Slot(ctrl, instance::JumpCounter) = 0;
    Var(rig, vxv_y) = 300;
  }
  Log Motion() {
    Listen();
    User(ctrl, 1);
    Log out = s_log;
    chars::g_trace = nullptr;
    return out;
  }
  CObjInstance* rig = nullptr;
  CObjInstance* ctrl = nullptr;
};

TEST_F(CharsDiruvadTest, SetUpNumbersTwentyOneMotionsWithoutADashAttack) {
  EXPECT_EQ(N(rig, instance::_STAND0), 0);
  EXPECT_EQ(N(rig, instance::_DASHJUMPDOWN), 9);
  EXPECT_EQ(N(rig, instance::_ATTACK4), 14);
  EXPECT_EQ(N(rig, instance::_DAMAGE_SMALL_FRONT), 15);
  EXPECT_EQ(N(rig, instance::_BINDED_ZUTUKI), 20);
  EXPECT_EQ(N(rig, instance::_DASHATTACK), 0);
  EXPECT_EQ(N(ctrl, instance::JumpCounter), 0);
  EXPECT_EQ(N(ctrl, instance::EVENT_SETUP), 15);
}

TEST_F(CharsDiruvadTest, MovementByMotion) {
  struct Row {
    const char* what;
    double motion, left, right, up, air, jumps, xs;
    double xsAfter, frip, ysAfter, jumpsAfter, dy;
  };
  const Row rows[] = {
      {"dash, both keys: left wins", 7, 1, 1, 0, 0, 0, 0, -14, 1, 0, 0, 0},
      {"dash right, released key still steers", 7, 0, 3, 0, 0, 0, 0, 14, -1, 0, 0, 0},
      {"dash jump on the ground", 7, 0, 0, 2, 0, 5, 8, 2, 1, -19, 1, -1},
      {"run left", 4, 3, 0, 0, 0, 0, 0, -8, 1, 0, 0, 0},
      {"jump up is the run group", 5, 0, 2, 0, 1, 0, 0, 8, -1, 0, 0, 0},
      {"second jump in the air", 6, 0, 0, 2, 1, 1, 0, 0, 1, -17, 2, -1},
      {"third jump: none", 6, 0, 0, 2, 1, 2, 14, 3.5, 1, 0, 2, 0},
      {"stand jumps", 0, 0, 0, 2, 0, 0, 0, 0, 1, -17, 1, -1},
      {"stand, up held", 0, 0, 0, 1, 0, 0, 14, 3.5, 1, 0, 0, 0},
      {"attack brakes only", 12, 1, 0, 2, 0, 0, -8, -2, 1, 0, 0, 0},
      {"bound brakes only", 19, 1, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0},
      {"unknown motion: the default body", 33, 0, 0, 2, 0, 0, 0, 0, 1, -17, 1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset(r.motion);
    Slot(rig, instance::ChangeMotCount) = 1;  // movement only
    Slot(ctrl, instance::left) = r.left;
    Slot(ctrl, instance::right) = r.right;
    Slot(ctrl, instance::up) = r.up;
    Slot(rig, instance::isAir) = r.air;
    Slot(ctrl, instance::JumpCounter) = r.jumps;
    Slot(rig, instance::xspeed) = r.xs;
    EXPECT_TRUE(Motion().empty());
    EXPECT_EQ(N(rig, instance::xspeed), r.xsAfter);
    EXPECT_EQ(N(rig, instance::Frip), r.frip);
    EXPECT_EQ(N(rig, instance::yspeed), r.ysAfter);
    EXPECT_EQ(N(ctrl, instance::JumpCounter), r.jumpsAfter);
    EXPECT_EQ(rig->y - 300, r.dy);
    EXPECT_EQ(N(rig, instance::grav), 0.9);
  }
}

TEST_F(CharsDiruvadTest, MotionHandOvers) {
  struct Row {
    const char* what;
    double motion, key, end, air, ys, frip;
    Log log;
    double xsAfter;
  };
  const Row rows[] = {
      {"down front, key 1, ended", 17, 1, 1, 0, 0, 1, {"reserveChangeMotion(17, 0, 1)"}, 12},
      {"down front, key 5", 17, 5, 0, 0, 0, -1, {}, -1},
      {"down front, key 6", 17, 6, 0, 0, 0, 1, {}, 0},
      {"down back, key 4", 18, 4, 0, 0, 0, 1, {}, -1},
      {"down back, key 5", 18, 5, 0, 0, 0, 1, {}, 0},
      {"small damage front, key 1, facing right", 15, 1, 0, 0, 0, -1, {}, -6},
      {"small damage back ends in the air", 16, 2, 1, 1, 0, 1, {"reserveChangeMotion(0, 0, 1)"}, -3},
      {"small damage, key 1.5", 15, 1.5, 0, 0, 0, 1, {}, 0},
      {"stand in the air", 2, 0, 0, 1, 0, 1, {"reserveChangeMotion(6, 0, 2)"}, 0},
      {"stand on the ground", 2, 0, 0, 0, 0, 1, {}, 0},
      {"attack ends", 11, 4, 1, 0, 0, 1, {"reserveChangeMotion(0, 0, 1)"}, 0},
      {"dash off an edge", 7, 0, 0, 1, 0, 1, {"reserveChangeMotion(9, 0, 2)"}, 0},
      {"run off an edge", 4, 0, 0, 1, 0, 1, {"reserveChangeMotion(6, 0, 2)"}, 0},
      {"jump up at -5: not yet", 5, 0, 0, 1, -5, 1, {}, 0},
      {"jump up at -4.9", 5, 0, 0, 1, -4.9, 1, {"reserveChangeMotion(6, 0, 7)"}, 0},
      {"dash jump up slowed", 8, 0, 0, 1, -4, 1, {"reserveChangeMotion(9, 0, 7)"}, 0},
      {"landing", 6, 0, 0, 0, 0, 1, {"sound sndStep00"}, 0},
      {"dash landing", 9, 0, 0, 0, 0, 1, {"sound sndStep00"}, 0},
      {"still falling", 9, 0, 0, 1, 3, 1, {}, 0},
      {"bound: no case", 19, 0, 1, 1, 0, 1, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset(r.motion, r.key);
    Slot(rig, instance::MotionEnd) = r.end;
    Slot(rig, instance::isAir) = r.air;
    Slot(rig, instance::Frip) = r.frip;
    Slot(ctrl, instance::JumpCounter) = 1;
    Slot(rig, instance::yspeed) = r.ys;
    EXPECT_EQ(Motion(), r.log);
    EXPECT_EQ(N(rig, instance::xspeed), r.xsAfter);
  }
  // While a change blends no case runs.
  Reset(2);
  Slot(rig, instance::isAir) = 1;
  Slot(rig, instance::ChangeMotCount) = 0;
  EXPECT_TRUE(Motion().empty());
  // Without a rig nothing changes.
  Slot(ctrl, instance::CtrlTarget) = -4;
  Slot(ctrl, instance::JumpCounter) = 2;
  Motion();
  EXPECT_EQ(N(ctrl, instance::JumpCounter), 2);
}

}  // namespace
