// The rig editor on screen: Dov loaded, its parts posed and outlined, the
// four windows with their rows, against tests/Game/data/rigeditor.png (VX_WRITE_GOLDEN=1 writes it anew);
// and pixel checks that need no golden image: the outlines' colours and
// transparency, the mask while C is held.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Game/Game_RigEditorFixture.h"
#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Readback.h"

using namespace game;

namespace {

class RigEditorDrawTest : public RigEditorTest {
 protected:
  static constexpr int kWidth = 1280, kHeight = 720;
  // The window's pixels, 0xRRGGBB.
  std::vector<uint32_t> Shot() {
    TBitmap* shot = Graphics_GrabScreenRect(0, 0, kWidth, kHeight);
    std::vector<uint32_t> out;
    if (!shot) return out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) out.push_back(shot->ScanLine(y)[x] & 0xFFFFFF);
    TBitmap_Free(shot);
    return out;
  }
  // Dov as the content tool makes it, copied under the test's data root and
  // opened; the key-value window, which opens over the rig, moved aside as
  // a user drags it; part 1 selected when asked.
  void OpenDov(bool selectPartOne) {
    CopyContentRig("Dov");
    Enter({"Dov", ""});
    CObjInstance* values = Window("Motion Parts Information");
    ASSERT_NE(values, nullptr);
    cvx::Slot(values, instance::PosX) = 20;
    cvx::Slot(values, instance::PosY) = 140;
    MouseMove(1270, 710);
    if (selectPartOne) Press(88);
    ASSERT_TRUE(Step(25));  // the camera's fade from black is over
  }
  // colour drawn at alpha over under.
  static uint32_t Mix(uint32_t colour, double alpha, uint32_t under) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
      out |= uint32_t(std::lround(alpha * (colour >> shift & 255) + (1 - alpha) * (under >> shift & 255))) << shift;
    return out;
  }
  // Each channel within 6.
  static bool Near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
      if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 6) return false;
    return true;
  }
};

TEST_F(RigEditorDrawTest, TheEditorMatchesItsGoldenImage) {
  OpenDov(true);
  const std::vector<uint32_t> shot = Shot();
  ASSERT_EQ(shot.size(), size_t(kWidth) * kHeight);
  const int width = kWidth, height = kHeight;
  std::vector<uint8_t> rgba;
  rgba.reserve(size_t(width) * height * 4);
  for (uint32_t w : shot) rgba.insert(rgba.end(), {uint8_t(w >> 16 & 255), uint8_t(w >> 8 & 255), uint8_t(w & 255), 255});
  const std::string golden = VX_TEST_SOURCE_DIR "/Game/data/rigeditor.png";
  if (std::getenv("VX_WRITE_GOLDEN")) {
    ASSERT_TRUE(write_png_file(golden.c_str(), rgba.data(), width, height));
  }
  std::ifstream f(golden, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  int gw = 0, gh = 0;
  uint8_t* want = PNG_Load(bytes.data(), bytes.size(), &gw, &gh);
  ASSERT_NE(want, nullptr) << golden;
  ASSERT_EQ(gw, width);
  ASSERT_EQ(gh, height);
  // Software GL may round a channel differently; glyphs and edges may not move.
  int off = 0;
  for (size_t i = 0; i < rgba.size(); ++i) off += std::abs(int(rgba[i]) - int(want[i])) > 8;
  PNG_Free(want);
  EXPECT_LE(off, 200) << "pixels differ from " << golden;
}

// The outlines over the rig: the selected part's red at alpha 0.75, the
// others green (0x008000) at alpha 0.1, each blended over the rig as drawn
// without outlines ('O').
TEST_F(RigEditorDrawTest, OutlinesAreRedForTheSelectedPartAndFaintGreenForTheOthers) {
  OpenDov(true);
  const std::vector<uint32_t> on = Shot();
  Press(79);
  ASSERT_TRUE(Step(2));
  const std::vector<uint32_t> off = Shot();
  ASSERT_EQ(on.size(), size_t(kWidth) * kHeight);
  // Where lines cross, one blends over the other.
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x008000;
  int red = 0, green = 0, other = 0;
  for (size_t i = 0; i < on.size(); ++i) {
    if (on[i] == off[i]) continue;
    const uint32_t g = Mix(kGreen, 0.1, off[i]), r = Mix(kRed, 0.75, off[i]);
    if (Near(on[i], r) || Near(on[i], Mix(kRed, 0.75, g)) || Near(on[i], Mix(kRed, 0.75, r))) ++red;
    else if (Near(on[i], g) || Near(on[i], Mix(kGreen, 0.1, g)) || Near(on[i], Mix(kGreen, 0.1, r))) ++green;
    else ++other;
  }
  EXPECT_GT(red, 40);
  EXPECT_GT(green, 200);
  EXPECT_LT(other, (red + green) / 10) << red << " red, " << green << " green";
}

// While C is held the rig's mask is drawn over it, in the mask's box at the
// rig's place; from the frame after C is released, no longer.
TEST_F(RigEditorDrawTest, TheMaskShowsWhileCIsHeld) {
  OpenDov(false);
  const std::vector<uint32_t> before = Shot();
  KeyDown(67);
  ASSERT_TRUE(Step());
  const std::vector<uint32_t> held = Shot();
  KeyUp(67);
  ASSERT_TRUE(Step());
  const std::vector<uint32_t> after = Shot();
  ASSERT_EQ(held.size(), size_t(kWidth) * kHeight);
  EXPECT_EQ(after, before);
  // The mask's box on the screen: the rig's place less the mask's origin,
  // through the view.
  CObjInstance* doll = Doll(0);
  const double mask = Real(doll, "mask_index");
  const double scale = Real(editor, "view_wport", 0) / Real(editor, "view_wview", 0);
  const double left = (Real(doll, "x") - cvx::Num(Fn(vxf_sprite_get_xoffset, mask)) - Real(editor, "view_xview", 0)) * scale;
  const double top = (Real(doll, "y") - cvx::Num(Fn(vxf_sprite_get_yoffset, mask)) - Real(editor, "view_yview", 0)) * scale;
  const double w = cvx::Num(Fn(vxf_sprite_get_width, mask)) * scale, h = cvx::Num(Fn(vxf_sprite_get_height, mask)) * scale;
  int inside = 0, outside = 0, x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (held[size_t(y) * kWidth + x] == before[size_t(y) * kWidth + x]) continue;
      const bool in = x >= left - 2 && x <= left + w + 2 && y >= top - 2 && y <= top + h + 2;
      (in ? inside : outside)++;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  EXPECT_GT(inside, int(w * h / 2)) << left << ", " << top << ", " << w << " x " << h;
  EXPECT_EQ(outside, 0) << "changed " << x0 << ", " << y0 << " to " << x1 << ", " << y1 << "; the mask's box " << left << ", "
                        << top << ", " << w << " x " << h;
}

}  // namespace
