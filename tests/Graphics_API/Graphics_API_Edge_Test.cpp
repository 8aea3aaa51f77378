// Drawing across the viewport's edges: sprites, rotated and blended quads,
// shapes far beyond the edges, lines and points, on the back buffer and on a
// surface, with the viewport the whole target or a port of it (even and odd
// sizes), with a plain, zoomed or turned view. Nothing may land outside the
// port, and the pixels inside must be the very ones of the golden images.
#include <gtest/gtest.h>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"

namespace {
struct EdgeCase {
  const char* name;
  bool surface;              // drawn into a surface of the window's size
  int x, y, width, height;   // the port
  float viewWidth, viewHeight, angle;  // the view (angle in degrees); 0 size: the port's
};

constexpr uint32_t kOutside = 0xFF000000u;
constexpr uint32_t kPortColour = 0x402010u;  // script colour, red low

void Line(float x1, float y1, float x2, float y2) {
  auto* v = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_LINELIST, nullptr, 16, 2));
  v[0] = {x1, y1, 0.0f, 0xFF80FF80u};
  v[1] = {x2, y2, 0.0f, 0xFF80FF80u};
}

void Point(float x, float y) {
  auto* v = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_POINTLIST, nullptr, 16, 1));
  *v = {x, y, 0.0f, 0xFFFFFFFFu};
}

std::vector<uint32_t> TexturePixels(GraphicsTexture* t, int width, int height) {
  uint32_t* px = Graphics_ReadTexturePixels(t, 0, 0, width, height);
  std::vector<uint32_t> out;
  if (px) out.assign(px, px + static_cast<size_t>(width) * height);
  MemoryManager_Free(px);
  return out;
}
}  // namespace

class EdgeTest : public GraphicsDeviceTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeTest, ShapesAcrossThePortsEdgesKeepToThePort) {
  const EdgeCase& c = GetParam();
  const int sprite = MakeTexture(6, 6, [](int x, int y) { return 0xFF000000u | (x * 40u + 30u) << 16 | (y * 40u + 30u) << 8 | 0x60u; });
  ASSERT_GE(sprite, 0);
  BeginBlackFrame();
  int surface = -1;
  if (c.surface) {
    surface = Surface_Create(kWidth, kHeight, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Graphics_Clear(kOutside, 1.0f, 0, 1);
  }
  Viewport_Set(c.x, c.y, c.width, c.height);
  const float w = c.viewWidth > 0 ? c.viewWidth : static_cast<float>(c.width);
  const float h = c.viewHeight > 0 ? c.viewHeight : static_cast<float>(c.height);
  Viewport_SetView2D(0, 0, w, h, c.angle);
  Graphics_Clear(0xFF000000u | kPortColour, 1.0f, 0, 1);

  // Sprites half off each edge and off the corners.
  for (float at : {-3.0f, 0.5f * w - 3.0f, w - 3.0f}) {
    ASSERT_TRUE(Texture_Draw(sprite, at, -3.0f));
    ASSERT_TRUE(Texture_Draw(sprite, at, h - 3.0f));
  }
  ASSERT_TRUE(Texture_Draw(sprite, -3.0f, 0.5f * h - 3.0f));
  ASSERT_TRUE(Texture_Draw(sprite, w - 3.0f, 0.5f * h - 3.0f));
  // Turned, scaled and blended across an edge; wholly beyond one.
  ASSERT_TRUE(Texture_DrawExt(sprite, 3, 3, w - 2.0f, 0.3f * h, 1.5f, 1.25f, 0.5f, 0xFFFFFF, 1.0f));
  ASSERT_TRUE(Texture_DrawExt(sprite, 3, 3, 0.7f * w, h, 2.0f, 2.0f, -0.35f, 0x00FFFF, 0.5f));
  ASSERT_TRUE(Texture_Draw(sprite, w + 2.0f, 0.6f * h));
  ASSERT_TRUE(Texture_Draw(sprite, 0.3f * w, -8.0f));
  // Bars reaching far beyond both sides and both ends.
  ASSERT_TRUE(Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, -5.0f * w, 0.75f * h, 11.0f * w, 2.0f, 0, 0xFF00FF, 1.0f));
  ASSERT_TRUE(Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 0.8f * w, -4.0f * h, 1.0f, 9.0f * h, -0.05f, 0x00FF00, 1.0f));
  // A line through the port and out at both ends; points just outside.
  Line(-10.0f, 0.2f * h, w + 10.0f, 0.9f * h);
  Point(-0.5f, 0.4f * h);
  Point(w + 1.5f, 0.4f * h);
  GraphicsFlush();

  std::vector<uint32_t> pixels;
  if (c.surface) {
    ASSERT_TRUE(Surface_ResetTarget());
    // Read as a script reads a surface's pixels.
    uint32_t* px = Graphics_GetTexturePixels(Surface_GetTexture(surface), 0, 0, kWidth, kHeight);
    ASSERT_NE(px, nullptr);
    pixels.assign(px, px + kWidth * kHeight);
    MemoryManager_Free(px);
  } else {
    pixels = ReadScreen();
  }
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
  int lit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
      const uint32_t p = pixels[y * kWidth + x];
      if (!inside) EXPECT_EQ(p, kOutside) << x << "," << y;
      else lit += p != (0xFF000000u | (kPortColour & 0xFF) << 16 | (kPortColour & 0xFF00) | kPortColour >> 16);
    }
  EXPECT_GT(lit, c.width * 2);
  ExpectMatchesGolden(std::string("edges_") + c.name, pixels, kWidth, kHeight, 0);
  if (surface >= 0) Surface_Free(surface, false);
  GraphicsDevice_EndFrame(false);
}

// With a port set after drawing, a new blank texture is blank all over and a
// copy onto the back buffer reaches past the port.
TEST_F(EdgeTest, ClearsAndCopiesIgnoreThePort) {
  BeginBlackFrame();
  GraphicsTexture* red = GraphicsTexture_Create(kWidth, kHeight, nullptr);
  ASSERT_NE(red, nullptr);
  ASSERT_TRUE(RenderTarget_Set(0, red));
  Graphics_Clear(0xFF0000FFu, 1.0f, 0, 1);  // script colour: red low
  ASSERT_TRUE(RenderTarget_Set(0, nullptr));
  Viewport_Set(8, 8, 20, 20);
  Viewport_SetView2D(0, 0, 20, 20, 0);
  ASSERT_TRUE(Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, -4, -4, 30, 30, 0, 0xFFFFFF, 1.0f));
  GraphicsFlush();

  GraphicsTexture* blank = GraphicsTexture_Create(kWidth, kHeight, nullptr);
  ASSERT_NE(blank, nullptr);
  const std::vector<uint32_t> none = TexturePixels(blank, kWidth, kHeight);
  EXPECT_EQ(none, std::vector<uint32_t>(kWidth * kHeight, 0u));
  ASSERT_TRUE(BackBuffer_CopyFromTexture(red, 0, 0));
  const std::vector<uint32_t> screen = ReadScreen();
  EXPECT_EQ(screen, std::vector<uint32_t>(kWidth * kHeight, 0xFFFF0000u));
  Texture_Destroy(blank);
  Texture_Destroy(red);
  GraphicsDevice_EndFrame(false);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, EdgeTest,
    testing::Values(EdgeCase{"window", false, 0, 0, 64, 64, 0, 0, 0},
                    EdgeCase{"window_port", false, 10, 6, 40, 36, 0, 0, 0},
                    EdgeCase{"window_odd_port", false, 7, 9, 41, 35, 0, 0, 0},
                    EdgeCase{"window_zoomed_turned_port", false, 8, 12, 48, 40, 24, 20, 15.0f},
                    EdgeCase{"surface", true, 0, 0, 64, 64, 0, 0, 0},
                    EdgeCase{"surface_port", true, 6, 10, 44, 30, 0, 0, 0},
                    EdgeCase{"surface_odd_port", true, 3, 2, 57, 61, 80, 90, -10.0f}),
    [](const testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });
