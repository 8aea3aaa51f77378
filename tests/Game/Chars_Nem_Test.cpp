// The first character's controller on a stand-in rig (an instance without
// events that carries the rig's fields): the set-up, the movement by
// motion, the key operation's requests and the key-action chain as an
// ordered log of spawns, sounds, script calls and motion requests.
#include "Characters/Chars_Nem.h"
#include "Game/Chars_TestSupport.h"

using namespace cvx;
using namespace game;

namespace {

class CharsNemTest : public CharsControllerTest {
 protected:
  void SetUp() override {
    CharsControllerTest::SetUp();
    Bind(object::objNemController);
    Reset();
  }
  // Put with the motion named by its field of the rig.
  void Reset(int32_t motion = instance::_STAND0, double key = 0, double keyFrame = 0) {
    Put(N(rig, motion), key, keyFrame);
  }
};

TEST_F(CharsNemTest, SetUpNumbersTheRigsMotions) {
  EXPECT_EQ(N(rig, instance::_STAND0), 0);
  EXPECT_EQ(N(rig, instance::_RUN), 4);
  EXPECT_EQ(N(rig, instance::_DASHATTACK), 15);
  EXPECT_EQ(N(rig, instance::_BINDED_ZUTUKI), 21);
  EXPECT_EQ(N(ctrl, instance::_RUN), 0);  // the controller holds none
  EXPECT_EQ(N(ctrl, instance::MagicCircle), -4);
  EXPECT_EQ(N(ctrl, instance::EVENT_SETUP), 15);
  // Without a target the set-up stores nothing.
  CObjInstance* lone = Make(0, 0, object::objNemController);
  CObjInstance* other = Make(0, 0, object::objRadar);
  User(lone, 15);
  EXPECT_EQ(N(other, instance::_RUN), 0);
}

TEST_F(CharsNemTest, MovementByMotion) {
  struct Row {
    const char* what;
    int32_t motion;
    double left, right, up, air, jumps, xs;
    double xsAfter, frip, ysAfter, jumpsAfter, dy;
  };
  using namespace instance;
  const Row rows[] = {
      {"dash, both keys: left wins", _DASH, 1, 1, 0, 0, 0, 0, -12, 1, 0, 0, 0},
      {"dash right", _DASH, 0, 2, 0, 0, 0, 0, 12, -1, 0, 0, 0},
      {"dash jump", _DASH, 0, 0, 2, 0, 0, 8, 2, 1, -19, 1, -1},
      {"run left", _RUN, 3, 0, 0, 0, 0, 0, -7, 1, 0, 0, 0},
      {"run, no key: brake to a quarter", _RUN, 0, 0, 0, 0, 0, 8, 2, 1, 0, 0, 0},
      {"stand, up pushed on the ground", _STAND0, 0, 0, 2, 0, 5, 0, 0, 1, -17, 1, -1},
      {"stand, up held: no jump", _STAND0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0},
      {"second jump in the air", _JUMPUP, 0, 0, 2, 1, 1, 0, 0, 1, -17, 2, -1},
      {"third jump in the air: none", _JUMPUP, 0, 0, 2, 1, 2, 0, 0, 1, 0, 2, 0},
      {"air jump after walking off", _JUMPDOWN, 0, 0, 2, 1, 0, 0, 0, 1, -17, 1, -1},
      {"light damage never jumps", _DAMAGE_SMALL_FRONT, 0, 0, 2, 0, 0, 8, 2, 1, 0, 0, 0},
      {"attack brakes", _ATTACK2, 1, 0, 0, 0, 0, -20, -5, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset(r.motion);
    Slot(rig, ChangeMotCount) = 1;  // movement only
    Slot(ctrl, left) = r.left;
    Slot(ctrl, right) = r.right;
    Slot(ctrl, up) = r.up;
    Slot(rig, isAir) = r.air;
    Slot(ctrl, JumpCounter) = r.jumps;
    Slot(rig, xspeed) = r.xs;
    Slot(rig, grav) = 0.98;
    Motion();
    EXPECT_EQ(N(rig, xspeed), r.xsAfter);
    EXPECT_EQ(N(rig, Frip), r.frip);
    EXPECT_EQ(N(rig, yspeed), r.ysAfter);
    EXPECT_EQ(N(ctrl, JumpCounter), r.jumpsAfter);
    EXPECT_EQ(rig->y - 300, r.dy);
    EXPECT_EQ(N(rig, grav), 0.8);
  }
}

TEST_F(CharsNemTest, KeyOperationRequests) {
  struct Row {
    const char* what;
    int32_t motion;
    double left, up, down, b1, dbl, air, change, key, keyFrame, combo;
    Log log;
  };
  using namespace instance;
  const Row rows[] = {
      {"stand, nothing", _STAND0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, {}},
      {"stand, double tap: dash first", _STAND0, 2, 0, 0, 0, 1, 0, -1, 0, 0, 0, {"reserveChangeMotion(7, 0, 1)"}},
      {"stand, combo, left, up: attack first",
       _STAND0, 1, 2, 0, 0, 0, 0, -1, 0, 0, 1,
       {"reserveChangeMotion(10, 0, 1)", "reserveChangeMotion(4, 0, 1)", "reserveChangeMotion(5, 0, 2)"}},
      {"stand in the air, up held", _STAND1, 0, 1, 0, 0, 0, 1, -1, 0, 0, 0, {"reserveChangeMotion(6, 0, 2)"}},
      {"stand, left released this step still runs", _STAND0, 3, 0, 0, 0, 0, 0, -1, 0, 0, 0,
       {"reserveChangeMotion(4, 0, 1)"}},
      {"run stops", _RUN, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, {"reserveChangeMotion(1, 0, 2)"}},
      {"landing while moving", _JUMPDOWN, 3, 0, 0, 0, 0, 0, -1, 0, 0, 0, {"reserveChangeMotion(4, 0, 1)"}},
      {"dash jump lands still", _DASHJUMPDOWN, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, {"reserveChangeMotion(0, 0, 1)"}},
      {"combo hands on past key 2", _ATTACK0, 0, 0, 0, 0, 0, 0, -1, 3, 1, 1, {"reserveChangeMotion(11, 0, 1)"}},
      {"no hand-on at key 2", _ATTACK0, 0, 0, 0, 0, 0, 0, -1, 2, 1, 1, {}},
      {"third attack blends in 2", _ATTACK2, 0, 0, 0, 0, 0, 0, -1, 4, 1, 1, {"reserveChangeMotion(13, 0, 2)"}},
      {"charge let go at key 2", _ATTACK4, 0, 0, 0, 0, 0, 0, -1, 2, 1, 0, {"reserveChangeMotion(14, 8, 1)"}},
      {"charge held at key 2", _ATTACK4, 0, 0, 0, 1, 0, 0, -1, 2, 1, 0, {}},
      {"charge repeats key 5", _ATTACK4, 0, 0, 0, 3, 0, 0, -1, 6, 1, 0, {"reserveChangeMotion(14, 5, 1)"}},
      {"a change under way: no second dispatch", _STAND0, 1, 0, 0, 0, 0, 0, 0.5, 0, 0, 1, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset(r.motion, r.key, r.keyFrame);
    Slot(ctrl, left) = r.left;
    Slot(ctrl, up) = r.up;
    Slot(ctrl, down) = r.down;
    Slot(ctrl, b1) = r.b1;
    Slot(ctrl, DoubleLeft) = r.dbl;
    Slot(rig, isAir) = r.air;
    Slot(rig, ChangeMotCount) = r.change;
    Slot(rig, Combo) = r.combo;
    EXPECT_EQ(KeyOperation(), r.log);
  }
  // Charge follows b1 at key 2.
  Reset(_ATTACK4, 2, 1);
  Slot(ctrl, b1) = 2;
  KeyOperation();
  EXPECT_EQ(N(ctrl, Charge), 1);
  // IsThrough only while down is held; Combo set by a push, cleared at a change's end.
  Reset();
  Slot(ctrl, down) = 1;
  Slot(ctrl, b1) = 2;
  Slot(rig, ChangeMotCount) = 0;
  KeyOperation();
  EXPECT_EQ(N(rig, IsThrough), 1);
  EXPECT_EQ(N(rig, Combo), 1);
  Slot(ctrl, down) = 2;
  Slot(ctrl, b1) = 1;
  KeyOperation();
  EXPECT_EQ(N(rig, IsThrough), 0);
  EXPECT_EQ(N(rig, Combo), 0);
}

TEST_F(CharsNemTest, KeyActionChainLog) {
  using namespace instance;
  struct Row {
    const char* what;
    int32_t motion;
    double key, keyFrame, end, frip, left, charge, air, ys;
    Log log;
    double xsAfter;
  };
  const Row rows[] = {
      {"first attack facing left, key held", _ATTACK0, 2, 1, 1, 1, 1, 0, 0, 0,
       {"NemLineAndParticle(40, 0, 340)", "create objNemMagicBullet (460, 300)", "sound sndNemBeam",
        "bolt speed 80 direction 175", "NemMagicBurstMini(428.12, 297.21)", "SwingSound()", "create objWind (400, 300)",
        "reserveChangeMotion(0, 0, 1)"},
       -20},
      {"first attack facing right, no key", _ATTACK0, 2, 1, 0, -1, 0, 0, 0, 0,
       {"NemLineAndParticle(40, 0, 340)", "create objNemMagicBullet (540, 300)", "sound sndNemBeam",
        "bolt speed 80 direction 5", "NemMagicBurstMini(571.88, 297.21)", "SwingSound()", "create objWind (600, 300)"},
       10},
      {"first attack, later step at key 2", _ATTACK0, 2, 0, 0, 1, 0, 0, 0, 0, {}, 0},
      {"second attack facing left", _ATTACK2, 2, 1, 0, 1, 0, 0, 0, 0,
       {"NemLineAndParticle(40, 30, 80)", "create objNemMagicBullet (460, 300)", "sound sndNemBeam",
        "bolt speed 80 direction 170", "NemMagicBurstMini(428.49, 294.44)", "SwingSound()", "create objWind (400, 300)"},
       0},
      {"fourth attack ends in the second stand", _ATTACK3, 4, 0, 1, 1, 0, 0, 0, 0, {"reserveChangeMotion(1, 0, 1)"}, 0},
      {"fifth attack, uncharged key 2", _ATTACK4, 2, 1, 0, 1, 0, 0, 0, 0,
       {"SwingSound()", "NemLineAndParticle(-10, 30, 150)", "create objNemMagicBullet (500, 300)", "sound sndNemBeam",
        "bolt speed 80 direction 171", "NemMagicBurstMini(468.39, 294.99)"},
       0},
      {"fifth attack, charged key 2", _ATTACK4, 2, 1, 0, 1, 0, 1, 0, 0,
       {"SwingSound()", "NemLineAndParticle(-10, 30, 150)"}, 0},
      {"fifth attack, key 5: the circle", _ATTACK4, 5, 1, 0, 1, 0, 1, 0, 0, {"create objNemMagicCircle (420, 268)"}, 0},
      {"dash attack, key 5: the fan", _DASHATTACK, 5, 1, 0, 1, 0, 0, 0, 0,
       {"SwingSound()", "sound sndNemBeam", "create objWind (400, 300)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 110", "NemMagicBurstMini(489.06, 269.93)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 125", "NemMagicBurstMini(481.65, 273.79)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 140", "NemMagicBurstMini(475.49, 279.43)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 155", "NemMagicBurstMini(471.00, 286.48)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 170", "NemMagicBurstMini(468.49, 294.44)"},
       -10},
      {"dash attack, key 6: nothing in the box", _DASHATTACK, 6, 1, 1, 1, 0, 0, 0, 0,
       {"strike 0", "reserveChangeMotion(0, 0, 1)"}, 0},
      {"stand in the air falls", _STAND2, 0, 0, 0, 1, 0, 0, 1, 0, {"reserveChangeMotion(6, 0, 2)"}, 0},
      {"dash in the air falls", _DASH, 0, 0, 0, 1, 0, 0, 1, 0, {"reserveChangeMotion(9, 0, 2)"}, 0},
      {"rise slowed", _JUMPUP, 0, 0, 0, 1, 0, 0, 1, -4.9, {"reserveChangeMotion(6, 0, 7)"}, 0},
      {"rise at exactly -5 goes on", _DASHJUMPUP, 0, 0, 0, 1, 0, 0, 1, -5, {}, 0},
      {"landed: a step sound", _JUMPDOWN, 0, 0, 0, 1, 0, 0, 0, 0, {"sound sndStep00"}, 0},
      {"knocked down, key 5", _DOWN_FRONT, 5, 0, 1, -1, 0, 0, 0, 0, {"reserveChangeMotion(18, 4, 1)"}, -1},
      {"knocked from behind, key 5 has no speed", _DOWN_BACK, 5, 0, 0, 1, 0, 0, 0, 0, {}, 0},
      {"light hit ends standing", _DAMAGE_SMALL_BACK, 2, 0, 1, 1, 0, 0, 0, 0, {"reserveChangeMotion(0, 0, 1)"}, -3},
      {"held: no case", _BINDED_PRESSED, 2, 1, 1, 1, 0, 0, 0, 0, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset(r.motion, r.key, r.keyFrame);
    Slot(rig, MotionEnd) = r.end;
    Slot(rig, Frip) = r.frip;
    Slot(ctrl, left) = r.left;
    Slot(ctrl, Charge) = r.charge;
    Slot(rig, isAir) = r.air;
    Slot(rig, yspeed) = r.ys;
    EXPECT_EQ(Motion(), r.log);
    EXPECT_EQ(N(rig, xspeed), r.xsAfter);
  }
  // No key actions while a change blends in.
  Reset(_ATTACK0, 2, 1);
  Slot(rig, ChangeMotCount) = 0;
  EXPECT_EQ(Motion(), Log{});
}

TEST_F(CharsNemTest, TheCircleLivesUntilKey8AndTheLaserLeavesFromIt) {
  using namespace instance;
  Block(100, 200, 32, 200);  // the wall the laser runs to
  Reset(_ATTACK4, 5, 1);
  Slot(ctrl, Charge) = 1;
  Motion();
  CObjInstance* circle = Instance_Find(ToInt(Slot(ctrl, MagicCircle)));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(N(circle, Frip), 1);
  Reset(_ATTACK4, 7, 1);
  Slot(ctrl, Charge) = 1;
  const Log log = Motion();
  const Log want = {"create objWind (400, 300)", "sound sndNemCanon", "NemMagicBurst(420, 268)", "Quake(5, 5)",
                    "create objNemLaser (420, 268)", "laser width 288 frip 1", "SwingSound()"};
  EXPECT_EQ(log, want);
  EXPECT_FALSE(circle->removed);
  CObjInstance* laser = First(object::objNemLaser);
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->depth, circle->depth);
  Reset(_ATTACK4, 8, 1);
  Motion();
  EXPECT_TRUE(circle->removed);
  EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

}  // namespace
