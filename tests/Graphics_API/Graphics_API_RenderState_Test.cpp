/*
 * Checks render states first as stored values and then by their effect on drawn pixels. The cache
 * tests use no device fixture; the others draw into a frame, read the screen and compare single
 * pixels. Vertices wait in a batch until it is drawn, so most state changes here come after an
 * explicit flush, which keeps earlier shapes under the states they were meant for. States are
 * shared by the whole program, so tests put back what they changed before ending.
 */
#include "Graphics_API/Graphics_API_RenderState.h"

#include <gtest/gtest.h>

#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"

namespace {
// Queues one untextured triangle at depth 0; nothing need reach the screen until the batch is
// flushed.
void Tri(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour) {
  auto* v = static_cast<Vertex16*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 16, 3));
  v[0] = {x0, y0, 0, colour};
  v[1] = {x1, y1, 0, colour};
  v[2] = {x2, y2, 0, colour};
}
// Both halves run clockwise on the screen, so cull mode 1 would drop the whole rectangle. The far
// edges are exclusive: 8 to 24 fills pixels 8 to 23.
void Rect(float x0, float y0, float x1, float y1, uint32_t colour) {
  Tri(x0, y0, x1, y0, x1, y1, colour);
  Tri(x1, y1, x0, y1, x0, y0, colour);
}
}  // namespace

TEST(RenderStateCache, SerialisesThe32StatesAsLittleEndianWords) {
  RenderStateCache cache;
  // 32 states of four bytes each.
  uint8_t out[128];
  cache.Serialise(out);
  auto word = [&](int i) { return out[i * 4] | out[i * 4 + 1] << 8 | out[i * 4 + 2] << 16 | out[i * 4 + 3] << 24; };
  // These are the values a new cache starts with, before any state is set.
  EXPECT_EQ(word(RS_ALPHABLEND), 1);
  EXPECT_EQ(word(RS_COLOURWRITE), 15);
  EXPECT_EQ(word(RS_STENCILFUNC), 8);
  EXPECT_EQ(word(RS_DEPTHTEST), 0);
  cache.SetState(RS_STENCILREF, 0x01020304u);
  cache.SetState(RS_COUNT, 5);  // no such state: ignored
  cache.Serialise(out);
  // Bytes 120 to 123 hold state 30, RS_STENCILREF. The lowest byte of 0x01020304 comes first, so
  // byte 120 is 4 and byte 123 is 1.
  EXPECT_EQ(out[120], 4);
  EXPECT_EQ(out[123], 1);
  // Reading a state that does not exist gives 0, which also shows that the 5 was not stored.
  EXPECT_EQ(cache.GetState(RS_COUNT), 0u);
  cache.SetSamplerState(3, SS_ADDRESSU, 1);
  EXPECT_EQ(cache.GetSamplerState(3, SS_ADDRESSU), 1u);
  EXPECT_EQ(cache.GetSamplerState(8, SS_ADDRESSU), 0u);
}

TEST(RenderStateCache, BlendModesSetTheirFactors) {
  struct Case {
    int mode;
    uint32_t src, dest;
  } cases[] = {{0, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {9, 5, 6}, {-1, 5, 6}};
  // Modes 9 and -1 are not known modes and must give the same factors as mode 0.
  for (const Case& c : cases) {
    Graphics_SetBlendMode(c.mode);
    EXPECT_EQ(Graphics_States.GetState(RS_SRCBLEND), c.src) << c.mode;
    EXPECT_EQ(Graphics_States.GetState(RS_DESTBLEND), c.dest) << c.mode;
  }
  Graphics_SetBlendModeExt(9, 10);
  EXPECT_EQ(Graphics_States.GetState(RS_SRCBLEND), 9u);
  // Both factors are out of range here, 0 just below and 12 just above, so the 9 and 10 set before
  // must both survive.
  Graphics_SetBlendModeExt(0, 12);  // outside 1..11: left alone
  EXPECT_EQ(Graphics_States.GetState(RS_SRCBLEND), 9u);
  EXPECT_EQ(Graphics_States.GetState(RS_DESTBLEND), 10u);
  // The reference is limited to a byte: 300 is stored as 255.
  Graphics_SetAlphaTestRef(300);
  EXPECT_EQ(Graphics_GetAlphaTestRef(), 255);
  Graphics_SetInterpolation(true);
  EXPECT_TRUE(Graphics_GetInterpolation());
  // One interpolation switch sets the filter of every sampler stage.
  for (int s = 0; s < SAMPLER_STAGES; ++s) EXPECT_EQ(Graphics_States.GetSamplerState(s, SS_FILTER), 1u);
  Graphics_SetRepeatExt(2, false);
  EXPECT_EQ(Graphics_States.GetSamplerState(2, SS_ADDRESSV), 1u);
  // Graphics_States is global, so the odd values set above would otherwise carry over into later
  // tests.
  Graphics_ResetRenderStates();
}

using RenderStateTest = GraphicsDeviceTest;

TEST_F(RenderStateTest, AppliedStatesKeepTheirLastValue) {
  Graphics_ApplyRenderState(RS_CULLMODE, 2);
  Graphics_ApplyRenderState(RS_FOG, 1);
  Graphics_ApplyRenderState(RS_LIGHTING, 1);
  Graphics_ApplyRenderState(RS_DEPTHTEST, 1);
  EXPECT_EQ(RenderState_LastApplied(RS_CULLMODE), 2u);
  EXPECT_EQ(RenderState_LastApplied(RS_FOG), 1u);
  EXPECT_EQ(RenderState_LastApplied(RS_LIGHTING), 1u);
  EXPECT_EQ(RenderState_LastApplied(RS_DEPTHTEST), 1u);
  // Going back to 0 shows that the record follows the newest value and does not merely note that a
  // state was once turned on.
  Graphics_ApplyRenderState(RS_FOG, 0);
  EXPECT_EQ(RenderState_LastApplied(RS_FOG), 0u);
  Graphics_ForceApplyRenderStates();
}

// The first rectangle writes 1 into the stencil over pixels 8 to 23 without touching colour; the
// second covers everything but passes only where the stencil equals 1. No explicit flush stands
// between them, so the result also depends on the state changes not reaching back to the first
// rectangle while it is queued.
TEST_F(RenderStateTest, StencilMarksThenMasks) {
  BeginBlackFrame();
  Graphics_SetRenderState(RS_STENCIL, 1);
  Graphics_SetRenderState(RS_STENCILFUNC, 8);  // always
  Graphics_SetRenderState(RS_STENCILPASS, 3);  // replace
  Graphics_SetRenderState(RS_STENCILREF, 1);
  // With colour writes off, the white of the marking rectangle never appears.
  Graphics_SetColourWriteEnable(false, false, false, false);
  Rect(8, 8, 24, 24, 0xFFFFFFFFu);
  Graphics_SetRenderState(RS_STENCILFUNC, 3);  // equal
  Graphics_SetRenderState(RS_STENCILPASS, 1);  // keep
  Graphics_SetColourWriteEnable(true, true, true, true);
  Rect(0, 0, 64, 64, 0xFF00FF00u);
  GraphicsFlush();
  // Turned off only after the flush, or the green rectangle could be drawn without its mask.
  Graphics_SetRenderState(RS_STENCIL, 0);
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(s, 10, 10), 0xFF00FF00u);
  EXPECT_EQ(Pixel(s, 30, 10), 0xFF000000u);
}

TEST_F(RenderStateTest, AlphaTestTextureBlendingFilteringAndRepeat) {
  BeginBlackFrame();
  // Left texel alpha 100, right 200.
  const int halves = MakeTexture(2, 1, [](int x, int) { return x ? 0xC8FFFFFFu : 0x64FFFFFFu; });
  Graphics_SetAlphaTest(true);
  Graphics_SetAlphaTestRef(128);
  // Each texel becomes 8 x 8 pixels, so columns 0 to 7 have alpha 100 and fail against 128, while
  // columns 8 to 15 have alpha 200 and pass.
  ASSERT_TRUE(Texture_DrawExt(halves, 0, 0, 0, 0, 8, 8, 0, 0xFFFFFF, 1.0f));
  GraphicsFlush();
  Graphics_SetAlphaTest(false);
  // Texture blending off: the texture's own colour, not the tint.
  const int grey = MakeTexture(1, 1, [](int, int) { return 0xFF808080u; });
  Graphics_SetTextureBlending(false);
  // Multiplied by this red tint the grey would lose its green and blue; all three channels must
  // stay 0x80.
  ASSERT_TRUE(Texture_DrawExt(grey, 0, 0, 20, 0, 8, 8, 0, 0x0000FF, 1.0f));
  GraphicsFlush();
  Graphics_SetTextureBlending(true);
  // Black to white over 32 pixels: linear filtering gives the greys between.
  const int ramp = MakeTexture(2, 1, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
  Graphics_SetInterpolation(true);
  // Scaled by 16, the texel centres lie at x = 8 and x = 24. Pixel 16 is about halfway between
  // them, so it must be a middle grey; the bounds checked below are wide to allow for rounding.
  ASSERT_TRUE(Texture_DrawExt(ramp, 0, 0, 0, 16, 16, 4, 0, 0xFFFFFF, 1.0f));
  GraphicsFlush();
  Graphics_SetInterpolation(false);
  ASSERT_TRUE(Texture_DrawExt(ramp, 0, 0, 0, 24, 16, 4, 0, 0xFFFFFF, 1.0f));
  // u from 0 to 2 over the ramp: wrapped it repeats, clamped it stays white.
  auto uQuad = [&](float y) {
    auto* v = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, Texture_GetDeviceTexture(ramp), 24, 6));
    const Vertex24 c[4] = {{0, y, 0, 0xFFFFFFFFu, 0, 0}, {32, y, 0, 0xFFFFFFFFu, 2, 0},
                           {32, y + 4, 0, 0xFFFFFFFFu, 2, 1}, {0, y + 4, 0, 0xFFFFFFFFu, 0, 1}};
    // Corners 0, 1, 2 and 2, 3, 0 make the two triangles.
    v[0] = c[0]; v[1] = c[1]; v[2] = c[2]; v[3] = c[2]; v[4] = c[3]; v[5] = c[0];
  };
  // u grows by 1 every 16 pixels, so at pixel 20 it is 20.5 / 16, about 1.28. Wrapped, that is
  // 0.28, in the black texel; clamped, it stays at the white edge.
  uQuad(32);
  GraphicsFlush();
  Graphics_SetRepeat(false);
  uQuad(40);
  GraphicsFlush();
  // Repeat goes back on only after the flush, so the second quad is drawn clamped.
  Graphics_SetRepeat(true);
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(s, 2, 2), 0xFF000000u);  // alpha 100 failed the test
  // White at alpha 200 over black gives 255 * 200 / 255 = 200, or 0xC8. The mask leaves the alpha
  // byte out of the comparison.
  EXPECT_EQ(Pixel(s, 12, 2) & 0xFFFFFFu, 0xC8C8C8u);  // alpha 200 passed (blended on black)
  EXPECT_EQ(Pixel(s, 22, 2), 0xFF808080u);
  const uint32_t mid = Pixel(s, 16, 17) & 0xFF;  // between the two texel centres
  EXPECT_GT(mid, 0x20u);
  EXPECT_LT(mid, 0xE0u);
  EXPECT_EQ(Pixel(s, 15, 25), 0xFF000000u);  // point filtering: no greys
  EXPECT_EQ(Pixel(s, 16, 25), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(s, 20, 33), 0xFF000000u);  // wrapped: the second half starts black
  EXPECT_EQ(Pixel(s, 20, 41), 0xFFFFFFFFu);  // clamped: white on
}

// Fog mixes towards its colour by depth, with and without a texture and
// together with the alpha test; turned off, the plain colours come back.
TEST_F(RenderStateTest, FogMixesByDepthAloneAndWithTheAlphaTest) {
  BeginBlackFrame();
  const int white = MakeTexture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
  // Everything lies beyond a range that ends far in front: full fog.
  D3D_SetFog(true, 0x0000FF, -100000.0f, -99999.0f);
  // Fog colours have red in the low byte, so full fog turns this green into 0xFFFF0000 on the
  // screen.
  Rect(0, 0, 8, 8, 0xFF00FF00u);
  ASSERT_TRUE(Texture_DrawExt(white, 0, 0, 8, 0, 8, 8, 0, 0xFFFFFF, 1.0f));
  GraphicsFlush();
  Graphics_SetAlphaTest(true);
  Graphics_SetAlphaTestRef(128);
  ASSERT_TRUE(Texture_DrawExt(white, 0, 0, 16, 0, 8, 8, 0, 0xFFFFFF, 1.0f));
  // An alpha of 0.25 is about 64 of 255, below the reference of 128, so the backdrop stays black.
  // Fog must change only the colour, not the alpha that is tested.
  ASSERT_TRUE(Texture_DrawExt(white, 0, 0, 24, 0, 8, 8, 0, 0xFFFFFF, 0.25f));  // fails the test
  GraphicsFlush();
  Graphics_SetAlphaTest(false);
  // Everything lies before a range that starts far behind: no fog.
  D3D_SetFog(true, 0x0000FF, 99999.0f, 100000.0f);
  Rect(0, 8, 8, 16, 0xFF00FF00u);
  GraphicsFlush();
  D3D_SetFog(false, 0, 0.0f, 1.0f);
  // Green here proves that fog is off again, since the same white texture came out red earlier.
  ASSERT_TRUE(Texture_DrawExt(white, 0, 0, 8, 8, 8, 8, 0, 0x00FF00, 1.0f));
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(s, 4, 4), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 12, 4), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 20, 4), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 28, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 4, 12), 0xFF00FF00u);
  EXPECT_EQ(Pixel(s, 12, 12), 0xFF00FF00u);
}

// Mode 0 draws both windings, mode 1 drops clockwise triangles and mode 2 counter-clockwise ones.
// Winding is judged as seen on the screen with y pointing down, so a flipped projection must not
// swap the two.
TEST_F(RenderStateTest, CullModesDropClockwiseOrCounterClockwiseTriangles) {
  BeginBlackFrame();
  struct Case {
    uint32_t mode;
    bool cwDrawn, ccwDrawn;
  } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}};
  for (const Case& c : cases) {
    // Wipes the previous case's triangles, which would otherwise make a culled one look drawn.
    Graphics_Clear(0xFF000000u, 1.0f, 0, 1);
    Graphics_SetRenderState(RS_CULLMODE, c.mode);
    Tri(0, 0, 16, 0, 0, 16, 0xFFFFFFFFu);     // clockwise on the screen (y down)
    Tri(32, 0, 32, 16, 48, 0, 0xFFFFFFFFu);   // counter-clockwise
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    EXPECT_EQ(Pixel(s, 2, 2) != 0xFF000000u, c.cwDrawn) << c.mode;
    EXPECT_EQ(Pixel(s, 34, 2) != 0xFF000000u, c.ccwDrawn) << c.mode;
  }
  // Mode 0 is put back so that later shapes are drawn whatever their winding.
  Graphics_SetRenderState(RS_CULLMODE, 0);
  GraphicsDevice_EndFrame(false);
}

TEST_F(RenderStateTest, ClearFillsOnlyTheViewport) {
  BeginBlackFrame();
  // Covers columns 16 to 23 and rows 8 to 15 counted from the top. GL counts rows from the bottom,
  // so without a flip the clear would land on rows 48 to 55 of the 64 and (16, 8) would stay
  // black.
  Viewport_Set(16, 8, 8, 8);
  Graphics_Clear(0xFFFFFFFFu, 1.0f, 0, 1);
  Viewport_Set(0, 0, kWidth, kHeight);
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(s, 16, 8), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(s, 23, 15), 0xFFFFFFFFu);
  // This pixel and the next lie just past the right and top edges, where a clear that ignored the
  // viewport would show.
  EXPECT_EQ(Pixel(s, 24, 15), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 16, 7), 0xFF000000u);
}
