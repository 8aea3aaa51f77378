// The primitive builder: what it collects and what it submits to the batch.
#include "Graphics/Graphics_DrawPrimitive.h"

#include <gtest/gtest.h>

#include "Code/Code_TestSupport.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Graphics_DrawCapture.h"

namespace {

// Without a device: counts, kinds, colours and the texture checks.
class PrimitiveTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Draw_Reset();
    Graphics_SetDepth2D(0.0f);
  }
  void TearDown() override {
    GraphicsFlush();
    Graphics_ClearHooks();
    VertexBatch_Shutdown();
    CoreTest::TearDown();
  }
  BatchCapture capture;
};

}  // namespace

TEST_F(PrimitiveTest, VerticesTakeNoOffsetAndTheColourAndDepthOfTheirTime) {
  Draw_SetColour(0x0000FF);
  Graphics_SetDepth2D(3.0f);
  Draw_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
  Draw_Vertex(10, 20);
  Draw_VertexColour(30, 40, 0x00FF00, 0.5f);
  Draw_VertexTexture(50, 60, 0.25f, 0.75f);  // no page entry: u, v unchanged
  Draw_PrimitiveEnd();
  CapturedBatch b = capture.One();
  EXPECT_EQ(b.kind, PRIM_TRIANGLELIST);
  EXPECT_EQ(b.stride, 24);
  EXPECT_EQ(b.texture, nullptr);
  ASSERT_EQ(b.v.size(), 3u);
  EXPECT_EQ(Positions(b), (std::vector<XYC>{{10, 20, 0xFFFF0000u}, {30, 40, 0x7F00FF00u}, {50, 60, 0xFFFF0000u}}));
  EXPECT_EQ(b.v[0].z, 3.0f);
  EXPECT_EQ(b.v[2].u, 0.25f);
  EXPECT_EQ(b.v[2].v, 0.75f);
}

TEST_F(PrimitiveTest, SubmitsWholePrimitivesWithTheirRemainder) {
  struct {
    int kind, vertices, submitted;
  } cases[] = {
      {PRIM_TRIANGLELIST, 7, 7},  // two triangles and a remainder
      {PRIM_LINELIST, 1, 0},      // no whole line
      {PRIM_LINELIST, 3, 3},   {PRIM_POINTLIST, 1, 1},     {PRIM_LINESTRIP, 1, 0},
      {PRIM_TRIANGLESTRIP, 2, 0}, {PRIM_TRIANGLEFAN, 3, 3}, {PRIM_TRIANGLELIST, 2, 0},
      {0, 6, 0},  {9, 6, 0},  // kinds outside 1..6 submit nothing
      {PRIM_POINTLIST, 1200, DRAW_PRIMITIVE_MAX_VERTICES},  // later vertices are dropped
  };
  for (const auto& c : cases) {
    Draw_PrimitiveBegin(c.kind, -1);
    for (int i = 0; i < c.vertices; ++i) Draw_Vertex(static_cast<float>(i), 0);
    Draw_PrimitiveEnd();
    std::vector<CapturedBatch> b = capture.Take();
    if (c.submitted == 0) {
      EXPECT_TRUE(b.empty()) << c.kind << " " << c.vertices;
      continue;
    }
    ASSERT_EQ(b.size(), 1u) << c.kind << " " << c.vertices;
    ASSERT_EQ(static_cast<int>(b[0].v.size()), c.submitted) << c.kind << " " << c.vertices;
    EXPECT_EQ(b[0].v.back().x, static_cast<float>(c.submitted - 1));
  }
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(PrimitiveTest, EndingTwiceSubmitsTwiceAndEndBeforeBeginNothing) {
  Draw_PrimitiveEnd();
  EXPECT_TRUE(capture.Take().empty());
  Draw_PrimitiveBegin(PRIM_TRIANGLESTRIP, -1);
  for (int i = 0; i < 4; ++i) Draw_Vertex(static_cast<float>(i & 1), static_cast<float>(i >> 1));
  Draw_PrimitiveEnd();
  Draw_PrimitiveEnd();
  std::vector<CapturedBatch> b = capture.Take();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(Positions(b[0]), Positions(b[1]));
  // Vertices after an end join the old collection; a begin empties it.
  Draw_Vertex(5, 5);
  Draw_PrimitiveEnd();
  EXPECT_EQ(capture.One().v.size(), 5u);
  Draw_PrimitiveBegin(PRIM_TRIANGLESTRIP, -1);
  Draw_PrimitiveEnd();
  EXPECT_TRUE(capture.Take().empty());
}

TEST_F(PrimitiveTest, IllegalTexturesAreFatal) {
  // An index that names no texture (no device: none does), and numbers above
  // the index range that name no page entry.
  const TPageEntry real{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0};
  TPage_Register(&real);
  const TextureArgument inside = reinterpret_cast<TextureArgument>(&real) + 2;  // not an entry start
  for (TextureArgument bad : {TextureArgument{5}, TextureArgument{0}, TextureArgument{16384},
                              TextureArgument{16385}, TextureArgument{0x12345678}, TextureArgument{-2}, inside}) {
    ClearErrors();
    Draw_PrimitiveBegin(PRIM_TRIANGLELIST, bad);
    EXPECT_TRUE(LogHas(log, "FATAL ")) << bad;
    EXPECT_TRUE(LogHas(log, "Illegal texture supplied.")) << bad;
    EXPECT_TRUE(Value_Error_RunAborted()) << bad;
    EXPECT_EQ(Draw_Primitive.count, 0);
    EXPECT_EQ(Draw_Primitive.pageEntry, nullptr);
  }
  // What remains of a bad begin draws untextured.
  Draw_Vertex(0, 0);
  Draw_Vertex(1, 0);
  Draw_Vertex(0, 1);
  Draw_PrimitiveEnd();
  EXPECT_EQ(capture.One().texture, nullptr);
  // -1 and a registered entry are fine.
  ClearErrors();
  Draw_PrimitiveBegin(PRIM_TRIANGLELIST, -1);
  Draw_PrimitiveBegin(PRIM_TRIANGLELIST, reinterpret_cast<TextureArgument>(&real));
  EXPECT_EQ(Draw_Primitive.pageEntry, &real);
  EXPECT_TRUE(log.empty()) << log;
  TPage_Unregister(&real);
  Draw_PrimitiveBegin(PRIM_TRIANGLELIST, reinterpret_cast<TextureArgument>(&real));
  EXPECT_TRUE(LogHas(log, "Illegal texture supplied."));
}

// With a device: textures and page entries.
class TexturedPrimitiveTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Draw_Reset();
  }
  void TearDown() override {
    GraphicsFlush();
    Graphics_ClearHooks();
    GraphicsDeviceTest::TearDown();
  }
};

TEST_F(TexturedPrimitiveTest, PageEntryCoordinatesSpanItsTargetArea) {
  BatchCapture capture;
  const int page = MakeTexture(256, 128, [](int, int) { return 0xFFFFFFFFu; });
  ASSERT_GE(page, 0);
  // A 40 x 20 source at (64, 32) whose target size is 32 x 16.
  const TPageEntry entry{64, 32, 40, 20, 3, 2, 32, 16, 48, 24, static_cast<int16_t>(page)};
  TPage_Register(&entry);
  Draw_PrimitiveBegin(PRIM_TRIANGLESTRIP, reinterpret_cast<TextureArgument>(&entry));
  const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& c : corners) Draw_VertexTextureColour(c[0] * 10, c[1] * 10, c[0], c[1], 0xFFFFFF, 1.0f);
  Draw_PrimitiveEnd();
  CapturedBatch b = capture.One();
  EXPECT_EQ(b.kind, PRIM_TRIANGLESTRIP);
  EXPECT_EQ(b.texture, Texture_GetDeviceTexture(page));
  ASSERT_EQ(b.v.size(), 4u);
  EXPECT_EQ(b.v[0].u, 0.25f);
  EXPECT_EQ(b.v[0].v, 0.25f);
  EXPECT_EQ(b.v[3].u, 0.375f);
  EXPECT_EQ(b.v[3].v, 0.375f);
  EXPECT_EQ(b.v[1].u, 0.375f);
  EXPECT_EQ(b.v[1].v, 0.25f);
  EXPECT_EQ(b.v[3].colour, 0xFFFFFFFFu);

  // A texture index: u and v pass unchanged. Freed later: untextured.
  const int own = MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
  Draw_PrimitiveBegin(PRIM_TRIANGLELIST, own);
  Draw_VertexTexture(0, 0, 0.5f, 2.0f);
  Draw_VertexTexture(1, 0, 0, 0);
  Draw_VertexTexture(0, 1, 0, 0);
  Draw_PrimitiveEnd();
  CapturedBatch t = capture.One();
  EXPECT_EQ(t.texture, Texture_GetDeviceTexture(own));
  EXPECT_EQ(t.v[0].u, 0.5f);
  EXPECT_EQ(t.v[0].v, 2.0f);
  Texture_Free(own);
  Draw_PrimitiveEnd();
  EXPECT_EQ(capture.One().texture, nullptr);
  TPage_Unregister(&entry);
}
