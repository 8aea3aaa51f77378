// The test enemy and the instant-kill trap on the game's own rigs, their
// events run directly (the rigs do not update): the set-up, the step's
// frame, the motion cases with their random draws replayed on a seeded
// generator, and the trap's grab, kill and hold, read from the ordered log
// of script calls and motion requests.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "Game/Chars_Play.h"

void cvx_Object_objTestEnemy_Step_0(CObjInstance** self, CObjInstance** other);

using namespace cvx;
using namespace game;

namespace {

using Log = std::vector<std::string>;

bool Starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
int Count(const Log& log, const char* prefix) {
  return int(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return Starts(s, prefix); }));
}
std::string Req(double m, double k, double d) {
  return "reserveChangeMotion(" + chars::Fmt(m) + ", " + chars::Fmt(k) + ", " + chars::Fmt(d) + ")";
}
Log Requests(const Log& log) {
  Log out;
  for (const std::string& s : log)
    if (Starts(s, "reserveChangeMotion(") || Starts(s, "forceChangeMotion(")) out.push_back(s);
  return out;
}

class CharsEnemyTest : public CharsPlayTest {
 protected:
  void SetUp() override {
    CharsPlayTest::SetUp();
    BeginWithRigs();
    player = Player(200);
    enemy = Make(500, 300, object::objTestEnemy);
    ASSERT_NE(player, nullptr);
    rig = Instance_Find(ToInt(Slot(enemy, instance::MyDoll)));
    ASSERT_NE(rig, nullptr) << errors;
    AtRest(rig, 500, 300, 1, 0);
    AtRest(player, 2000, 300, 1, 1);  // far away
    Slot(player, instance::HP) = 100;
  }
  void Hold(CObjInstance* r, bool held) {
    Slot(r, instance::Binded) = held ? 1 : 0;
    Slot(r, instance::BindCounter) = 0;
    Slot(r, instance::BindCounterMax) = held ? 100 : 0;
  }
  Log StepEnemy(CObjInstance* e = nullptr) {
    Listen();
    CObjInstance* s = e ? e : enemy;
    CObjInstance* o = s;
    cvx_Object_objTestEnemy_Step_0(&s, &o);
    Log out = s_log;
    chars::g_trace = nullptr;
    return out;
  }
  double Draw(double n) { return Num(Fn(vxf_random, n)); }
  double KeyCount() {
    CObjInstance* data = Instance_Find(ToInt(Slot(rig, instance::Data)));
    return Num(Fn(vxf_array_length_2d, Slot(data, instance::mot_step), Slot(rig, instance::MotNum)));
  }
  CObjInstance* player = nullptr;
  CObjInstance* enemy = nullptr;
  CObjInstance* rig = nullptr;
};

TEST_F(CharsEnemyTest, SetUpGivesTheRigItsSideMotionsAndScale) {
  EXPECT_EQ(N(rig, instance::Controller), enemy->id);
  EXPECT_EQ(N(rig, instance::Team), 0);
  const int32_t motions[] = {instance::_WAIT, instance::_WALK,   instance::_TURN,  instance::_DAMAGE,
                             instance::_DEAD, instance::_ATTACK, instance::_PRESS, instance::_ZUTUKI};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(N(rig, motions[i]), i);
  EXPECT_EQ(N(rig, instance::DamageMotion), 3);
  EXPECT_EQ(N(rig, instance::DeadMotion), 4);
  std::vector<double> scales;
  for (int i = 0; i < 6; ++i) {
    CObjInstance* e = Make(700 + 50 * i, 300, object::objTestEnemy);
    const double s = SlotOf(Tgt(Slot(e, instance::MyDoll)), instance::DollScale).operator const ScriptValue&().real;
    EXPECT_GE(s, 0.9);
    EXPECT_LT(s, 1.1);
    scales.push_back(s);
  }
  std::sort(scales.begin(), scales.end());
  EXPECT_NE(scales.front(), scales.back());
  // The enemy ends with its rig.
  Instance_Destroy(rig);
  EXPECT_TRUE(enemy->removed);
}

TEST_F(CharsEnemyTest, FrameDampsOnTheGroundAndMatchesCasesByKind) {
  Slot(rig, instance::ChangeMotCount) = 0;  // blending: frame only
  Slot(rig, instance::xspeed) = 8;
  Slot(rig, instance::IsThrough) = 0;
  EXPECT_TRUE(StepEnemy().empty());
  EXPECT_EQ(N(rig, instance::xspeed), 6);
  EXPECT_EQ(N(rig, instance::IsThrough), 1);
  StepEnemy();
  EXPECT_EQ(N(rig, instance::xspeed), 4.5);
  Slot(rig, instance::isAir) = 1;
  StepEnemy();
  EXPECT_EQ(N(rig, instance::xspeed), 4.5);
  // A motion number of another kind, or none of the eight, runs no case.
  Slot(rig, instance::ChangeMotCount) = -1;
  Slot(rig, instance::isAir) = 0;
  Slot(rig, instance::MotionEnd) = 1;
  Slot(rig, instance::MotNum) = "3";
  EXPECT_TRUE(StepEnemy().empty());
  Elem(Slot(rig, instance::MotNum), 0) = 3;
  EXPECT_TRUE(StepEnemy().empty());
  ScriptValue whole{};
  Value_SetInt32(&whole, 3);  // a 32-bit integer 3 is not the real 3
  Slot(rig, instance::MotNum) = whole;
  EXPECT_TRUE(StepEnemy().empty());
  Slot(rig, instance::MotNum) = 8;
  EXPECT_TRUE(StepEnemy().empty());
  Slot(rig, instance::MotNum) = 3 + 5e-11;  // a real within the tolerance
  EXPECT_EQ(Requests(StepEnemy()), Log{Req(0, 0, 1)});
}

TEST_F(CharsEnemyTest, WaitAndWalkFollowTheDrawOrder) {
  struct Row {
    const char* what;
    double motion, key, playerX, frip, air;
  };
  const Row rows[] = {
      {.what = "wait, far, facing away", .motion = 0, .key = 0, .playerX = 2000, .frip = 1, .air = 0}, {.what = "wait, near", .motion = 0, .key = 0, .playerX = 500,
                                                     .frip = 1, .air = 0},
      {.what = "wait, near, facing it", .motion = 0, .key = 0, .playerX = 500, .frip = -1, .air = 0}, {.what = "walk, far", .motion = 1, .key = 0, .playerX = 2000,
                                                    .frip = 1, .air = 0},
      {.what = "walk, near, key 1", .motion = 1, .key = 1, .playerX = 500, .frip = 1, .air = 0},      {.what = "walk in the air, key 2", .motion = 1, .key = 2,
                                                    .playerX = 2000, .frip = -1, .air = 1},
      {.what = "walk, key 3", .motion = 1, .key = 3, .playerX = 2000, .frip = 1, .air = 0},           {.what = "walk, key 4: speed kept", .motion = 1, .key = 4,
                                                    .playerX = 2000, .frip = 1, .air = 0},
  };
  int turns = 0, presses = 0, attacks = 0;
  for (const Row& r : rows)
    for (double seed = 1; seed <= 25; ++seed) {
      SCOPED_TRACE(std::string(r.what) + " seed " + chars::Fmt(seed));
      AtRest(rig, 500, 300, r.frip, r.motion, r.key);
      Slot(rig, instance::isAir) = r.air;
      Slot(rig, instance::xspeed) = 2;
      Var(player, vxv_x) = r.playerX;
      const bool far = r.playerX > 1000;
      const double face = -1;  // the player is right of the enemy, or at its x
      // The draws of the case, in its order.
      Fn(vxf_random_set_seed, seed);
      Log want;
      double xs = 2 * 0.75;
      if (r.motion == 0) {
        if (far) want.push_back(Req(1, 0, 3));
        if (Draw(100) < 10 && face != r.frip) want.push_back(Req(2, 0, 1)), ++turns;
        if (!far) {
          if (Draw(100) < 30) want.push_back(Req(6, 0, 3)), ++presses;
          else want.push_back(Req(5, 0, 3)), ++attacks;
        }
      } else {
        if (!far || r.air > 0) want.push_back(Req(0, 0, 3));
        if (Draw(100) < 10 && face != r.frip) want.push_back(Req(2, 0, 1)), ++turns;
        const double scale = N(rig, instance::DollScale);
        if (r.key == 0) xs = scale * r.frip * -Draw(3);
        else if (r.key == 2) xs = scale * r.frip * -Draw(1);
        else if (r.key < 4) xs = scale * r.frip * -1;
      }
      Fn(vxf_random_set_seed, seed);
      EXPECT_EQ(Requests(StepEnemy()), want);
      if (r.air == 0 && r.motion == 1) { EXPECT_DOUBLE_EQ(N(rig, instance::xspeed), xs); }
    }
  EXPECT_GT(turns, 0);
  EXPECT_GT(presses, 0);
  EXPECT_GT(attacks, 0);
}

TEST_F(CharsEnemyTest, PunchTurnRecoverAndDeath) {
  using namespace instance;
  // The punch at key 5: the reaction by facing and by game over.
  struct Row {
    const char* what;
    double playerFrip, hp;
    int32_t reaction;
  };
  const Row rows[] = {{"front", -1, 100, _DAMAGE_SMALL_FRONT},
                      {"back", 1, 100, _DAMAGE_SMALL_BACK},
                      {"front, killed", -1, 12, _DOWN_FRONT},
                      {"back, killed", 1, 5, _DOWN_BACK}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    AtRest(rig, 500, 300, 1, 5, 5, 1);
    AtRest(player, 440, 300, r.playerFrip, 0);
    Slot(player, HP) = r.hp;
    Hold(player, false);
    const Log log = StepEnemy();
    EXPECT_EQ(Count(log, "collision_attack_rect(436, 268, 64, 64, 12, 0, -99999)"), 1);
    EXPECT_EQ(Count(log, "Quake(5, 5)"), 1);
    EXPECT_EQ(Requests(log).back(), "forceChangeMotion(" + chars::Fmt(N(player, r.reaction)) + ", 0, 1)");
    EXPECT_EQ(N(player, HP), r.hp - 12);
  }
  // The lunge at key 3; the end of the punch.
  AtRest(rig, 500, 300, -1, 5, 3, 1);
  StepEnemy();
  EXPECT_EQ(N(rig, xspeed), 10);
  AtRest(rig, 500, 300, 1, 5, 4, 0);
  Slot(rig, MotionEnd) = 1;
  EXPECT_EQ(Requests(StepEnemy()), Log{Req(0, 0, 1)});
  // The turn flips once, at the start of its last key.
  AtRest(rig, 500, 300, 1, 2);
  const double last = KeyCount() - 1;
  AtRest(rig, 500, 300, 1, 2, last, 0);
  EXPECT_TRUE(Requests(StepEnemy()).empty());
  AtRest(rig, 500, 300, 1, 2, last, 1);
  EXPECT_EQ(Requests(StepEnemy()), Log{Req(0, 0, 5)});
  EXPECT_EQ(N(rig, Frip), -1);
  // Death: at key count - 2, one quake, two sounds, three bursts, both gone.
  AtRest(rig, 500, 300, 1, 4);
  AtRest(rig, 500, 300, 1, 4, KeyCount() - 2, 0);
  // A sound still playing is not started again.
  const int idle = !Truth(Fn(vxf_audio_is_playing, sound::sndHeavyPunch02)) + !Truth(Fn(vxf_audio_is_playing, sound::sndFluidCrash));
  const Log log = StepEnemy();
  EXPECT_EQ(Count(log, "Quake(4, 1)"), 1);
  EXPECT_EQ(Count(log, "createParticle(500, 300, 13, 50, 10, 30)"), 1);
  EXPECT_EQ(Count(log, "createParticle(500, 300, 13, 80, 10, 30)"), 1);
  EXPECT_EQ(Count(log, "createParticle(500, 300, 9, 3, 7, 24)"), 1);
  EXPECT_EQ(Count(log, "sound "), idle);
  EXPECT_TRUE(rig->removed);
  EXPECT_TRUE(enemy->removed);
}

TEST_F(CharsEnemyTest, HeadButtStrikesAtItsKeysAndReleases) {
  struct Row {
    const char* what;
    double key, keyFrame;
    bool held;
    int strikes;
  };
  const Row rows[] = {
      {"key 12 entered", 12, 1, true, 1},   {"key 13", 13, 1, true, 0},     {"key 3 held on", 3, 0, true, 0},
      {"flag 0.9", 3, 0.9, true, 0},        {"flag 2, key 21", 21, 2, true, 1}, {"key 3 within tolerance", 3 + 5e-11, 1, true, 1},
      {"key 3.5", 3.5, 1, true, 0},         {"let go at key 3", 3, 1, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    AtRest(rig, 500, 300, 1, 7, r.key, r.keyFrame);
    Slot(rig, instance::xspeed) = 4;
    Slot(rig, instance::BindChild) = player->id;
    AtRest(player, 200, 400, -1, N(player, instance::_BINDED_PRESSED));
    Hold(player, r.held);
    const Log log = StepEnemy();
    EXPECT_EQ(Count(log, "collision_attack_rect(436, 268, 64, 64, 12, 3, -99999)"), r.strikes);
    EXPECT_EQ(Count(log, "createParticle(184, 424, 13, 30, 15, 40)"), r.strikes);
    EXPECT_EQ(Count(log, "createParticle(184, 424, 9, 3, 7, 24)"), r.strikes);
    EXPECT_EQ(Count(log, "Quake(15, 3)"), r.strikes);
    int blends = 0;
    for (const std::string& s : log)
      if (Starts(s, "setParticleBlend(")) {
        EXPECT_NE(s.find(", 255, 1183, "), std::string::npos) << s;
        ++blends;
      }
    EXPECT_EQ(blends, 2 * r.strikes);
    EXPECT_EQ(Count(log, "BindEnd("), r.held ? 0 : 1);
    if (!r.held) {
      EXPECT_EQ(N(rig, instance::BindChild), -4);
      EXPECT_EQ(N(rig, instance::ReservedMotNum), 0);
      EXPECT_EQ(N(player, instance::ReservedMotNum), N(player, instance::_STAND0));
      EXPECT_EQ(N(player, instance::ReservedKeyDiff), 3);
    }
  }
  // Facing the other way the box lies on the right.
  AtRest(rig, 500, 300, -1, 7, 3, 1);
  Hold(player, true);
  EXPECT_EQ(Count(StepEnemy(), "collision_attack_rect(564, 268,"), 1);
  // The emitters stand in front of the player's rig.
  int front = 0;
  for (CObjInstance* e : All(object::objParticleEmitter)) front += Num(Var(e, vxv_depth)) == Num(Var(player, vxv_depth)) - 50000;
  EXPECT_GE(front, 2);
}

TEST_F(CharsEnemyTest, PressGrabsAtKeyThreeAndHolds) {
  AtRest(rig, 500, 300, 1, 6, 2, 1);
  StepEnemy();
  EXPECT_EQ(N(rig, instance::xspeed), -10);  // the lunge
  AtRest(rig, 500, 300, 1, 6, 3, 1);
  AtRest(player, 440, 300, -1, 0);
  Hold(player, false);
  const Log log = StepEnemy();
  EXPECT_EQ(Count(log, "BindStart("), 1);
  EXPECT_EQ(Count(log, "Quake(2, 2)"), 1);
  EXPECT_EQ(N(player, instance::BindCounterMax), 30);
  EXPECT_EQ(N(rig, instance::BindChild), player->id);
  EXPECT_EQ(N(rig, instance::BindDis), 60);
  EXPECT_EQ(Num(Var(player, vxv_depth)), Num(Var(rig, vxv_depth)));
  // Holding: the head-butt in 3 of 101, else at the end a loop key 7 to 9.
  int zutuki = 0, loops = 0;
  for (double seed = 1; seed <= 60; ++seed) {
    AtRest(rig, 500, 300, 1, 6, 9, 0);
    Slot(rig, instance::MotionEnd) = 1;
    Slot(player, instance::MotNum) = N(player, instance::_BINDED_PRESSED);
    Fn(vxf_random_set_seed, seed);
    Log want;
    if (Num(Fn(vxf_irandom, 100)) <= 2) {
      want = {Req(7, 0, 3), Req(N(player, instance::_BINDED_ZUTUKI), 0, 3)};
      ++zutuki;
    } else {
      // Both rigs go on from the same key n: the held motion has the keys of
      // the enemy's press.
      const double n = Num(Fn(vxf_irandom, 2)) + 7;
      want = {Req(game::c_NULL, n, 10), Req(game::c_NULL, n, 10)};
      ++loops;
    }
    Fn(vxf_random_set_seed, seed);
    EXPECT_EQ(Requests(StepEnemy()), want) << seed;
  }
  EXPECT_GT(loops, 0);
  // The held motions of the player's rig have the keys the enemy's press and
  // head-butt ask of them (the grab at key 3, the loop over 7 to 9, the
  // head-butt in step with the enemy's).
  const auto keys = [&](CObjInstance* r, int32_t motion) {
    CObjInstance* data = Instance_Find(ToInt(Slot(r, instance::Data)));
    return Num(Fn(vxf_array_length_2d, Slot(data, instance::mot_step), N(r, motion)));
  };
  EXPECT_EQ(keys(player, instance::_BINDED_PRESSED), keys(rig, instance::_PRESS));
  EXPECT_EQ(keys(player, instance::_BINDED_ZUTUKI), keys(rig, instance::_ZUTUKI));
  // Broken free: both back, the player with 0 steps.
  Hold(player, false);
  Slot(player, instance::Binded) = 1;
  AtRest(rig, 500, 300, 1, 6, 8, 0);
  EXPECT_EQ(Count(StepEnemy(), "BindEnd("), 1);
  EXPECT_EQ(N(player, instance::ReservedKeyDiff), 0);
  EXPECT_EQ(N(rig, instance::BindChild), -4);
  (void)zutuki;
}

class CharsTrapTest : public CharsEnemyTest {
 protected:
  void SetUp() override {
    CharsEnemyTest::SetUp();
    trap = Rig(1000, 0);
    ASSERT_NE(trap, nullptr);
    AtRest(trap, 1000, 300, 1, 0);
    ctrl = Make(1000, 300, object::objSokusiWana);
    Slot(trap, instance::Controller) = ctrl->id;
    Slot(ctrl, instance::CtrlTarget) = trap->id;
    Slot(ctrl, instance::IsOperation) = 0;
    User(15);
    Hold(player, false);
    Slot(player, instance::IsActiveCollision) = 1;
  }
  void User(int n) {
    CObjInstance* s = ctrl;
    CObjInstance* o = ctrl;
    EventUser(&s, &o, n);
  }
  Log StepTrap() {
    Listen();
    User(1);
    Log out = s_log;
    chars::g_trace = nullptr;
    return out;
  }
  CObjInstance* trap = nullptr;
  CObjInstance* ctrl = nullptr;
};

TEST_F(CharsTrapTest, GrabsAndKillsInOneStepThenHolds) {
  EXPECT_EQ(N(trap, instance::_WAIT), 0);
  EXPECT_EQ(N(trap, instance::_ZUTUKI), 7);
  EXPECT_EQ(N(ctrl, instance::EVENT_MOTION), 1);
  struct Row {
    const char* what;
    double px, py, team, active;
    bool heldElsewhere, grabbed;
  };
  const Row rows[] = {
      {"far", 2000, 300, 1, 1, false, false},
      {"in the box", 1100, 320, 1, 1, false, true},
      {"in the box, collision off", 1100, 320, 1, 0, false, false},
      {"in the box, same team", 1100, 320, 0, 1, false, false},
      {"in the box, held by another", 1100, 320, 1, 1, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    cvx::Global(global::ForceGameOver) = 0;
    Slot(trap, instance::BindChild) = -4;
    AtRest(player, r.px, r.py, 1, 0);
    Slot(player, instance::HP) = 100;
    Slot(player, instance::Team) = r.team;
    Slot(player, instance::IsActiveCollision) = r.active;
    Hold(player, r.heldElsewhere);
    Slot(trap, instance::xspeed) = 5;
    const Log log = StepTrap();
    EXPECT_EQ(N(trap, instance::xspeed), 0);
    EXPECT_EQ(Count(log, "collision_attack_rect(1000, 300, 256, 64, 0, 0, -99999)"), r.heldElsewhere ? 0 : 1);
    EXPECT_EQ(Num(cvx::Global(global::ForceGameOver)), r.grabbed ? 1 : 0);
    EXPECT_EQ(Count(log, "Quake(2, 2)"), r.grabbed ? 1 : 0);
    EXPECT_EQ(Count(log, "Quake(4, 4)"), 0);
    EXPECT_EQ(N(player, instance::HP), 100);
    if (r.grabbed) {
      EXPECT_EQ(N(trap, instance::BindChild), player->id);
      EXPECT_EQ(N(player, instance::BindCounterMax), 100);
      EXPECT_EQ(N(player, instance::ReservedMotNum), N(player, instance::_BINDED_PRESSED));
      EXPECT_EQ(Num(Var(player, vxv_depth)), Num(Var(trap, vxv_depth)));
    }
  }
  // Holding: the shake (4, 4) in the steps whose draw is below 6, no box test.
  AtRest(player, 1100, 320, 1, 0);
  Slot(player, instance::Team) = 1;
  Slot(player, instance::IsActiveCollision) = 1;
  Hold(player, false);
  StepTrap();
  ASSERT_EQ(N(trap, instance::BindChild), player->id);
  Fn(vxf_random_set_seed, 11);
  int want = 0;
  for (int i = 0; i < 300; ++i)
    if (Draw(100) < 6) {
      ++want;
      Run(cvx_Script_HeavyPunchSound, nullptr);  // its own draw of one of three
    }
  Fn(vxf_random_set_seed, 11);
  int got = 0;
  for (int i = 0; i < 300; ++i) {
    const Log log = StepTrap();
    got += Count(log, "Quake(4, 4)");
    EXPECT_EQ(Count(log, "collision_attack_rect("), 0);
  }
  EXPECT_EQ(got, want);
  EXPECT_GT(got, 5);
  EXPECT_LT(got, 40);
}

class CharsFirstEnemyTest : public CharsPlayTest {
 protected:
  void ExpectPlayWithoutTheEnemyRig(const char* shell, const std::string& why);
};

TEST_F(CharsFirstEnemyTest, SixTestEnemiesAndTheTrapBoundToItsRig) {
  BeginWithRigs();
  Run(cvx_Script_setFirstEnemy, nullptr);
  EXPECT_EQ(Instances(object::objTestEnemy).size(), 6u);
  CObjInstance* trap = Instance_Find(ToInt(Slot(caller, instance::SokushiWana)));
  ASSERT_NE(trap, nullptr) << errors;
  EXPECT_EQ(trap->objectIndex, object::objDoll);
  EXPECT_EQ(trap->x, 5135);
  EXPECT_EQ(N(trap, instance::Team), 0);
  CObjInstance* c = Instance_Find(ToInt(Slot(trap, instance::Controller)));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->objectIndex, object::objSokusiWana);
  EXPECT_EQ(N(c, instance::CtrlTarget), trap->id);
  EXPECT_EQ(N(c, instance::IsOperation), 0);
  // Not operated: it reads no keys and, its rig not on the player's team,
  // never opens the game-over screen.
  cvx::Global(global::ForceGameOver) = 1;
  Fn(vxf_instance_activate_object, trap->id);
  KeyDown(37);
  ASSERT_TRUE(Step());
  EXPECT_EQ(N(c, instance::left), 0);
  EXPECT_TRUE(Instances(object::objGameOver).empty());
}

// Without the "TestEnemy" rig files, or with its motion list cut short of
// the motions the enemies play: one report for the seven rigs asked for
// (six enemies and the trap), no half-made rig, no trap controller, and the
// idle enemies keep the game going. shell runs in a copy of the game's rig
// folders (null: no rigs at all); why is the report's end.
void CharsFirstEnemyTest::ExpectPlayWithoutTheEnemyRig(const char* shell, const std::string& why) {
  BeginWithRigs();
  const std::string root = folder + "/root";
  if (shell) {
    ASSERT_EQ(std::system(("mkdir -p '" + root + "/data' && cp -r '" VX_GAME_CONTENT_DIR "/data/Doll' '" + root +
                           "/data/Doll' && cd '" + root + "/data/Doll' && " + shell)
                              .c_str()),
              0);
  }
  cvx::Global(global::rootDir) = shell ? root.c_str() : folder.c_str();  // no rigs in the folder itself
  const size_t rigs = Instances(object::objDoll).size();
  Run(cvx_Script_setFirstEnemy, nullptr);
  EXPECT_EQ(Instances(object::objTestEnemy).size(), 6u);
  EXPECT_TRUE(Instances(object::objSokusiWana).empty());
  EXPECT_EQ(Instances(object::objDoll).size(), rigs);
  for (CObjInstance* e : Instances(object::objTestEnemy)) EXPECT_EQ(N(e, instance::MyDoll), cvx::noone);
  int reports = 0;
  for (size_t at = errors.find("キャラデータのロードに失敗しています"); at != std::string::npos;
       at = errors.find("キャラデータのロードに失敗しています", at + 1))
    ++reports;
  EXPECT_EQ(reports, 1) << errors;
  EXPECT_NE(errors.find("rig \"TestEnemy\", " + why), std::string::npos) << errors;
  for (CObjInstance* e : Instances(object::objTestEnemy)) Fn(vxf_instance_activate_object, e->id);
  ASSERT_TRUE(Step(3)) << errors;
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("out of bounds"), std::string::npos) << errors;
}

TEST_F(CharsFirstEnemyTest, WithoutTheEnemyRigPlayGoesOn) {
  ExpectPlayWithoutTheEnemyRig(nullptr, "file \"/data/Doll/TestEnemy\": no such folder");
}

TEST_F(CharsFirstEnemyTest, WithTheEnemyMotionListCutAtALineEndPlayGoesOnWithoutIt) {
  ExpectPlayWithoutTheEnemyRig("head -n 5 TestEnemy/motion.dat > cut && mv cut TestEnemy/motion.dat",
                               "file \"/data/Doll/TestEnemy/motion.dat\": it lists 5 motions; the game plays 8");
}

}  // namespace
