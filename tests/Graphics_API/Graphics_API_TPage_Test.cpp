// The page drawers and blend modes against golden images (64 x 64, nearest
// filtering), with spot checks of the pixels that matter most.
#include "Graphics_API/Graphics_API_TPage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"

namespace {
// A 32 x 32 page: every texel tells its place (red = 8x, green = 8y) with
// blue 255 on a checker; the bottom-right quarter is half transparent.
uint32_t PageTexel(int x, int y) {
  const uint32_t a = (x >= 16 && y >= 16) ? 0x80u : 0xFFu;
  const uint32_t b = ((x + y) & 1) ? 0xFFu : 0x40u;
  return (a << 24) | (static_cast<uint32_t>(x * 8) << 16) | (static_cast<uint32_t>(y * 8) << 8) | b;
}

int g_drawAlpha = 255;

class PageTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    page = MakeTexture(32, 32, PageTexel);
    ASSERT_GE(page, 0);
    // An 8 x 6 image cut from (4, 2) of the page, sitting at (1, 2) in a
    // 10 x 9 frame.
    entry = TPageEntry{4, 2, 8, 6, 1, 2, 8, 6, 10, 9, static_cast<int16_t>(page)};
    g_drawAlpha = 255;
    Graphics_SetHook(&GraphicsHooks::drawAlpha, [] { return g_drawAlpha; });
    BeginBlackFrame();
  }
  void TearDown() override {
    Graphics_ClearHooks();
    GraphicsDeviceTest::TearDown();
  }
  std::vector<uint32_t> Finish() {
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    GraphicsDevice_EndFrame(false);
    return s;
  }
  // The page texel as it lands on an opaque black screen.
  static uint32_t Opaque(int tx, int ty) { return PageTexel(tx, ty) | 0xFF000000u; }
  int page = -1;
  TPageEntry entry{};
};
}  // namespace

TEST_F(PageTest, DrawPlacesTheImageAtItsTargetOffsetInWhiteWithDrawAlpha) {
  EXPECT_TRUE(TPage_Draw(&entry, 10, 10));
  g_drawAlpha = 128;
  EXPECT_TRUE(TPage_Draw(&entry, 30, 10));
  std::vector<uint32_t> s = Finish();
  EXPECT_EQ(Pixel(s, 11, 12), Opaque(4, 2));  // top-left texel at x + 1, y + 2
  EXPECT_EQ(Pixel(s, 18, 17), Opaque(11, 7));  // bottom-right texel
  EXPECT_EQ(Pixel(s, 10, 12), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 19, 12), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 11, 18), 0xFF000000u);
  ExpectMatchesGolden("tpage_draw", s, kWidth, kHeight);
}

TEST_F(PageTest, DrawExtScalesRotatesTintsAndFades) {
  EXPECT_TRUE(TPage_DrawExt(&entry, 0, 0, 2, 2, 2.0f, 1.5f, 0.0f, 0xFFFFFF, 1.0f));
  // Origin at the frame's centre, a quarter turn counter-clockwise.
  EXPECT_TRUE(TPage_DrawExt(&entry, 5, 4.5f, 40, 14, 1.0f, 1.0f, static_cast<float>(M_PI / 2), 0xFFFFFF, 1.0f));
  EXPECT_TRUE(TPage_DrawExt(&entry, 0, 0, 4, 30, 1.0f, 1.0f, 0.0f, 0x0000FF, 1.0f));   // red tint
  EXPECT_TRUE(TPage_DrawExt(&entry, 0, 0, 20, 30, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 0.5f));  // half alpha
  EXPECT_TRUE(TPage_DrawExt(&entry, 0, 0, 50, 50, -1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f));  // mirrored
  std::vector<uint32_t> s = Finish();
  // Scale 2 x 1.5: the image spans x 4..19, y 5..13.
  EXPECT_EQ(Pixel(s, 4, 5), Opaque(4, 2));
  EXPECT_EQ(Pixel(s, 19, 13), Opaque(11, 7));
  EXPECT_EQ(Pixel(s, 20, 13), 0xFF000000u);
  // Turned a quarter counter-clockwise: the image's top-left corner goes to
  // the bottom-left.
  EXPECT_EQ(Pixel(s, 37, 17), Opaque(4, 2));
  // The red tint keeps only red.
  EXPECT_EQ(Pixel(s, 5, 32), 0xFF000000u | (PageTexel(4, 2) & 0x00FF0000u));
  ExpectMatchesGolden("tpage_drawext", s, kWidth, kHeight);
}

TEST_F(PageTest, DrawPartClipsToTheTargetRectangle) {
  // Frame rectangle (0, 0, 6, 5) holds only texels from frame (1, 2) on.
  EXPECT_TRUE(TPage_DrawPart(&entry, 0, 0, 6, 5, 10, 10, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f));
  EXPECT_TRUE(TPage_DrawPart(&entry, 3, 3, 20, 20, 30, 10, 2.0f, 2.0f, 0.0f, 0xFFFFFF, 1.0f));
  EXPECT_TRUE(TPage_DrawPart(&entry, 50, 50, 5, 5, 40, 40, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f));  // nothing shows
  std::vector<uint32_t> s = Finish();
  EXPECT_EQ(Pixel(s, 10, 10), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 11, 12), Opaque(4, 2));
  EXPECT_EQ(Pixel(s, 15, 14), Opaque(8, 4));
  EXPECT_EQ(Pixel(s, 16, 12), 0xFF000000u);  // part ends at frame x 6
  EXPECT_EQ(Pixel(s, 30, 10), Opaque(6, 3));  // frame (3, 3) is texel (6, 3)
  ExpectMatchesGolden("tpage_drawpart", s, kWidth, kHeight);
}

TEST_F(PageTest, DrawGeneralPutsColoursOnTheFourCorners) {
  const int white = MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
  TPageEntry w{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(white)};
  EXPECT_TRUE(TPage_DrawGeneral(&w, 0, 0, 8, 8, 4, 4, 3.0f, 3.0f, 0.0f, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1.0f));
  EXPECT_TRUE(TPage_DrawGeneral(&entry, 1, 2, 8, 6, 40, 40, 2.0f, 2.0f, static_cast<float>(M_PI / 6), 0xFFFFFF,
                                0x00FFFF, 0xFFFFFF, 0xFF00FF, 1.0f));
  std::vector<uint32_t> s = Finish();
  auto near = [](uint32_t got, uint32_t want) {
    for (int sh = 0; sh < 24; sh += 8)
      if (std::abs(static_cast<int>((got >> sh) & 0xFF) - static_cast<int>((want >> sh) & 0xFF)) > 24) return false;
    return true;
  };
  EXPECT_TRUE(near(Pixel(s, 4, 4), 0xFFFF0000u)) << std::hex << Pixel(s, 4, 4);    // top-left red
  EXPECT_TRUE(near(Pixel(s, 27, 4), 0xFF00FF00u)) << std::hex << Pixel(s, 27, 4);  // top-right green
  EXPECT_TRUE(near(Pixel(s, 27, 27), 0xFF0000FFu)) << std::hex << Pixel(s, 27, 27);  // bottom-right blue
  EXPECT_TRUE(near(Pixel(s, 4, 27), 0xFFFFFFFFu)) << std::hex << Pixel(s, 4, 27);  // bottom-left white
  ExpectMatchesGolden("tpage_drawgeneral", s, kWidth, kHeight, 3);
}

TEST_F(PageTest, DrawTiledCoversTheAreaInStepsOfTheBoundingSize) {
  EXPECT_TRUE(TPage_DrawTiled(&entry, 0, 0, 3, 4, 1.0f, 1.0f, true, true, 0, 0, 64, 32, 0xFFFFFF, 1.0f));
  EXPECT_TRUE(TPage_DrawTiled(&entry, 0, 0, 5, 40, 2.0f, 1.0f, true, false, 0, 0, 64, 64, 0xFFFFFF, 1.0f));
  EXPECT_FALSE(TPage_DrawTiled(&entry, 0, 0, 0, 0, 0.00001f, 1.0f, true, true, 0, 0, 64, 64, 0xFFFFFF, 1.0f));
  EXPECT_FALSE(TPage_DrawTiled(&entry, 0, 0, 0, 0, 1.0f, -1.0f, true, true, 0, 0, 64, 64, 0xFFFFFF, 1.0f));
  std::vector<uint32_t> s = Finish();
  // Tiles start every 10 x 9 pixels from (3, 4): one at (-7, -5) too.
  EXPECT_EQ(Pixel(s, 4, 6), Opaque(4, 2));
  EXPECT_EQ(Pixel(s, 14, 6), Opaque(4, 2));
  EXPECT_EQ(Pixel(s, 4, 15), Opaque(4, 2));
  EXPECT_EQ(Pixel(s, 4 + 7, 6 - 9 + 5), Opaque(11, 7));  // bottom-right texel of the tile above
  ExpectMatchesGolden("tpage_drawtiled", s, kWidth, kHeight);
}

TEST_F(PageTest, DrawQuadMapsTheFrameOntoTheCorners) {
  EXPECT_TRUE(TPage_DrawQuad(&entry, 0, 0, 40, 0, 40, 36, 0, 36, 0xFFFFFF, 1.0f));  // frame x 4
  EXPECT_TRUE(TPage_DrawQuad(&entry, 44, 40, 60, 44, 62, 62, 40, 58, 0x00FFFF, 0.75f));
  std::vector<uint32_t> s = Finish();
  EXPECT_EQ(Pixel(s, 3, 7), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 4, 8), Opaque(4, 2));
  EXPECT_EQ(Pixel(s, 35, 31), Opaque(11, 7));
  EXPECT_EQ(Pixel(s, 36, 31), 0xFF000000u);
  ExpectMatchesGolden("tpage_drawquad", s, kWidth, kHeight);
}

TEST_F(PageTest, FalseForNullBadOrFreedTextures) {
  EXPECT_FALSE(TPage_Draw(nullptr, 0, 0));
  TPageEntry bad = entry;
  bad.tp = 9999;
  EXPECT_FALSE(TPage_Draw(&bad, 0, 0));
  bad.tp = -1;
  EXPECT_FALSE(TPage_DrawExt(&bad, 0, 0, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_FALSE(TPage_DrawPart(&bad, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_FALSE(TPage_DrawGeneral(&bad, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
  EXPECT_FALSE(TPage_DrawQuad(&bad, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1));
  Texture_Free(page);
  EXPECT_FALSE(TPage_Draw(&entry, 0, 0));
  EXPECT_FALSE(Texture_Draw(page, 0, 0));
  EXPECT_FALSE(Texture_DrawExt(-1, 0, 0, 0, 0, 1, 1, 0, 0, 1));
  EXPECT_FALSE(Texture_DrawTiled(12345, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 10, 10, 0, 1));
  Finish();
}

TEST_F(PageTest, WholeTextureDrawersUseTheTexturesOwnSize) {
  EXPECT_TRUE(Texture_Draw(page, 2, 2));
  EXPECT_TRUE(Texture_DrawExt(page, 16, 16, 50, 50, 0.5f, 0.5f, 0.0f, 0xFFFFFF, 1.0f));
  EXPECT_TRUE(Texture_DrawPart(page, 16, 0, 16, 8, 40, 2, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f));
  EXPECT_TRUE(Texture_DrawGeneral(page, 0, 16, 8, 8, 40, 20, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                  0xFFFFFF, 1.0f));
  EXPECT_TRUE(Texture_DrawTiled(page, 0, 0, 0, 56, 0.25f, 0.25f, true, false, 0, 56, 64, 8, 0xFFFFFF, 1.0f));
  std::vector<uint32_t> s = Finish();
  EXPECT_EQ(Pixel(s, 2, 2), Opaque(0, 0));
  EXPECT_EQ(Pixel(s, 40, 2), Opaque(16, 0));
  EXPECT_EQ(Pixel(s, 40, 20), Opaque(0, 16));
  EXPECT_EQ(Pixel(s, 8, 56), Opaque(2, 2));  // a tile every 8 pixels; a pixel centre samples texel 2
  ExpectMatchesGolden("texture_draw", s, kWidth, kHeight);
}

TEST_F(PageTest, BlendModes) {
  // Four columns on a grey ground, one per mode, each with an opaque and a
  // half-transparent square of orange.
  const int white = MakeTexture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
  Graphics_Clear(0xFF808080u, 1.0f, 0, 1);
  for (int mode = 0; mode < 4; ++mode) {
    Graphics_SetBlendMode(mode);
    Texture_DrawExt(white, 0, 0, mode * 16.0f + 2, 4, 12, 24, 0, 0x0080FF, 1.0f);
    Texture_DrawExt(white, 0, 0, mode * 16.0f + 2, 36, 12, 24, 0, 0x0080FF, 0.5f);
  }
  Graphics_SetBlendMode(0);
  std::vector<uint32_t> s = Finish();
  auto rgb = [&](int x, int y) { return Pixel(s, x, y) & 0xFFFFFFu; };
  EXPECT_EQ(rgb(8, 10), 0xFF8000u);    // normal, opaque: the source
  EXPECT_EQ(rgb(24, 10), 0xFFFF80u);   // add: 0x80 + (0xFF, 0x80, 0) clamped
  // max: source x source alpha + dest x (1 - source colour):
  // red 255 + 0, green 128 + 128 x 127/255 = 192, blue 0 + 128.
  EXPECT_EQ(rgb(40, 10), 0xFFC080u);
  EXPECT_EQ(rgb(56, 10), 0x004080u);   // subtract: dest x (1 - source colour)
  ExpectMatchesGolden("blend_modes", s, kWidth, kHeight);
}
