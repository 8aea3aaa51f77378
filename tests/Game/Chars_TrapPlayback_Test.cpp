// The second character played through injected keys on a block floor: it
// runs into a test enemy's reach and strikes it, then walks into the
// instant-kill trap, which grabs and kills it; the game-over screen follows
// and R restarts with the player whole and a fresh trap.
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
  EXPECT_TRUE(trap->removed);
  EXPECT_FALSE(player->removed);
  EXPECT_EQ(N(player, instance::Binded), 0);
  EXPECT_EQ(All(object::objSokusiWana).size(), 1u);
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
}

}  // namespace
