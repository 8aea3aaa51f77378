// Surfaces: the table, the target slots and stack, read-back, and a surface
// drawn into and composited onto the screen.
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {
// A filled rectangle in a script colour (red low), opaque.
void Fill(float x, float y, float w, float h, uint32_t colour) {
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, x, y, w, h, 0, colour, 1.0f);
}

std::vector<uint32_t> SurfacePixels(int id) {
  const SurfaceEntry* s = Surface_Get(id);
  uint32_t* px = Graphics_GetTexturePixels(s->texture, 0, 0, s->width, s->height);
  std::vector<uint32_t> out(px, px + static_cast<size_t>(s->width) * s->height);
  MemoryManager_Free(px);
  return out;
}
}  // namespace

class SurfaceTest : public GraphicsDeviceTest {
 protected:
  void TearDown() override {
    AppSurface_Reset();
    GraphicsDeviceTest::TearDown();
  }
};

TEST_F(SurfaceTest, CreateFreeResizeAndTheApplicationSurface) {
  const int a = Surface_Create(16, 8, -1);
  const int b = Surface_Create(4, 4, -1);
  ASSERT_GE(a, 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_TRUE(Surface_Exists(a));
  EXPECT_EQ(Surface_GetWidth(a), 16);
  EXPECT_EQ(Surface_GetHeight(a), 8);
  const int texture = Surface_GetTexture(a);
  ASSERT_TRUE(Texture_Exists(texture));
  EXPECT_EQ(Texture_GetEntry(texture)->width, 16);  // exact size, no power-of-two padding

  // Sizes the device cannot make give -1 and no surface.
  EXPECT_EQ(Surface_Create(0, 10, -1), -1);
  EXPECT_EQ(Surface_Create(-5, 10, -1), -1);
  EXPECT_EQ(Surface_Create(Texture_GetMaxSize() + 1, 10, -1), -1);
  EXPECT_EQ(Surface_Count(), 2);

  ASSERT_TRUE(Surface_Resize(a, 32, 20));
  EXPECT_EQ(Surface_GetWidth(a), 32);
  EXPECT_EQ(Surface_GetHeight(a), 20);
  EXPECT_EQ(Texture_GetEntry(Surface_GetTexture(a))->height, 20);
  EXPECT_FALSE(Surface_Resize(a, 0, 20));
  EXPECT_FALSE(Surface_Resize(999, 4, 4));
  EXPECT_EQ(Surface_GetWidth(a), 32);

  // Freeing releases the texture; a freed id is not handed out again.
  const int freedTexture = Surface_GetTexture(b);
  Surface_Free(b, false);
  EXPECT_FALSE(Surface_Exists(b));
  EXPECT_FALSE(Texture_Exists(freedTexture));
  EXPECT_EQ(Surface_GetWidth(b), -1);
  EXPECT_EQ(Surface_GetTexture(b), -1);
  EXPECT_GT(Surface_Create(2, 2, -1), b);
  // A given id replaces the surface there.
  EXPECT_EQ(Surface_Create(8, 8, a), a);
  EXPECT_EQ(Surface_GetWidth(a), 8);

  // The application surface: kept by a plain free, answers its tracked size.
  ASSERT_TRUE(AppSurface_Prepare(40, 30));
  const int app = AppSurface_Flags.id;
  Surface_Free(app, false);
  EXPECT_TRUE(Surface_Exists(app));
  AppSurface_TrackSize(1280, AppSurface_Flags.height);  // what a requested resize tracks before it happens
  EXPECT_EQ(Surface_GetWidth(app), 1280);
  EXPECT_EQ(Surface_GetHeight(app), 30);
  Surface_Free(app, true);
  EXPECT_FALSE(Surface_Exists(app));
  EXPECT_EQ(AppSurface_Flags.id, -1);

  // The walk sees every surface once.
  int seen = 0;
  for (SurfaceEntry* s = Surface_First(); s; s = Surface_Next()) {
    EXPECT_TRUE(Surface_Exists(s->id));
    ++seen;
  }
  EXPECT_EQ(seen, Surface_Count());
}

TEST_F(SurfaceTest, TargetSlotsAndTheStack) {
  const int a = Surface_Create(16, 16, -1), b = Surface_Create(8, 4, -1);
  BeginBlackFrame();
  Viewport_Set(4, 6, 20, 10);
  Viewport_SetView2D(3, 5, 20, 10, 30);
  Matrix view;
  Graphics_GetMatrix(MATRIX_VIEW, &view);
  Graphics_SetCullingOff(true);

  // Bad slots, missing surfaces, popping an empty stack.
  EXPECT_FALSE(Surface_SetTarget(-1, a));
  EXPECT_FALSE(Surface_SetTarget(4, a));
  EXPECT_FALSE(Surface_SetTarget(0, 12345));
  EXPECT_EQ(Surface_StackDepth(), 0);
  EXPECT_FALSE(Surface_ResetTarget());

  ASSERT_TRUE(Surface_SetTarget(0, a));
  EXPECT_EQ(Surface_StackDepth(), 1);
  EXPECT_EQ(Surface_CurrentTarget(), a);
  int x, y, w, h;
  Viewport_Get(&x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 16, 16}));
  // Already bound: true and nothing pushed.
  EXPECT_TRUE(Surface_SetTarget(0, a));
  EXPECT_EQ(Surface_StackDepth(), 1);
  Graphics_SetCullingOff(false);

  ASSERT_TRUE(Surface_SetTarget(0, b));
  EXPECT_EQ(Surface_StackDepth(), 2);
  EXPECT_EQ(Surface_CurrentTarget(), b);
  Viewport_Get(&x, &y, &w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  ASSERT_TRUE(Surface_SetTarget(1, a));  // a second colour target
  EXPECT_EQ(RenderTarget_Get(1), Texture_GetDeviceTexture(Surface_GetTexture(a)));

  ASSERT_TRUE(Surface_ResetTarget());  // back to a, and slot 1 is cleared
  EXPECT_EQ(Surface_CurrentTarget(), a);
  EXPECT_EQ(RenderTarget_Get(1), nullptr);
  EXPECT_FALSE(Graphics_CullingOff);
  Viewport_Get(&x, &y, &w, &h);
  EXPECT_EQ(w, 16);

  // Popping the last entry gives the back buffer with its viewport, view and culling flag.
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(Surface_CurrentTarget(), -1);
  EXPECT_EQ(RenderTarget_Get(0), nullptr);
  Viewport_Get(&x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{4, 6, 20, 10}));
  Matrix restored;
  Graphics_GetMatrix(MATRIX_VIEW, &restored);
  EXPECT_EQ(std::memcmp(&restored, &view, sizeof view), 0);
  EXPECT_TRUE(Graphics_CullingOff);
  EXPECT_FALSE(Surface_ResetTarget());

  // A surface freed while it is a saved target: the pop falls back to the back buffer.
  ASSERT_TRUE(Surface_SetTarget(0, a));
  ASSERT_TRUE(Surface_SetTarget(0, b));
  Surface_Free(a, false);
  ASSERT_TRUE(Surface_ResetTarget());
  EXPECT_EQ(Surface_CurrentTarget(), -1);
  EXPECT_EQ(RenderTarget_Get(0), nullptr);
  ASSERT_TRUE(Surface_ResetTarget());
  // Unwinding pops whatever is left.
  ASSERT_TRUE(Surface_SetTarget(0, b));
  Surface_UnwindTo(0);
  EXPECT_EQ(Surface_StackDepth(), 0);
  EXPECT_EQ(RenderTarget_Get(0), nullptr);
  GraphicsDevice_EndFrame(false);
}

TEST_F(SurfaceTest, ResizingABoundSurfaceKeepsItBound) {
  const int a = Surface_Create(8, 8, -1);
  BeginBlackFrame();
  ASSERT_TRUE(Surface_SetTarget(0, a));
  ASSERT_TRUE(Surface_Resize(a, 12, 6));
  EXPECT_EQ(Surface_CurrentTarget(), a);
  EXPECT_EQ(RenderTarget_Get(0), Texture_GetDeviceTexture(Surface_GetTexture(a)));
  Graphics_Clear(0xFF0000FFu, 1, 0, 1);
  EXPECT_EQ(SurfacePixels(a), std::vector<uint32_t>(12 * 6, 0xFFFF0000u));
  ASSERT_TRUE(Surface_ResetTarget());
  GraphicsDevice_EndFrame(false);
}

TEST_F(SurfaceTest, ReadBackAndBitmap) {
  const int s = Surface_Create(8, 4, -1);
  BeginBlackFrame();
  // A new surface is clear.
  EXPECT_EQ(SurfacePixels(s), std::vector<uint32_t>(32, 0u));
  ASSERT_TRUE(Surface_SetTarget(0, s));
  Graphics_Clear(0x80000000u, 1, 0, 1);  // black at half alpha
  Fill(2, 1, 3, 2, 0x0000FF);            // red, opaque
  ASSERT_TRUE(Surface_ResetTarget());
  const std::vector<uint32_t> px = SurfacePixels(s);
  // Rows top-down, words alpha/red/green/blue.
  EXPECT_EQ(px[0], 0x80000000u);
  EXPECT_EQ(px[1 * 8 + 2], 0xFFFF0000u);
  EXPECT_EQ(px[2 * 8 + 4], 0xFFFF0000u);
  EXPECT_EQ(px[3 * 8 + 4], 0x80000000u);

  TBitmap* bitmap = Surface_GetBitmap(s, 1, 1, 3, 3);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, 3);
  EXPECT_EQ(bitmap->ScanLine(0)[0], 0x80000000u);
  EXPECT_EQ(bitmap->ScanLine(0)[1], 0xFFFF0000u);
  EXPECT_EQ(bitmap->ScanLine(2)[0], 0x80000000u);
  TBitmap_Free(bitmap);
  // Outside the surface reads clear; no surface, no bitmap.
  bitmap = Surface_GetBitmap(s, 6, 2, 4, 4);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->ScanLine(3)[3], 0u);
  TBitmap_Free(bitmap);
  EXPECT_EQ(Surface_GetBitmap(999, 0, 0, 2, 2), nullptr);
  EXPECT_EQ(Surface_GetBitmap(s, 0, 0, 0, 2), nullptr);

  // While a surface is the target, screen reads read it.
  ASSERT_TRUE(Surface_SetTarget(0, s));
  EXPECT_EQ(Graphics_GetScreenPixel(2, 1), 0xFF0000FFu);
  ASSERT_TRUE(Surface_ResetTarget());
  GraphicsDevice_EndFrame(false);
}

TEST_F(SurfaceTest, DrawnIntoAndComposited) {
  std::string log;
  rel_csol.SetEchoToStdout(false);
  rel_csol.SetCapture(&log);
  const int s = Surface_Create(16, 16, -1);
  BeginBlackFrame();
  Fill(0, 0, kWidth, kHeight, 0x404040);
  // Into the surface: a clear backdrop with two squares, through the
  // surface's own 2D view (one unit a pixel, y down).
  ASSERT_TRUE(Surface_SetTarget(0, s));
  Graphics_Clear(0xFF800000u, 1, 0, 1);  // opaque dark blue
  Fill(0, 0, 8, 8, 0x0000FF);
  Fill(8, 8, 8, 8, 0x00FF00);
  ASSERT_TRUE(Surface_ResetTarget());
  // Onto the screen: plain, stretched, scaled and turned, a part, tiled.
  EXPECT_TRUE(Surface_Draw(s, 2, 2));
  EXPECT_TRUE(Surface_DrawStretched(s, 20, 2, 32, 16, 0xFFFFFF, 1.0f));
  EXPECT_TRUE(Surface_DrawStretched(s, 60, 2, 0, 16, 0xFFFFFF, 1.0f));  // nothing
  EXPECT_TRUE(Surface_DrawExt(s, 24, 40, 1, 1, 90, 0xFFFFFF, 0.5f));
  EXPECT_TRUE(Surface_DrawPart(s, 4, 4, 8, 8, 40, 24, 2, 2, 0x00FFFF, 1.0f));
  EXPECT_TRUE(Surface_DrawGeneral(s, 0, 0, 16, 16, 2, 46, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF, 1.0f));
  EXPECT_TRUE(Surface_DrawTiled(s, 0, 56, 0.5f, 0.5f, true, false, 40, 56, 24, 8, 0xFFFFFF, 1.0f));
  GraphicsFlush();
  const std::vector<uint32_t> screen = ReadScreen();
  EXPECT_EQ(Pixel(screen, 2, 2), 0xFFFF0000u);    // red corner
  EXPECT_EQ(Pixel(screen, 17, 17), 0xFF00FF00u);  // green corner
  EXPECT_EQ(Pixel(screen, 2, 17), 0xFF000080u);   // the backdrop
  EXPECT_EQ(Pixel(screen, 20 + 31, 2 + 15), 0xFF00FF00u);
  EXPECT_EQ(Pixel(screen, 18, 1), 0xFF404040u);   // untouched
  // Missing surfaces: false, and only the part drawer reports.
  EXPECT_FALSE(Surface_Draw(999, 0, 0));
  EXPECT_EQ(log.find("non-existing"), std::string::npos);
  EXPECT_FALSE(Surface_DrawPart(999, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1));
  EXPECT_NE(log.find("Trying to use non-existing surface."), std::string::npos);
  rel_csol.SetCapture(nullptr);
  rel_csol.SetEchoToStdout(true);
  GraphicsDevice_EndFrame(false);
  ExpectMatchesGolden("surface_composite", screen, kWidth, kHeight);
}

// A surface gets its depth and stencil buffer only when a draw tests them, and
// a clear of the whole buffer waits until then: whatever was cleared or drawn
// before must hold when a test reads it, through partial clears, clears of
// depth or stencil alone and switches of target.
TEST_F(SurfaceTest, DepthAndStencilOfASurfaceKeepWhatWasClearedAndDrawn) {
  const int a = Surface_Create(16, 16, -1);
  const int b = Surface_Create(16, 16, -1);
  struct Case {
    const char* what;
    void (*before)(int other);  // on surface a, cleared black; sets the states of the last draw
    bool leftDrawn, rightDrawn;  // by a green square over all of a at the default depth
  };
  const Case cases[] = {
      {"cleared far, depth test", [](int) {
         Graphics_Clear(0, 1.0f, 0, 6);
         Graphics_SetRenderState(RS_DEPTHTEST, 1);
       }, true, true},
      {"cleared near, depth test", [](int) {
         Graphics_Clear(0, 0.0f, 0, 6);
         Graphics_SetRenderState(RS_DEPTHTEST, 1);
       }, false, false},
      {"cleared near, left half far", [](int) {
         Graphics_Clear(0, 0.0f, 0, 6);
         Viewport_Set(0, 0, 8, 16);
         Graphics_Clear(0, 1.0f, 0, 2);
         Viewport_Set(0, 0, 16, 16);
         Graphics_SetRenderState(RS_DEPTHTEST, 1);
       }, true, false},
      {"stencil cleared to the reference", [](int) {
         Graphics_Clear(0, 1.0f, 1, 6);
         Graphics_SetRenderState(RS_STENCIL, 1);
         Graphics_SetRenderState(RS_STENCILFUNC, 3);  // equal
         Graphics_SetRenderState(RS_STENCILREF, 1);
       }, true, true},
      {"stencil cleared to another value", [](int) {
         Graphics_Clear(0, 1.0f, 0, 6);
         Graphics_SetRenderState(RS_STENCIL, 1);
         Graphics_SetRenderState(RS_STENCILFUNC, 3);
         Graphics_SetRenderState(RS_STENCILREF, 1);
       }, false, false},
      {"depth cleared alone after both", [](int) {
         Graphics_Clear(0, 0.0f, 1, 6);
         Graphics_Clear(0, 1.0f, 0, 2);  // the stencil keeps 1
         Graphics_SetRenderState(RS_DEPTHTEST, 1);
         Graphics_SetRenderState(RS_STENCIL, 1);
         Graphics_SetRenderState(RS_STENCILFUNC, 3);
         Graphics_SetRenderState(RS_STENCILREF, 1);
       }, true, true},
      {"depth drawn, then another target", [](int other) {
         Graphics_Clear(0, 1.0f, 0, 6);
         Graphics_SetRenderState(RS_DEPTHTEST, 1);
         Graphics_SetRenderState(RS_DEPTHFUNC, 2);  // less: the same depth again fails
         Fill(0, 0, 8, 16, 0x0000FF);
         ASSERT_TRUE(Surface_SetTarget(0, other));
         Graphics_Clear(0xFF000000u, 1.0f, 0, 1);
         ASSERT_TRUE(Surface_ResetTarget());
       }, false, true},
  };
  for (const Case& c : cases) {
    BeginBlackFrame();
    ASSERT_TRUE(Surface_SetTarget(0, a));
    Graphics_Clear(0xFF000000u, 1.0f, 0, 1);
    c.before(b);
    Fill(0, 0, 16, 16, 0x00FF00);
    GraphicsFlush();
    Graphics_ResetRenderStates();
    Graphics_ForceApplyRenderStates();
    ASSERT_TRUE(Surface_ResetTarget());
    const std::vector<uint32_t> px = SurfacePixels(a);
    EXPECT_EQ(px[8 * 16 + 2] == 0xFF00FF00u, c.leftDrawn) << c.what;
    EXPECT_EQ(px[8 * 16 + 12] == 0xFF00FF00u, c.rightDrawn) << c.what;
    GraphicsDevice_EndFrame(false);
  }
}
