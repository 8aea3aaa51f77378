/*
 * Sets up and tears down what the effect tests run in: a started game whose first-room instances
 * sleep, and an off-screen surface to draw on. StartGame must come first, since it makes the
 * caller that scripts run as. BeginSnapshot opens a frame and leaves its surface in m_surface,
 * which EndSnapshot reads back, frees and closes the frame for.
 */
#include "Game/Effects_TestSupport.h"

#include "Platform/MemoryManager.h"
#include "Base/Base_Random.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"

using namespace cvx;

void EffectsTest::StartGame() {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable())) << errors;
  // Gathered first and put to sleep afterwards, so no instance changes state while Instances is
  // being walked.
  std::vector<CObjInstance*> asleep;
  for (int32_t obj = 0; obj < 1000; ++obj)  // every object index the game may have
    for (CObjInstance* inst : Instances(obj)) asleep.push_back(inst);
  for (CObjInstance* inst : asleep) Instance_Deactivate(inst);
  cvx::Global(game::global::TimeSpeed) = 1;
  caller = Instance_Find(Instance_Create(100, 100, game::object::objDeactevatedOutView));
  ASSERT_NE(caller, nullptr);
  ASSERT_TRUE(Step()) << errors;  // the view's visible rectangle, for the sprites' culling
  errors.clear();                 // the start-up's traces; a test sees only its own reports
  Random_Seed(7);
}

double EffectsTest::Particle(double group, const char* name, int i) {
  CObjInstance* g = Instance_Find(int32_t(group));
  return g ? Real(g, name, i) : -1e300;
}

void EffectsTest::BeginSnapshot(int width, int height) {
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  m_surface = Surface_Create(width, height, -1);
  ASSERT_GE(m_surface, 0);
  ASSERT_TRUE(Surface_SetTarget(0, m_surface));
  // Swaps the script colour's low and third bytes, giving opaque alpha/red/green/blue.
  Draw_Clear(0xFF000000u | ((kStageColour & 0xFF) << 16) | (kStageColour & 0xFF00) | ((kStageColour >> 16) & 0xFF));
}

std::vector<uint32_t> EffectsTest::EndSnapshot(int width, int height) {
  GraphicsFlush();
  Surface_ResetTarget();
  uint32_t* px = Graphics_GetTexturePixels(Surface_GetTexture(m_surface), 0, 0, width, height);
  std::vector<uint32_t> out;
  // A failed readback gives an empty vector.
  if (px) out.assign(px, px + size_t(width) * height);
  MemoryManager_Free(px);
  Surface_Free(m_surface, true);
  GraphicsDevice_EndFrame(false);
  return out;
}
