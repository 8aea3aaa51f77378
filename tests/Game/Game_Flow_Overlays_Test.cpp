// What the game draws over its own picture, read from the window: the
// character question's box over the title's last frame, and the debug
// counters of the Delete key beside the hit-point panel, with the frame-time
// meter's font as it was once the key is let go.
#include <algorithm>
#include <cmath>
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
    DialogBox_SetDrawnHook(nullptr);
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
  DialogBox_SetDrawnHook(ReadBox);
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

// Pixels of a frame that read as text: light, with a dark pixel within two
// pixels, in x0 <= x < x1, y0 <= y < y1.
int Legible(const Shot& s, int x0, int y0, int x1, int y1) {
  auto channel = [&](int x, int y, int c) { return int(s.rgba[(size_t(y) * kW + size_t(x)) * 4 + size_t(c)]); };
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (std::min({channel(x, y, 0), channel(x, y, 1), channel(x, y, 2)}) <= 200) continue;
      bool dark = false;
      for (int dy = -2; dy <= 2 && !dark; ++dy)
        for (int dx = -2; dx <= 2 && !dark; ++dx) {
          const int u = std::clamp(x + dx, 0, kW - 1), v = std::clamp(y + dy, 0, kH - 1);
          dark = std::max({channel(u, v, 0), channel(u, v, 1), channel(u, v, 2)}) < 90;
        }
      n += dark;
    }
  return n;
}

// Pixels that differ between two frames in a rectangle.
int Changed(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += !a.Near(b, x, y);
  return n;
}

// Delete held on the stage: the counters and the caches' names are drawn
// below the hit-point panel, light on dark, and leave the panel's bars as
// they were; once the key is let go the frame-time meter's room speed in the
// top-left corner is drawn in the font it had before.
TEST_F(GameOverlaysTest, TheDebugCountersReadBesideThePanel) {
  StartTitle("yes");
  for (int i = 0; i < 60 && Run_RoomIndex != game::room::rmStageMain; ++i) ASSERT_TRUE(Step(1));
  ASSERT_EQ(Run_RoomIndex, game::room::rmStageMain);
  ASSERT_TRUE(Step(30)) << errors;
  // The view at rest on the rig, so that only the overlay changes the
  // picture behind the meter.
  CObjInstance* cam = First(game::object::objCamera);
  ASSERT_NE(cam, nullptr);
  cvx::Builtin(&cam, &cam, vxf_draw_enable_drawevent, 0);  // a step without drawing costs a fraction
  for (int i = 0; i < 900; ++i) {
    const double x = cvx::Num(cvx::Var(cam, vxv_view_xview, 0)), y = cvx::Num(cvx::Var(cam, vxv_view_yview, 0));
    ASSERT_TRUE(Step(1)) << errors;
    if (std::fabs(cvx::Num(cvx::Var(cam, vxv_view_xview, 0)) - x) + std::fabs(cvx::Num(cvx::Var(cam, vxv_view_yview, 0)) - y) < 1e-4)
      break;
  }
  cvx::Builtin(&cam, &cam, vxf_draw_enable_drawevent, 1);
  ASSERT_TRUE(Step(1)) << errors;
  const Shot plain = Screen();
  KeyDown(46);
  ASSERT_TRUE(Step(3)) << errors;
  const Shot held = Screen();
  KeyUp(46);
  ASSERT_TRUE(Step(3)) << errors;
  const Shot after = Screen();
  // The hit-point and magic bars of the panel (opaque, full) are not drawn over.
  EXPECT_EQ(Changed(plain, held, 126, 35, 450, 58), 0) << "the hit-point bar";
  EXPECT_EQ(Changed(plain, held, 84, 63, 420, 76), 0) << "the magic bar";
  // Nine counters, three headers and the caches' names: text that reads,
  // below the panel (93 high).
  const int text = Legible(held, 0, 93, 640, 400) - Legible(plain, 0, 93, 640, 400);
  EXPECT_GT(text, 400) << "legible pixels of the counters";
  // The meter's room speed, the line above its frame rate, as before.
  EXPECT_EQ(Changed(plain, after, 0, 0, 40, 28), 0) << "the meter's font";
}

}  // namespace
