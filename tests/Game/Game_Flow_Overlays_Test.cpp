// What the game draws over its own picture, read from the window: the
// character question's box over the title's last frame, and the debug
// counters of the Delete key beside the hit-point panel, with the frame-time
// meter's font as it was once the key is let go.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Game_Golden.h"
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "IO/IO_DialogBox.h"
#include "InputScript/InputScript.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

namespace {

constexpr int kW = 1280, kH = 720;

// The screen as RGBA, and a pixel of it.
struct Shot {
  std::vector<uint8_t> rgba;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * kW + size_t(x)) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  bool Near(const Shot& o, int x, int y) const {
    const uint8_t* a = &rgba[(size_t(y) * kW + size_t(x)) * 4];
    const uint8_t* b = &o.rgba[(size_t(y) * kW + size_t(x)) * 4];
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a[c]) - int(b[c])) > 8) return false;
    return true;
  }
};
Shot Screen() { return Shot{ScreenRgba(0, 0, kW, kH)}; }

Shot* g_boxShot = nullptr;
void ReadBox() {
  if (g_boxShot && g_boxShot->rgba.empty()) *g_boxShot = Screen();
}

class GameOverlaysTest : public GameRunTest {
 protected:
  void TearDown() override {
    DialogBox_Drawn = nullptr;
    g_boxShot = nullptr;
    GameRunTest::TearDown();
  }
  // The game on its title, the title's key from a recording once it has
  // faded in, the character question answered as given.
  void StartTitle(const std::string& answer) {
    const std::string recording = folder + "/title.rec";
    std::string error;
    ASSERT_TRUE(vxinput::InputScript_Write("step 41\n  key tap 32\nstep 60\n", recording, &error)) << error;
    ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable(), {"-playback", recording}));
    cvx::Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
    cvx::Global(game::global::tempDir) = folder.c_str();
    AnswerDialogs({answer});
  }
};

// The question's box, shown for two of its frames before the answer, sits
// over the title as the window showed it: every pixel away from the box's
// middle band is the title's, the box itself is drawn in the middle.
TEST_F(GameOverlaysTest, TheCharacterQuestionSitsOverTheTitle) {
  StartTitle("after 2 steps: yes");
  Shot box, last;
  g_boxShot = &box;
  DialogBox_Drawn = ReadBox;
  Shot title;  // the last frame shown before the question
  for (int i = 0; i < 60 && box.rgba.empty(); ++i) {
    title = last;
    ASSERT_TRUE(Step(1)) << errors;
    last = Screen();
  }
  ASSERT_FALSE(box.rgba.empty()) << "the question's box was never drawn";
  ASSERT_FALSE(title.rgba.empty());
  EXPECT_NE(debug.find("Dialog answer for question \"Yes...[Dov]  No...[Vevazave]\""), std::string::npos);
  // The title has a picture (not one flat colour) where the box leaves it.
  int colours = 0;
  for (int x = 0; x < kW; x += 40) colours += title.At(x, 250) != title.At(0, 250);
  EXPECT_GT(colours, 10);
  // Away from the box: the title. The box is 560 wide and a few lines high,
  // in the middle of the window.
  int away = 0, kept = 0;
  for (int y = 0; y < kH; y += 4)
    for (int x = 0; x < kW; x += 4) {
      if (x >= 340 && x < 940 && y >= 240 && y < 480) continue;
      ++away;
      kept += box.Near(title, x, y);
    }
  EXPECT_GT(kept, away * 98 / 100) << kept << " of " << away << " pixels around the box are the title's";
  // The box: its light face in the middle, its question text dark on it.
  EXPECT_EQ(box.At(kW / 2, kH / 2 + 2) & 0xF0F0F0, 0xF0F0F0u);
  int ink = 0;
  for (int x = 380; x < 900; ++x)
    for (int y = 300; y < 420; ++y) ink += (box.At(x, y) & 0xFF) < 0x40;
  EXPECT_GT(ink, 50);
  // Answered: the first character's stage.
  for (int i = 0; i < 10 && Run_RoomIndex != game::room::rmStageMain; ++i) ASSERT_TRUE(Step(1));
  EXPECT_EQ(Run_RoomIndex, game::room::rmStageMain);
}

}  // namespace
