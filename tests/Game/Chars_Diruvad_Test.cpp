// The second character's controller on a stand-in rig (an instance without
// events that carries the rig's fields): the set-up's motion numbers, the
// movement by motion and the motion hand-overs of the motion event.
#include <algorithm>

#include "Characters/Chars_Nem.h"
#include "Game/Chars_TestSupport.h"

using namespace cvx;
using namespace game;

namespace {

// Runs the shared controller tests' set-up with this character's controller. The tests set fields
// on the rig and on ctrl, run one event and compare the fields and the recorded calls. Frip is 1
// when facing left and -1 when facing right, so a forward speed has the opposite sign to Frip.
class CharsDiruvadTest : public CharsControllerTest {
 protected:
  void SetUp() override {
    CharsControllerTest::SetUp();
    // Bind comes after the base set-up and picks the controller kind; from here on the tests use
    // rig for the body and ctrl for its controller.
    Bind(object::objDiruvadController);
  }
};

TEST_F(CharsDiruvadTest, SetUpNumbersTwentyOneMotionsWithoutADashAttack) {
  EXPECT_EQ(N(rig, instance::_STAND0), 0);
  EXPECT_EQ(N(rig, instance::_DASHJUMPDOWN), 9);
  // The attacks take 10 to 14 and the damage motions start right after them at 15.
  EXPECT_EQ(N(rig, instance::_ATTACK4), 14);
  EXPECT_EQ(N(rig, instance::_DAMAGE_SMALL_FRONT), 15);
  // The last number is 20, which with 0 makes twenty-one motions.
  EXPECT_EQ(N(rig, instance::_BINDED_ZUTUKI), 20);
  // 0 is also the number of _STAND0, so code that compares a motion with this field would match
  // the first stand motion.
  EXPECT_EQ(N(rig, instance::_DASHATTACK), 0);
  EXPECT_EQ(N(ctrl, instance::JumpCounter), 0);
  EXPECT_EQ(N(ctrl, instance::EVENT_SETUP), 15);
}

TEST_F(CharsDiruvadTest, MovementByMotion) {
  struct Row {
    const char* what;
    // The inputs. Key states are 0 for off, 2 for just pushed, 1 for held and 3 for just released;
    // jumps is the JumpCounter before the event and xs the speed before it.
    double motion, left, right, up, air, jumps, xs;
    // The expected state after the event; dy is the move away from y 300, negative for up.
    double xsAfter, frip, ysAfter, jumpsAfter, dy;
  };
  // Steering sets the speed outright, 8 for the run group and 14 for a dash, and a released key
  // (3) still counts. Without steering the speed drops to a quarter: 14 becomes 3.5 and 8 becomes
  // 2. A jump needs up at 2, sets yspeed to -17 (-19 from a dash) and lifts the rig by 1. On the
  // ground the counter starts over, so 5 becomes 1; in the air 1 becomes 2, and at 2 there is no
  // further jump.
  const Row rows[] = {
      {.what = "dash, both keys: left wins", .motion = 7, .left = 1, .right = 1, .up = 0, .air = 0, .jumps = 0,
       .xs = 0, .xsAfter = -14, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "dash right, released key still steers", .motion = 7, .left = 0, .right = 3, .up = 0, .air = 0,
       .jumps = 0, .xs = 0, .xsAfter = 14, .frip = -1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "dash jump on the ground", .motion = 7, .left = 0, .right = 0, .up = 2, .air = 0, .jumps = 5, .xs = 8,
       .xsAfter = 2, .frip = 1, .ysAfter = -19, .jumpsAfter = 1, .dy = -1},
      {.what = "run left", .motion = 4, .left = 3, .right = 0, .up = 0, .air = 0, .jumps = 0, .xs = 0, .xsAfter = -8,
       .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "jump up is the run group", .motion = 5, .left = 0, .right = 2, .up = 0, .air = 1, .jumps = 0, .xs = 0,
       .xsAfter = 8, .frip = -1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "second jump in the air", .motion = 6, .left = 0, .right = 0, .up = 2, .air = 1, .jumps = 1, .xs = 0,
       .xsAfter = 0, .frip = 1, .ysAfter = -17, .jumpsAfter = 2, .dy = -1},
      {.what = "third jump: none", .motion = 6, .left = 0, .right = 0, .up = 2, .air = 1, .jumps = 2, .xs = 14,
       .xsAfter = 3.5, .frip = 1, .ysAfter = 0, .jumpsAfter = 2, .dy = 0},
      {.what = "stand jumps", .motion = 0, .left = 0, .right = 0, .up = 2, .air = 0, .jumps = 0, .xs = 0, .xsAfter = 0,
       .frip = 1, .ysAfter = -17, .jumpsAfter = 1, .dy = -1},
      {.what = "stand, up held", .motion = 0, .left = 0, .right = 0, .up = 1, .air = 0, .jumps = 0, .xs = 14,
       .xsAfter = 3.5, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "attack brakes only", .motion = 12, .left = 1, .right = 0, .up = 2, .air = 0, .jumps = 0, .xs = -8,
       .xsAfter = -2, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "bound brakes only", .motion = 19, .left = 1, .right = 0, .up = 2, .air = 0, .jumps = 0, .xs = 0,
       .xsAfter = 0, .frip = 1, .ysAfter = 0, .jumpsAfter = 0, .dy = 0},
      {.what = "unknown motion: the default body", .motion = 33, .left = 0, .right = 0, .up = 2, .air = 0, .jumps = 0,
       .xs = 0, .xsAfter = 0, .frip = 1, .ysAfter = -17, .jumpsAfter = 1, .dy = -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The loop sets neither y nor Frip, so the rows rely on Put to start them at y 300 facing
    // left. It has to come first, as the writes below adjust the state it leaves.
    Put(r.motion);
    Slot(rig, instance::ChangeMotCount) = 1;  // movement only
    Slot(ctrl, instance::left) = r.left;
    Slot(ctrl, instance::right) = r.right;
    Slot(ctrl, instance::up) = r.up;
    Slot(rig, instance::isAir) = r.air;
    Slot(ctrl, instance::JumpCounter) = r.jumps;
    Slot(rig, instance::xspeed) = r.xs;
    // With this blend count the motion cases are skipped, so a recorded call here would mean that
    // a hand-over slipped through.
    EXPECT_TRUE(Motion().empty());
    EXPECT_EQ(N(rig, instance::xspeed), r.xsAfter);
    EXPECT_EQ(N(rig, instance::Frip), r.frip);
    EXPECT_EQ(N(rig, instance::yspeed), r.ysAfter);
    EXPECT_EQ(N(ctrl, instance::JumpCounter), r.jumpsAfter);
    EXPECT_EQ(rig->y - 300, r.dy);
    // Gravity is the same for all rows, the unknown motion 33 included.
    EXPECT_EQ(N(rig, instance::grav), 0.9);
  }
}

// Covers the part of the motion event that the movement test shuts off: the speed set at a given
// key, the next motion reserved at an end or an edge, and the landing sound.
TEST_F(CharsDiruvadTest, MotionHandOvers) {
  struct Row {
    const char* what;
    // key is the motion's current key, end goes to MotionEnd, and ys is the vertical speed that
    // the two rising motions test.
    double motion, key, end, air, ys, frip;
    // The calls expected, in order; an empty log means that none may be made.
    Log log;
    double xsAfter;
  };
  // A hit from the front pushes the rig backwards and one from behind pushes it forwards: motion
  // 17 at key 1 gives 12 facing left, and motion 16 at key 2 gives -3. The push fades to 1 and
  // then 0, one key earlier in motion 18 than in 17. Key 1.5 matches no key, so no push is set.
  // Rising hands over to falling above -5: -5 itself stays, -4.9 changes. Landing in 6 or 9 only
  // plays the step sound here; the next motion comes from the key operation tested below.
  const Row rows[] = {
      {.what = "down front, key 1, ended", .motion = 17, .key = 1, .end = 1, .air = 0, .ys = 0, .frip = 1,
       .log = {"reserveChangeMotion(17, 0, 1)"}, .xsAfter = 12},
      {.what = "down front, key 5", .motion = 17, .key = 5, .end = 0, .air = 0, .ys = 0, .frip = -1, .log = {},
       .xsAfter = -1},
      {.what = "down front, key 6", .motion = 17, .key = 6, .end = 0, .air = 0, .ys = 0, .frip = 1, .log = {},
       .xsAfter = 0},
      {.what = "down back, key 4", .motion = 18, .key = 4, .end = 0, .air = 0, .ys = 0, .frip = 1, .log = {},
       .xsAfter = -1},
      {.what = "down back, key 5", .motion = 18, .key = 5, .end = 0, .air = 0, .ys = 0, .frip = 1, .log = {},
       .xsAfter = 0},
      {.what = "small damage front, key 1, facing right", .motion = 15, .key = 1, .end = 0, .air = 0, .ys = 0,
       .frip = -1, .log = {}, .xsAfter = -6},
      {.what = "small damage back ends in the air", .motion = 16, .key = 2, .end = 1, .air = 1, .ys = 0, .frip = 1,
       .log = {"reserveChangeMotion(0, 0, 1)"}, .xsAfter = -3},
      {.what = "small damage, key 1.5", .motion = 15, .key = 1.5, .end = 0, .air = 0, .ys = 0, .frip = 1, .log = {},
       .xsAfter = 0},
      {.what = "stand in the air", .motion = 2, .key = 0, .end = 0, .air = 1, .ys = 0, .frip = 1,
       .log = {"reserveChangeMotion(6, 0, 2)"}, .xsAfter = 0},
      {.what = "stand on the ground", .motion = 2, .key = 0, .end = 0, .air = 0, .ys = 0, .frip = 1, .log = {},
       .xsAfter = 0},
      {.what = "dash off an edge", .motion = 7, .key = 0, .end = 0, .air = 1, .ys = 0, .frip = 1,
       .log = {"reserveChangeMotion(9, 0, 2)"}, .xsAfter = 0},
      {.what = "run off an edge", .motion = 4, .key = 0, .end = 0, .air = 1, .ys = 0, .frip = 1,
       .log = {"reserveChangeMotion(6, 0, 2)"}, .xsAfter = 0},
      {.what = "jump up at -5: not yet", .motion = 5, .key = 0, .end = 0, .air = 1, .ys = -5, .frip = 1, .log = {},
       .xsAfter = 0},
      {.what = "jump up at -4.9", .motion = 5, .key = 0, .end = 0, .air = 1, .ys = -4.9, .frip = 1,
       .log = {"reserveChangeMotion(6, 0, 7)"}, .xsAfter = 0},
      {.what = "dash jump up slowed", .motion = 8, .key = 0, .end = 0, .air = 1, .ys = -4, .frip = 1,
       .log = {"reserveChangeMotion(9, 0, 7)"}, .xsAfter = 0},
      {.what = "landing", .motion = 6, .key = 0, .end = 0, .air = 0, .ys = 0, .frip = 1, .log = {"sound sndStep00"},
       .xsAfter = 0},
      {.what = "dash landing", .motion = 9, .key = 0, .end = 0, .air = 0, .ys = 0, .frip = 1,
       .log = {"sound sndStep00"}, .xsAfter = 0},
      {.what = "still falling", .motion = 9, .key = 0, .end = 0, .air = 1, .ys = 3, .frip = 1, .log = {}, .xsAfter = 0},
      {.what = "bound: no case", .motion = 19, .key = 0, .end = 1, .air = 1, .ys = 0, .frip = 1, .log = {},
       .xsAfter = 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Put(r.motion, r.key);
    Slot(rig, instance::MotionEnd) = r.end;
    Slot(rig, instance::isAir) = r.air;
    // Facing is written after Put, because the sign of the push depends on it.
    Slot(rig, instance::Frip) = r.frip;
    Slot(ctrl, instance::JumpCounter) = 1;
    Slot(rig, instance::yspeed) = r.ys;
    // The whole log is compared, so an extra call fails the row as well as a missing one.
    EXPECT_EQ(Motion(), r.log);
    EXPECT_EQ(N(rig, instance::xspeed), r.xsAfter);
  }
  // While a change blends no case runs.
  Put(2);
  // In the air, motion 2 would reserve motion 6, as in the table; a ChangeMotCount of 0 is what
  // holds it back.
  Slot(rig, instance::isAir) = 1;
  Slot(rig, instance::ChangeMotCount) = 0;
  EXPECT_TRUE(Motion().empty());
  // A stand motion's number as a 32-bit integer matches no case; a real
  // within the tolerance does.
  Put(2);
  Slot(rig, instance::isAir) = 1;
  ScriptValue whole{};
  // Stores the number with an integer kind, in place of the real that the motion number otherwise
  // has.
  Value_SetInt32(&whole, 2);
  Slot(rig, instance::MotNum) = whole;
  EXPECT_TRUE(Motion().empty());
  // Off by 5e-11, so the comparison of reals must accept at least that much difference.
  Slot(rig, instance::MotNum) = 2 + 5e-11;
  EXPECT_EQ(Motion(), Log{"reserveChangeMotion(6, 0, 2)"});
  // Without a rig nothing changes.
  Slot(ctrl, instance::CtrlTarget) = -4;
  // 2 is a value that the event could lower or reset if it still ran its body without a target.
  Slot(ctrl, instance::JumpCounter) = 2;
  Motion();
  EXPECT_EQ(N(ctrl, instance::JumpCounter), 2);
}

// Checks that the strike belongs to the step that enters the key, not to the whole time the key
// lasts, and that one strike reaches all the victims in the box.
TEST_F(CharsDiruvadTest, AttackStrikesOnceAtItsKey) {
  // Three rigs of the enemies' side inside the first attack's box (x - 150 to x - 50).
  std::vector<CObjInstance*> victims;
  // The rig stands at x 500, so the box runs from 350 to 450 and holds all three.
  for (double vx : {360.0, 400.0, 440.0}) {
    CObjInstance* v = Make(vx, 300, object::objDoll);
    // The side must differ from the rig's team, set to 1 below, as a strike passes over its own
    // team.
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
    // keyFrame is 1 in the step that enters the key and 0 in its later steps; left is the key
    // state that adds speed to the lunge.
    double motion, key, keyFrame, left, frip;
    double xsAfter;
    // How many times the slash, the hit and the burst are each expected in one event.
    int strikes;
  };
  // Entering key 2 of attack 0 lunges at 20, or 30 with left held, and strikes; a later step of
  // the same key slows to 6 and must not strike again. In attack 4 a speed of -2 while facing
  // right is a step backwards. Attack 3 leaves the speed alone outside the step that enters key 3.
  const Row rows[] = {
      {.what = "attack 0, key 2 entered, moving", .motion = 10, .key = 2, .keyFrame = 1, .left = 1, .frip = 1,
       .xsAfter = -30, .strikes = 1},
      {.what = "attack 0, key 2 entered, still", .motion = 10, .key = 2, .keyFrame = 1, .left = 0, .frip = 1,
       .xsAfter = -20, .strikes = 1},
      {.what = "attack 0, later step of key 2", .motion = 10, .key = 2, .keyFrame = 0, .left = 0, .frip = 1,
       .xsAfter = -6, .strikes = 0},
      {.what = "attack 4, key 4 facing right", .motion = 14, .key = 4, .keyFrame = 0, .left = 0, .frip = -1,
       .xsAfter = -2, .strikes = 0},
      {.what = "attack 3, key 3 later: speed kept", .motion = 13, .key = 3, .keyFrame = 0, .left = 0, .frip = 1,
       .xsAfter = 0, .strikes = 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Put(r.motion, r.key);
    Slot(rig, instance::KeyFrame) = r.keyFrame;
    Slot(rig, instance::Frip) = r.frip;
    Slot(ctrl, instance::left) = r.left;
    // The event runs once for each row and its log is kept, since a second run could strike again
    // and spoil the HP check at the end.
    const Log log = Motion();
    EXPECT_EQ(N(rig, instance::xspeed), r.xsAfter);
    // Counts rather than searches, so a strike made twice in one event is caught too. The texts
    // must match in full, including the 25 damage and the -10 knock-back.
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
  // Two of the rows strike for 25 each, so 100 becomes 50; a strike in one of the other rows would
  // show here as 25 or less.
  for (CObjInstance* v : victims) EXPECT_EQ(N(v, instance::HP), 50);
  // The end hands back to standing.
  Put(11, 5);
  Slot(rig, instance::MotionEnd) = 1;
  EXPECT_EQ(Motion(), Log{"reserveChangeMotion(0, 0, 1)"});
}

// Covers the controller's user event 0, which turns key states into the next motion: starting a
// run, dash, jump or attack, linking attacks, and cancelling them into a run.
TEST_F(CharsDiruvadTest, KeyOperationChoosesTheNextMotion) {
  struct Row {
    const char* what;
    // dbl goes to DoubleLeft and change to ChangeMotCount, where -1 stands for no blend and 0 or
    // more for one under way.
    double motion, left, up, b1, dbl, air, change, key, keyFrame, combo;
    // Two entries mean that both calls are made, in this order; the row names treat the first as
    // the one that counts.
    Log log;
  };
  // An attack links on when Combo is set and a new key is entered: attack 0 past key 3, attack 2
  // at key 6 but not at 7. A held direction cancels it later, for attack 2 past key 9. Attack 3
  // starts attack 4 at key 1 instead of 0. A blend stops the ordinary switches, as with 0.5, yet
  // the double tap while rising still reserves motion 8 at a count of 0. That tap is ignored in
  // attack 2 and in a hit motion.
  const Row rows[] = {
      {.what = "stand, nothing", .motion = 0, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 0, .change = -1, .key = 0,
       .keyFrame = 0, .combo = 0, .log = {}},
      {.what = "stand, double tap beats b1", .motion = 0, .left = 2, .up = 0, .b1 = 2, .dbl = 1, .air = 0,
       .change = -1, .key = 0, .keyFrame = 0, .combo = 0,
       .log = {"reserveChangeMotion(7, 0, 1)", "reserveChangeMotion(10, 0, 1)"}},
      {.what = "stand, left and b1: run first", .motion = 1, .left = 1, .up = 0, .b1 = 2, .dbl = 0, .air = 0,
       .change = -1, .key = 0, .keyFrame = 0, .combo = 0,
       .log = {"reserveChangeMotion(4, 0, 1)", "reserveChangeMotion(10, 0, 1)"}},
      {.what = "stand in the air, up pushed", .motion = 2, .left = 0, .up = 2, .b1 = 0, .dbl = 0, .air = 1,
       .change = -1, .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(5, 0, 2)"}},
      {.what = "stand in the air", .motion = 3, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 1, .change = -1,
       .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(6, 0, 2)"}},
      {.what = "double tap in attack 2: no dash", .motion = 12, .left = 1, .up = 0, .b1 = 0, .dbl = 1, .air = 0,
       .change = 0, .key = 0, .keyFrame = 0, .combo = 0, .log = {}},
      {.what = "double tap while rising", .motion = 5, .left = 1, .up = 0, .b1 = 0, .dbl = 1, .air = 1, .change = 0,
       .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(8, 0, 1)"}},
      {.what = "attack 0 links past key 3", .motion = 10, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 0,
       .change = -1, .key = 4, .keyFrame = 1, .combo = 1, .log = {"reserveChangeMotion(11, 0, 1)"}},
      {.what = "attack 0, no new key", .motion = 10, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 0, .change = -1,
       .key = 4, .keyFrame = 0, .combo = 1, .log = {}},
      {.what = "attack 0, link beats the cancel", .motion = 10, .left = 1, .up = 0, .b1 = 0, .dbl = 0, .air = 0,
       .change = -1, .key = 5, .keyFrame = 1, .combo = 1,
       .log = {"reserveChangeMotion(11, 0, 1)", "reserveChangeMotion(4, 0, 3)"}},
      {.what = "attack 2 chains at key 6", .motion = 12, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 0, .change = -1,
       .key = 6, .keyFrame = 1, .combo = 1, .log = {"reserveChangeMotion(13, 0, 1)"}},
      {.what = "attack 2, key 7: no chain", .motion = 12, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 0,
       .change = -1, .key = 7, .keyFrame = 1, .combo = 1, .log = {}},
      {.what = "attack 2 cancels past key 9", .motion = 12, .left = 1, .up = 0, .b1 = 0, .dbl = 0, .air = 0,
       .change = -1, .key = 10, .keyFrame = 1, .combo = 0, .log = {"reserveChangeMotion(4, 0, 3)"}},
      {.what = "attack 3 starts attack 4 at key 1", .motion = 13, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 0,
       .change = -1, .key = 5, .keyFrame = 1, .combo = 1, .log = {"reserveChangeMotion(14, 1, 1)"}},
      {.what = "attack 4 cancels with 6", .motion = 14, .left = 1, .up = 0, .b1 = 0, .dbl = 0, .air = 0, .change = -1,
       .key = 11, .keyFrame = 1, .combo = 1, .log = {"reserveChangeMotion(4, 0, 6)"}},
      {.what = "run stops", .motion = 4, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 0, .change = -1, .key = 0,
       .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(1, 0, 2)"}},
      {.what = "dash stops", .motion = 7, .left = 0, .up = 0, .b1 = 0, .dbl = 0, .air = 0, .change = -1, .key = 0,
       .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(0, 0, 2)"}},
      {.what = "dash jumps", .motion = 7, .left = 1, .up = 2, .b1 = 0, .dbl = 0, .air = 0, .change = -1, .key = 0,
       .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(8, 0, 2)"}},
      {.what = "falling, up on landing", .motion = 6, .left = 1, .up = 2, .b1 = 0, .dbl = 0, .air = 0, .change = -1,
       .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(5, 0, 2)", "reserveChangeMotion(4, 0, 1)"}},
      {.what = "dash fall lands moving", .motion = 9, .left = 1, .up = 0, .b1 = 0, .dbl = 0, .air = 0, .change = -1,
       .key = 0, .keyFrame = 0, .combo = 0, .log = {"reserveChangeMotion(7, 0, 1)"}},
      {.what = "blending: no second switch", .motion = 0, .left = 1, .up = 0, .b1 = 2, .dbl = 0, .air = 0,
       .change = 0.5, .key = 0, .keyFrame = 0, .combo = 0, .log = {}},
      {.what = "a hit motion: nothing", .motion = 15, .left = 1, .up = 2, .b1 = 2, .dbl = 1, .air = 0, .change = -1,
       .key = 0, .keyFrame = 0, .combo = 0, .log = {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Put(r.motion, r.key);
    Slot(rig, instance::KeyFrame) = r.keyFrame;
    Slot(ctrl, instance::left) = r.left;
    Slot(ctrl, instance::up) = r.up;
    Slot(ctrl, instance::b1) = r.b1;
    // down and DoubleRight stay off, so the table tries the left side alone.
    Slot(ctrl, instance::down) = 0;
    Slot(ctrl, instance::DoubleLeft) = r.dbl;
    Slot(ctrl, instance::DoubleRight) = 0;
    Slot(rig, instance::isAir) = r.air;
    Slot(rig, instance::ChangeMotCount) = r.change;
    Slot(rig, instance::Combo) = r.combo;
    // Recording starts after the row's fields are written, so s_log holds just what the event
    // calls; clearing the trace below ends it before the next row's set-up.
    Listen();
    User(ctrl, 0);
    EXPECT_EQ(s_log, r.log);
    chars::g_trace = nullptr;
  }
  // Combo: cleared where a blend runs out, set by a push in the same step;
  // IsThrough only while down is held.
  Put(0);
  // A count of 0 with Combo still set is the step in which the blend runs out.
  Slot(rig, instance::ChangeMotCount) = 0;
  Slot(rig, instance::Combo) = 1;
  Slot(ctrl, instance::b1) = 0;
  Slot(ctrl, instance::down) = 1;
  User(ctrl, 0);
  EXPECT_EQ(N(rig, instance::Combo), 0);
  EXPECT_EQ(N(rig, instance::IsThrough), 1);
  // The clearing comes before the push is read, so a push in that same step is kept for the next
  // link.
  Slot(ctrl, instance::b1) = 2;
  // 2 means just pushed; IsThrough needs the held state 1, so it drops back to 0.
  Slot(ctrl, instance::down) = 2;
  User(ctrl, 0);
  EXPECT_EQ(N(rig, instance::Combo), 1);
  EXPECT_EQ(N(rig, instance::IsThrough), 0);
}

}  // namespace
