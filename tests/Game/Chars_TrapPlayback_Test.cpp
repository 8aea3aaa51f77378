// The second character played through injected keys on a block floor: it
// runs into a test enemy's reach and strikes it, then walks into the
// instant-kill trap, which grabs and kills it; the game-over screen follows
// and R restarts with the player whole and a fresh trap.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Game/Chars_Play.h"

using namespace cvx;
using namespace game;

namespace {

class CharsTrapPlaybackTest : public CharsPlayTest {
 protected:
  CObjInstance* Diruvad(double x) {
    CObjInstance* r = Rig(x, 1, "Diruvad");
    if (!r) return nullptr;
    cvx::Global(global::PlayerDoll) = r->id;
    CObjInstance* c = Make(r->x, r->y, object::objDiruvadController);
    Slot(r, instance::Controller) = c->id;
    Slot(c, instance::CtrlTarget) = r->id;
    Slot(c, instance::IsOperation) = 1;
    CObjInstance* s = c;
    CObjInstance* o = c;
    EventUser(&s, &o, 15);
    return r;
  }
  CObjInstance* Trap(double x) {
    CObjInstance* t = Rig(x, 0);
    if (!t) return nullptr;
    CObjInstance* c = Make(t->x, t->y, object::objSokusiWana);
    Slot(t, instance::Controller) = c->id;
    Slot(c, instance::CtrlTarget) = t->id;
    CObjInstance* s = c;
    CObjInstance* o = c;
    EventUser(&s, &o, 15);
    return t;
  }
  // An instance that is neither gone nor removed (the step frees removed ones).
  static bool Live(double id) {
    CObjInstance* i = Instance_Find(ToInt(id));
    return i && !i->removed;
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(Step()) << errors;
  }
};

TEST_F(CharsTrapPlaybackTest, TheTrapKillsTheSecondCharacterAndTheStageRestarts) {
  BeginWithRigs();
  Fn(vxf_random_set_seed, 3);
  CObjInstance* player = Diruvad(300);
  CObjInstance* trap = Trap(900);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(trap, nullptr);
  const double hp = N(player, instance::HP);
  const double trapId = trap->id;
  Run(10);  // land
  // A strike in place: the first attack starts and plays.
  KeyDown(90);
  Run(1);
  KeyUp(90);
  Run(3);
  EXPECT_EQ(N(player, instance::MotNum), N(player, instance::_ATTACK0));
  Run(30);
  // Run right into the trap.
  KeyDown(39);
  for (int i = 0; i < 200 && !Truth(cvx::Global(global::ForceGameOver)); ++i) Run(1);
  KeyUp(39);
  ASSERT_TRUE(Truth(cvx::Global(global::ForceGameOver)));
  EXPECT_EQ(N(trap, instance::BindChild), player->id);
  EXPECT_EQ(N(player, instance::HP), hp);  // killed without damage
  Run(2);
  ASSERT_NE(First(object::objGameOver), nullptr);
  // R: the fade, then the restart.
  KeyDown(82);
  Run(1);
  KeyUp(82);
  Run(12);
  EXPECT_EQ(First(object::objGameOver), nullptr);
  EXPECT_FALSE(Truth(cvx::Global(global::ForceGameOver)));
  EXPECT_FALSE(Live(trapId));
  ASSERT_TRUE(Live(cvx::Num(cvx::Global(global::PlayerDoll))));
  EXPECT_EQ(N(player, instance::Binded), 0);
  EXPECT_EQ(All(object::objSokusiWana).size(), 1u);
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
}

TEST_F(CharsTrapPlaybackTest, TheSecondCharacterFightsTestEnemies) {
  BeginWithRigs();
  Fn(vxf_random_set_seed, 5);
  CObjInstance* player = Diruvad(300);
  ASSERT_NE(player, nullptr);
  CObjInstance* e1 = Make(700, kFloor - 40, object::objTestEnemy);
  CObjInstance* e2 = Make(800, kFloor - 40, object::objTestEnemy);
  const double r1 = N(e1, instance::MyDoll), r2 = N(e2, instance::MyDoll), id1 = e1->id, id2 = e2->id;
  const double pid = player->id;
  ASSERT_NE(Instance_Find(ToInt(r1)), nullptr) << errors;
  std::vector<int> motions;
  auto watch = [&] {
    const int m = int(N(player, instance::MotNum));
    if (motions.empty() || motions.back() != m) motions.push_back(m);
  };
  Run(10);
  // Run right, then face the enemies and attack in a combo until both are gone or time runs out.
  KeyDown(39);
  for (int i = 0; i < 15; ++i) {
    Run(1);
    watch();
  }
  KeyUp(39);
  int steps = 0;
  for (; steps < 400 && (Live(id1) || Live(id2)) && Live(pid); ++steps) {
    if (steps % 3 == 0) KeyDown(90);
    else KeyUp(90);
    Run(1);
    watch();
  }
  KeyUp(90);
  std::ostringstream dump;
  dump << "motions";
  for (int m : motions) dump << ' ' << m;
  dump << "\nsteps " << steps << "\nenemies left " << Live(id1) + Live(id2) << "\n";
  if (Live(pid)) dump << "player hp " << N(player, instance::HP) << "\n";
  EXPECT_TRUE(!Live(id1) || !Live(id2)) << dump.str();
  EXPECT_FALSE(Live(!Live(id1) ? r1 : r2));  // a dead enemy's rig went with it
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
  const std::string path = VX_TEST_SOURCE_DIR "/Game/data/chars_diruvad_playback.txt";
  if (std::getenv("VX_WRITE_GOLDEN")) std::ofstream(path) << dump.str();
  std::ifstream in(path);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(dump.str(), want.str());
}

}  // namespace
