// The first character played through injected keys against a test enemy's
// rig on a block floor: it walks, runs, dashes, jumps, attacks in a combo,
// casts the magic circle and the laser and fires its bolts; the enemy takes
// damage and dies. The motions it went through and the final state match a
// recorded dump (tests/Game/data/chars_playback.txt), and three attack
// frames match their golden images (VX_WRITE_GOLDEN=1 writes both anew).
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Game/Chars_Play.h"
#include "Game/Game_Golden.h"

using namespace cvx;
using namespace game;

namespace {

class CharsPlaybackTest : public CharsPlayTest {
 protected:
  CObjInstance* player = nullptr;
  CObjInstance* ctrl = nullptr;
  CObjInstance* enemy = nullptr;
  std::vector<int> motions;  // each motion the player entered, in order
  int bolts = 0, lasers = 0, circles = 0;
  std::vector<int32_t> seen;
  int frame = 0;

  void Watch() {
    const int m = int(N(player, instance::MotNum));
    if (motions.empty() || motions.back() != m) motions.push_back(m);
    auto count = [&](int32_t object, int& n) {
      for (CObjInstance* i : Instances(object))
        if (std::find(seen.begin(), seen.end(), i->id) == seen.end()) {
          seen.push_back(i->id);
          ++n;
        }
    };
    count(object::objNemMagicBullet, bolts);
    count(object::objNemLaser, lasers);
    count(object::objNemMagicCircle, circles);
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      ASSERT_TRUE(Step()) << errors;
      ++frame;
      Watch();
    }
  }
  void Tap(int key, int after) {
    KeyDown(key);
    Run(1);
    KeyUp(key);
    Run(after);
  }
  void Shot(const char* name, std::vector<std::string>* failures) {
    const int w = 640, h = 320;
    const std::vector<uint8_t> rgba = ScreenRgba(int(player->x) - w / 2, int(kFloor) - 240, w, h);
    const std::string golden = std::string(VX_TEST_SOURCE_DIR "/Game/data/") + name;
    const int off = GoldenChannelsOff(golden, rgba, w, h);
    if (off < 0 || off > 200) failures->push_back(golden + " differs in " + std::to_string(off) + " channels");
  }
};

TEST_F(CharsPlaybackTest, FirstCharacterFightsATestEnemy) {
  BeginWithRigs();
  Fn(vxf_random_set_seed, 7);
  player = Player(300);
  enemy = Rig(900, 0);
  Block(1100, kFloor - 200, 64, 200);  // a wall the knocked-back enemy stops at (it has no controller to brake it)
  ASSERT_NE(player, nullptr);
  ASSERT_NE(enemy, nullptr);
  ctrl = Instance_Find(ToInt(Slot(player, instance::Controller)));
  const double enemyHp = N(enemy, instance::HP);
  Run(10);  // land
  // Walk (run) right, stop; a double tap: dash; a jump.
  KeyDown(39);
  Run(12);
  KeyUp(39);
  Run(8);
  Tap(39, 2);
  KeyDown(39);
  Run(8);
  KeyUp(39);
  Run(10);
  Tap(38, 30);
  // Face the enemy and attack: b1 (Z) pushed while the combo runs, then held
  // through the fifth attack's charge and let go for the laser.
  std::vector<std::string> failures;
  bool shotA = false, shotB = false, shotC = false;
  const double a0 = N(player, instance::_ATTACK0), a4 = N(player, instance::_ATTACK4);
  for (int i = 0; i < 200 && N(player, instance::MotNum) != a4; ++i) {
    Tap(90, 2);
    if (!shotA && N(player, instance::MotNum) == a0 && N(player, instance::KeyNum) >= 2) {
      Shot("chars_attack0.png", &failures);
      shotA = true;
    }
  }
  ASSERT_EQ(N(player, instance::MotNum), a4);
  KeyDown(90);
  for (int i = 0; i < 40; ++i) {
    Run(1);
    if (!shotB && !Instances(object::objNemMagicCircle).empty() && i > 20) {
      Shot("chars_circle.png", &failures);
      shotB = true;
    }
  }
  KeyUp(90);
  for (int i = 0; i < 60 && !shotC; ++i) {
    Run(1);
    if (!Instances(object::objNemLaser).empty()) {
      Run(1);
      Shot("chars_laser.png", &failures);
      shotC = true;
    }
  }
  Run(24);  // the laser fades; the attack returns to standing
  EXPECT_TRUE(shotA && shotB && shotC);
  EXPECT_TRUE(failures.empty()) << failures.front();

  std::ostringstream dump;
  dump << "motions";
  for (int m : motions) dump << ' ' << m;
  dump << "\nbolts " << bolts << " circles " << circles << " lasers " << lasers << "\n";
  dump << "enemy hp " << N(enemy, instance::HP) << " of " << enemyHp << "\n";
  dump << "player motion " << N(player, instance::MotNum) << " charge " << N(ctrl, instance::Charge) << "\n";
  EXPECT_LE(N(enemy, instance::HP), 0);
  EXPECT_GE(bolts, 4);
  EXPECT_EQ(lasers, 1);
  EXPECT_TRUE(Instances(object::objNemMagicCircle).empty());
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;

  const std::string path = VX_TEST_SOURCE_DIR "/Game/data/chars_playback.txt";
  if (std::getenv("VX_WRITE_GOLDEN")) std::ofstream(path) << dump.str();
  std::ifstream in(path);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(dump.str(), want.str());
}

}  // namespace

namespace {

class CharsFirstEnemyTest : public CharsPlayTest {};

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

}  // namespace
