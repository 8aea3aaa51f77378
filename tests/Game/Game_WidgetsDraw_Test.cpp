// The widgets as drawn under Mesa's software GL: the colours of each kind's
// face and frame in the GUI layer, and a golden image of a window holding
// one widget of each kind with Japanese captions.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Game_Golden.h"
#include "Game/Game_WidgetFixture.h"
#include "Game_Builtins.h"
#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Platform/MemoryManager.h"

namespace {

using namespace cvx;
using namespace game;
namespace ob = game::object;
namespace iv = game::instance;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& s, const Rgb& c) { return s << "(" << c.r << "," << c.g << "," << c.b << ")"; }

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class WidgetDrawTest : public WidgetTest {
 protected:
  void TearDown() override {
    if (shot) TBitmap_Free(shot);
    WidgetTest::TearDown();
  }
  // Runs frames and keeps the last one's screen.
  void Frames(int n) {
    ASSERT_TRUE(Step(n));
    if (shot) TBitmap_Free(shot);
    shot = Graphics_GrabScreenRect(0, 0, 1280, 720);
    ASSERT_NE(shot, nullptr);
  }
  Rgb Px(int x, int y) {
    const uint32_t w = shot->ScanLine(y)[x];
    return {int(w >> 16 & 255), int(w >> 8 & 255), int(w & 255)};
  }
  int CountWhite(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Near(Px(x, y), {255, 255, 255}, 60);
    return n;
  }
  TBitmap* shot = nullptr;
};

constexpr Rgb kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 128, 0};

class WidgetColourTest : public WidgetDrawTest {
 protected:
  // The colour of the frame's line along an edge, from the pixel on the
  // edge or the one just outside it (whichever is not the face).
  Rgb Edge(int x, int y, int dx, int dy) {
    const Rgb on = Px(x, y), out = Px(x + dx, y + dy);
    return out == kGreen ? on : out;
  }
};

TEST_F(WidgetColourTest, AWindowIsAGreyToBlackBodyWithATitleStripAndAFocusFrame) {
  ASSERT_TRUE(StartWidgets());
  MouseMove(1000, 700);
  const double w = Make(ob::objWindow, -4, 100, 100);
  Set(w, iv::Title, "");
  Frames(2);
  EXPECT_TRUE(Near(Px(200, 100), {64, 64, 64}, 3)) << Px(200, 100);      // the strip's top: 4210752
  EXPECT_TRUE(Near(Px(200, 111), {0, 0, 0}, 10)) << Px(200, 111);        // fading to black at 12 pixels
  EXPECT_TRUE(Near(Px(200, 114), {64, 64, 64}, 8)) << Px(200, 114);      // the body starts grey again
  EXPECT_TRUE(Near(Px(200, 258), {0, 0, 0}, 3)) << Px(200, 258);         // and ends black
  EXPECT_EQ(Edge(100, 180, -1, 0), kWhite);
  EXPECT_EQ(Edge(200, 260, 0, 1), kWhite);
  EXPECT_EQ(Px(90, 180), kGreen);
  ClickAt(200, 200);
  Frames(1);
  EXPECT_EQ(Edge(100, 180, -1, 0), kRed);  // 255: red
  EXPECT_EQ(Edge(339, 180, 1, 0), kRed);
}

TEST_F(WidgetColourTest, AnInputBoxIsBlackToGreyWithItsTextAndAFocusFrame) {
  ASSERT_TRUE(StartWidgets());
  MouseMove(1000, 700);
  const double box = Make(ob::objInputBox, -4, 400, 100);
  Frames(2);
  EXPECT_TRUE(Near(Px(450, 100), {0, 0, 0}, 3)) << Px(450, 100);
  EXPECT_TRUE(Near(Px(450, 111), {64, 64, 64}, 8)) << Px(450, 111);
  EXPECT_EQ(Edge(400, 105, -1, 0), kWhite);
  EXPECT_EQ(CountWhite(402, 101, 462, 111), 0);  // empty
  Set(box, iv::Value, "88");
  ClickAt(420, 105);
  Frames(1);
  EXPECT_EQ(Edge(400, 105, -1, 0), kRed);
  EXPECT_EQ(Edge(430, 112, 0, 1), kRed);
  EXPECT_GT(CountWhite(400, 100, 420, 112), 10);  // the text
}

TEST_F(WidgetColourTest, AButtonsFrameShadesItsBorderColourTowardsBlack) {
  ASSERT_TRUE(StartWidgets());
  MouseMove(1000, 700);
  const double b = Make(ob::objButton, -4, 100, 300);
  Set(b, iv::BorderColor, 255);
  Frames(2);
  EXPECT_TRUE(Near(Px(130, 300), {64, 64, 64}, 3)) << Px(130, 300);  // raised: grey on top
  EXPECT_TRUE(Near(Px(130, 311), {0, 0, 0}, 8)) << Px(130, 311);
  EXPECT_EQ(Edge(130, 300, 0, -1), kRed);                         // the top edge: BorderColor
  EXPECT_EQ(Edge(130, 311, 0, 1), (Rgb{64, 0, 0}));               // three quarters to black
  MouseMove(130, 305);
  Frames(1);
  EXPECT_EQ(Edge(130, 311, 0, 1), (Rgb{128, 0, 0}));  // hovered: half way
  MouseDown(1, 130, 305);
  Frames(1);
  EXPECT_TRUE(Near(Px(130, 301), {0, 0, 0}, 8)) << Px(130, 301);  // pushed in: black on top
  EXPECT_TRUE(Near(Px(130, 311), {64, 64, 64}, 10)) << Px(130, 311);
  MouseMove(300, 305);  // dragged off: raised again
  Frames(1);
  EXPECT_TRUE(Near(Px(130, 301), {64, 64, 64}, 10)) << Px(130, 301);
  MouseUp(1, 300, 305);
}

TEST_F(WidgetColourTest, ACheckBoxShowsItsTickAndALabelItsText) {
  ASSERT_TRUE(StartWidgets());
  MouseMove(1000, 700);
  const double c = Make(ob::objCheckBox, -4, 100, 400);
  const double label = Make(ob::objLabel, -4, 200, 400);
  const double empty = Make(ob::objLabel, -4, 300, 400);
  Set(empty, iv::Text, "");
  Frames(2);
  EXPECT_EQ(CountWhite(101, 401, 111, 411), 0);
  EXPECT_EQ(Edge(100, 405, -1, 0), kWhite);
  EXPECT_GT(CountWhite(200, 400, 216, 412), 4);  // "--"
  EXPECT_EQ(CountWhite(300, 400, 330, 412), 0);
  Set(c, iv::Value, 1);
  Set(label, iv::Text, "");
  Frames(1);
  EXPECT_GT(CountWhite(101, 401, 111, 411), 8);  // the tick
  EXPECT_EQ(CountWhite(200, 400, 216, 412), 0);
}

TEST_F(WidgetColourTest, AnImageDrawsItsSpriteUnfilteredOrNothingForABadOne) {
  ASSERT_TRUE(StartWidgets());
  MouseMove(1000, 700);
  const double image = Make(ob::objImage, -4, 500, 500);
  Set(image, iv::Sprite, sprite::sprWhite);  // 8 x 8 white
  SetB(image, "image_xscale", 2);
  SetB(image, "image_yscale", 2);
  Frames(2);
  EXPECT_EQ(Px(500, 500), kWhite);
  EXPECT_EQ(Px(515, 515), kWhite);
  EXPECT_EQ(Px(516, 508), kGreen);  // a sharp edge
  EXPECT_EQ(Px(508, 516), kGreen);
  EXPECT_TRUE(Graphics_GetInterpolation());  // on again afterwards
  errors.clear();
  Set(image, iv::Sprite, 777);
  Frames(2);
  EXPECT_EQ(Px(505, 505), kGreen);
  EXPECT_EQ(errors, "objImage:invalid sprite:777\nobjImage:invalid sprite:777\n");
}

// The GUI layer keeps the view port's units in a scaled window: the pointer
// over a widget's pixels hovers it.
TEST_F(WidgetColourTest, InAScaledWindowThePointerStillMeetsTheWidgets) {
  ASSERT_TRUE(StartWidgets());
  const double b = Make(ob::objButton, -4, 100, 100);
  Builtin(&tracker, &trackerOther, vxf_window_set_size, 1920, 1080);
  MouseMove(1000, 1000);
  ASSERT_TRUE(Step(2));
  ASSERT_EQ(Num(Builtin(&tracker, &trackerOther, vxf_window_get_width)), 1920);
  EXPECT_EQ(Num(Builtin(&tracker, &trackerOther, vxf_display_get_gui_width)), 1280);
  // (The offscreen driver keeps its drawable, so only the mapping is checked.)
  MoveAndStep(165, 160);  // (110, 106.7) in view units
  EXPECT_EQ(F(b, iv::isMouseOver), 1);
  MoveAndStep(260, 160);  // (173, ...): beyond its right edge
  EXPECT_EQ(F(b, iv::isMouseOver), 0);
}

// A window holding one widget of each kind, with Japanese captions, against
// tests/Game/data/widgets.png (VX_WRITE_GOLDEN=1 writes it anew).
TEST_F(WidgetDrawTest, AWindowOfEveryKindMatchesItsGoldenImage) {
  ASSERT_TRUE(StartWidgets());
  MouseMove(1000, 700);
  const double w = Make(ob::objWindow, -4, 20, 20, 240, 120);
  Set(w, iv::Title, "パーツリスト");
  Set(Make(ob::objButton, w, 10, 20), iv::Value, "適用");
  Set(Make(ob::objButton, w, 80, 20, 64, 12), iv::BorderColor, 255);
  Set(Make(ob::objLabel, w, 10, 40), iv::Text, "相対レート:");
  Set(Make(ob::objInputBox, w, 80, 40), iv::Value, "12.5");
  Set(Make(ob::objCheckBox, w, 10, 60), iv::Value, 1);
  Make(ob::objCheckBox, w, 30, 60);
  Set(Make(ob::objLabel, w, 50, 60), iv::Text, "表示:");
  const double frame = Make(ob::objButton, w, 150, 40, 52, 52);
  const double image = Make(ob::objImage, frame, 0, 0);
  Run(cvx_Script_setImageThumb, image, sprite::sprRotateCenter, 48);
  Frames(2);
  const int x0 = 18, y0 = 18, width = 246, height = 126;
  std::vector<uint8_t> rgba;
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x) {
      const Rgb c = Px(x, y);
      rgba.insert(rgba.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
    }
  const std::string golden = VX_TEST_SOURCE_DIR "/Game/data/widgets.png";
  const int off = GoldenChannelsOff(golden, rgba, width, height);
  ASSERT_GE(off, 0);
  EXPECT_LE(off, 20) << "pixels differ from " << golden;
}

}  // namespace
