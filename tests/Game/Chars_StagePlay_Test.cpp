// The two characters played from input recordings on the game's own
// stage, reached through the title: the first character against the first
// test enemy (with three attack frames against golden images), the second
// against the two test enemies below the trap's plateau and up to the
// trap's reach, and the trap killing the player, the game-over screen and
// the restart. Each ends in a dump recorded in tests/Game/data; the input
// scripts are there too (VX_WRITE_GOLDEN=1 plays live and writes scripts,
// dumps and images anew).
#include <sstream>

#include "Game/Chars_Stage.h"

using namespace cvx;
using namespace game;

namespace {

constexpr int32_t kLeft = 37, kUp = 38, kRight = 39, kAttack = 90, kRestart = 82;

class CharsStagePlayTest : public CharsStageTest {
 protected:
  // The test enemies standing between x0 and x1, by their rigs.
  std::vector<double> EnemyRigs(double x0, double x1) {
    std::vector<double> rigs;
    for (CObjInstance* e : Instances(object::objTestEnemy))
      if (e->x >= x0 && e->x <= x1) rigs.push_back(N(e, instance::MyDoll));
    return rigs;
  }
  int Left(const std::vector<double>& rigs) {
    int n = 0;
    for (double r : rigs) n += Alive(r) != nullptr;
    return n;
  }
  std::string State() {
    std::ostringstream s;
    s << "player at " << player->x << ", " << player->y << " hp " << N(player, instance::HP) << " motion "
      << N(player, instance::MotNum) << "\n";
    return s.str();
  }
};

TEST_F(CharsStagePlayTest, TheFirstCharacterFightsTheFirstTestEnemy) {
  ASSERT_TRUE(Enter("chars_stage_first.input", true, 7));
  Drawing(false);
  EXPECT_EQ(player->objectIndex, object::objDoll);
  EXPECT_EQ(ctrl->objectIndex, object::objNemController);
  // Down on the wide ground left of the first enemy (3305, 3096).
  const std::vector<double> enemy = EnemyRigs(3300, 3310);
  ASSERT_EQ(enemy.size(), 1u);
  const double hp0 = N(Alive(enemy[0]), instance::HP);
  Travel(2850, 3060);
  Run(8);
  // Run right and stop; a double tap: a dash; a jump.
  Press(kRight);
  Run(8);
  Release(kRight);
  Run(6);
  Tap(kRight, 2);
  Press(kRight);
  Run(5);
  Release(kRight);
  Run(6);
  Tap(kUp, 26);
  // The combo: attacks 0 to 3 shoot their bolts, the fifth charges while
  // the attack key stays down (the magic circle) and, let go, fires the
  // laser. Three frames are pictured.
  Drawing(true);
  const double a0 = N(player, instance::_ATTACK0), a4 = N(player, instance::_ATTACK4);
  bool shotAttack = false, shotCircle = false, shotLaser = false;
  for (int i = 0; i < 60 && N(player, instance::MotNum) != a4; ++i) {
    Tap(kAttack, 2);
    Made(object::objNemMagicBullet);
    if (!shotAttack && N(player, instance::MotNum) == a0 && N(player, instance::KeyNum) >= 2) {
      Shot("chars_attack0.png");
      shotAttack = true;
      Drawing(false);
    }
  }
  ASSERT_EQ(N(player, instance::MotNum), a4) << Motions();
  double hpBeforeLaser = 0;
  Press(kAttack);
  for (int i = 0; i < 30; ++i) {
    if (i == 18) Drawing(true);
    Run();
    if (!shotCircle && i > 20 && !Instances(object::objNemMagicCircle).empty()) {
      Shot("chars_circle.png");
      shotCircle = true;
    }
  }
  Release(kAttack);
  if (CObjInstance* r = Alive(enemy[0])) hpBeforeLaser = N(r, instance::HP);
  for (int i = 0; i < 40 && !shotLaser; ++i) {
    Run();
    if (!Instances(object::objNemLaser).empty()) {
      Made(object::objNemLaser);
      Made(object::objNemMagicCircle);
      Run();
      Shot("chars_laser.png");
      shotLaser = true;
      Drawing(false);
    }
  }
  // The enemy bursts; the laser fades and the player stands again.
  for (int i = 0; i < 60 && Alive(enemy[0]); ++i) Run();
  Run(20);
  EXPECT_TRUE(shotAttack && shotCircle && shotLaser);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Alive(enemy[0]), nullptr);
  EXPECT_GT(hpBeforeLaser, 0);
  EXPECT_LT(hpBeforeLaser, hp0);
  EXPECT_TRUE(Instances(object::objNemMagicCircle).empty());
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;

  std::ostringstream dump;
  dump << Motions() << "\n"
       << "bolts " << Made(object::objNemMagicBullet) << " circles " << Made(object::objNemMagicCircle) << " lasers "
       << Made(object::objNemLaser) << "\n"
       << "enemy hp " << hp0 << ", " << hpBeforeLaser << " before the laser, gone " << (Alive(enemy[0]) == nullptr)
       << "\n"
       << State() << "charge " << N(ctrl, instance::Charge) << "\n";
  ExpectDump("chars_stage_first.txt", dump.str());
}

TEST_F(CharsStagePlayTest, TheSecondCharacterFightsTwoTestEnemiesAndStopsShortOfTheTrap) {
  ASSERT_TRUE(Enter("chars_stage_second.input", false, 5));
  Drawing(false);
  EXPECT_EQ(ctrl->objectIndex, object::objDiruvadController);
  const std::vector<double> enemies = EnemyRigs(4200, 4400);
  ASSERT_EQ(enemies.size(), 2u);
  CObjInstance* trapCtrl = First(object::objSokusiWana);
  ASSERT_NE(trapCtrl, nullptr);
  const double trap = N(trapCtrl, instance::CtrlTarget);
  // Left of the two enemies (4281 and 4381): run at them, then attack in a
  // combo, the attack key down one step in three.
  Travel(4050, 2930);
  Run(8);
  Press(kRight);
  Run(10);
  Release(kRight);
  Run(2);
  int steps = 0;
  for (; steps < 200 && Left(enemies) > 0; ++steps) {
    if (steps % 3 == 0) Press(kAttack);
    else Release(kAttack);
    Run();
  }
  Release(kAttack);
  EXPECT_EQ(Left(enemies), 0) << Motions();
  // On the trap's plateau, walk right and stop outside its box (its rig
  // at 5135, the box 128 to each side).
  Travel(4720, 2880);
  Run(8);
  Press(kRight);
  for (int i = 0; i < 60 && player->x < 4900; ++i) Run();
  Release(kRight);
  Run(15);
  EXPECT_LT(player->x, 5135 - 128 - 16);
  EXPECT_GT(player->x, 4800);
  ASSERT_NE(Alive(trap), nullptr);
  EXPECT_LT(N(Alive(trap), instance::BindChild), 0);
  EXPECT_EQ(Num(cvx::Global(global::ForceGameOver)), 0);
  EXPECT_TRUE(Instances(object::objGameOver).empty());
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;

  std::ostringstream dump;
  dump << Motions() << "\n"
       << "enemies gone after " << steps << " steps\n"
       << State() << "trap holds " << N(Alive(trap), instance::BindChild) << "\n";
  ExpectDump("chars_stage_second.txt", dump.str());
}

TEST_F(CharsStagePlayTest, TheTrapKillsThePlayerAndTheStageRestarts) {
  ASSERT_TRUE(Enter("chars_stage_trap.input", false, 3));
  Drawing(false);
  CObjInstance* trapCtrl = First(object::objSokusiWana);
  ASSERT_NE(trapCtrl, nullptr);
  const double trap = N(trapCtrl, instance::CtrlTarget);
  const double hp = N(player, instance::HP);
  // Onto the trap's plateau, then run right into its box.
  Travel(4850, 2880);
  Run(8);
  Press(kRight);
  for (int i = 0; i < 100 && !Truth(cvx::Global(global::ForceGameOver)); ++i) Run();
  Release(kRight);
  ASSERT_TRUE(Truth(cvx::Global(global::ForceGameOver)));
  EXPECT_EQ(N(Alive(trap), instance::BindChild), player->id);
  EXPECT_EQ(N(player, instance::HP), hp);  // killed without damage
  const double heldAt = player->x;
  Run(2);
  ASSERT_EQ(Instances(object::objGameOver).size(), 1u);
  // The keys no longer move the player.
  Press(kLeft);
  Run(5);
  Release(kLeft);
  EXPECT_NEAR(player->x, heldAt, 2);
  // R: the fade, then the restart at the stage's start.
  Tap(kRestart, 12);
  EXPECT_TRUE(Instances(object::objGameOver).empty());
  EXPECT_EQ(Num(cvx::Global(global::ForceGameOver)), 0);
  EXPECT_EQ(Alive(trap), nullptr);
  ASSERT_EQ(Alive(Num(cvx::Global(global::PlayerDoll))), player);
  EXPECT_EQ(N(player, instance::Binded), 0);
  EXPECT_EQ(N(player, instance::HP), hp);
  ASSERT_EQ(Instances(object::objSokusiWana).size(), 1u);
  CObjInstance* fresh = Alive(N(First(object::objSokusiWana), instance::CtrlTarget));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->x, 5135);
  // The first enemies anew, the far ones switched off by the camera gone
  // with the rest.
  EXPECT_EQ(Instances(object::objTestEnemy).size(), 6u);
  EXPECT_EQ(Left(EnemyRigs(0, 8000)), 6);
  // Playing on: the player walks again.
  const double x0 = player->x;
  Press(kRight);
  Run(10);
  Release(kRight);
  EXPECT_GT(player->x, x0 + 20);
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;

  std::ostringstream dump;
  dump << Motions() << "\n" << State() << "test enemies with a rig " << Left(EnemyRigs(0, 8000)) << "\n";
  ExpectDump("chars_stage_trap.txt", dump.str());
}

}  // namespace
