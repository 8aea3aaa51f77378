// The overlay's render-state save: plain 2D in back-buffer pixels whatever
// the game set, and everything back afterwards.
#include <gtest/gtest.h>

#include <cstring>

#include "Debug/Debug_Overlay.h"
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
  Graphics_SetView2D(10, 10, 16, 16, 45);
  Graphics_ApplyRenderState(RS_CULLMODE, 1);
  Graphics_ApplyRenderState(RS_DEPTHTEST, 1);
  Graphics_ApplyRenderState(RS_ALPHABLEND, 0);
  Matrix view, projection;
  Graphics_GetMatrix(MATRIX_VIEW, &view);
  Graphics_GetMatrix(MATRIX_PROJECTION, &projection);

  DebugOverlay_SaveState();
  EXPECT_EQ(Graphics_LastAppliedState(RS_CULLMODE), 0u);
  EXPECT_EQ(Graphics_LastAppliedState(RS_DEPTHTEST), 0u);
  EXPECT_EQ(Graphics_States.GetState(RS_ALPHABLEND), 1u);
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 3, 4, 2, 1, 0, 0xFFFFFF, 1.0f);
  GraphicsFlush();
  const std::vector<uint32_t> screen = ReadScreen();
  EXPECT_EQ(Pixel(screen, 3, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(screen, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(screen, 5, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(screen, 3, 5), 0xFF000000u);
  DebugOverlay_RestoreState();

  Matrix after;
  Graphics_GetMatrix(MATRIX_VIEW, &after);
  EXPECT_EQ(std::memcmp(&after, &view, sizeof view), 0);
  Graphics_GetMatrix(MATRIX_PROJECTION, &after);
  EXPECT_EQ(std::memcmp(&after, &projection, sizeof projection), 0);
  EXPECT_EQ(Graphics_LastAppliedState(RS_CULLMODE), 1u);
  EXPECT_EQ(Graphics_LastAppliedState(RS_DEPTHTEST), 1u);
  EXPECT_EQ(Graphics_States.GetState(RS_ALPHABLEND), 0u);  // the game's choice stands
  Graphics_EndFrame(false);
}
