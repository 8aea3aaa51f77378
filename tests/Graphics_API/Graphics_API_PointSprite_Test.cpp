// Sprites drawn as points must give exactly the pixels their quads give: the
// same sprites are drawn both ways at a table of sub-pixel positions (ties on
// pixel centres, near ties, negative, across the target's edges), sizes and
// states, into the window, the window drawn as a texture and a surface, and
// the read-back pixels are compared exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_PointSprite.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"

namespace {
using PointSpriteTest = GraphicsDeviceTest;

constexpr int kPage = 128;

// Every texel its own colour; alpha from clear to opaque.
uint32_t Texel(int x, int y) {
  const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  const uint32_t alpha = (x + y) % 5 == 0 ? 0xFFu : (h >> 24) & 0xFFu;
  return alpha << 24 | (h & 0x00FFFFFFu);
}

// Fractions of a pixel: whole, quarters, the tie, near ties either side
// (inside and outside the margin the points keep), close to whole.
constexpr float kFractions[] = {0.0f,    0.25f,    0.5f,     0.499f,    0.501f,    0.4985f,  0.5015f, 0.4955f,
                                0.5045f, 0.75f,    0.99f,    0.01f,     0.503f,    0.497f,   0.4999f, 0.50001f,
                                0.4998f, 0.50025f, 0.49945f, 0.500625f, 0.49921f,  0.50107f, 0.4997f, 0.5013f};
constexpr int kFractionCount = sizeof kFractions / sizeof kFractions[0];
constexpr int kSizes[] = {1, 2, 3, 4, 5, 7, 8, 15, 16, 31, 32, 33, 64};

// A large surface too: far from the origin the positions' floats are coarser.
enum Target { BACK_BUFFER, WINDOW_AS_TEXTURE, SURFACE, LARGE_SURFACE };
enum Look { PLAIN, TINTED, ALPHA_TEST, FOG, ADDITIVE, VIEW_OFFSET, LOOK_COUNT };
const char* const kLookNames[] = {"plain", "tinted", "alpha test", "fog", "additive", "view offset"};

void SetLook(int look, bool on, int width, int height) {
  switch (look) {
    case ALPHA_TEST:
      Graphics_SetRenderState(RS_ALPHATEST, on ? 1 : 0);
      Graphics_SetRenderState(RS_ALPHAFUNC, on ? 7 : 5);
      Graphics_SetRenderState(RS_ALPHAREF, 100);
      break;
    case FOG: {
      float start = 8000.0f, end = 24000.0f;
      uint32_t a, b;
      std::memcpy(&a, &start, 4);
      std::memcpy(&b, &end, 4);
      Graphics_SetRenderState(RS_FOG, on ? 1 : 0);
      Graphics_SetRenderState(RS_FOGCOLOUR, 0x3366CC);
      Graphics_SetRenderState(RS_FOGSTART, a);
      Graphics_SetRenderState(RS_FOGEND, b);
      break;
    }
    case ADDITIVE:
      Graphics_SetRenderState(RS_SRCBLEND, on ? 5 : 5);
      Graphics_SetRenderState(RS_DESTBLEND, on ? 2 : 6);
      break;
    case VIEW_OFFSET:
      if (on) Viewport_SetView2D(-3.3f, 2.6f, static_cast<float>(width), static_cast<float>(height), 0.0f);
      break;
    default: break;
  }
}

constexpr int kCount = 96;

// The sprites of one size: positions from the table spread over and beyond
// a target of the given size, every fifth one stretched (a quad between the
// points).
void DrawSprites(int texture, int size, int look, int width = 64, int height = 64) {
  for (int k = 0; k < kCount; ++k) {
    const float x = static_cast<float>((k * 13) % 80 * (width - 16) / 64 - 8 - size / 2) + kFractions[k % kFractionCount];
    const float y =
        static_cast<float>((k * 29) % 80 * (height - 16) / 64 - 8 - size / 2) +
        (k % 2 ? 0.3f + 0.1f * static_cast<float>(k % 5) : kFractions[(k * 5 + 3) % kFractionCount]);
    const float left = static_cast<float>((k * 11) % (kPage - size)), top = static_cast<float>((k * 7) % (kPage - size));
    const uint32_t colour = look == TINTED ? 0x80C0FFu : 0xFFFFFFu;
    const float alpha = look == TINTED ? 0.75f : 1.0f;
    const float xscale = k % 5 == 4 ? 1.5f : 1.0f;
    Texture_DrawPart(texture, left, top, static_cast<float>(size), static_cast<float>(size), x, y, xscale, 1.0f, 0.0f,
                     colour, alpha);
  }
}
}  // namespace

TEST_F(PointSpriteTest, PointsDrawTheQuadsPixels) {
  const int texture = MakeTexture(kPage, kPage, Texel);
  const int surface = Surface_Create(kWidth, kHeight, -1);
  const int large = Surface_Create(1280, 720, -1);
  for (Target target : {BACK_BUFFER, WINDOW_AS_TEXTURE, SURFACE, LARGE_SURFACE}) {
    const bool toSurface = target == SURFACE || target == LARGE_SURFACE;
    const int id = target == LARGE_SURFACE ? large : surface;
    const int width = target == LARGE_SURFACE ? 1280 : kWidth, height = target == LARGE_SURFACE ? 720 : kHeight;
    for (int look = 0; look < LOOK_COUNT; ++look) {
      int64_t points = 0;
      for (int size : kSizes) {
        SCOPED_TRACE(testing::Message() << "target " << target << ", " << kLookNames[look] << ", size " << size);
        std::vector<uint32_t> drawn[2];
        for (int way = 0; way < 2; ++way) {
          Graphics_SetPointSprites(way == 1);
          const int64_t before = Graphics_PointSpritesWritten;
          BeginBlackFrame();
          if (target == WINDOW_AS_TEXTURE) {
            ASSERT_TRUE(RenderTarget_SetWindowAsTexture(true));
          }
          if (toSurface) {
            ASSERT_TRUE(Surface_SetTarget(0, id));
            Graphics_Clear(0xFF204060u, 1.0f, 0, 7);
          }
          SetLook(look, true, width, height);
          DrawSprites(texture, size, look, width, height);
          GraphicsFlush();
          SetLook(look, false, width, height);
          if (toSurface) {
            uint32_t* px = Graphics_GetTexturePixels(Surface_GetTexture(id), 0, 0, width, height);
            ASSERT_TRUE(px);
            drawn[way].assign(px, px + width * height);
            MemoryManager_Free(px);
            Surface_ResetTarget();
          } else {
            drawn[way] = ReadScreen();
          }
          if (target == WINDOW_AS_TEXTURE) RenderTarget_SetWindowAsTexture(false);
          GraphicsDevice_EndFrame(false);
          if (way == 0) {
            EXPECT_EQ(Graphics_PointSpritesWritten, before);
          }
          points += Graphics_PointSpritesWritten - before;
        }
        ASSERT_EQ(drawn[0].size(), drawn[1].size());
        int differ = 0, first = -1;
        for (size_t i = 0; i < drawn[0].size(); ++i)
          if (drawn[0][i] != drawn[1][i] && differ++ == 0) first = static_cast<int>(i);
        EXPECT_EQ(differ, 0) << "first at (" << first % width << ", " << first / width << "): quad " << std::hex
                             << (first >= 0 ? drawn[0][first] : 0) << ", point "
                             << (first >= 0 ? drawn[1][first] : 0);
      }
      // Many of the sprites went as points.
      EXPECT_GT(points, 13 * kCount / 16) << "target " << target << ", " << kLookNames[look];
    }
  }
  Graphics_SetPointSprites(true);
  Surface_Free(surface, true);
  Surface_Free(large, true);
}

// Batch observers see a point sprite as the two triangles its quad draws.
TEST_F(PointSpriteTest, ObserversSeeTheQuadsTriangles) {
  const int texture = MakeTexture(kPage, kPage, Texel);
  static std::vector<uint8_t> seen;
  Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int kind, const GraphicsTexture*, int stride, const void* data, int count) {
    EXPECT_EQ(kind, PRIM_TRIANGLELIST);
    EXPECT_EQ(stride, 24);
    const auto* bytes = static_cast<const uint8_t*>(data);
    seen.insert(seen.end(), bytes, bytes + static_cast<size_t>(stride) * count);
  });
  std::vector<uint8_t> drawn[2];
  for (int way = 0; way < 2; ++way) {
    Graphics_SetPointSprites(way == 1);
    seen.clear();
    BeginBlackFrame();
    DrawSprites(texture, 4, PLAIN);
    DrawSprites(texture, 33, TINTED);
    GraphicsDevice_EndFrame(false);
    drawn[way] = seen;
  }
  Graphics_SetHook(&GraphicsHooks::batchDrawn, nullptr);
  Graphics_SetPointSprites(true);
  EXPECT_EQ(drawn[0].size(), 2u * kCount * 6 * 24);
  EXPECT_TRUE(drawn[0] == drawn[1]);
}

// A point drawn after point sprites is still one pixel: the sprites' side
// from the vertex shader is theirs alone.
TEST_F(PointSpriteTest, PointsAfterSpritesStayOnePixel) {
  const int texture = MakeTexture(kPage, kPage, Texel);
  BeginBlackFrame();
  const int64_t before = Graphics_PointSpritesWritten;
  Texture_DrawPart(texture, 0, 0, 16, 16, 2.25f, 2.25f, 1, 1, 0, 0xFFFFFF, 1);
  GraphicsFlush();
  ASSERT_EQ(Graphics_PointSpritesWritten, before + 1);
  Draw_PointColour(40, 40, 0xFFFFFF);
  GraphicsFlush();
  const std::vector<uint32_t> screen = ReadScreen();
  GraphicsDevice_EndFrame(false);
  int lit = 0;
  for (int y = 24; y < kHeight; ++y)
    for (int x = 24; x < kWidth; ++x) lit += (Pixel(screen, x, y) & 0xFFFFFFu) != 0;
  EXPECT_EQ(lit, 1);
}
