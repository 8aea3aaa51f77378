#include "Graphics_API/Graphics_API_Batch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"

namespace {
void Quad(GraphicsTexture* tex, float x, float y, float size, uint32_t colour) {
  auto* v = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, tex, 24, 6));
  ASSERT_NE(v, nullptr);
  const float x1 = x + size, y1 = y + size;
  const Vertex24 c[4] = {{x, y, 0, colour, 0, 0}, {x1, y, 0, colour, 1, 0}, {x1, y1, 0, colour, 1, 1},
                         {x, y1, 0, colour, 0, 1}};
  v[0] = c[0]; v[1] = c[1]; v[2] = c[2]; v[3] = c[2]; v[4] = c[3]; v[5] = c[0];
}
}  // namespace

using BatchTest = GraphicsDeviceTest;

TEST_F(BatchTest, OneTextureIsOneDrawCallAndChangesStartNewBatches) {
  BeginBlackFrame();
  GraphicsFlush();
  GraphicsTexture* a = Texture_GetDeviceTexture(MakeTexture(2, 2, [](int, int) { return 0xFFFFFFFFu; }));
  GraphicsTexture* b = Texture_GetDeviceTexture(MakeTexture(2, 2, [](int, int) { return 0xFFFFFFFFu; }));
  const int64_t start = Graphics_DrawCalls;
  for (int i = 0; i < 100; ++i) Quad(a, static_cast<float>(i % 8), 0, 4, 0xFFFFFFFFu);
  EXPECT_EQ(VertexBatch_VertexCount(), 600);
  EXPECT_EQ(Graphics_DrawCalls, start);  // nothing drawn yet
  GraphicsFlush();
  EXPECT_EQ(Graphics_DrawCalls, start + 1);
  EXPECT_EQ(VertexBatch_VertexCount(), 0);

  struct Step {
    int kind;
    GraphicsTexture* tex;
    int stride;
    int count;
    int drawsBefore;  // draw calls this allocation causes
  } steps[] = {
      {PRIM_TRIANGLELIST, a, 24, 6, 0},
      {PRIM_TRIANGLELIST, a, 24, 6, 0},   // same: joins
      {PRIM_TRIANGLELIST, b, 24, 6, 1},   // texture changes
      {PRIM_TRIANGLELIST, b, 16, 3, 1},   // stride changes
      {PRIM_LINELIST, b, 16, 2, 1},       // kind changes
      {PRIM_LINELIST, b, 16, 2, 0},
      {PRIM_LINELIST, nullptr, 16, 2, 1}, // no texture is a texture of its own
      {PRIM_TRIANGLESTRIP, nullptr, 16, 4, 1},
      {PRIM_TRIANGLESTRIP, nullptr, 16, 4, 1},  // strips never join
      {PRIM_TRIANGLEFAN, nullptr, 16, 4, 1},
      {PRIM_LINESTRIP, nullptr, 16, 3, 1},
  };
  for (const Step& s : steps) {
    const int64_t before = Graphics_DrawCalls;
    void* v = Graphics_AllocVerts(s.kind, s.tex, s.stride, s.count);
    ASSERT_NE(v, nullptr);
    std::memset(v, 0, static_cast<size_t>(s.stride) * s.count);
    EXPECT_EQ(Graphics_DrawCalls - before, s.drawsBefore) << "step " << (&s - steps);
  }
  GraphicsFlush();
  GraphicsDevice_EndFrame(false);
}

TEST_F(BatchTest, AFullBatchIsDrawnAndANewOneOpened) {
  BeginBlackFrame();
  GraphicsFlush();
  const int64_t start = Graphics_DrawCalls;
  const int perBatch = VertexBatch_CapacityBytes() / 24;
  for (int i = 0; i < perBatch / 6 + 1; ++i) Quad(nullptr, 0, 0, 1, 0xFFFFFFFFu);
  EXPECT_EQ(Graphics_DrawCalls, start + 1);
  GraphicsFlush();
  EXPECT_EQ(Graphics_DrawCalls, start + 2);
  GraphicsDevice_EndFrame(false);
}

TEST_F(BatchTest, RefusesBadRequests) {
  EXPECT_EQ(Graphics_AllocVerts(0, nullptr, 24, 3), nullptr);
  EXPECT_EQ(Graphics_AllocVerts(7, nullptr, 24, 3), nullptr);
  EXPECT_EQ(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 20, 3), nullptr);
  EXPECT_EQ(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 24, 0), nullptr);
  EXPECT_EQ(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 24, VertexBatch_CapacityBytes() / 24 + 1), nullptr);
  EXPECT_NE(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 36, 3), nullptr);
  Graphics_ReturnVerts(3);
}

TEST_F(BatchTest, ReturnVertsDropsTheLastVertices) {
  BeginBlackFrame();
  Quad(nullptr, 0, 0, 8, 0xFFFF0000u);
  Quad(nullptr, 16, 0, 8, 0xFF00FF00u);
  Graphics_ReturnVerts(6);  // the green quad goes
  EXPECT_EQ(VertexBatch_VertexCount(), 6);
  Graphics_ReturnVerts(1000);  // more than there are: the batch empties
  EXPECT_EQ(VertexBatch_VertexCount(), 0);
  Quad(nullptr, 0, 16, 8, 0xFF0000FFu);
  GraphicsFlush();
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(s, 4, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 20, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 4, 20), 0xFF0000FFu);
}

TEST_F(BatchTest, StateChangesDrawWhatWasBatchedWithTheOldState) {
  BeginBlackFrame();
  Quad(nullptr, 0, 0, 8, 0xFFFFFFFFu);
  const int64_t before = Graphics_DrawCalls;
  Graphics_SetColourWriteEnable(true, false, false, true);  // flushes the white quad first
  EXPECT_EQ(Graphics_DrawCalls, before + 1);
  Quad(nullptr, 16, 0, 8, 0xFFFFFFFFu);
  GraphicsFlush();
  Graphics_SetColourWriteEnable(true, true, true, true);
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(s, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(s, 20, 4), 0xFFFF0000u);  // only red (and alpha) written
}

TEST_F(BatchTest, DestroyingABatchedTextureDrawsItFirst) {
  BeginBlackFrame();
  const int index = MakeTexture(1, 1, [](int, int) { return 0xFF00FF00u; });
  Quad(Texture_GetDeviceTexture(index), 0, 0, 8, 0xFFFFFFFFu);
  Texture_Free(index);
  EXPECT_EQ(VertexBatch_VertexCount(), 0);
  EXPECT_FALSE(Texture_Exists(index));
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(s, 4, 4), 0xFF00FF00u);
}

// Quads of four vertices draw exactly what the six-vertex triangle list drew,
// corner colours and all; a batch holds Graphics_BatchMaxQuads of them and the
// next one keeps the order; observers see the triangle list.
TEST_F(BatchTest, IndexedQuadsDrawAsTheirTrianglesInCappedBatches) {
  const uint32_t corner[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  auto put = [&](Vertex24* v, float x, float y, float w, float h, const uint32_t* c) {
    v[0] = {x, y, 0, c[0], 0, 0};
    v[1] = {x + w, y, 0, c[1], 1, 0};
    v[2] = {x + w, y + h, 0, c[2], 1, 1};
    v[3] = {x, y + h, 0, c[3], 0, 1};
  };
  // The same shaded rectangle both ways, each in a frame of its own.
  BeginBlackFrame();
  put(static_cast<Vertex24*>(VertexBatch_AllocQuads(nullptr, 24, 1)), 0, 0, 13, 11, corner);
  GraphicsFlush();
  const std::vector<uint32_t> asQuad = ReadScreen();
  GraphicsDevice_EndFrame(false);
  BeginBlackFrame();
  auto* t = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 24, 6));
  Vertex24 q[4];
  put(q, 0, 0, 13, 11, corner);
  t[0] = q[0]; t[1] = q[1]; t[2] = q[2]; t[3] = q[2]; t[4] = q[3]; t[5] = q[0];
  GraphicsFlush();
  const std::vector<uint32_t> asTriangles = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(asQuad, asTriangles);
  BeginBlackFrame();
  GraphicsFlush();
  // One more quad than a batch holds, the last one over the first.
  const int64_t start = Graphics_DrawCalls;
  const uint32_t red[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
  const uint32_t green[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
  for (int i = 0; i < Graphics_BatchMaxQuads; ++i)
    put(static_cast<Vertex24*>(VertexBatch_AllocQuads(nullptr, 24, 1)), 0, 16, 8, 8, i == 0 ? green : red);
  EXPECT_EQ(Graphics_DrawCalls, start);
  put(static_cast<Vertex24*>(VertexBatch_AllocQuads(nullptr, 24, 1)), 0, 16, 4, 8, green);
  EXPECT_EQ(Graphics_DrawCalls, start + 1);
  GraphicsFlush();
  EXPECT_EQ(Graphics_DrawCalls, start + 2);
  std::vector<uint32_t> s = ReadScreen();
  EXPECT_EQ(Pixel(s, 2, 20), 0xFF00FF00u);
  EXPECT_EQ(Pixel(s, 6, 20), 0xFFFF0000u);

  // Observers see two triangles a quad.
  static std::vector<Vertex24> seen;
  static int seenKind = 0;
  seen.clear();
  Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int kind, const GraphicsTexture*, int stride, const void* data, int count) {
    seenKind = kind;
    for (int i = 0; i < count; ++i) {
      Vertex24 v;
      std::memcpy(&v, static_cast<const uint8_t*>(data) + i * stride, sizeof v);
      seen.push_back(v);
    }
  });
  put(static_cast<Vertex24*>(VertexBatch_AllocQuads(nullptr, 24, 1)), 0, 0, 13, 11, corner);
  GraphicsFlush();
  Graphics_SetHook(&GraphicsHooks::batchDrawn, nullptr);
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(seenKind, PRIM_TRIANGLELIST);
  ASSERT_EQ(seen.size(), 6u);
  const int order[6] = {0, 1, 2, 2, 3, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(std::memcmp(&seen[k], &q[order[k]], 12), 0) << k;  // x, y, z...
  for (int k = 0; k < 6; ++k) EXPECT_EQ(seen[k].colour, corner[order[k]]) << k;

  EXPECT_EQ(VertexBatch_AllocQuads(nullptr, 36, 1), nullptr);
  EXPECT_EQ(VertexBatch_AllocQuads(nullptr, 24, 0), nullptr);
  EXPECT_EQ(VertexBatch_AllocQuads(nullptr, 24, Graphics_BatchMaxQuads + 1), nullptr);
}

TEST_F(BatchTest, CornerIdsMarkTheQuadCorners) {
  BeginBlackFrame();
  const int white = MakeTexture(1, 1, [](int, int) { return 0xFFFFFFFFu; });
  Graphics_EnableCornerId(true);
  ASSERT_TRUE(Texture_DrawExt(white, 0, 0, 0, 0, 64, 64, 0, 0x808080, 1.0f));
  GraphicsFlush();
  Graphics_EnableCornerId(false);
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  // Pixels at the corners carry (nearly) the corner's own low bits.
  EXPECT_EQ(Pixel(s, 0, 0) & 0x00010001u, 0x00000000u);
  EXPECT_EQ(Pixel(s, 63, 63) & 0x00FF00FFu, 0x00810080u);  // red 1 at bottom-right
  EXPECT_EQ(Pixel(s, 0, 63) & 0x00FF00FFu, 0x00810081u);   // both at bottom-left
}

// Batches stream through a ring of vertex memory that is reused, not
// reallocated: many full batches in one frame go round it several times and
// each still draws its own vertices.
TEST_F(BatchTest, FullBatchesGoRoundTheStreamingRingAndEachDrawsItsOwnVertices) {
  BeginBlackFrame();
  GraphicsFlush();
  const int quadsPerBatch = VertexBatch_CapacityBytes() / (24 * 6);
  constexpr int kBatches = 50;  // 50 MB of vertices
  auto colourOf = [](int i) { return 0xFF000000u | static_cast<uint32_t>(i * 5 + 1) << 8; };
  for (int i = 0; i < kBatches; ++i) {
    for (int q = 0; q < quadsPerBatch; ++q) Quad(nullptr, static_cast<float>(i), 0, 1, colourOf(i));
    GraphicsFlush();
  }
  std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  for (int i = 0; i < kBatches; ++i) EXPECT_EQ(Pixel(s, i, 0), colourOf(i)) << "batch " << i;
}

// Across presented frames the ring is fenced once a frame, at the frame's
// first batch, and a segment is written again only once the driver is done
// with it; with the driver running GL on a thread of its own, it works
// frames behind the writing. Frames of several full batches each, into a
// texture that keeps every frame's pixels, go round the ring many times and
// each batch still draws its own vertices.
TEST_F(BatchTest, BatchesOfManyPresentedFramesEachDrawTheirOwnVertices) {
  GraphicsTexture* target = GraphicsTexture_Create(kWidth, kHeight, nullptr);
  ASSERT_NE(target, nullptr);
  const int quadsPerBatch = VertexBatch_CapacityBytes() / (24 * 6);
  constexpr int kFrames = 12, kBatchesPerFrame = 3;  // 36 MB of vertices
  auto colourOf = [](int i) { return 0xFF000000u | static_cast<uint32_t>(i * 7 + 1) << 8 | 0x40u; };
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_TRUE(GraphicsDevice_StartFrame());
    ASSERT_TRUE(RenderTarget_Set(0, target));
    for (int b = 0; b < kBatchesPerFrame; ++b) {
      const int i = f * kBatchesPerFrame + b;
      for (int q = 0; q < quadsPerBatch; ++q) Quad(nullptr, static_cast<float>(i % kWidth), 0, 1, colourOf(i));
      GraphicsFlush();
    }
    ASSERT_TRUE(RenderTarget_Set(0, nullptr));
    GraphicsDevice_EndFrame(true);
  }
  uint32_t* px = Graphics_ReadTexturePixels(target, 0, 0, kWidth, 1);
  ASSERT_NE(px, nullptr);
  for (int i = 0; i < kFrames * kBatchesPerFrame; ++i) EXPECT_EQ(px[i], colourOf(i)) << "batch " << i;
  MemoryManager_Free(px);
  Texture_Destroy(target);
}

// A textured batch of opaque white vertices draws the texture as it is; one
// vertex of another colour anywhere in the batch tints by the colours.
TEST_F(BatchTest, OpaqueWhiteAndTintedTexturedBatchesDrawTheTexelsTimesTheColour) {
  const int index = MakeTexture(2, 1, [](int x, int) { return x == 0 ? 0xFF80C0FFu : 0x80402010u; });
  GraphicsTexture* tex = Texture_GetDeviceTexture(index);
  struct Case {
    uint32_t last;            // colour of the batch's last quad (the others are white)
    uint32_t left, right;     // the first quad's two pixels
  } cases[] = {
      {0xFFFFFFFFu, 0xFF80C0FFu, 0x80402010u},
      {0xFF808080u, 0xFF80C0FFu, 0x80402010u},  // the tinted quad leaves the white one as it is
  };
  for (const Case& c : cases) {
    BeginBlackFrame();
    Graphics_SetRenderState(RS_ALPHABLEND, 0);
    for (int i = 0; i < 3; ++i) {
      auto* v = static_cast<Vertex24*>(VertexBatch_AllocQuads(tex, 24, 1));
      ASSERT_NE(v, nullptr);
      const float y = static_cast<float>(i * 2);
      const uint32_t colour = i == 2 ? c.last : 0xFFFFFFFFu;
      v[0] = {0, y, 0, colour, 0, 0};
      v[1] = {2, y, 0, colour, 1, 0};
      v[2] = {2, y + 1, 0, colour, 1, 1};
      v[3] = {0, y + 1, 0, colour, 0, 1};
    }
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    Graphics_SetRenderState(RS_ALPHABLEND, 1);
    GraphicsDevice_EndFrame(false);
    EXPECT_EQ(Pixel(s, 0, 0), c.left);
    EXPECT_EQ(Pixel(s, 1, 0), c.right);
    if (c.last == 0xFFFFFFFFu) {
      EXPECT_EQ(Pixel(s, 0, 4), c.left);
    } else {
      EXPECT_EQ(Pixel(s, 0, 4), 0xFF406080u);  // half of each colour channel, rounded
      EXPECT_EQ(Pixel(s, 1, 4), 0x80201008u);
    }
  }
}
