// The game played by a player who walks up to the first enemy and then
// stands still: the enemy's punches and head-butts take the player's hit
// points 12 at a time, the meter's bar shortens with them, the player dies
// of the damage (the trap far away), the game-over screen shows and R
// restarts the stage with the player whole. From an input recording kept
// in tests/Game/data (VX_RECORD_ROAD=1 lets the pilot play and writes it
// anew).
#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/Game_Golden.h"
#include "Game/Game_Road.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

namespace {

constexpr int kMaxSteps = 4000;
// The test enemy's attack and head-butt take this many hit points a hit.
constexpr double kEnemyDamage = 12;

class GameHurtPlayTest : public RoadRunTest {
 protected:
  double N(CObjInstance* i, int32_t slot) { return Num(Slot(i, slot)); }
  // The right end of the meter's hit-point bar in the frame just drawn: the
  // last column of the bar's row, left to right from the bar's left edge,
  // that still has the bar's colour at full health.
  int BarEnd(const std::vector<uint8_t>& full, const std::vector<uint8_t>& now, int width) {
    int end = -1;
    for (int x = 0; x < width; ++x) {
      const uint8_t* a = &full[size_t(x) * 4];
      const uint8_t* b = &now[size_t(x) * 4];
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) end = x;
      else break;
    }
    return end;
  }
};

TEST_F(GameHurtPlayTest, EnemiesBeatAPlayerWhoStandsStillAndRRestarts) {
  road::Style style{40, 0};
  style.standStill = true;
  ASSERT_TRUE(Enter("hurt_dov.input", "yes", 11, style));
  Drawing(false);
  // The bar is drawn at (126, 35) of the window; its middle row is read.
  double barW = 0;
  int barX = 126, barY = 35, barWidth = 0;
  std::vector<uint8_t> fullBar;
  std::vector<double> drops;  // the hit points each hit took
  std::vector<std::pair<double, int>> bars;  // hit points and the bar's end drawn for them
  double hp = -1, hpMax = -1, startX = 0, trapX = 0;
  int deadAt = -1, overAt = -1, restartAt = -1;
  bool started = false, readBar = false, trapHeld = false;
  while (frame < kMaxSteps && (restartAt < 0 || frame < restartAt + 30)) {
    ASSERT_TRUE(Run());
    if (readBar) {
      const std::vector<uint8_t> row = ScreenRgba(barX, barY, barWidth, 1);
      if (fullBar.empty()) fullBar = row;
      else bars.emplace_back(hp, BarEnd(fullBar, row, barWidth));
      readBar = false;
      Drawing(false);
    }
    if (Run_RoomIndex != room::rmStageMain || !player) continue;
    const double now = N(player, instance::HP);
    if (!started) {
      started = true;
      CObjInstance* me = player;
      barW = Num(Builtin(&me, &me, vxf_sprite_get_width, sprite::sprMeterHP));
      barY += int(Num(Builtin(&me, &me, vxf_sprite_get_height, sprite::sprMeterHP)) / 2);
      barWidth = int(barW);
      hp = hpMax = now;
      // Where the start marker puts the rig (the play set-up makes it
      // elsewhere, and the marker moves it on its first step).
      startX = Num(Slot(Instances(object::objMapData).back(), instance::StartPositionX));
      if (CObjInstance* trap = Alive(N(First(object::objSokusiWana), instance::CtrlTarget))) trapX = trap->x;
      Drawing(true);  // the full bar, read after the next step
      readBar = true;
      continue;
    }
    trapHeld |= Truth(cvx::Global(global::ForceGameOver));
    if (deadAt < 0 && now < hp) {
      drops.push_back(hp - now);
      hp = now;
      if (now > 0) {
        Drawing(true);
        readBar = true;
      }
    }
    if (deadAt < 0 && now <= 0) deadAt = frame;
    if (overAt < 0 && !Instances(object::objGameOver).empty()) overAt = frame;
    if (overAt >= 0 && restartAt < 0 && Instances(object::objGameOver).empty()) restartAt = frame;
  }
  finished = restartAt >= 0;
  ASSERT_GE(deadAt, 0) << "the player was never beaten; hp " << hp;
  // Beaten by the enemy's hits alone, far from the trap.
  EXPECT_FALSE(trapHeld);
  EXPECT_GT(std::fabs(trapX - player->x), 1000);
  ASSERT_FALSE(drops.empty());
  for (double d : drops) EXPECT_EQ(d, kEnemyDamage);
  EXPECT_EQ(drops.size(), size_t(std::ceil(hpMax / kEnemyDamage)));
  // The bar's end follows the share of hit points left (to a pixel), and
  // shortens with every hit.
  ASSERT_EQ(fullBar.size(), size_t(barWidth) * 4);
  ASSERT_GE(bars.size(), 3u);
  int last = barWidth;
  for (auto& [left, end] : bars) {
    EXPECT_NEAR(end + 1, barW * left / hpMax, 1.5) << left << " hit points";
    EXPECT_LT(end, last) << left << " hit points";
    last = end;
  }
  // Dead: the game over follows, and R brings the stage back whole.
  ASSERT_GE(overAt, deadAt);
  ASSERT_GE(restartAt, overAt) << "no restart";
  EXPECT_EQ(N(player, instance::HP), hpMax);
  EXPECT_EQ(player->x, startX);
  EXPECT_EQ(errors.find("FATAL"), std::string::npos) << errors;
}

}  // namespace
