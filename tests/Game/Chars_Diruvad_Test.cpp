// The second character's controller on a stand-in rig (an instance without
// events that carries the rig's fields): the set-up's motion numbers, the
// movement by motion and the motion hand-overs of the motion event.
#include <algorithm>

#include "Characters/Chars_Nem.h"
#include "Game/Chars_TestSupport.h"

using namespace cvx;
using namespace game;

namespace {

class CharsDiruvadTest : public CharsControllerTest {
 protected:
  void SetUp() override {
    CharsControllerTest::SetUp();
    Bind(object::objDiruvadController);
  }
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
    Put(r.motion);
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
    Put(r.motion, r.key);
    Slot(rig, instance::MotionEnd) = r.end;
    Slot(rig, instance::isAir) = r.air;
    Slot(rig, instance::Frip) = r.frip;
    Slot(ctrl, instance::JumpCounter) = 1;
    Slot(rig, instance::yspeed) = r.ys;
    EXPECT_EQ(Motion(), r.log);
    EXPECT_EQ(N(rig, instance::xspeed), r.xsAfter);
  }
  // While a change blends no case runs.
  Put(2);
  Slot(rig, instance::isAir) = 1;
  Slot(rig, instance::ChangeMotCount) = 0;
  EXPECT_TRUE(Motion().empty());
  // A stand motion's number as a 32-bit integer matches no case; a real
  // within the tolerance does.
  Put(2);
  Slot(rig, instance::isAir) = 1;
  ScriptValue whole{};
  Value_SetInt32(&whole, 2);
  Slot(rig, instance::MotNum) = whole;
  EXPECT_TRUE(Motion().empty());
  Slot(rig, instance::MotNum) = 2 + 5e-11;
  EXPECT_EQ(Motion(), Log{"reserveChangeMotion(6, 0, 2)"});
  // Without a rig nothing changes.
  Slot(ctrl, instance::CtrlTarget) = -4;
  Slot(ctrl, instance::JumpCounter) = 2;
  Motion();
  EXPECT_EQ(N(ctrl, instance::JumpCounter), 2);
}

TEST_F(CharsDiruvadTest, AttackStrikesOnceAtItsKey) {
  // Three rigs of the enemies' side inside the first attack's box (x - 150 to x - 50).
  std::vector<CObjInstance*> victims;
  for (double vx : {360.0, 400.0, 440.0}) {
    CObjInstance* v = Make(vx, 300, object::objDoll);
    Slot(v, instance::Team) = 0;
    Slot(v, instance::HP) = 100;
    Slot(v, instance::IsActiveCollision) = 1;
    Slot(v, instance::DamageMotion) = game::c_NULL;
    Slot(v, instance::DeadMotion) = game::c_NULL;
    victims.push_back(v);
  }
  Slot(rig, instance::Team) = 1;
  struct Row {
    const char* what;
    double motion, key, keyFrame, left, frip;
    double xsAfter;
    int strikes;
  };
  const Row rows[] = {
      {"attack 0, key 2 entered, moving", 10, 2, 1, 1, 1, -30, 1},
      {"attack 0, key 2 entered, still", 10, 2, 1, 0, 1, -20, 1},
      {"attack 0, later step of key 2", 10, 2, 0, 0, 1, -6, 0},
      {"attack 4, key 4 facing right", 14, 4, 0, 0, -1, -2, 0},
      {"attack 3, key 3 later: speed kept", 13, 3, 0, 0, 1, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Put(r.motion, r.key);
    Slot(rig, instance::KeyFrame) = r.keyFrame;
    Slot(rig, instance::Frip) = r.frip;
    Slot(ctrl, instance::left) = r.left;
    const Log log = Motion();
    EXPECT_EQ(N(rig, instance::xspeed), r.xsAfter);
    int slash = 0, hits = 0, bursts = 0;
    for (const std::string& l : log) {
      slash += l == "createParticle(420, 300, 14, 1, 7, -99999)";
      hits += l == "collision_attack_rect(400, 300, 100, 64, 25, -10, 0)";
      bursts += l == "CommonAttackHitEffect(400, 300)";
    }
    EXPECT_EQ(slash, r.strikes);
    EXPECT_EQ(hits, r.strikes);
    EXPECT_EQ(bursts, r.strikes);  // one burst for three victims
    if (r.strikes) { EXPECT_NE(std::find(log.begin(), log.end(), "create objWind (400, 300)"), log.end()); }
  }
  for (CObjInstance* v : victims) EXPECT_EQ(N(v, instance::HP), 50);
  // The end hands back to standing.
  Put(11, 5);
  Slot(rig, instance::MotionEnd) = 1;
  EXPECT_EQ(Motion(), Log{"reserveChangeMotion(0, 0, 1)"});
}

TEST_F(CharsDiruvadTest, KeyOperationChoosesTheNextMotion) {
  struct Row {
    const char* what;
    double motion, left, up, b1, dbl, air, change, key, keyFrame, combo;
    Log log;
  };
  const Row rows[] = {
      {"stand, nothing", 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, {}},
      {"stand, double tap beats b1", 0, 2, 0, 2, 1, 0, -1, 0, 0, 0,
       {"reserveChangeMotion(7, 0, 1)", "reserveChangeMotion(10, 0, 1)"}},
      {"stand, left and b1: run first", 1, 1, 0, 2, 0, 0, -1, 0, 0, 0,
       {"reserveChangeMotion(4, 0, 1)", "reserveChangeMotion(10, 0, 1)"}},
      {"stand in the air, up pushed", 2, 0, 2, 0, 0, 1, -1, 0, 0, 0, {"reserveChangeMotion(5, 0, 2)"}},
      {"stand in the air", 3, 0, 0, 0, 0, 1, -1, 0, 0, 0, {"reserveChangeMotion(6, 0, 2)"}},
      {"double tap in attack 2: no dash", 12, 1, 0, 0, 1, 0, 0, 0, 0, 0, {}},
      {"double tap while rising", 5, 1, 0, 0, 1, 1, 0, 0, 0, 0, {"reserveChangeMotion(8, 0, 1)"}},
      {"attack 0 links past key 3", 10, 0, 0, 0, 0, 0, -1, 4, 1, 1, {"reserveChangeMotion(11, 0, 1)"}},
      {"attack 0, no new key", 10, 0, 0, 0, 0, 0, -1, 4, 0, 1, {}},
      {"attack 0, link beats the cancel", 10, 1, 0, 0, 0, 0, -1, 5, 1, 1,
       {"reserveChangeMotion(11, 0, 1)", "reserveChangeMotion(4, 0, 3)"}},
      {"attack 2 chains at key 6", 12, 0, 0, 0, 0, 0, -1, 6, 1, 1, {"reserveChangeMotion(13, 0, 1)"}},
      {"attack 2, key 7: no chain", 12, 0, 0, 0, 0, 0, -1, 7, 1, 1, {}},
      {"attack 2 cancels past key 9", 12, 1, 0, 0, 0, 0, -1, 10, 1, 0, {"reserveChangeMotion(4, 0, 3)"}},
      {"attack 3 starts attack 4 at key 1", 13, 0, 0, 0, 0, 0, -1, 5, 1, 1, {"reserveChangeMotion(14, 1, 1)"}},
      {"attack 4 cancels with 6", 14, 1, 0, 0, 0, 0, -1, 11, 1, 1, {"reserveChangeMotion(4, 0, 6)"}},
      {"run stops", 4, 0, 0, 0, 0, 0, -1, 0, 0, 0, {"reserveChangeMotion(1, 0, 2)"}},
      {"dash stops", 7, 0, 0, 0, 0, 0, -1, 0, 0, 0, {"reserveChangeMotion(0, 0, 2)"}},
      {"dash jumps", 7, 1, 2, 0, 0, 0, -1, 0, 0, 0, {"reserveChangeMotion(8, 0, 2)"}},
      {"falling, up on landing", 6, 1, 2, 0, 0, 0, -1, 0, 0, 0,
       {"reserveChangeMotion(5, 0, 2)", "reserveChangeMotion(4, 0, 1)"}},
      {"dash fall lands moving", 9, 1, 0, 0, 0, 0, -1, 0, 0, 0, {"reserveChangeMotion(7, 0, 1)"}},
      {"blending: no second switch", 0, 1, 0, 2, 0, 0, 0.5, 0, 0, 0, {}},
      {"a hit motion: nothing", 15, 1, 2, 2, 1, 0, -1, 0, 0, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Put(r.motion, r.key);
    Slot(rig, instance::KeyFrame) = r.keyFrame;
    Slot(ctrl, instance::left) = r.left;
    Slot(ctrl, instance::up) = r.up;
    Slot(ctrl, instance::b1) = r.b1;
    Slot(ctrl, instance::down) = 0;
    Slot(ctrl, instance::DoubleLeft) = r.dbl;
    Slot(ctrl, instance::DoubleRight) = 0;
    Slot(rig, instance::isAir) = r.air;
    Slot(rig, instance::ChangeMotCount) = r.change;
    Slot(rig, instance::Combo) = r.combo;
    Listen();
    User(ctrl, 0);
    EXPECT_EQ(s_log, r.log);
    chars::g_trace = nullptr;
  }
  // Combo: cleared where a blend runs out, set by a push in the same step;
  // IsThrough only while down is held.
  Put(0);
  Slot(rig, instance::ChangeMotCount) = 0;
  Slot(rig, instance::Combo) = 1;
  Slot(ctrl, instance::b1) = 0;
  Slot(ctrl, instance::down) = 1;
  User(ctrl, 0);
  EXPECT_EQ(N(rig, instance::Combo), 0);
  EXPECT_EQ(N(rig, instance::IsThrough), 1);
  Slot(ctrl, instance::b1) = 2;
  Slot(ctrl, instance::down) = 2;
  User(ctrl, 0);
  EXPECT_EQ(N(rig, instance::Combo), 1);
  EXPECT_EQ(N(rig, instance::IsThrough), 0);
}

}  // namespace
