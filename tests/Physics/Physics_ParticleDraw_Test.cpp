// Particles drawn with a sprite frame on a real device, the vertices
// recorded as the batch draws them: placement about the origin, the
// particle's colour, filters, and turned quads.
#include <vector>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Physics/Physics_ParticleWorld.h"
#include "Physics/Physics_World.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// The tests draw particles through a real batch and check the vertices that come out. A hook on
// the batch copies each drawn block into the fixture's vector, reached through this global because
// the hook's lambda captures nothing. Vertices arrive only when the batch is flushed, so each test
// draws, flushes, then reads, and clears the vector before the next case.
std::vector<Vertex24>* g_drawn = nullptr;

class PhysicsParticleDraw : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    world = new CPhysicsWorld(0.1f, 60);
    entry = TPageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0};
    entry.tp = int16_t(MakeTexture(16, 16, [](int, int) { return 0xFFFFFFFFu; }));
    sprite = Sprite_AddEmpty();
    CSprite* s = Sprite_Data(sprite);
    s->m_frameCount = 1;
    s->m_originX = s->m_originY = 8;
    s->m_frameEntries = static_cast<TPageEntry**>(MEM_ALLOC(sizeof(TPageEntry*)));
    s->m_frameEntries[0] = &entry;
    // Anything still queued by the setup goes out before the hook is in place, so it is not
    // recorded.
    GraphicsFlush();
    g_drawn = &drawn;
    Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int, const GraphicsTexture*, int stride, const void* data, int count) {
      // The cast below relies on this stride; vertices are appended, as one flush may draw several
      // blocks.
      ASSERT_EQ(stride, 24);
      const auto* v = static_cast<const Vertex24*>(data);
      g_drawn->insert(g_drawn->end(), v, v + count);
    });
  }
  void TearDown() override {
    // Flush while the vector is still reachable, and remove the hook before the pointer is
    // cleared, or a late draw would go through null.
    GraphicsFlush();
    Graphics_SetHook(&GraphicsHooks::batchDrawn, nullptr);
    g_drawn = nullptr;
    delete world;
    Sprite_Reset();
    GraphicsDeviceTest::TearDown();
  }
  CPhysicsWorld* world = nullptr;
  TPageEntry entry{};
  int32_t sprite = -1;
  std::vector<Vertex24> drawn;
};

TEST_F(PhysicsParticleDraw, QuadsAboutTheOriginInTheParticlesColour) {
  PhysicsWorld_CreateParticle(world, 0, 100, 50, 0, 0, 0x0000FF, 128 / 255.0f + 1e-4f, 0);
  PhysicsWorld_CreateParticle(world, 64, 200, 50, 0, 0, 0, 1, 3);
  PhysicsWorld_DrawParticles(world, 0, 0, sprite, 0);  // mask 0: flags 0 only
  GraphicsFlush();
  ASSERT_EQ(drawn.size(), 6u);
  // Two triangles from the top-left corner: 100 - 8 = 92 and 100 + 8 = 108 across, 50 - 8 = 42 and
  // 58 down.
  const float want[6][2] = {{92, 42}, {108, 42}, {108, 58}, {108, 58}, {92, 58}, {92, 42}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(drawn[size_t(k)].x, want[k][0]) << k;
    EXPECT_FLOAT_EQ(drawn[size_t(k)].y, want[k][1]) << k;
    EXPECT_EQ(drawn[size_t(k)].colour, 0x80FF0000u) << "alpha 128, red 255";
  }
  drawn.clear();
  // Turned 90 degrees: the top-left corner lands at (px - 8, py + 8).
  PhysicsWorld_DrawParticlesExt(world, 64, 3, sprite, 0, 1, 1, 1.5707964f, 0xFFFFFF, 2);
  GraphicsFlush();
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_NEAR(drawn[0].x, 192, 1e-4);
  EXPECT_NEAR(drawn[0].y, 58, 1e-4);
  // The top-right corner, (8, -8) from the origin, turns to (-8, -8).
  EXPECT_NEAR(drawn[1].x, 192, 1e-4);
  EXPECT_NEAR(drawn[1].y, 42, 1e-4);
  // Alpha is clamped here; 2 x 255 = 510 cut to a byte would give 254.
  EXPECT_EQ(drawn[0].colour, 0xFFFFFFFFu) << "alpha 2 gives the byte 255";
  drawn.clear();
  PhysicsWorld_DrawParticles(world, 0, 5, sprite, 0);  // no category 5
  PhysicsWorld_DrawParticles(world, 0, 0, sprite + 1, 0);  // no sprite
  GraphicsFlush();
  EXPECT_TRUE(drawn.empty());
}

}  // namespace
