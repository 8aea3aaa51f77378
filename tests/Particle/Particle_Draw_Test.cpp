// Particle drawing on recorded vertices: placement, size, turning, colour,
// draw order, early stops, blend switches and the depth operations.
#include <cmath>
#include <vector>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Particle_TestSupport.h"

namespace {

// One drawn batch. The blend is stored with it because the render state may have changed again by
// the time a test looks.
struct Recorded {
  uint32_t destBlend;
  std::vector<Vertex24> v;
};
// The hook captures nothing, so it reaches the running fixture's batches through this pointer,
// which is set only between SetUp and TearDown.
std::vector<Recorded>* g_recorded = nullptr;

class ParticleDraw : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    // Flushing before the hook is installed keeps vertices still pending from earlier work out of
    // the recording.
    GraphicsFlush();
    g_recorded = &batches;
    Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int, const GraphicsTexture*, int stride, const void* data, int count) {
      ASSERT_EQ(stride, 24);
      const auto* v = static_cast<const Vertex24*>(data);
      g_recorded->push_back({Graphics_States.GetState(RS_DESTBLEND), std::vector<Vertex24>(v, v + count)});
    });
    s = ParticleSystem_Create();
    t = ParticleType_Create();
  }
  void TearDown() override {
    // The last flush must come while the hook and its pointer are still valid, because the hook
    // writes through the pointer without testing it.
    GraphicsFlush();
    Graphics_SetHook(&GraphicsHooks::batchDrawn, nullptr);
    g_recorded = nullptr;
    ParticleTest::TearDown();
  }
  // Draws the system and hands over every vertex drawn.
  std::vector<Vertex24> Draw(int32_t system) {
    // Vertices reach the hook only when a batch is flushed. The recording adds up over calls, so a
    // test that draws twice clears batches in between or sees the older vertices first.
    ParticleSystem_Draw(system);
    GraphicsFlush();
    std::vector<Vertex24> all;
    for (const Recorded& r : batches) all.insert(all.end(), r.v.begin(), r.v.end());
    return all;
  }
  // The reference points into the system's particle array, which grows with additions, so do not
  // keep it across another Add.
  Particle& Add(float x, float y) {
    ParticleSystem_CreateParticles(s, x, y, t, 1);
    return Sys(s)->particles[ParticleSystem_Count(s) - 1];
  }
  std::vector<Recorded> batches;
  int32_t s = -1, t = -1;
};

TEST_F(ParticleDraw, AShapeIsASquareOnItsWholePixel) {
  Add(10.7f, 20.2f);
  Add(-10.7f, 0);
  const std::vector<Vertex24> v = Draw(s);
  ASSERT_EQ(v.size(), 12u);
  // The square is 64 wide and centred on the whole pixel (10, 20): 10 - 32 = -22 and 10 + 32 = 42
  // across, -12 and 52 down. Its two triangles take six vertices.
  const float want[6][4] = {{-22, -12, 0, 0}, {42, -12, 1, 0}, {42, 52, 1, 1},
                            {42, 52, 1, 1},   {-22, 52, 0, 1}, {-22, -12, 0, 0}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(v[k].x, want[k][0]) << k;
    EXPECT_EQ(v[k].y, want[k][1]) << k;
    EXPECT_EQ(v[k].u, want[k][2]) << k;
    EXPECT_EQ(v[k].v, want[k][3]) << k;
    EXPECT_EQ(v[k].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[k].z, Graphics_Depth2D);
  }
  EXPECT_EQ(v[6].x, -42.0f);  // -10.7 truncates toward zero
}

TEST_F(ParticleDraw, ScaleSizeOffsetAndColourShapeTheSquare) {
  ParticleType_Scale(t, 2, 1);
  ParticleType_Size(t, 0.5f, 0.5f, 0, 0);
  ParticleSystem_Position(s, 100, 200);
  Particle& p = Add(0, 0);
  p.colour = 0x0000FF;  // red
  p.alpha = 0.5f;
  const std::vector<Vertex24> v = Draw(s);
  ASSERT_EQ(v.size(), 6u);
  // The width is 64 * 2 * 0.5 = 64 and the height 64 * 1 * 0.5 = 32, centred on the system's
  // position (100, 200).
  EXPECT_EQ(v[0].x, 68.0f);
  EXPECT_EQ(v[1].x, 132.0f);  // 64 across
  EXPECT_EQ(v[0].y, 184.0f);
  EXPECT_EQ(v[2].y, 216.0f);  // 32 down
  // Particle colours hold red in the low byte, while the vertex holds alpha, red, green and blue
  // from the top. Half alpha is 127.5 and is cut to 0x7F.
  EXPECT_EQ(v[0].colour, 0x7FFF0000u);
}

TEST_F(ParticleDraw, OrientationTurnsCounterClockwiseFromAHundredthOfADegree) {
  Particle& p = Add(0, 0);
  p.orientation = 0.005f;
  std::vector<Vertex24> v = Draw(s);
  EXPECT_EQ(v[0].x, -32.0f);
  EXPECT_EQ(v[0].y, -32.0f);
  batches.clear();
  Sys(s)->particles[0].orientation = 90;
  v = Draw(s);
  // Left top (-32, -32) turned a quarter counter-clockwise on screen.
  EXPECT_NEAR(v[0].x, -32.0f, 1e-4);
  EXPECT_NEAR(v[0].y, 32.0f, 1e-4);
  EXPECT_NEAR(v[1].x, -32.0f, 1e-4);  // right top (32, -32)
  EXPECT_NEAR(v[1].y, -32.0f, 1e-4);
  batches.clear();
  Sys(s)->particles[0].orientation = 0.01f;
  v = Draw(s);
  // A hundredth of a degree moves this corner by only about 0.0056, so the check is for any
  // difference at all.
  EXPECT_NE(v[0].x, -32.0f);
}

TEST_F(ParticleDraw, DrawOrderAndEarlyStops) {
  Add(1, 0);
  Add(2, 0);
  Add(3, 0);
  ParticleSystem_DrawOrder(s, false);
  std::vector<Vertex24> v = Draw(s);
  ASSERT_EQ(v.size(), 18u);
  EXPECT_EQ(v[0].x, 3 - 32.0f);
  EXPECT_EQ(v[6].x, 2 - 32.0f);
  EXPECT_EQ(v[12].x, 1 - 32.0f);

  // A life below 1 stops the system's drawing there.
  ParticleSystem_DrawOrder(s, true);
  Sys(s)->particles[1].life = 0;
  batches.clear();
  // Only the first particle is drawn. The third is still alive but comes after the stop, so the
  // result is 6 vertices and not 12.
  EXPECT_EQ(Draw(s).size(), 6u);
  // So does a shape outside 0-13.
  Sys(s)->particles[1].life = 5;
  // The life is restored first so that the shape alone causes the stop. All three particles share
  // the type, so the very first one ends the drawing.
  ParticleType_Shape(t, 14);
  batches.clear();
  EXPECT_EQ(Draw(s).size(), 0u);
  ParticleSystem_Draw(42);  // no system: nothing
}

TEST_F(ParticleDraw, AdditiveTypesSwitchTheBlendAndTheDrawEndsNormal) {
  const int32_t add = ParticleType_Create();
  ParticleType_Blend(add, true);
  // Alternating the types forces a blend change at every particle, which gives four batches. The
  // last particle is additive, so the normal blend found afterwards was put back by the draw.
  for (int i = 0; i < 4; ++i) ParticleSystem_CreateParticles(s, 0, 0, i % 2 ? add : t, 1);
  Draw(s);
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0].destBlend, 6u);  // inverse source alpha
  EXPECT_EQ(batches[1].destBlend, 2u);  // one
  EXPECT_EQ(batches[2].destBlend, 6u);
  EXPECT_EQ(batches[3].destBlend, 2u);
  EXPECT_EQ(Graphics_States.GetState(RS_DESTBLEND), 6u);
  // Many particles of one blend go as one batch.
  batches.clear();
  ParticleSystem_ClearParticles(s);
  ParticleSystem_CreateParticles(s, 0, 0, t, 500);
  Draw(s);
  EXPECT_EQ(batches.size(), 1u);
}

TEST_F(ParticleDraw, DepthOperationsFindEachAutomaticallyDrawnDepth) {
  ParticleSystem_Depth(s, 10);
  const int32_t a = ParticleSystem_Create(), b = ParticleSystem_Create(), hidden = ParticleSystem_Create();
  ParticleSystem_Depth(a, 5);
  ParticleSystem_Depth(b, 5.005f);
  ParticleSystem_Depth(hidden, 50);
  ParticleSystem_AutomaticDraw(hidden, false);
  EXPECT_EQ(ParticleSystem_MaxDepth(), 10.0f);
  EXPECT_EQ(ParticleSystem_NextDepthBelow(10), 5.005f);
  EXPECT_EQ(ParticleSystem_NextDepthBelow(5.005f), 5.0f);
  // With no drawn depth left below, the answer is -1e9, which ends a walk from the highest depth
  // down.
  EXPECT_EQ(ParticleSystem_NextDepthBelow(5), -1e9f);
  // Both lower systems draw at each of the two near depths.
  ParticleSystem_CreateParticles(a, 0, 0, t, 1);
  ParticleSystem_CreateParticles(b, 0, 0, t, 1);
  ParticleSystem_CreateParticles(hidden, 0, 0, t, 1);
  ParticleSystem_DrawAtDepth(5.005f);
  ParticleSystem_DrawAtDepth(5);
  ParticleSystem_DrawAtDepth(50);
  GraphicsFlush();
  size_t vertices = 0;
  for (const Recorded& r : batches) vertices += r.v.size();
  // Depths 5 and 5.005 are close enough to match each other, so two systems of one particle are
  // drawn twice: 2 * 2 * 6 = 24. The hidden system adds nothing at 50.
  EXPECT_EQ(vertices, 24u);

  Particle_Free();
  EXPECT_EQ(ParticleSystem_MaxDepth(), -1e9f);
}

}  // namespace
