// Background layers drawn only over the rows their shown texels reach: the
// bands against a brute-force walk over every target row, and whole frames
// drawn with and without the bands, which must match pixel for pixel.
#include "Room/Room_LayerRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Image/Image_Bitmap.h"
#include "Graphics/Graphics_RoomDrawFixture.h"
#include "Graphics/Graphics_RoomFake.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Room/Room_Main.h"

namespace {

struct BandCase {
  const char* name;
  LayerRowsInput in;
  int expected;  // bands, -1 drawn whole, -2: any number of bands (checked by the walk)
};

// Whether target row r can change: a shown texel read (two rows, wrapped, as
// bilinear filtering reads them) at the row's centre in any image it falls in.
bool RowCanChange(const LayerRowsInput& in, int r) {
  const double y = (r + 0.5 - in.rowOffset) / in.rowScale;
  const double tile = double(in.imageHeight) * in.yscale;
  const long k0 = in.vtiled ? long(std::floor((y - in.top) / tile)) : 0;
  const double t = (y - (in.top + k0 * tile)) / in.yscale;
  if (t < 0 || t >= in.imageHeight) return false;
  const long s0 = long(std::floor(t - 0.5));
  for (long s : {s0, s0 + 1}) {
    const long row = ((s % in.imageHeight) + in.imageHeight) % in.imageHeight;
    if (row >= in.shownFirst && row <= in.shownLast) return true;
  }
  return false;
}

TEST(LayerRowsBandsTest, EveryRowAShownTexelReachesIsInABand) {
  const BandCase cases[] = {
      // Hills along the bottom of a window-sized image: the hills, and the
      // top rows, which read the image's bottom row through the wrap.
      {.name = "hills", .in = {.imageHeight = 720, .shownFirst = 500, .shownLast = 719, .top = 0, .yscale = 1,
       .vtiled = false, .rowScale = 1, .rowOffset = 0, .viewTop = 0, .viewBottom = 720}, .expected = 2},
      {.name = "hills moved and scaled", .in = {.imageHeight = 720, .shownFirst = 260, .shownLast = 719, .top = -13.37f,
       .yscale = 1.25f, .vtiled = false, .rowScale = 1, .rowOffset = 0.5f, .viewTop = 0, .viewBottom = 720},
       .expected = -2},
      {.name = "hills in a zoomed port", .in = {.imageHeight = 100, .shownFirst = 60, .shownLast = 99, .top = 10.3f,
       .yscale = 1, .vtiled = false, .rowScale = 2.5f, .rowOffset = -30.7f, .viewTop = 16, .viewBottom = 200},
       .expected = -2},
      {.name = "a stripe tiled down", .in = {.imageHeight = 40, .shownFirst = 5, .shownLast = 12, .top = 7.7f,
       .yscale = 0.75f, .vtiled = true, .rowScale = 1.5f, .rowOffset = 3.25f, .viewTop = 0, .viewBottom = 300},
       .expected = -2},
      {.name = "a stripe at the top tiled down", .in = {.imageHeight = 10, .shownFirst = 0, .shownLast = 1, .top = 3,
       .yscale = 2, .vtiled = true, .rowScale = 1, .rowOffset = 0, .viewTop = 0, .viewBottom = 100}, .expected = -2},
      {.name = "a thin stripe tiled finely", .in = {.imageHeight = 40, .shownFirst = 5, .shownLast = 12, .top = 0,
       .yscale = 0.1f, .vtiled = true, .rowScale = 1, .rowOffset = 0, .viewTop = 0, .viewBottom = 2000}, .expected = -1},
      {.name = "nothing shown", .in = {.imageHeight = 64, .shownFirst = 10, .shownLast = 9, .top = 0, .yscale = 1,
       .vtiled = false, .rowScale = 1, .rowOffset = 0, .viewTop = 0, .viewBottom = 64}, .expected = 0},
      {.name = "below the view", .in = {.imageHeight = 64, .shownFirst = 0, .shownLast = 63, .top = 1000, .yscale = 1,
       .vtiled = false, .rowScale = 1, .rowOffset = 0, .viewTop = 0, .viewBottom = 64}, .expected = 0},
      {.name = "all shown", .in = {.imageHeight = 64, .shownFirst = 0, .shownLast = 63, .top = 0, .yscale = 1,
       .vtiled = true, .rowScale = 1, .rowOffset = 0, .viewTop = 0, .viewBottom = 200}, .expected = -1},
      {.name = "shown but for a sliver", .in = {.imageHeight = 720, .shownFirst = 40, .shownLast = 719, .top = 0,
       .yscale = 1, .vtiled = false, .rowScale = 1, .rowOffset = 0, .viewTop = 0, .viewBottom = 720}, .expected = -1},
      {.name = "turned upside down", .in = {.imageHeight = 64, .shownFirst = 0, .shownLast = 10, .top = 0, .yscale = 1,
       .vtiled = false, .rowScale = -1, .rowOffset = 64, .viewTop = 0, .viewBottom = 64}, .expected = -1},
  };
  for (const BandCase& c : cases) {
    LayerRowsBand bands[8];
    const int n = LayerRows_Bands(c.in, bands, 8);
    if (c.expected != -2) EXPECT_EQ(n, c.expected) << c.name;
    else EXPECT_GT(n, 0) << c.name;
    if (n < 0) continue;
    int covered = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_LT(bands[i].top, bands[i].bottom) << c.name << " band " << i;
      EXPECT_GE(bands[i].top, i ? bands[i - 1].bottom + 1 : c.in.viewTop) << c.name << " band " << i;
      EXPECT_LE(bands[i].bottom, c.in.viewBottom) << c.name << " band " << i;
      covered += bands[i].bottom - bands[i].top;
    }
    EXPECT_LE(covered, (c.in.viewBottom - c.in.viewTop) * 7 / 8 + 1) << c.name;
    for (int r = c.in.viewTop; r < c.in.viewBottom; ++r) {
      if (!RowCanChange(c.in, r)) continue;
      bool in = false;
      for (int i = 0; i < n; ++i) in = in || (r >= bands[i].top && r < bands[i].bottom);
      EXPECT_TRUE(in) << c.name << ": row " << r << " left out";
    }
  }
  LayerRowsBand bands[8];
  ASSERT_EQ(LayerRows_Bands(cases[0].in, bands, 8), 2);
  EXPECT_EQ(bands[0].top, 0);
  EXPECT_EQ(bands[0].bottom, 4);
  EXPECT_EQ(bands[1].top, 496);
  EXPECT_EQ(bands[1].bottom, 720);
}

constexpr int kW = 160, kH = 120;

// A background of width x height made from a function of (x, y) giving ARGB.
int MakeBackground(int width, int height, uint32_t (*fill)(int, int, int)) {
  TBitmap* image = TBitmap_Create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->ScanLine(y)[x] = fill(x, y, height);
  const int index = Background_AddEmpty();
  Background_Data(index)->CreateFromBitmap(image, false, false, false, true);
  TBitmap_Free(image);
  return index;
}

class LayerRowsDrawTest : public RoomDrawFixture<kW, kH> {
 protected:
  void TearDown() override {
    Room_Reset();
    RoomDrawFixture::TearDown();
  }
  std::vector<uint32_t> DrawFrame() {
    std::vector<uint32_t> out = DrawRoomAndRead();
    // The surface's own pixels, alpha included, while the frame is drawn into it.
    if (!room.instances.empty())
      if (TBitmap* image = Surface_GetBitmap(AppSurface_Flags.id, 0, 0, kW, kH)) {
        out.insert(out.end(), image->pixels, image->pixels + static_cast<size_t>(kW) * kH);
        TBitmap_Free(image);
      }
    GraphicsDevice_EndFrame(false);
    return out;
  }
  // The same frame with the shortcuts and without; says which were taken.
  void ExpectSameFrames(const std::string& what, bool banded = true, bool unblended = true) {
    const int64_t bandedBefore = LayerRows_BandedDraws, unblendedBefore = LayerRows_UnblendedDraws;
    const std::vector<uint32_t> fast = DrawFrame();
    EXPECT_EQ(LayerRows_BandedDraws > bandedBefore, banded) << what;
    EXPECT_EQ(LayerRows_UnblendedDraws > unblendedBefore, unblended) << what;
    LayerRows_SetEnabled(false);
    const std::vector<uint32_t> whole = DrawFrame();
    LayerRows_SetEnabled(true);
    ASSERT_EQ(fast.size(), whole.size()) << what;
    int off = 0;
    for (size_t i = 0; i < fast.size(); ++i) off += fast[i] != whole[i];
    EXPECT_EQ(off, 0) << what << ": pixels that differ";
  }
  FakeRoom room;
};

// A stage's sky, far hills and a tiled stripe, at fractional positions and
// scales with linear filtering (which reads across the images' edges), into
// the application surface and straight into the window, under the blends
// that keep the bands and one that does not.
TEST_F(LayerRowsDrawTest, BandedLayersDrawTheSamePixels) {
  const int sky = MakeBackground(64, 48, [](int x, int y, int) { return 0xFF000000u | uint32_t(y * 5) << 16 | uint32_t(x * 3); });
  const int hills = MakeBackground(64, 48, [](int x, int y, int h) {
    const int ridge = h / 2 + int(10 * std::sin(x * 0.3));
    return y < ridge ? 0x00FFFFFFu : (uint32_t(128 + y) << 24 | 0x2080A0u | uint32_t(x * 2) << 8);
  });
  const int stripe = MakeBackground(16, 24, [](int x, int y, int) { return y >= 6 && y < 9 ? 0xC0F04020u + x : 0u; });
  RoomDrawInfo& r = room.info;
  r.width = 400;
  r.height = 300;
  r.colour = 0x203040;
  r.showColour = true;
  r.viewsEnabled = true;
  r.views[0] = DrawViewRecord{true, 17.3f, 9.6f, 128, 96, 0, 0, kW, kH, 0};
  r.backgrounds[0] = DrawLayerRecord{true, false, sky, 3.5f, 9.6f, true, false, 0, 0, 2.5f, 2.5f, 1};
  r.backgrounds[1] = DrawLayerRecord{true, false, hills, 1.37f, 11.21f, true, false, 0, 0, 1.3f, 1.9f, 0.8f};
  r.backgrounds[2] = DrawLayerRecord{true, true, stripe, 0.5f, 2.3f, true, true, 0, 0, 1.0f, 0.85f, 1};
  // An instance with a GUI event keeps the frame in the surface's texture.
  room.instances = {FakeInstance{"G", 0, true, {{DRAW_EVENT_GUI, nullptr}}, nullptr}};
  room.Install();
  Graphics_SetSamplerState(0, SS_FILTER, 1);
  ExpectSameFrames("normal blend, into the surface's texture");
  Graphics_SetRenderState(RS_DESTBLEND, 2);  // additive: the sky blends
  ExpectSameFrames("additive blend", true, false);
  Graphics_SetRenderState(RS_DESTBLEND, 6);
  Graphics_SetRenderState(RS_SEPARATEALPHA, 1);  // the alpha kept where the sky's is one
  Graphics_SetRenderState(RS_SRCBLENDALPHA, 2);
  Graphics_SetRenderState(RS_DESTBLENDALPHA, 6);
  ExpectSameFrames("alpha blended on its own");
  Graphics_SetRenderState(RS_SEPARATEALPHA, 0);
  EXPECT_FALSE(AppSurface_Flags.named);
  room.instances.clear();
  ExpectSameFrames("the back buffer standing in for the surface");
  room.info.backgrounds[0].alpha = 0.99f;  // the sky faded: it blends
  ExpectSameFrames("a faded sky", true, false);
  room.info.backgrounds[0].alpha = 1;
  AppSurface_SetEnabled(false);
  ExpectSameFrames("into the window");
  Graphics_SetRenderState(RS_SRCBLEND, 2);  // a transparent pixel's colour adds: drawn whole, the sky unblended
  ExpectSameFrames("source factor one", false, true);
}

}  // namespace
