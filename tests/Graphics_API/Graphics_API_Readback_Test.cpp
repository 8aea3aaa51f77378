/*
 * Checks reading pixels back from the screen and from textures, and copying rectangles between
 * textures. Before each test the fixture opens a frame and covers the window with a pattern whose
 * colour encodes the pixel's position, so a read that is shifted or upside down gives wrong
 * values. Rectangles that overhang an edge are expected to come back clipped, and ones wholly
 * outside to yield null or false. Pixel buffers belong to the caller and are released with
 * MemoryManager_Free, grabbed bitmaps with TBitmap_Free.
 */
#include "Graphics_API/Graphics_API_Readback.h"

#include <gtest/gtest.h>

#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"

namespace {
// Red holds x * 4 and green y * 4, which fit a byte up to coordinate 63; Pattern(7, 9) is
// 0xFF1C2411. The fixed blue differs from both there, so swapped channels show up.
uint32_t Pattern(int x, int y) { return 0xFF000000u | (static_cast<uint32_t>(x * 4) << 16) | (static_cast<uint32_t>(y * 4) << 8) | 0x11u; }
}  // namespace

class ReadbackTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    BeginBlackFrame();
    ASSERT_TRUE(Texture_Draw(MakeTexture(kWidth, kHeight, Pattern), 0, 0));
  }
  // The frame stays open through the test body, so reads see it while it is still being drawn.
  void TearDown() override {
    GraphicsDevice_EndFrame(false);
    GraphicsDeviceTest::TearDown();
  }
};

TEST_F(ReadbackTest, ScreenReadsAreTopDownAndClipped) {
  struct Case {
    int x, y, w, h;
    int gotX, gotY, gotW, gotH;  // gotW 0: nothing to read
  } cases[] = {
      {.x = 3, .y = 5, .w = 4, .h = 2, .gotX = 3, .gotY = 5, .gotW = 4, .gotH = 2},
      {.x = -2, .y = -3, .w = 6, .h = 5, .gotX = 0, .gotY = 0, .gotW = 4, .gotH = 2},
      {.x = 60, .y = 62, .w = 10, .h = 10, .gotX = 60, .gotY = 62, .gotW = 4, .gotH = 2},
      {.x = 64, .y = 0, .w = 2, .h = 2, .gotX = 0, .gotY = 0, .gotW = 0, .gotH = 0},
      {.x = 0, .y = -5, .w = 3, .h = 5, .gotX = 0, .gotY = 0, .gotW = 0, .gotH = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    // The read takes the wanted size through these pointers and writes the clipped size back, so
    // the table's values are copied first. Asking for 6 x 5 at (-2, -3) loses two columns and
    // three rows, leaving 4 x 2.
    int w = c.w, h = c.h;
    uint32_t* px = Graphics_ReadScreenPixels(kWidth, kHeight, c.x, c.y, &w, &h);
    if (c.gotW == 0) {
      EXPECT_EQ(px, nullptr);
      continue;
    }
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, c.gotW);
    EXPECT_EQ(h, c.gotH);
    // Rows are packed at the clipped width, not the width asked for.
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) EXPECT_EQ(px[j * w + i], Pattern(c.gotX + i, c.gotY + j));
    MemoryManager_Free(px);
  }
  // The screen size given limits the read too.
  int w = 10, h = 10;
  // From (4, 4) an 8 x 8 screen has only 4 x 4 left of the 10 x 10 wanted, though the window
  // itself is larger.
  uint32_t* px = Graphics_ReadScreenPixels(8, 8, 4, 4, &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  MemoryManager_Free(px);
}

TEST_F(ReadbackTest, ScreenPixelAndGrab) {
  const uint32_t p = Pattern(7, 9);  // alpha, red, green, blue
  // The single-pixel read has red and blue the other way round from the block reads: 0xFF1C2411
  // comes back as 0xFF11241C.
  EXPECT_EQ(Graphics_GetScreenPixel(7, 9), (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF));
  TBitmap* b = Graphics_GrabScreenRect(60, 1, 8, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 4);
  EXPECT_EQ(b->ScanLine(1)[3], Pattern(63, 2));
  TBitmap_Free(b);
  EXPECT_EQ(Graphics_GrabScreenRect(100, 100, 4, 4), nullptr);
}

TEST_F(ReadbackTest, RenderTargetReadsAndCopies) {
  TextureEntry* rec = nullptr;
  const int target = Texture_CreateBlank(16, 8, 1, &rec);
  ASSERT_GE(target, 0);
  GraphicsTexture* dev = Texture_GetDeviceTexture(target);
  ASSERT_TRUE(RenderTarget_Set(0, dev));
  EXPECT_EQ(Graphics_ViewportSize.width, 16);
  // The view is set to the target's size so that sprite coordinates name its pixels.
  Viewport_SetView2D(0, 0, 16, 8, 0);
  Graphics_Clear(0xFF0000FFu, 1.0f, 0, 1);  // red
  const int white = MakeTexture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
  // One white texel scaled 3 x 2 at (2, 1) covers columns 2 to 4, so (5, 1) keeps the clear
  // colour.
  ASSERT_TRUE(Texture_DrawExt(white, 0, 0, 2, 1, 3, 2, 0, 0xFFFFFF, 1.0f));
  GraphicsFlush();
  // Reading the screen now reads the target, top-down as drawn.
  EXPECT_EQ(Graphics_GetScreenPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(Graphics_GetScreenPixel(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Graphics_GetScreenPixel(5, 1), 0xFF0000FFu);
  ASSERT_TRUE(RenderTarget_Set(0, nullptr));
  EXPECT_EQ(Graphics_ViewportSize.width, kWidth);
  // Texture reads put red in the high colour byte, so the red cleared as 0xFF0000FF reads as
  // 0xFFFF0000.
  uint32_t* tex = Graphics_ReadTexturePixels(dev, 0, 0, 16, 8);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex[1 * 16 + 2], 0xFFFFFFFFu);
  EXPECT_EQ(tex[0], 0xFFFF0000u);
  MemoryManager_Free(tex);

  // Copies clipped at the destination's end and at the source's start.
  const int dest = Texture_CreateBlank(16, 8, 1, nullptr);
  GraphicsTexture* d = Texture_GetDeviceTexture(dest);
  ASSERT_TRUE(Graphics_CopyTextureRect(d, 14, 7, dev, 1, 1, 4, 2));
  uint32_t* out = Graphics_ReadTexturePixels(d, 12, 6, 4, 2);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0 * 4 + 2], 0u);           // row 6 untouched
  EXPECT_EQ(out[1 * 4 + 2], 0xFFFF0000u);  // (14, 7) <- (1, 1) red
  EXPECT_EQ(out[1 * 4 + 3], 0xFFFFFFFFu);  // (15, 7) <- (2, 1) white
  MemoryManager_Free(out);
  ASSERT_TRUE(Graphics_CopyTextureRect(d, 0, 0, dev, -1, 1, 4, 1));  // from (0, 1) to (1, 0)
  out = Graphics_ReadTexturePixels(d, 0, 0, 4, 1);
  ASSERT_NE(out, nullptr);
  // Source column -1 does not exist, so destination column 0 is skipped rather than filled.
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(out[1], 0xFFFF0000u);
  EXPECT_EQ(out[3], 0xFFFFFFFFu);  // (3, 0) <- (2, 1)
  MemoryManager_Free(out);
  EXPECT_FALSE(Graphics_CopyTextureRect(d, 20, 0, dev, 0, 0, 4, 4));
  EXPECT_FALSE(Graphics_CopyTextureRect(nullptr, 0, 0, dev, 0, 0, 4, 4));

  // Destroying the bound target returns drawing to the back buffer.
  ASSERT_TRUE(RenderTarget_Set(0, dev));
  Texture_Free(target);
  EXPECT_EQ(RenderTarget_Get(0), nullptr);
}
