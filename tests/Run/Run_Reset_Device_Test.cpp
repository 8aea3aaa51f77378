// A game's restart frees the loaded game's texture pages (their file's own
// record back as a fresh one) and keeps the device with everything it draws
// with: the device lives with the window. The device layer's shared records
// are compared whole before and after the restart, so a field added later is
// held to this without the test naming it.
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Light.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_PointSprite.h"
#include "Graphics_API/Graphics_API_Recorder.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Run/Run_Reset.h"
#include "Sprite/Sprite_TestSupport.h"

namespace {

// The render state cache keeps its values private: what can be read of it
// (every render state and every sampler state) stands for the whole.
struct States {
  uint32_t render[RS_COUNT];
  uint32_t samplers[SAMPLER_STAGES][SS_COUNT];
  bool operator==(const States& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
States ReadStates() {
  States s{};
  Graphics_States.Serialise(s.render);
  for (int stage = 0; stage < SAMPLER_STAGES; ++stage)
    for (int kind = 0; kind < SS_COUNT; ++kind) s.samplers[stage][kind] = Graphics_States.GetSamplerState(stage, kind);
  return s;
}

// Every shared record of the device layer, as it is now.
struct Device {
  GraphicsHooks hooks;
  GraphicsDeviceState device;
  GraphicsDepth2D depth;
  GraphicsShaderLights lights;
  ProjectionStateRecord projection;
  GraphicsPointSprites pointSprites;
  PointSpriteMapping mapping;
  GraphicsOpenRecording recording;
  GraphicsBaseStage baseStage;
  AppSurfaceFlags appSurface;
  States states;
};
Device Now() {
  return {*Graphics_HooksKept,     *Graphics_DeviceKept, *Graphics_Depth2DKept, *Graphics_ShaderLightsKept, *Graphics_ProjectionKept,
          *Graphics_PointSpritesKept, *PointSprite_MappingKept, *Graphics_RecordingKept, *Graphics_BaseStageKept,
          *AppSurface_FlagsKept,   ReadStates()};
}

void Shown(const char*) {}

class AreaResetsDevice : public GraphicsDeviceTest {};

TEST_F(AreaResetsDevice, ARestartFreesTheTexturePagesAndKeepsTheDeviceWhole) {
  vxbuilder::GameDef game = SpriteTest_Game();
  vxbuilder::SpriteDef sprite;
  sprite.name = "sprRed";
  sprite.frames = {SpriteTest_Image(4, 4, 0xFF0000FFu)};
  game.sprites.push_back(sprite);
  LoadedGame loaded(game);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  ASSERT_EQ(TexturePage_Count(), 1);
  const int page = TexturePage_GetTexture(0);
  ASSERT_TRUE(Texture_Exists(page));
  ASSERT_FALSE(TexturePage_FreshForTests());
  // Kept too: an entry other code handed out as a handle.
  static TPageEntry other{};
  TPage_Register(&other);

  // The device's state as a game leaves it, changed through the layer's
  // functions.
  Graphics_SetHook(&GraphicsHooks::showMessage, Shown);
  Graphics_SetRenderState(RS_ALPHABLEND, 0);
  Graphics_SetSamplerState(2, SS_ADDRESSU, 1);
  Graphics_SetBlendMode(1);
  Graphics_SetShaderLighting(true);
  Graphics_SetShaderAmbient(0x123456u);
  Graphics_SetPointSprites(false);
  Graphics_EnableCornerId(true);
  Graphics_SetDepth2D(5.0f);
  Graphics_SetVisibleRect(1, 2, 30, 40);
  AppSurface_SetDrawAutomatically(false);
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
  GraphicsDevice_EndFrame(true);
  const Device before = Now();
  ASSERT_TRUE(before.device.deviceExists);
  ASSERT_EQ(before.hooks.showMessage, &Shown);
  ASSERT_FALSE(before.pointSprites.enabled);
  ASSERT_NE(before.states.render[RS_ALPHABLEND], 1u);

  Run_ResetAreas();
  EXPECT_TRUE(TexturePage_FreshForTests());
  EXPECT_EQ(TexturePage_Count(), 0);
  EXPECT_EQ(TexturePage_GetTexture(0), -1);
  EXPECT_FALSE(Texture_Exists(page)) << "the page's texture is freed";
  EXPECT_TRUE(TPage_IsRegistered(&other));
  const Device after = Now();
  EXPECT_EQ(after.hooks, before.hooks);
  EXPECT_EQ(after.device, before.device);
  EXPECT_EQ(after.depth, before.depth);
  EXPECT_EQ(after.lights, before.lights);
  EXPECT_EQ(after.projection, before.projection);
  EXPECT_EQ(after.pointSprites, before.pointSprites);
  EXPECT_EQ(after.mapping, before.mapping);
  EXPECT_EQ(after.recording, before.recording);
  EXPECT_EQ(after.baseStage, before.baseStage);
  EXPECT_EQ(after.appSurface, before.appSurface);
  EXPECT_TRUE(after.states == before.states);
  TPage_Unregister(&other);
  Graphics_SetHook(&GraphicsHooks::showMessage, nullptr);
}

}  // namespace
