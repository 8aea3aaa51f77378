// The overlay's render-state save: plain 2D in back-buffer pixels whatever
// the game set, and everything back afterwards.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Debug/Debug_Overlay.h"
#include "Graphics_API/Graphics_API_PixelState.h"
#include "Debug/Debug_Wire.h"
#include "Platform/Console.h"
#include "Variable/Variable_Builtin.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API/Graphics_API_TestSupport.h"

using DebugOverlayTest = GraphicsDeviceTest;

TEST_F(DebugOverlayTest, SaveStateDrawsInWindowPixelsAndRestoreBringsTheGameStateBack) {
  BeginBlackFrame();
  // The game's state: a zoomed, turned view, culling, depth test, no blending.
  Viewport_SetView2D(10, 10, 16, 16, 45);
  Graphics_ApplyRenderState(RS_CULLMODE, 1);
  Graphics_ApplyRenderState(RS_DEPTHTEST, 1);
  Graphics_ApplyRenderState(RS_ALPHABLEND, 0);
  Matrix view, projection;
  Graphics_GetMatrix(MATRIX_VIEW, &view);
  Graphics_GetMatrix(MATRIX_PROJECTION, &projection);

  PixelState_Save();
  EXPECT_EQ(RenderState_LastApplied(RS_CULLMODE), 0u);
  EXPECT_EQ(RenderState_LastApplied(RS_DEPTHTEST), 0u);
  EXPECT_EQ(Graphics_States.GetState(RS_ALPHABLEND), 1u);
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 3, 4, 2, 1, 0, 0xFFFFFF, 1.0f);
  GraphicsFlush();
  const std::vector<uint32_t> screen = ReadScreen();
  EXPECT_EQ(Pixel(screen, 3, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(screen, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(screen, 5, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(screen, 3, 5), 0xFF000000u);
  PixelState_Restore();

  Matrix after;
  Graphics_GetMatrix(MATRIX_VIEW, &after);
  EXPECT_EQ(std::memcmp(&after, &view, sizeof view), 0);
  Graphics_GetMatrix(MATRIX_PROJECTION, &after);
  EXPECT_EQ(std::memcmp(&after, &projection, sizeof projection), 0);
  EXPECT_EQ(RenderState_LastApplied(RS_CULLMODE), 1u);
  EXPECT_EQ(RenderState_LastApplied(RS_DEPTHTEST), 1u);
  EXPECT_EQ(Graphics_States.GetState(RS_ALPHABLEND), 0u);  // the game's choice stands
  GraphicsDevice_EndFrame(false);
}

// ---- The overlay's font, markers, statistics and taps ---------------------------

namespace {

int64_t g_now = 0;
int64_t OverlayClock() { return g_now; }

struct Batch {
  int kind;
  const GraphicsTexture* texture;
  std::vector<Vertex24> vertices;
};
std::vector<Batch>* g_batches = nullptr;

class OverlayPassTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    Graphics_ResetState();  // no present time left by a test before
    GraphicsDeviceTest::SetUp();
    g_now = 1000;
    Debug_SetClock(OverlayClock);
    DebugOverlay_SetFlags(0);
    DebugOverlay_ResetStats();
  }
  void TearDown() override {
    Graphics_SetHook(&GraphicsHooks::batchDrawn, nullptr);
    g_batches = nullptr;
    Debug_SetClock(nullptr);
    DebugOverlay_SetFlags(0);
    GraphicsDeviceTest::TearDown();
  }
  // Records every batch drawn from now on (24-byte vertices only).
  void Record() {
    GraphicsFlush();
    m_batches.clear();
    g_batches = &m_batches;
    Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int kind, const GraphicsTexture* texture, int stride, const void* vertices,
                                   int count) {
      if (stride != 24) return;
      const auto* v = static_cast<const Vertex24*>(vertices);
      g_batches->push_back({kind, texture, std::vector<Vertex24>(v, v + count)});
    });
  }
  std::vector<Batch> Recorded() {
    GraphicsFlush();
    return m_batches;
  }
  // One overlay pass over a frame whose work took the given microseconds.
  void Frame(int64_t micros) {
    DebugOverlay_ResetMarkers();
    g_now += micros;
    DebugOverlay_Draw();
  }
  std::vector<Batch> m_batches;
};

TEST(OverlayFont, GlyphTableHasTheLayoutsFixedWidths) {
  struct {
    uint8_t code;
    int x, width, height;
  } cases[] = {{'0', 0, 11, 13}, {'@', 0, 13, 13}, {'W', -1, 15, 15}, {'i', -1, 5, 14}, {132, -1, 18, 13}, {' ', 255, 7, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const uint8_t* g = DebugOverlay_Glyph(c.code);
    ASSERT_NE(g, nullptr);
    if (c.x >= 0) { EXPECT_EQ(g[0], c.x); }
    EXPECT_EQ(g[2], c.width);
    EXPECT_EQ(g[3], c.height);
  }
  // Bytes without an entry are refused, not read outside the table.
  for (int code : {0, 1, 9, 31, 137, 200, 255}) EXPECT_EQ(DebugOverlay_Glyph(uint8_t(code)), nullptr) << code;
  EXPECT_EQ(DebugOverlay_TextWidth("00", 100), 22);
  EXPECT_EQ(DebugOverlay_TextWidth("00", 1), 11);
  EXPECT_EQ(DebugOverlay_TextWidth("\x01\xC3\xA9", 100), 21);  // no glyph: a space's advance each
  EXPECT_EQ(DebugOverlay_TextWidth("i\t", 100), 64);
}

TEST_F(OverlayPassTest, InitMakesTheFontTextureAndLineHeight) {
  DebugOverlay_Init();
  EXPECT_EQ(DebugOverlay_LineHeight, 15.0f);
  Record();
  DebugOverlay_DrawText(0, 0, 1, 1, 0xFFFFFFFFu, "A", 10);
  const std::vector<Batch> b = Recorded();
  ASSERT_EQ(b.size(), 1u);
  ASSERT_NE(b[0].texture, nullptr);
  EXPECT_EQ(b[0].texture->width, 256);
  EXPECT_EQ(b[0].texture->height, 128);
}

TEST_F(OverlayPassTest, DrawTextLaysQuadsOnThePenWithTabsAndSpaces) {
  Record();
  const uint8_t* a = DebugOverlay_Glyph('a');
  const uint8_t* bg = DebugOverlay_Glyph('b');
  // A tab goes to the next multiple of 64; a red script colour becomes ARGB.
  EXPECT_EQ(DebugOverlay_DrawText(0.75f, 2.5f, 1, 1, 0xFF0000FFu, "a\tb", 100), 64 + bg[2] - 1);  // less x untruncated
  std::vector<Batch> b = Recorded();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].kind, PRIM_TRIANGLELIST);
  ASSERT_EQ(b[0].vertices.size(), 12u);  // the tab's six vertices were given back
  const Vertex24* v = b[0].vertices.data();
  EXPECT_EQ(v[0].x, 0.0f);  // the pen starts at x and y truncated
  EXPECT_EQ(v[0].y, 2.0f);
  EXPECT_EQ(v[1].x, float(a[2]));
  EXPECT_EQ(v[2].y, 2.0f + a[3]);
  EXPECT_FLOAT_EQ(v[1].u, float(a[0] + a[2]) / 256);
  EXPECT_FLOAT_EQ(v[2].v, float(a[1] + a[3]) / 128);
  EXPECT_EQ(v[0].z, 0.7f);
  EXPECT_EQ(v[0].colour, 0xFFFF0000u);
  EXPECT_EQ(v[6].x, 64.0f);  // b after the tab
  EXPECT_EQ(v[7].x, 64.0f + bg[2]);

  // A tab reached at 64 stays there; spaces and bytes without a glyph only
  // advance, by 7 times the x scale.
  Record();
  const uint8_t* zero = DebugOverlay_Glyph('0');
  EXPECT_EQ(DebugOverlay_DrawText(53, 0, 1, 1, 0xFFFFFFFFu, "0\tb", 100), 64 + bg[2] - 53);
  EXPECT_EQ(zero[2], 11);
  EXPECT_EQ(DebugOverlay_DrawText(0, 0, 2, 1, 0xFFFFFFFFu, " \x01\xC3", 100), 42);
  b = Recorded();
  size_t quads = 0;
  for (const Batch& batch : b) quads += batch.vertices.size() / 6;
  EXPECT_EQ(quads, 2u);  // "0" and "b"
  EXPECT_EQ(DebugOverlay_DrawText(0, 0, 1, 1, 0xFFFFFFFFu, "abc", 0), 0);
  EXPECT_EQ(DebugOverlay_DrawText(0, 0, 1, 1, 0xFFFFFFFFu, nullptr, 10), 0);
}

TEST_F(OverlayPassTest, PrintOperationsReturnTheirAdvances) {
  const int plain = DebugOverlay_DrawText(3, 4, 1, 1, 0xFFFFFFFFu, "60fps", 100);
  EXPECT_EQ(DebugOverlay_Print(3, 4, 0xFFFFFFFFu, "%dfps", 60), plain);
  EXPECT_EQ(DebugOverlay_PrintOutlined(3, 4, 0xFF000000u, 0xFFFFFFFFu, "%dfps", 60), plain + 2);
  EXPECT_EQ(DebugOverlay_PrintOutlined(3, 4, 0xFF000000u, 0xFFFFFFFFu, nullptr), 0);
  Record();
  DebugOverlay_PrintCentred(7, 64, 0xFFFFFFFFu, "%s", "00");
  const std::vector<Batch> b = Recorded();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b[0].vertices[0].x, 21.0f);  // (64 + 1 - 22) / 2, truncated by the pen
  Record();
  DebugOverlay_FillRect(1, 2, 3, 4, 0x80112233u);
  const std::vector<Batch> r = Recorded();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, PRIM_TRIANGLESTRIP);
  ASSERT_EQ(r[0].vertices.size(), 4u);
  EXPECT_EQ(r[0].vertices[0].y, 6.0f);
  EXPECT_EQ(r[0].vertices[3].x, 4.0f);
  EXPECT_EQ(r[0].vertices[3].colour, 0x80112233u);  // ARGB as given
}

TEST_F(OverlayPassTest, MarkerBarsSpanTheFrameAtFullScaleOfAFifteenthOfASecond) {
  DebugOverlay_SetFlags(2);
  DebugOverlay_ResetMarkers();
  g_now += 3333;
  DebugOverlay_PushMarker(0xFF00FF00u, "Update");
  g_now += 3333;
  DebugOverlay_PopMarker();
  g_now = 1000 + 33333;
  Record();
  DebugOverlay_Draw();
  const std::vector<Batch> b = Recorded();
  ASSERT_GE(b.size(), 2u);
  ASSERT_EQ(b[0].kind, PRIM_TRIANGLELIST);
  ASSERT_EQ(b[0].vertices.size(), 12u);
  const Vertex24* t = b[0].vertices.data();
  EXPECT_EQ(t[0].x, 0.0f);
  EXPECT_EQ(t[0].y, 10.0f);
  EXPECT_NEAR(t[1].x, 32.0f, 0.01f);  // "Total": half the scale, half the width
  EXPECT_EQ(t[2].y, 20.0f);
  EXPECT_EQ(t[0].z, 0.5f);
  EXPECT_EQ(t[0].colour, 0xFF800000u);  // opaque dark red
  EXPECT_NEAR(t[6].x, 3.2f, 0.01f);
  EXPECT_NEAR(t[7].x, 6.4f, 0.01f);
  EXPECT_EQ(t[6].colour, 0xFF00FF00u);
  ASSERT_EQ(b[1].kind, PRIM_LINELIST);
  ASSERT_EQ(b[1].vertices.size(), 10u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(b[1].vertices[2 * k].x, float(16 * k));
    EXPECT_EQ(b[1].vertices[2 * k].y, 8.0f);
    EXPECT_EQ(b[1].vertices[2 * k + 1].y, 20.0f);
  }
  EXPECT_NEAR(DebugOverlay_Fps, 30.0, 0.01);  // what fps_real reads
}

TEST_F(OverlayPassTest, MarkerListHoldsAtMost1024AndPopsAtDepthZeroDoNothing) {
  DebugOverlay_ResetMarkers();
  for (int i = 0; i < 1100; ++i) {
    DebugOverlay_PushMarker(0xFFFFFFFFu, "m");
    DebugOverlay_PopMarker();
  }
  EXPECT_EQ(DebugOverlay_MarkerCount(), 1024);
  DebugOverlay_PopMarker();  // closes "Total"
  DebugOverlay_PopMarker();
  DebugOverlay_PopMarker();
  // Pushing before any frame began resets the list first.
  DebugOverlay_Draw();
  DebugOverlay_PushMarker(0xFFFFFFFFu, "late");
  EXPECT_EQ(DebugOverlay_MarkerCount(), 2);
  EXPECT_STREQ(DebugOverlay_Marker(0)->label, "Total");
}

TEST_F(OverlayPassTest, StatisticsLeaveOutTheFirst101FramesAndAverageInIntegers) {
  EXPECT_EQ(DebugOverlay_Stats().minimum, INT32_MAX);
  for (int i = 0; i < 101; ++i) Frame(1000);
  EXPECT_EQ(DebugOverlay_Stats().maximum, INT32_MIN);
  EXPECT_EQ(DebugOverlay_Stats().average, 30);
  Frame(16393);  // 61 fps
  EXPECT_EQ(DebugOverlay_Stats().average, 45);
  Frame(13333);  // 75
  EXPECT_EQ(DebugOverlay_Stats().average, 60);
  Frame(1000000);  // 1
  EXPECT_EQ(DebugOverlay_Stats().average, 30);
  EXPECT_EQ(DebugOverlay_Stats().minimum, 1);
  EXPECT_EQ(DebugOverlay_Stats().maximum, 75);
  Frame(0);  // a frame measured as no time gives 0, not a division by zero
  EXPECT_EQ(DebugOverlay_Fps, 0.0);
  EXPECT_EQ(DebugOverlay_Stats().minimum, 0);
  std::string out;
  dbg_csol.SetCapture(&out);
  DebugOverlay_PrintFpsStats();
  dbg_csol.SetCapture(nullptr);
  const std::string rule(63, '-');
  EXPECT_EQ(out, rule + "\nminFPS, maxFPS, avgFPS\n0, 75, 15\n" + rule + "\n");
}

TEST_F(OverlayPassTest, StatisticsWithNoTimedFramePrintZeros) {
  std::string out;
  dbg_csol.SetCapture(&out);
  DebugOverlay_PrintFpsStats();
  dbg_csol.SetCapture(nullptr);
  EXPECT_NE(out.find("\nminFPS, maxFPS, avgFPS\n0, 0, 0\n"), std::string::npos) << out;
}

// Taps on a 64 x 64 base: cells of 6.4 pixels.
void TapCell(int column, int row) { DebugOverlay_Tap(int32_t(column * 6.4) + 1, int32_t(row * 6.4) + 1); }

TEST_F(OverlayPassTest, HiddenSequencesShowTheOverlayAndOpenTheMenu) {
  const int show[7][2] = {{3, 7}, {6, 2}, {1, 4}, {6, 2}, {8, 3}, {6, 2}, {4, 1}};
  // Within tolerance; a miss makes the next tap count as the first again.
  TapCell(4, 8);
  TapCell(7, 4);
  EXPECT_EQ(DebugOverlay_TapProgress(), 2);
  TapCell(9, 9);
  EXPECT_EQ(DebugOverlay_TapProgress(), 0);
  DebugOverlay_Tap(200, 10);  // outside the grid: progress kept
  DebugOverlay_Tap(-5, 10);
  EXPECT_EQ(DebugOverlay_TapProgress(), 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(DebugOverlay_Flags & 1, 0);
    TapCell(show[i][0], show[i][1]);
    if (i == 2) DebugOverlay_Tap(500, 500);  // off the grid in between: ignored
  }
  EXPECT_EQ(DebugOverlay_Flags, 1);
  const int menu[8][2] = {{4, 2}, {4, 2}, {1, 7}, {1, 7}, {8, 6}, {8, 6}, {3, 1}, {3, 1}};
  for (const auto& c : menu) TapCell(c[0], c[1]);
  EXPECT_EQ(DebugOverlay_Flags, 1 | 8);
  DebugOverlay_Tap(11, 11);  // "FPS"
  EXPECT_EQ(DebugOverlay_Flags, 1 | 8 | 2);
  DebugOverlay_Tap(10, 30);  // the edges are outside
  EXPECT_EQ(DebugOverlay_Flags, 1 | 8 | 2);
  DebugOverlay_Tap(11, 31);  // "AUDIO"
  EXPECT_EQ(DebugOverlay_Flags, 1 | 8 | 2 | 16);
  DebugOverlay_Tap(20, 85);  // "CLOSE" at (base width - 80, 80)
  EXPECT_EQ(DebugOverlay_Flags, 2 | 16);
}

TEST_F(OverlayPassTest, GoldenOverlayOverARoom) {
  BeginBlackFrame();
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 0, 0, 64, 64, 0, 0x30A060, 1.0f);  // the room
  g_now += 4000;
  DebugOverlay_PushMarker(0xFF00FFFFu, "Draw");
  g_now += 6000;
  DebugOverlay_PopMarker();
  g_now = 1000 + 16666;
  DebugOverlay_SetFlags(1 | 2 | 8);
  GraphicsDevice_EndFrame(false);
  ExpectMatchesGolden("overlay", ReadScreen(), kWidth, kHeight, 2, "Debug/golden");
  EXPECT_NEAR(DebugOverlay_Fps, 60.0, 0.01);
}

}  // namespace

// ---- The debugger's image request reads textures through the device ----------------

#include "Debug/Debug_TestSupport.h"
#include "Graphics_API/Graphics_API_Surface.h"

namespace {

using DebuggerImageTest = GraphicsDeviceTest;

TEST_F(DebuggerImageTest, SurfacesAndTexturesAnswerTheirPixelsOrMinusOne) {
  const int surface = Surface_Create(4, 2, -1);
  ASSERT_GE(surface, 0);
  const int texture = Surface_GetTexture(surface);
  Reply r = Exchange(Packet(17).S32(3).U32(uint32_t(surface)).U32(0).U32(uint32_t(texture)).U32(1).U32(9999).U32(1));
  EXPECT_EQ(r.U32(), 3u);
  EXPECT_EQ(r.S32(), texture);
  EXPECT_EQ(r.S32(), surface);
  const uint32_t w = r.U32(), h = r.U32();
  EXPECT_GE(w, 4u);
  EXPECT_GE(h, 2u);
  EXPECT_EQ(r.U32(), w * h * 4);
  r.Skip(w * h * 4);
  EXPECT_EQ(r.S32(), texture);
  EXPECT_EQ(r.S32(), -1);  // asked as a texture
  r.Skip(12 + w * h * 4);
  EXPECT_EQ(r.S32(), -1);  // no such texture
  EXPECT_EQ(r.Left(), 0u);
  Surface_Free(surface, false);
  Reply freed = Exchange(Packet(17).S32(1).U32(uint32_t(surface)).U32(0));
  EXPECT_EQ(freed.U32(), 1u);
  EXPECT_EQ(freed.S32(), -1);
}

}  // namespace
