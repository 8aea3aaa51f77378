// Every rig faces the way it goes, read from where its parts stand: each
// character walked right and then left with the arrow keys has its head on
// the side it runs toward, in the run and in the stand that follows it; a
// test enemy walking up to the player and striking him has its head toward
// him, on either side of him. The head's pivot is measured against the
// body's (the rig's base part) in room pixels, as the game placed them.
#include <cmath>
#include <string>

#include "Game/Chars_Play.h"

using namespace cvx;
using namespace game;

namespace {

constexpr int32_t kLeft = 37, kRight = 39;

// The parts of the game's rigs, in the order of game/content/rigs.json.
struct RigParts {
  const char* rig;
  int head, body;
};
constexpr RigParts kHumanParts{"", 2, 0};  // head, hip (both characters)
constexpr RigParts kBeastParts{"TestEnemy", 6, 0};

// The steps that missed a check, and the first of them.
struct Misses {
  int count = 0;
  std::string first;
  void Note(bool held, const std::string& what) {
    if (held) return;
    if (count++ == 0) first = what;
  }
};

class CharsFacingTest : public CharsPlayTest {
 protected:
  CObjInstance* Part(CObjInstance* rig, int index) {
    return Instance_Find(ToInt(Fn(vxf_ds_list_find_value, Slot(rig, instance::PartsList), index)));
  }
  // How far the head's pivot stands right of the body's (left: below 0).
  double HeadLead(CObjInstance* rig, const RigParts& p) {
    CObjInstance* head = Part(rig, p.head);
    CObjInstance* body = Part(rig, p.body);
    EXPECT_TRUE(head && body);
    if (!head || !body) return 0;
    return N(head, instance::CurrentPosX) - N(body, instance::CurrentPosX);
  }
  bool Motion(CObjInstance* rig, int32_t slot) { return N(rig, instance::MotNum) == N(rig, slot); }

  // Walks the player with the key for 24 steps and lets go for 30: the head
  // leads by more than a pixel toward dir (1 right, -1 left) in every step
  // of the run in which the rig moves that way, and in the stand at the end.
  void Walk(CObjInstance* player, int32_t key, double dir, const std::string& who) {
    KeyDown(key);
    int run = 0;
    Misses misses;
    for (int i = 0; i < 24; ++i) {
      ASSERT_TRUE(Step());
      if (!Motion(player, instance::_RUN) || N(player, instance::ChangeMotCount) >= 0) continue;
      if (dir * N(player, instance::xspeed) <= 0) continue;  // not turned yet
      ++run;
      const double lead = HeadLead(player, kHumanParts);
      misses.Note(dir * lead > 1, "running, step " + std::to_string(i) + ": head lead " + std::to_string(lead));
    }
    EXPECT_GT(run, 5) << who << ": no run";
    EXPECT_EQ(misses.count, 0) << who << ", first " << misses.first;
    KeyUp(key);
    ASSERT_TRUE(Step(30));
    EXPECT_EQ(N(player, instance::Frip), -dir) << who;
    EXPECT_GT(dir * HeadLead(player, kHumanParts), 1) << who << " standing after the run, motion "
                                                      << N(player, instance::MotNum);
  }

  // A test enemy at enemyX with the player standing at playerX: in every
  // step in which it walks, its head leads the way it walks; once it strikes
  // or grabs, its head is toward the player.
  void EnemyComes(double enemyX, double playerX) {
    BeginWithRigs();
    CObjInstance* player = Player(playerX);
    ASSERT_NE(player, nullptr);
    Slot(player, instance::HP) = 1e6;  // outlasts the enemy's blows
    CObjInstance* enemy = Make(enemyX, kFloor - 40, object::objTestEnemy);
    CObjInstance* rig = Instance_Find(ToInt(Slot(enemy, instance::MyDoll)));
    ASSERT_NE(rig, nullptr) << errors;
    Fn(vxf_random_set_seed, 5);
    const std::string where = "enemy from " + std::to_string(int(enemyX)) + " to the player at " +
                              std::to_string(int(playerX));
    int walked = 0, struck = 0;
    Misses walking, striking;
    for (int i = 0; i < 900 && struck < 3; ++i) {
      ASSERT_TRUE(Step());
      if (N(rig, instance::ChangeMotCount) >= 0) continue;
      const double toPlayer = player->x > rig->x ? 1 : -1, lead = HeadLead(rig, kBeastParts);
      const std::string at = "step " + std::to_string(i) + ": head lead " + std::to_string(lead);
      if (Motion(rig, instance::_WALK) && std::fabs(N(rig, instance::xspeed)) > 0.5) {
        ++walked;
        walking.Note(lead * N(rig, instance::xspeed) > 0, at);
      }
      if (Motion(rig, instance::_ATTACK) || Motion(rig, instance::_PRESS) || Motion(rig, instance::_ZUTUKI)) {
        ++struck;
        striking.Note(lead * toPlayer > 10, at + " in motion " + std::to_string(int(N(rig, instance::MotNum))));
      }
    }
    EXPECT_GT(walked, 10) << where;
    EXPECT_EQ(struck, 3) << where;
    EXPECT_EQ(walking.count, 0) << where << ", walking, first " << walking.first;
    EXPECT_EQ(striking.count, 0) << where << ", striking, first " << striking.first;
    EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
  }
};

TEST_F(CharsFacingTest, EachCharacterFacesTheWayItRunsAndStands) {
  for (auto [rig, controller] : {std::pair{"Dov", object::objNemController},
                                 std::pair{"Diruvad", object::objDiruvadController}}) {
    BeginWithRigs();
    CObjInstance* player = Player(600, rig, controller);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(Step(10));  // landed, standing
    Walk(player, kRight, 1, std::string(rig) + " to the right");
    Walk(player, kLeft, -1, std::string(rig) + " to the left");
    EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
    End();
  }
}

TEST_F(CharsFacingTest, AnEnemyFacesTheWayItWalksAndThePlayerItStrikes) {
  EnemyComes(800, 400);
}

TEST_F(CharsFacingTest, AnEnemyBehindThePlayerTurnsToFaceHim) {
  EnemyComes(400, 800);
}

}  // namespace
