// The first character's controller on a stand-in rig (an instance without
// events that carries the rig's fields): the set-up, the movement by
// motion, the key operation's requests and the key-action chain as an
// ordered log of spawns, sounds, script calls and motion requests.
#include "Characters/Chars_Nem.h"
#include "Game/Chars_TestSupport.h"

using namespace cvx;
using namespace game;

namespace {

// Works on two instances: rig holds the motion, position and speeds, ctrl the key states, jump
// count and charge. A test puts a state into their slots with Reset and Slot, runs Motion or
// KeyOperation, and compares the returned log and the slots left behind.
class CharsNemTest : public CharsControllerTest {
 protected:
  void SetUp() override {
    CharsControllerTest::SetUp();
    Bind(object::objNemController);
    Reset();
  }
  // Put with the motion named by its field of the rig.
  void Reset(int32_t motion = instance::_STAND0, double key = 0, double keyFrame = 0) {
    // motion is the index of a rig field, not a motion number: Reset(_RUN) reads the 4 stored in
    // that field and puts the rig into motion 4. Passing the number itself would look up an
    // unrelated slot.
    Put(N(rig, motion), key, keyFrame);
  }
};

// Checks that the set-up writes the motion numbers to the rig and not to the controller, whose own
// _RUN stays 0. The log strings further down depend on these numbers, so renumbering a motion
// changes them as well: _RUN as 4 is the 4 in reserveChangeMotion(4, 0, 1).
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
    // Key slots hold 0 for up, 1 for held, 2 for pushed in this step and 3 for released in this
    // step. Running still goes left on a 3, while a jump needs the 2.
    double left, right, up, air, jumps, xs;
    // A Frip of 1 faces left and -1 right. Upward is negative, so a jump leaves -17 in yspeed, but
    // Motion itself moves the rig up by just 1, which is dy.
    double xsAfter, frip, ysAfter, jumpsAfter, dy;
  };
  using namespace instance;
  // Braking keeps a quarter of the speed, 8 to 2 and -20 to -5, and the attack row brakes although
  // left is held. The jump counter starts over on the ground, so 5 becomes 1 after a jump; in the
  // air 1 becomes 2, and at 2 no further jump is given. A dash jump brakes too and rises faster,
  // at -19.
  const Row rows[] = {
      {.what = "dash, both keys: left wins", .motion = _DASH, .left = 1, .right = 1, .up = 0, .air = 0, .jumps = 0,
       .xs = 0, .xsAfter = -12, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "dash right", .motion = _DASH, .left = 0, .right = 2, .up = 0, .air = 0, .jumps = 0, .xs = 0,
       .xsAfter = 12, .frip = -1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "dash jump", .motion = _DASH, .left = 0, .right = 0, .up = 2, .air = 0, .jumps = 0, .xs = 8,
       .xsAfter = 2, .frip = 1, .ysAfter = -19, .jumpsAfter = 1, .dy = -1},
      {.what = "run left", .motion = _RUN, .left = 3, .right = 0, .up = 0, .air = 0, .jumps = 0, .xs = 0,
       .xsAfter = -7, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "run, no key: brake to a quarter", .motion = _RUN, .left = 0, .right = 0, .up = 0, .air = 0, .jumps = 0,
       .xs = 8, .xsAfter = 2, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "stand, up pushed on the ground", .motion = _STAND0, .left = 0, .right = 0, .up = 2, .air = 0,
       .jumps = 5, .xs = 0, .xsAfter = 0, .frip = 1, .ysAfter = -17, .jumpsAfter = 1, .dy = -1},
      {.what = "stand, up held: no jump", .motion = _STAND0, .left = 0, .right = 0, .up = 1, .air = 0, .jumps = 0,
       .xs = 0, .xsAfter = 0, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "second jump in the air", .motion = _JUMPUP, .left = 0, .right = 0, .up = 2, .air = 1, .jumps = 1,
       .xs = 0, .xsAfter = 0, .frip = 1, .ysAfter = -17, .jumpsAfter = 2, .dy = -1},
      {.what = "third jump in the air: none", .motion = _JUMPUP, .left = 0, .right = 0, .up = 2, .air = 1, .jumps = 2,
       .xs = 0, .xsAfter = 0, .frip = 1, .ysAfter = 0, .jumpsAfter = 2, .dy = 0},
      {.what = "air jump after walking off", .motion = _JUMPDOWN, .left = 0, .right = 0, .up = 2, .air = 1, .jumps = 0,
       .xs = 0, .xsAfter = 0, .frip = 1, .ysAfter = -17, .jumpsAfter = 1, .dy = -1},
      {.what = "light damage never jumps", .motion = _DAMAGE_SMALL_FRONT, .left = 0, .right = 0, .up = 2, .air = 0,
       .jumps = 0, .xs = 8, .xsAfter = 2, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "attack brakes", .motion = _ATTACK2, .left = 1, .right = 0, .up = 0, .air = 0, .jumps = 0, .xs = -20,
       .xsAfter = -5, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset(r.motion);
    // A count of 0 or more stands for a change blending in, which keeps Motion's key actions from
    // adding speeds or requests of their own to the movement checked here.
    Slot(rig, ChangeMotCount) = 1;  // movement only
    Slot(ctrl, left) = r.left;
    Slot(ctrl, right) = r.right;
    Slot(ctrl, up) = r.up;
    Slot(rig, isAir) = r.air;
    Slot(ctrl, JumpCounter) = r.jumps;
    Slot(rig, xspeed) = r.xs;
    // Starts off the expected 0.8 so that the last check proves Motion wrote the gravity.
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

// Compares the motion requests KeyOperation makes, in order, with each row's log. An entry reads
// motion number, starting key, blend, so reserveChangeMotion(14, 8, 1) enters the fifth attack at
// its key 8 with a blend of 1.
TEST_F(CharsNemTest, KeyOperationRequests) {
  struct Row {
    const char* what;
    int32_t motion;
    double left, up, down, b1, dbl, air, change, key, keyFrame, combo;
    Log log;
  };
  using namespace instance;
  // A standing rig can ask for several motions in one step: with Combo, left and up set it
  // requests attack 10, run 4 and jump 5 in that order, while a double tap yields the dash alone.
  // The first attack hands on to the next once its key is past 2, so key 3 requests 11 and key 2
  // nothing. In the fifth attack a released button skips from key 2 to key 8, and a button still
  // counting as down at key 6 loops back to key 5.
  const Row rows[] = {
      {.what = "stand, nothing", .motion = _STAND0, .left = 0, .up = 0, .down = 0, .b1 = 0, .dbl = 0, .air = 0,
       .change = -1, .key = 0, .keyFrame = 0, .combo = 0, .log = {}},
      {.what = "stand, double tap: dash first", .motion = _STAND0, .left = 2, .up = 0, .down = 0, .b1 = 0, .dbl = 1,
       .air = 0, .change = -1, .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(7, 0, 1)"}},
      {.what = "stand, combo, left, up: attack first", .motion = _STAND0, .left = 1, .up = 2, .down = 0, .b1 = 0,
       .dbl = 0, .air = 0, .change = -1, .key = 0, .keyFrame = 0, .combo = 1,
       .log = {"reserveChangeMotion(10, 0, 1)", "reserveChangeMotion(4, 0, 1)", "reserveChangeMotion(5, 0, 2)"}},
      {.what = "stand in the air, up held", .motion = _STAND1, .left = 0, .up = 1, .down = 0, .b1 = 0, .dbl = 0,
       .air = 1, .change = -1, .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(6, 0, 2)"}},
      {.what = "stand, left released this step still runs", .motion = _STAND0, .left = 3, .up = 0, .down = 0, .b1 = 0,
       .dbl = 0, .air = 0, .change = -1, .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(4, 0, 1)"}},
      {.what = "run stops", .motion = _RUN, .left = 0, .up = 0, .down = 0, .b1 = 0, .dbl = 0, .air = 0, .change = -1,
       .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(1, 0, 2)"}},
      {.what = "landing while moving", .motion = _JUMPDOWN, .left = 3, .up = 0, .down = 0, .b1 = 0, .dbl = 0, .air = 0,
       .change = -1, .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(4, 0, 1)"}},
      {.what = "dash jump lands still", .motion = _DASHJUMPDOWN, .left = 0, .up = 0, .down = 0, .b1 = 0, .dbl = 0,
       .air = 0, .change = -1, .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(0, 0, 1)"}},
      {.what = "combo hands on past key 2", .motion = _ATTACK0, .left = 0, .up = 0, .down = 0, .b1 = 0, .dbl = 0,
       .air = 0, .change = -1, .key = 3, .keyFrame = 1, .combo = 1, .log = {"reserveChangeMotion(11, 0, 1)"}},
      {.what = "no hand-on at key 2", .motion = _ATTACK0, .left = 0, .up = 0, .down = 0, .b1 = 0, .dbl = 0, .air = 0,
       .change = -1, .key = 2, .keyFrame = 1, .combo = 1, .log = {}},
      {.what = "third attack blends in 2", .motion = _ATTACK2, .left = 0, .up = 0, .down = 0, .b1 = 0, .dbl = 0,
       .air = 0, .change = -1, .key = 4, .keyFrame = 1, .combo = 1, .log = {"reserveChangeMotion(13, 0, 2)"}},
      {.what = "charge let go at key 2", .motion = _ATTACK4, .left = 0, .up = 0, .down = 0, .b1 = 0, .dbl = 0,
       .air = 0, .change = -1, .key = 2, .keyFrame = 1, .combo = 0, .log = {"reserveChangeMotion(14, 8, 1)"}},
      {.what = "charge held at key 2", .motion = _ATTACK4, .left = 0, .up = 0, .down = 0, .b1 = 1, .dbl = 0, .air = 0,
       .change = -1, .key = 2, .keyFrame = 1, .combo = 0, .log = {}},
      {.what = "charge repeats key 5", .motion = _ATTACK4, .left = 0, .up = 0, .down = 0, .b1 = 3, .dbl = 0, .air = 0,
       .change = -1, .key = 6, .keyFrame = 1, .combo = 0, .log = {"reserveChangeMotion(14, 5, 1)"}},
      {.what = "a change under way: no second dispatch", .motion = _STAND0, .left = 1, .up = 0, .down = 0, .b1 = 0,
       .dbl = 0, .air = 0, .change = 0.5, .key = 0, .keyFrame = 0, .combo = 1, .log = {}},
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
  // KeyActionChainLog shows what Charge decides: with 0 the fifth attack fires its bolt at key 2,
  // with 1 it holds the bolt back.
  EXPECT_EQ(N(ctrl, Charge), 1);
  // IsThrough only while down is held; Combo set by a push, cleared at a change's end.
  Reset();
  Slot(ctrl, down) = 1;
  Slot(ctrl, b1) = 2;
  // The count is 0 for both steps, the end of a change. In the first the push sets Combo in spite
  // of that; in the second b1 is merely held, so Combo is cleared.
  Slot(rig, ChangeMotCount) = 0;
  KeyOperation();
  EXPECT_EQ(N(rig, IsThrough), 1);
  EXPECT_EQ(N(rig, Combo), 1);
  // A 2 is a fresh push and not yet held, so IsThrough falls back to 0 for this step.
  Slot(ctrl, down) = 2;
  Slot(ctrl, b1) = 1;
  KeyOperation();
  EXPECT_EQ(N(rig, IsThrough), 0);
  EXPECT_EQ(N(rig, Combo), 0);
}

// Runs Motion once per row and compares what it set off as a whole list, so the sequence of
// spawns, sounds and requests is pinned as well as their values. An attack's spawns and sounds
// fire on the first step of a key: the first attack at key 2 logs seven entries with keyFrame 1
// and none with 0.
TEST_F(CharsNemTest, KeyActionChainLog) {
  using namespace instance;
  struct Row {
    const char* what;
    int32_t motion;
    double key, keyFrame, end, frip, left, charge, air, ys;
    Log log;
    double xsAfter;
  };
  // The rig stands at (500, 300). Facing left, the first attack's bolt starts 40 in front at 460
  // and flies at 180 - 5 = 175; facing right it is 540 and 5. The burst sits 32 further along the
  // bolt's direction: 460 + 32 * cos(175) = 428.12 and 300 - 32 * sin(175) = 297.21. The dash
  // attack's fan steps the direction by 15 from 110 to 170, giving five bolts. A rise turns into a
  // fall once yspeed is above -5, so -4.9 requests motion 6 and exactly -5 does not.
  const Row rows[] = {
      {.what = "first attack facing left, key held", .motion = _ATTACK0, .key = 2, .keyFrame = 1, .end = 1, .frip = 1,
       .left = 1, .charge = 0, .air = 0, .ys = 0,
       .log = {"NemLineAndParticle(40, 0, 340)", "create objNemMagicBullet (460, 300)", "sound sndNemBeam",
        "bolt speed 80 direction 175", "NemMagicBurstMini(428.12, 297.21)", "SwingSound()", "create objWind (400, 300)",
        "reserveChangeMotion(0, 0, 1)"},
       .xsAfter = -20},
      {.what = "first attack facing right, no key", .motion = _ATTACK0, .key = 2, .keyFrame = 1, .end = 0, .frip = -1,
       .left = 0, .charge = 0, .air = 0, .ys = 0,
       .log = {"NemLineAndParticle(40, 0, 340)", "create objNemMagicBullet (540, 300)", "sound sndNemBeam",
        "bolt speed 80 direction 5", "NemMagicBurstMini(571.88, 297.21)", "SwingSound()", "create objWind (600, 300)"},
       .xsAfter = 10},
      {.what = "first attack, later step at key 2", .motion = _ATTACK0, .key = 2, .keyFrame = 0, .end = 0, .frip = 1,
       .left = 0, .charge = 0, .air = 0, .ys = 0, .log = {}, .xsAfter = 0},
      {.what = "second attack facing left", .motion = _ATTACK2, .key = 2, .keyFrame = 1, .end = 0, .frip = 1,
       .left = 0, .charge = 0, .air = 0, .ys = 0,
       .log = {"NemLineAndParticle(40, 30, 80)", "create objNemMagicBullet (460, 300)", "sound sndNemBeam",
        "bolt speed 80 direction 170", "NemMagicBurstMini(428.49, 294.44)", "SwingSound()", "create objWind (400, 300)"},
       .xsAfter = 0},
      {.what = "fourth attack ends in the second stand", .motion = _ATTACK3, .key = 4, .keyFrame = 0, .end = 1,
       .frip = 1, .left = 0, .charge = 0, .air = 0, .ys = 0, .log = {"reserveChangeMotion(1, 0, 1)"}, .xsAfter = 0},
      {.what = "fifth attack, uncharged key 2", .motion = _ATTACK4, .key = 2, .keyFrame = 1, .end = 0, .frip = 1,
       .left = 0, .charge = 0, .air = 0, .ys = 0,
       .log = {"SwingSound()", "NemLineAndParticle(-10, 30, 150)", "create objNemMagicBullet (500, 300)", "sound sndNemBeam",
        "bolt speed 80 direction 171", "NemMagicBurstMini(468.39, 294.99)"},
       .xsAfter = 0},
      {.what = "fifth attack, charged key 2", .motion = _ATTACK4, .key = 2, .keyFrame = 1, .end = 0, .frip = 1,
       .left = 0, .charge = 1, .air = 0, .ys = 0, .log = {"SwingSound()", "NemLineAndParticle(-10, 30, 150)"},
       .xsAfter = 0},
      {.what = "fifth attack, key 5: the circle", .motion = _ATTACK4, .key = 5, .keyFrame = 1, .end = 0, .frip = 1,
       .left = 0, .charge = 1, .air = 0, .ys = 0, .log = {"create objNemMagicCircle (420, 268)"}, .xsAfter = 0},
      {.what = "dash attack, key 5: the fan", .motion = _DASHATTACK, .key = 5, .keyFrame = 1, .end = 0, .frip = 1,
       .left = 0, .charge = 0, .air = 0, .ys = 0,
       .log = {"SwingSound()", "sound sndNemBeam", "create objWind (400, 300)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 110", "NemMagicBurstMini(489.06, 269.93)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 125", "NemMagicBurstMini(481.65, 273.79)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 140", "NemMagicBurstMini(475.49, 279.43)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 155", "NemMagicBurstMini(471.00, 286.48)",
        "create objNemMagicBullet (500, 300)", "bolt speed 80 direction 170", "NemMagicBurstMini(468.49, 294.44)"},
       .xsAfter = -10},
      {.what = "dash attack, key 6: nothing in the box", .motion = _DASHATTACK, .key = 6, .keyFrame = 1, .end = 1,
       .frip = 1, .left = 0, .charge = 0, .air = 0, .ys = 0, .log = {"strike 0", "reserveChangeMotion(0, 0, 1)"},
       .xsAfter = 0},
      {.what = "stand in the air falls", .motion = _STAND2, .key = 0, .keyFrame = 0, .end = 0, .frip = 1, .left = 0,
       .charge = 0, .air = 1, .ys = 0, .log = {"reserveChangeMotion(6, 0, 2)"}, .xsAfter = 0},
      {.what = "dash in the air falls", .motion = _DASH, .key = 0, .keyFrame = 0, .end = 0, .frip = 1, .left = 0,
       .charge = 0, .air = 1, .ys = 0, .log = {"reserveChangeMotion(9, 0, 2)"}, .xsAfter = 0},
      {.what = "rise slowed", .motion = _JUMPUP, .key = 0, .keyFrame = 0, .end = 0, .frip = 1, .left = 0, .charge = 0,
       .air = 1, .ys = -4.9, .log = {"reserveChangeMotion(6, 0, 7)"}, .xsAfter = 0},
      {.what = "rise at exactly -5 goes on", .motion = _DASHJUMPUP, .key = 0, .keyFrame = 0, .end = 0, .frip = 1,
       .left = 0, .charge = 0, .air = 1, .ys = -5, .log = {}, .xsAfter = 0},
      {.what = "landed: a step sound", .motion = _JUMPDOWN, .key = 0, .keyFrame = 0, .end = 0, .frip = 1, .left = 0,
       .charge = 0, .air = 0, .ys = 0, .log = {"sound sndStep00"}, .xsAfter = 0},
      {.what = "knocked down, key 5", .motion = _DOWN_FRONT, .key = 5, .keyFrame = 0, .end = 1, .frip = -1, .left = 0,
       .charge = 0, .air = 0, .ys = 0, .log = {"reserveChangeMotion(18, 4, 1)"}, .xsAfter = -1},
      {.what = "knocked from behind, key 5 has no speed", .motion = _DOWN_BACK, .key = 5, .keyFrame = 0, .end = 0,
       .frip = 1, .left = 0, .charge = 0, .air = 0, .ys = 0, .log = {}, .xsAfter = 0},
      {.what = "light hit ends standing", .motion = _DAMAGE_SMALL_BACK, .key = 2, .keyFrame = 0, .end = 1, .frip = 1,
       .left = 0, .charge = 0, .air = 0, .ys = 0, .log = {"reserveChangeMotion(0, 0, 1)"}, .xsAfter = -3},
      {.what = "held: no case", .motion = _BINDED_PRESSED, .key = 2, .keyFrame = 1, .end = 1, .frip = 1, .left = 0,
       .charge = 0, .air = 0, .ys = 0, .log = {}, .xsAfter = 0},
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
  // Motion, key and first step are those of the first row, so the empty log comes from the count
  // alone.
  Slot(rig, ChangeMotCount) = 0;
  EXPECT_EQ(Motion(), Log{});
}

// Takes the fifth attack through keys 5, 7 and 8 on one rig. The circle made at key 5 is found
// again through its id in the controller's MagicCircle slot, which has to outlast the Resets in
// between.
TEST_F(CharsNemTest, TheCircleLivesUntilKey8AndTheLaserLeavesFromIt) {
  using namespace instance;
  // The wall covers x 100 to 132 and y 200 to 400, which takes in the laser's height of 268. From
  // the circle at 420 to the wall's right side is 420 - 132 = 288, the width expected below.
  Block(100, 200, 32, 200);  // the wall the laser runs to
  Reset(_ATTACK4, 5, 1);
  Slot(ctrl, Charge) = 1;
  Motion();
  CObjInstance* circle = Instance_Find(ToInt(Slot(ctrl, MagicCircle)));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(N(circle, Frip), 1);
  // Putting the rig straight at key 7 skips the steps between. The circle has to be there still,
  // as the laser starts from its place at (420, 268) and shares its depth.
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
