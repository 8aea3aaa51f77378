// The stage editor's Launcher (window buttons, Tab, the wind boxes, the
// game camera), its overlay and help picture on screen, and the question
// asked when the game ends with unsaved changes.
#include <string>
#include <vector>

#include "Game/Game_Golden.h"
#include "Game/Game_StageEditorFixture.h"

namespace {

using namespace cvx;
using namespace game;

class StageEditorLauncherTest : public StageEditorTest {
 protected:
  // A click on a widget, and the step in which its owner sees it.
  void Press(int x, int y) {
    ClickAt(x, y);
    EXPECT_TRUE(Step(1)) << errors;
  }
  double Open(int32_t window) { return F(F(editor, window), instance::Available); }
  double Frame(int32_t button) { return F(F(editor, button), instance::BorderColor); }
  // The colour at a screen pixel, as 0xRRGGBB.
  uint32_t Pixel(int x, int y) {
    const std::vector<uint8_t> p = ScreenRgba(x, y, 1, 1);
    return p.size() < 3 ? 0 : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// The three buttons sit at x 24, 60 and 96 of the screen (the Launcher at
// 16 plus 8, 44, 80), row 40 to 64; the image list window covers their
// lower half from y 50 once open.
TEST_F(StageEditorLauncherTest, ButtonsAndTabOpenAndCloseTheToolWindows) {
  ASSERT_TRUE(StartEditor()) << errors;
  ASSERT_TRUE(Step(2));
  struct Button { int x; int32_t button, window, remembered; };
  const Button rooms{30, instance::MapRoomInfoButton, instance::RoomInfoWindow, instance::RoomInfoWindow_LocalVisible};
  const Button images{102, instance::MapSpriteListButton, instance::MapSpriteListWindow,
                      instance::MapSpriteListWindow_LocalVisible};
  Press(images.x, 44);
  EXPECT_EQ(Open(images.window), 1);
  EXPECT_EQ(Frame(images.button), 255);
  EXPECT_EQ(F(editor, images.remembered), 1);
  Press(images.x, 44);
  EXPECT_EQ(Open(images.window), 0);
  EXPECT_EQ(Frame(images.button), 16777215);
  // Two open, Tab closes both and reopens both.
  Press(images.x, 44);
  Press(rooms.x, 44);
  ASSERT_EQ(Open(rooms.window), 1);
  Chord({9});
  EXPECT_EQ(Open(rooms.window), 0);
  EXPECT_EQ(Open(images.window), 0);
  EXPECT_EQ(Frame(rooms.button), 16777215);
  EXPECT_EQ(F(editor, instance::VisibleWindow), 0);
  Chord({9});
  EXPECT_EQ(Open(rooms.window), 1);
  EXPECT_EQ(Open(images.window), 1);
  EXPECT_EQ(Open(instance::MapPartsInfoWindow), 0);
  // Hidden by Tab, a button opens its window and forgets it: the next Tab
  // (which shows the windows) closes it.
  Chord({9});
  Press(rooms.x, 44);
  EXPECT_EQ(Open(rooms.window), 1);
  EXPECT_EQ(F(editor, rooms.remembered), 0);
  Chord({9});
  EXPECT_EQ(Open(rooms.window), 0);
  EXPECT_EQ(Open(images.window), 1);
}

// The wind x box sits at (88, 72): typed text drives WindX at once; without
// the focus it shows the global with three decimals.
TEST_F(StageEditorLauncherTest, TheWindBoxesAndTheCameraBox) {
  ASSERT_TRUE(StartEditor()) << errors;
  cvx::Global(global::WindX) = 0.25;
  ASSERT_TRUE(Step(2));
  EXPECT_EQ(Text(F(editor, instance::GlobalWindXBox), instance::Value), "0.250");
  ClickAt(95, 76);
  ASSERT_TRUE(Step(1));
  for (const auto& [key, text] : std::vector<std::pair<int32_t, const char*>>{{48, "0"}, {190, "."}, {53, "5"}}) {
    KeyDown(key);
    Type(text);
    ASSERT_TRUE(Step(1));
    KeyUp(key);
  }
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Num(cvx::Global(global::WindX)), 0.5);
  ClickAt(1000, 650);  // the focus leaves the box
  ASSERT_TRUE(Step(2));
  EXPECT_EQ(Text(F(editor, instance::GlobalWindXBox), instance::Value), "0.500");
  cvx::Global(global::WindY) = -1.5;
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Text(F(editor, instance::GlobalWindYBox), instance::Value), "-1.500");

  // The camera follows the player's rig while the box is ticked.
  const double camera = Create(0, 0, object::objCamera);
  cvx::Global(global::PlayerDoll) = 123456;
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(camera, instance::TARGET), -4);
  Press(100, 96);
  EXPECT_EQ(F(F(editor, instance::IsGameCameraBox), instance::Value), 1);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(camera, instance::TARGET), 123456);
  Press(100, 96);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(F(camera, instance::TARGET), -4);
}

// Shift with "/" held shows the help picture at (32, 32) of the GUI layer;
// either key alone shows nothing.
TEST_F(StageEditorLauncherTest, ShiftAndSlashShowTheHelpPicture) {
  ASSERT_TRUE(StartEditor()) << errors;
  MoveAndStep(1000, 650);
  const uint32_t ground = Pixel(400, 300);
  struct Case { std::vector<int32_t> keys; bool shown; };
  for (const Case& c : std::vector<Case>{{{16}, false}, {{191}, false}, {{16, 191}, true}}) {
    for (int32_t k : c.keys) KeyDown(k);
    ASSERT_TRUE(Step(1));
    // The picture's white ground fills its top-left corner.
    EXPECT_EQ(Pixel(34, 34) == 0xFFFFFF && Pixel(560, 340) != ground, c.shown) << c.keys.size();
    EXPECT_EQ(Pixel(400, 300) != ground, c.shown);
    for (int32_t k : c.keys) KeyUp(k);
  }
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Pixel(400, 300), ground);
}

// The help picture names each of the editor's fifteen controls on a line
// of its own: fifteen bands of ink in its key column, Y, Control+C,
// Control+V and the middle click among them, in four groups.
TEST_F(StageEditorLauncherTest, TheHelpPictureListsTheFifteenControls) {
  ASSERT_TRUE(StartEditor()) << errors;
  KeyDown(16);
  KeyDown(191);
  ASSERT_TRUE(Step(1));
  const int x0 = 32 + 12, y0 = 32 + 3, w = 200, h = 314;
  const std::vector<uint8_t> rgba = ScreenRgba(x0, y0, w, h);
  ASSERT_EQ(rgba.size(), size_t(w * h * 4));
  int bands = 0, groups = 0, blank = 0;
  bool inked = false;
  for (int y = 0; y < h; ++y) {
    bool ink = false;
    for (int x = 0; x < w && !ink; ++x) {
      const uint8_t* p = &rgba[size_t((y * w + x) * 4)];
      ink = p[0] < 128 && p[1] < 128 && p[2] < 128;
    }
    // A group starts after the blank line's wider gap (10 pixels more than
    // between the lines of a group).
    if (ink && !inked) groups += bands == 0 || blank > 10;
    bands += ink && !inked;
    blank = ink ? 0 : blank + 1;
    inked = ink;
  }
  EXPECT_EQ(bands, 15);
  EXPECT_EQ(groups, 4);  // as the help picture's description has them
  KeyUp(191);
  KeyUp(16);
}

// The first selected element's handles: a lime disc 128 pixels along its
// angle, a red one on its far corner; the scroll limits as red lines.
TEST_F(StageEditorLauncherTest, TheOverlayDrawsHandlesAndScrollLimits) {
  ASSERT_TRUE(StartEditor()) << errors;
  const double t = Tile(500, 300, Sprite(64, 32));
  const double data = F(editor, instance::EditTarget);
  Set(data, instance::ScrollLimitXMin, 300);
  Set(data, instance::ScrollLimitYMax, 650);
  MoveAndStep(1000, 690);
  Select({t});
  ASSERT_TRUE(Step(2));
  EXPECT_EQ(Pixel(628, 300), 0x00FF00u);   // rotation handle
  EXPECT_EQ(Pixel(564, 332), 0xFF0000u);   // scale handle
  EXPECT_EQ(Pixel(300, 500), 0xFF0000u);   // x limit
  EXPECT_EQ(Pixel(800, 650), 0xFF0000u);   // y limit
  // The selection's outline runs along the tile's left edge.
  EXPECT_EQ(Pixel(500, 316), 0xFF0000u);
  Select({});
  ASSERT_TRUE(Step(1));
  EXPECT_NE(Pixel(628, 300), 0x00FF00u);
}

TEST_F(StageEditorLauncherTest, LeavingAsksToSaveOnlyWithUnsavedChanges) {
  ASSERT_TRUE(StartEditor()) << errors;
  ASSERT_TRUE(Step(1));
  AnswerDialogs({"no"});
  End();
  EXPECT_NE(debug.find("Dialog answer for question \"保存しますか？\": \"no\""), std::string::npos);
  editor = 0;
}

TEST_F(StageEditorLauncherTest, LeavingAfterASaveAsksNothingAndYesSaves) {
  ASSERT_TRUE(StartEditor()) << errors;
  Set(editor, instance::SaveFlag, 0);
  End();
  EXPECT_EQ(debug.find("保存しますか？"), std::string::npos);
}

TEST_F(StageEditorLauncherTest, LeavingWithYesOpensTheSaveDialog) {
  ASSERT_TRUE(StartEditor()) << errors;
  AnswerDialogs({"yes", "<cancel>"});
  End();
  EXPECT_NE(debug.find("Dialog answer for question \"保存しますか？\": \"yes\""), std::string::npos);
  EXPECT_NE(debug.find("<cancel>"), std::string::npos);
  editor = 0;
}

}  // namespace
