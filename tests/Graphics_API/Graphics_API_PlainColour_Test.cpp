// A batch of sprites drawn with no blend colour and no fading is drawn by the
// default shader's variant without the colour multiply; it must give exactly
// the pixels the multiplying variant gives.
#include <gtest/gtest.h>

#include <vector>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"

namespace {
using PlainColourTest = GraphicsDeviceTest;

// Texels of every alpha from opaque to clear, in changing colours.
uint32_t Texel(int x, int y) {
  const uint32_t alpha = static_cast<uint32_t>((x * 5 + y * 3) * 255 / 49);
  return alpha << 24 | static_cast<uint32_t>(x * 37) << 16 | static_cast<uint32_t>(y * 41) << 8 | 0x5Au;
}
uint32_t Backdrop(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4); }

// The sprites, and first (when spoiled) one more of the same texture far
// outside the target with a colour just off white, which makes the whole
// batch a multiplied one.
void Sprites(int texture, bool spoiled) {
  if (spoiled) Texture_DrawExt(texture, 0, 0, -500, -500, 7, 7, 0, 0xFEFFFF, 1.0f);
  Texture_DrawExt(texture, 0, 0, 3.5f, 4.25f, 7, 7, 0, 0xFFFFFF, 1.0f);
  Texture_DrawExt(texture, 0, 0, 20.3f, 9.7f, 19.5f, 11, 0, 0xFFFFFF, 1.0f);
  Texture_DrawExt(texture, 0, 0, 40, 30, 14, 14, 37, 0xFFFFFF, 1.0f);
  Texture_DrawExt(texture, 0, 0, 10.5f, 40.5f, 21, 3.5f, 200, 0xFFFFFF, 1.0f);
  Texture_DrawExt(texture, 0, 0, 58.5f, 58.5f, 14, 14, 0, 0xFFFFFF, 1.0f);
}
}  // namespace

TEST_F(PlainColourTest, SpritesWithoutColourDrawAsMultipliedByWhite) {
  const int texture = MakeTexture(7, 7, Texel);
  const int backdrop = MakeTexture(16, 16, Backdrop);
  const int target = Surface_Create(kWidth, kHeight, -1);
  for (bool toSurface : {false, true}) {
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(testing::Message() << (toSurface ? "surface" : "back buffer") << (smooth ? ", linear" : ""));
      // Plain, spoiled, no sprites, one more tinted in the same batch, the
      // same tinted one in a batch of its own.
      std::vector<uint32_t> drawn[5];
      for (int run = 0; run < 5; ++run) {
        BeginBlackFrame();
        if (toSurface) { ASSERT_TRUE(Surface_SetTarget(0, target)); }
        Graphics_SetInterpolation(false);
        // A backdrop under the sprites, drawn with another colour so the
        // blending has something to mix with.
        Texture_DrawExt(backdrop, 0, 0, 0, 0, kWidth, kHeight, 0, 0xC0C0C0, 1.0f);
        Graphics_SetInterpolation(smooth);
        if (run != 2) Sprites(texture, run == 1);
        if (run == 4) Texture_DrawExt(backdrop, 0, 0, -500, -500, 1, 1, 0, 0xFFFFFF, 1.0f);  // a new batch
        if (run >= 3) Texture_DrawExt(texture, 0, 0, 40, 30, 14, 14, 37, 0x80FF80, 0.5f);
        GraphicsFlush();
        if (toSurface) {
          uint32_t* px = Graphics_GetTexturePixels(Surface_GetTexture(target), 0, 0, kWidth, kHeight);
          ASSERT_TRUE(px);
          drawn[run].assign(px, px + kWidth * kHeight);
          MemoryManager_Free(px);
          Surface_ResetTarget();
        } else {
          drawn[run] = ReadScreen();
        }
        GraphicsDevice_EndFrame(false);
      }
      Graphics_SetInterpolation(false);
      int covered = 0;  // the sprites are there
      for (int i = 0; i < kWidth * kHeight; ++i) covered += drawn[0][i] != drawn[2][i];
      EXPECT_GT(covered, 600);
      EXPECT_TRUE(drawn[0] == drawn[1]);
      EXPECT_TRUE(drawn[3] == drawn[4]);
    }
  }
  Surface_Free(target, true);
}
