#include "Graphics_API/Graphics_API_Device.h"

#include <gtest/gtest.h>

#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

using DeviceTest = GraphicsDeviceTest;

TEST_F(DeviceTest, StartsWithBackBufferAdapterAndWhiteTexture) {
  EXPECT_TRUE(Graphics_DeviceExists);
  EXPECT_EQ(Graphics_BackBufferWidth, kWidth);
  EXPECT_EQ(Graphics_BackBufferHeight, kHeight);
  EXPECT_EQ(Display_GetBaseWidth(), kWidth);
  ASSERT_EQ(AdapterInfoCount, 1);
  EXPECT_STRNE(AdapterInfo[0].description, "");
  ASSERT_NE(Graphics_WhiteTexture, nullptr);
  EXPECT_TRUE(Texture_Exists(Graphics_WhiteTextureIndex));
  EXPECT_NE(Window_Handles.device, nullptr);
}

TEST_F(DeviceTest, ClearSwapsRedAndBlueAndScreenPixelIsABGR) {
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  // A script colour: red 0x11, green 0x22, blue 0x33, alpha 0x80.
  Graphics_Clear(0x80332211u, 1.0f, 0, 1);
  std::vector<uint32_t> screen = ReadScreen();
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(Pixel(screen, 5, 5), 0x80112233u);  // read-back words: alpha, red, green, blue
  EXPECT_EQ(Graphics_GetScreenPixel(5, 5), 0x80332211u);  // alpha, blue, green, red
  EXPECT_EQ(Graphics_GetScreenPixel(-1, 5), 0u);
  EXPECT_EQ(Graphics_GetScreenPixel(5, kHeight), 0u);
  GraphicsDevice_EndFrame(false);
}

TEST_F(DeviceTest, FrameNumberCountsOutermostScenesAndClearedFrameWorks) {
  const uint32_t before = Graphics_FrameNumber;
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  Graphics_BeginScene();
  Graphics_EndScene();  // nested: no frame yet
  EXPECT_EQ(Graphics_FrameNumber, before);
  GraphicsDevice_EndFrame(true);
  EXPECT_EQ(Graphics_FrameNumber, before + 1);
  EXPECT_GE(Graphics_LastPresentTime, 0);

  EXPECT_TRUE(GraphicsDevice_ShowClearedFrame(0x00FF00u));
  EXPECT_EQ(Graphics_FrameNumber, before + 2);
}

TEST(DeviceWithoutWindow, InitFailsThroughTheMessageHook) {
  static std::string shown;
  Graphics_SetHook(&GraphicsHooks::showMessage, [](const char* text) { shown = text; });
  EXPECT_FALSE(GraphicsDevice_Init());
  EXPECT_FALSE(shown.empty());
  EXPECT_FALSE(GraphicsDevice_ShowClearedFrame(0));
  Graphics_ClearHooks();
}

TEST_F(DeviceTest, WindowSizeCountdownAppliesTheSizeThenRestoresTheDevice) {
  Window_SetSize(100, 80);
  ASSERT_EQ(Window_DeviceCountdown, 10);
  for (int frame = 0; frame < 9; ++frame) {
    ASSERT_TRUE(GraphicsDevice_StartFrame());
    GraphicsDevice_EndFrame(true);
  }
  EXPECT_EQ(Window_DeviceCountdown, 1);
  EXPECT_EQ(Window_GetWidth(), 100);
  ASSERT_TRUE(GraphicsDevice_StartFrame());  // the restore
  EXPECT_EQ(Window_DeviceCountdown, 0);
  EXPECT_EQ(Graphics_BackBufferWidth, 100);
  EXPECT_EQ(Graphics_BackBufferHeight, 80);
  EXPECT_EQ(GraphicsDevice_FrameScreenWidth(), 100);
  EXPECT_EQ(Graphics_ViewportSize.height, 80);
  // (The offscreen driver keeps its first surface size, so no pixels are
  // read beyond it here.)
  GraphicsDevice_EndFrame(false);
}

TEST_F(DeviceTest, FullScreenRequestsAResetAndModalUiLeavesIt) {
  Window_SetFullscreen(true);
  EXPECT_TRUE(Window_GetFullscreen());
  EXPECT_EQ(Window_DeviceCountdown, 1);
  Window_SetSize(300, 200);  // remembered, no countdown in full screen
  EXPECT_EQ(Window_DeviceCountdown, 1);
  int w, h;
  Window_GetRequestedSize(&w, &h);
  EXPECT_EQ(w, 300);
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  EXPECT_EQ(Window_DeviceCountdown, 0);
  GraphicsDevice_EndFrame(false);
  Window_LeaveFullscreen();
  EXPECT_FALSE(Window_GetFullscreen());
  Window_LeaveFullscreen();  // already windowed: nothing
  EXPECT_FALSE(Window_GetFullscreen());
}

TEST_F(DeviceTest, FrameCallsTheProfilerAndOverlayHooksInOrder) {
  static std::string calls;
  calls.clear();
  Graphics_SetHook(&GraphicsHooks::profilerBegin, [](int s) { calls += "<" + std::to_string(s); });
  Graphics_SetHook(&GraphicsHooks::profilerEnd, [](int s) { calls += std::to_string(s) + ">"; });
  Graphics_SetHook(&GraphicsHooks::sceneBegun, [] { calls += "B"; });
  Graphics_SetHook(&GraphicsHooks::sceneEnding, [] { calls += "E"; });
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  ASSERT_TRUE(Texture_Draw(Graphics_WhiteTextureIndex, 0, 0));
  GraphicsDevice_EndFrame(true);
  Graphics_ClearHooks();
  // Frame start, the scene begins; frame end: overlay, then the flush.
  EXPECT_EQ(calls, "<25B25><26E<1414>26>");
}

TEST_F(DeviceTest, VsyncAndMultisampleSettings) {
  Graphics_SetVsync(true);
  EXPECT_TRUE(Graphics_GetVsync());
  Graphics_SetVsync(false);
  Graphics_SetMultisample(4);
  EXPECT_EQ(Graphics_GetMultisample(), 4);
  Graphics_SetMultisample(3);
  EXPECT_EQ(Graphics_GetMultisample(), 0);
  EXPECT_TRUE(Graphics_RestoreDevice());
}

namespace {
GraphicsTexture* g_texture = nullptr;  // of the swap test below

void DrawWhite() {
  ASSERT_TRUE(Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1.0f));
  GraphicsFlush();
}
void IntoTexture(void (*use)()) {
  ASSERT_TRUE(RenderTarget_Set(0, g_texture));
  use();
  ASSERT_TRUE(RenderTarget_Set(0, nullptr));
}
void ClearGreen() { Graphics_Clear(0xFF00FF00u, 1.0f, 0, 1); }
}  // namespace

// With the driver running GL on a thread of its own, a present leaves the
// window's swap (which waits for that thread) until the window's buffers are
// next used, so the next frame's steps run beside the driver's work on the
// last frame. Using a texture leaves the swap pending; every use of the
// window's buffers swaps first, and so sees them as it did before.
TEST_F(DeviceTest, APresentsSwapWaitsUntilTheWindowsBuffersAreUsed) {
  if (!GLDevice_DriverThread()) GTEST_SKIP() << "the driver runs GL on the calling thread";
  g_texture = GraphicsTexture_Create(8, 8, nullptr);
  ASSERT_NE(g_texture, nullptr);
  struct Case {
    const char* use;
    void (*run)();
    bool swaps;
  };
  const Case cases[] = {
      {"a clear of a texture", [] { IntoTexture(ClearGreen); }, false},
      {"a draw into a texture", [] { IntoTexture(DrawWhite); }, false},
      {"a read-back of a texture", [] { MemoryManager_Free(Graphics_ReadTexturePixels(g_texture, 0, 0, 8, 8)); }, false},
      {"a clear of the window", ClearGreen, true},
      {"a draw into the window", DrawWhite, true},
      {"a read-back of the window", [] { Graphics_GetScreenPixel(1, 1); }, true},
      {"a copy of what the window shows", [] { EXPECT_TRUE(BackBuffer_CopyToTexture(g_texture, true)); }, true},
      {"a copy onto the window", [] { EXPECT_TRUE(BackBuffer_CopyFromTexture(g_texture, 0, 0)); }, true},
  };
  for (const Case& c : cases) {
    BeginBlackFrame();
    GraphicsDevice_EndFrame(true);
    ASSERT_TRUE(GLDevice_SwapPending()) << c.use;
    ASSERT_TRUE(GraphicsDevice_StartFrame());
    c.run();
    EXPECT_EQ(GLDevice_SwapPending(), !c.swaps) << c.use;
    GraphicsDevice_EndFrame(false);
  }
  Texture_Destroy(g_texture);
  g_texture = nullptr;
}
