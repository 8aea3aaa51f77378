// The game played end to end with each character, from input recordings:
// the title, the character question, the stage crossed on foot from its
// start (down the ledges and stairs, off the last ledge onto the lower
// ground, up its steps), every enemy on the way beaten, the trap reached
// and the player killed by it, the game-over screen and R restarting the
// stage. Each road ends in a dump and three pictures (a fight, the trap's
// grab, the game-over screen) kept in tests/Game/data; VX_WRITE_GOLDEN=1
// writes them anew, VX_RECORD_ROAD=1 lets the pilot play and writes the
// input script anew.
#include <cmath>
#include <sstream>

#include "Game/Game_Golden.h"
#include "Game/Game_Road.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace cvx;
using namespace game;

namespace {

struct RoadCase {
  const char* name;
  const char* answer;  // to the character question
  const char* rig;     // the player's rig it gives
  double seed;
  road::Style style;
  int32_t controller;
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

// No road takes longer; a recording that stops doing what it did ends there.
constexpr int kMaxSteps = 6000;
// The trap's grab box reaches this far to each side of its rig.
constexpr double kTrapReach = 128;

class GameRoadPlayTest : public RoadRunTest, public ::testing::WithParamInterface<RoadCase> {
 protected:
  double N(CObjInstance* i, int32_t slot) { return Num(Slot(i, slot)); }
  // The rigs of the test enemies, by their enemy's place.
  std::vector<std::pair<double, double>> EnemyRigs() {
    std::vector<std::pair<double, double>> rigs;
    for (CObjInstance* e : Instances(object::objTestEnemy)) rigs.emplace_back(e->x, N(e, instance::MyDoll));
    return rigs;
  }
  std::string Where() {
    std::ostringstream s;
    s << frame << ": player " << player->x << ", " << player->y << " hp " << N(player, instance::HP) << " motion "
      << N(player, instance::MotNum);
    return s.str();
  }
  // The counts of the objects a restart makes anew.
  std::string Stage(const std::map<int32_t, int>& census) {
    std::ostringstream s;
    for (int32_t o : {object::objDoll, object::objParts, object::objTestEnemy, object::objSokusiWana,
                      object::objNemController, object::objDiruvadController, object::objDollShadow,
                      object::objEnemyGenerator, object::objBlock, object::objTile}) {
      auto it = census.find(o);
      s << " " << (it == census.end() ? 0 : it->second);
    }
    return s.str();
  }
};

TEST_P(GameRoadPlayTest, CrossesTheStageBeatsTheEnemiesAndDiesInTheTrap) {
  const RoadCase& c = GetParam();
  ASSERT_TRUE(Enter(std::string("road_") + c.name + ".input", c.answer, c.seed, c.style));
  Drawing(false);
  std::ostringstream dump;
  std::vector<std::string> pictures;  // failures of the golden images
  std::string pending;                // a picture after the next step
  auto picture = [&](const char* what) {
    pending = std::string("road_") + c.name + "_" + what + ".png";
    Drawing(true);
  };

  int stageAt = -1, trapAt = -1, overAt = -1, shownAt = -1, restartAt = -1, firstHit = -1;
  bool placed = false;  // the rig stood on the stage's start
  double startX = 0, startY = 0, trapX = 0, hpMax = 0, maxX = 0, maxStride = 0, lastX = 0;
  std::vector<std::pair<double, double>> onWay;  // (place, rig) of the enemies short of the trap
  std::map<int32_t, int> census0;
  int left = 0;
  while (frame < kMaxSteps && (restartAt < 0 || frame < restartAt + 30)) {
    ASSERT_TRUE(Run());
    if (!pending.empty()) {
      // The game-over screen by its lower right quarter: the player, the
      // bottom band and the restart line.
      const bool over = pending.find("game_over") != std::string::npos;
      const int off = over ? PictureOff(pending.c_str(), 640, 360, 640, 360) : PictureOff(pending.c_str());
      if (off < 0 || off > 300) pictures.push_back(pending + " differs in " + std::to_string(off) + " channels");
      pending.clear();
      Drawing(false);
    }
    if (Run_RoomIndex != room::rmStageMain || !player) continue;
    if (stageAt < 0) {
      // The stage as it opens.
      stageAt = frame;
      // The stage's start, where the start marker puts the rig on its
      // first step (the play set-up makes it elsewhere).
      CObjInstance* map = Instances(object::objMapData).back();
      startX = N(map, instance::StartPositionX);
      startY = N(map, instance::StartPositionY);
      hpMax = N(player, instance::HP);
      maxX = lastX = startX;
      CObjInstance* trap = Alive(N(First(object::objSokusiWana), instance::CtrlTarget));
      ASSERT_NE(trap, nullptr);
      trapX = trap->x;
      for (auto& e : EnemyRigs())
        if (e.first < trapX) onWay.push_back(e);
      left = int(onWay.size());
      census0 = Census();
      bool operated = false;
      for (CObjInstance* ctrl : Instances(c.controller))
        operated |= N(ctrl, instance::CtrlTarget) == player->id && N(ctrl, instance::IsOperation) == 1;
      EXPECT_TRUE(operated);
      // The question was asked, and the answer gave its rig.
      EXPECT_NE(debug.find("Dialog answer for question \"Yes...[Dov]  No...[Vevazave]\""), std::string::npos);
      bool named = false;
      for (CObjInstance* d : Instances(object::objDollData))
        named |= Real(d, "id") == N(player, instance::Data) && Eq(Value(d, "DollName"), c.rig);
      EXPECT_TRUE(named) << "not " << c.rig;
      dump << "stage at step " << stageAt << ", player at " << startX << ", " << startY << " hp " << hpMax << ", "
           << onWay.size() << " enemies before the trap at " << trapX << "\n";
    }
    if (trapAt < 0) {
      // On foot: no stride longer than an attack's lunge (the second
      // character's last attack carries it 35 pixels in a step), but where
      // a grab carries the rig, and the start marker's move onto the start.
      const bool stood = placed;
      placed = placed || (player->x == startX && player->y == startY);
      if (stood && !Truth(Slot(player, instance::Binded))) maxStride = std::max(maxStride, std::fabs(double(player->x) - lastX));
      maxX = std::max(maxX, double(player->x));
      lastX = player->x;
      if ((frame - stageAt) % 300 == 0) dump << Where() << "\n";
      for (auto& e : onWay) {
        CObjInstance* rig = Alive(e.second);
        if (firstHit < 0 && rig && N(rig, instance::HP) < N(rig, instance::HPMax)) {
          firstHit = frame;
          picture("fight");
        }
        if (!rig && e.second != 0) {
          e.second = 0;
          --left;
          dump << "the enemy from " << e.first << " beaten at " << Where() << "\n";
        }
      }
    }
    if (trapAt < 0 && Truth(cvx::Global(global::ForceGameOver))) {
      trapAt = frame;
      dump << "the trap holds the player at " << Where() << "\n";
      EXPECT_EQ(left, 0) << "enemies left on the way";
      CObjInstance* trap = Alive(N(First(object::objSokusiWana), instance::CtrlTarget));
      ASSERT_NE(trap, nullptr);
      EXPECT_EQ(N(trap, instance::BindChild), player->id);
      EXPECT_NEAR(player->x, trapX, kTrapReach + 32);
    }
    if (trapAt >= 0 && frame == trapAt + 8) picture("trap");
    if (overAt < 0 && !Instances(object::objGameOver).empty()) {
      overAt = frame;
      EXPECT_GE(trapAt, 0) << "a game over before the trap";
    }
    if (overAt >= 0 && shownAt < 0 && restartAt < 0) {
      CObjInstance* over = First(object::objGameOver);
      if (over && Num(Var(over, vxv_image_alpha)) >= 1) {
        shownAt = frame;
        picture("game_over");
      }
    }
    if (overAt >= 0 && restartAt < 0 && Instances(object::objGameOver).empty()) {
      restartAt = frame;
      dump << "restarted at " << Where() << "\n";
    }
  }
  dump << "after " << frame << " steps: " << Where() << "\n";
  ASSERT_GE(restartAt, 0) << "no restart; " << Where();
  finished = true;

  // Across the stage on foot, every enemy on the way beaten, into the trap.
  EXPECT_EQ(onWay.size(), 3u);
  EXPECT_EQ(left, 0);
  EXPECT_LE(maxStride, 40);
  EXPECT_LT(startX, 700);
  EXPECT_GT(maxX, trapX - kTrapReach - 16);
  EXPECT_GT(trapAt, 0);
  EXPECT_EQ(overAt, trapAt + 1);
  EXPECT_GT(shownAt, overAt);
  // R: the player whole at the start; the stage as it opened.
  EXPECT_EQ(player->x, startX);
  EXPECT_NEAR(player->y, startY, 40);
  EXPECT_EQ(N(player, instance::HP), hpMax);
  EXPECT_EQ(Num(cvx::Global(global::ForceGameOver)), 0);
  const std::map<int32_t, int> census1 = Census();
  EXPECT_EQ(Stage(census1), Stage(census0));
  int total0 = 0, total1 = 0;
  for (auto& [o, n] : census0) total0 += n;
  for (auto& [o, n] : census1) total1 += n;
  EXPECT_LE(total1, total0);
  dump << "instances " << total0 << " -> " << total1 << "\n";
  dump << "rigs, parts, enemies, traps, controllers, shadows, generators, blocks, tiles:" << Stage(census0) << " ->"
       << Stage(census1) << "\n";
  EXPECT_TRUE(pictures.empty()) << pictures.front();
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
  ExpectGoldenText(std::string(VX_TEST_SOURCE_DIR "/Game/data/road_") + c.name + ".txt", dump.str());
}

INSTANTIATE_TEST_SUITE_P(Characters, GameRoadPlayTest,
                         ::testing::Values(RoadCase{"dov", "yes", "Dov", 11, {360, 140}, object::objNemController},
                                           RoadCase{"diruvad", "no", "Diruvad", 13, {70, 0}, object::objDiruvadController}),
                         [](const ::testing::TestParamInfo<RoadCase>& i) { return std::string(i.param.name); });

}  // namespace
