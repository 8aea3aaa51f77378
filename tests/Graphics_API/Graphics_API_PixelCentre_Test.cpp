// Where thin and filled shapes land under GL's pixel centres. The shape code
// adds 1.0 to line, point and outline coordinates (and to the far edges of
// filled rectangles); the device's half-pixel rule must put them on the
// pixels their integer coordinates name.
#include <gtest/gtest.h>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"

namespace {
void Put(Vertex16* v, float x, float y) { *v = {x, y, 0.0f, 0xFFFFFFFFu}; }
}  // namespace

// Drawn on the back buffer, or into a texture bound as render target.
class PixelCentreTest : public GraphicsDeviceTest, public testing::WithParamInterface<bool> {};

TEST_P(PixelCentreTest, LinesRectanglesPointsAndSpritesLandOnTheirPixels) {
  BeginBlackFrame();
  const bool intoTexture = GetParam();
  GraphicsTexture* target = nullptr;
  if (intoTexture) {
    target = GraphicsTexture_Create(kWidth, kHeight, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(RenderTarget_Set(0, target));
    Viewport_SetView2D(0, 0, kWidth, kHeight, 0);
    Graphics_Clear(0xFF000000u, 1.0f, 0, 1);
  }
  // Filled rectangle (2, 2)-(5, 5): far edges + 1.
  auto* r = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 16, 6));
  Put(r, 2, 2); Put(r + 1, 6, 2); Put(r + 2, 6, 6); Put(r + 3, 6, 6); Put(r + 4, 2, 6); Put(r + 5, 2, 2);
  // Line (2, 10)-(8, 10), horizontal; (20, 2)-(20, 8), vertical; both + 1.
  auto* l = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_LINELIST, nullptr, 16, 4));
  Put(l, 3, 11); Put(l + 1, 9, 11); Put(l + 2, 21, 3); Put(l + 3, 21, 9);
  // Point (3, 20).
  Put(static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_POINTLIST, nullptr, 16, 1)), 4, 21);
  // Outline rectangle (2, 30)-(8, 36): a strip and the corner points.
  auto* s = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_LINESTRIP, nullptr, 16, 5));
  Put(s, 3, 31); Put(s + 1, 9, 31); Put(s + 2, 9, 37); Put(s + 3, 3, 37); Put(s + 4, 3, 31);
  auto* p = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_POINTLIST, nullptr, 16, 4));
  Put(p, 3, 31); Put(p + 1, 9, 31); Put(p + 2, 9, 37); Put(p + 3, 3, 37);
  // A 4 x 4 sprite at (10, 40).
  const int tex = MakeTexture(4, 4, [](int x, int y) { return 0xFF000080u | (x * 60u << 16) | (y * 60u << 8); });
  ASSERT_TRUE(Texture_Draw(tex, 10, 40));
  GraphicsFlush();
  std::vector<uint32_t> screen = ReadScreen();
  if (target) {
    // The texture itself holds the same rows, top first.
    uint32_t* tex = Graphics_ReadTexturePixels(target, 0, 0, kWidth, kHeight);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(tex, tex + kWidth * kHeight), screen);
    MemoryManager_Free(tex);
    Texture_Destroy(target);
  }
  GraphicsDevice_EndFrame(false);

  auto lit = [&](int x, int y) { return Pixel(screen, x, y) != 0xFF000000u; };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(lit(x, y), x >= 2 && x <= 5 && y >= 2 && y <= 5) << x << "," << y;
  for (int x = 0; x < 12; ++x) EXPECT_EQ(lit(x, 10), x >= 2 && x <= 7) << x;  // end point left open
  EXPECT_FALSE(lit(4, 9));
  EXPECT_FALSE(lit(4, 11));
  for (int y = 0; y < 10; ++y) EXPECT_EQ(lit(20, y), y >= 2 && y <= 7) << y;
  EXPECT_TRUE(lit(3, 20));
  EXPECT_FALSE(lit(4, 21));
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(lit(x, 30), x >= 2 && x <= 8) << x;
    EXPECT_EQ(lit(x, 36), x >= 2 && x <= 8) << x;
  }
  for (int y = 29; y < 38; ++y) EXPECT_EQ(lit(2, y), y >= 30 && y <= 36) << y;
  EXPECT_FALSE(lit(5, 33));
  EXPECT_EQ(Pixel(screen, 10, 40), 0xFF000080u);
  EXPECT_EQ(Pixel(screen, 13, 43), 0xFFB4B480u);
  EXPECT_FALSE(lit(9, 40));
  EXPECT_FALSE(lit(14, 43));
  ExpectMatchesGolden("pixel_centres", screen, kWidth, kHeight, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, PixelCentreTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Texture" : "BackBuffer"; });
