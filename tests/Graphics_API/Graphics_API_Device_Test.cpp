#include "Graphics_API/Graphics_API_Device.h"

#include <gtest/gtest.h>

#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API_TestSupport.h"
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
  ASSERT_TRUE(Graphics_StartFrame());
  // A script colour: red 0x11, green 0x22, blue 0x33, alpha 0x80.
  Graphics_Clear(0x80332211u, 1.0f, 0, 1);
  std::vector<uint32_t> screen = ReadScreen();
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(Pixel(screen, 5, 5), 0x80112233u);  // read-back words: alpha, red, green, blue
  EXPECT_EQ(Graphics_GetScreenPixel(5, 5), 0x80332211u);  // alpha, blue, green, red
  EXPECT_EQ(Graphics_GetScreenPixel(-1, 5), 0u);
  EXPECT_EQ(Graphics_GetScreenPixel(5, kHeight), 0u);
  Graphics_EndFrame(false);
}

TEST_F(DeviceTest, FrameNumberCountsOutermostScenesAndClearedFrameWorks) {
  const uint32_t before = Graphics_FrameNumber;
  ASSERT_TRUE(Graphics_StartFrame());
  Graphics_BeginScene();
  Graphics_EndScene();  // nested: no frame yet
  EXPECT_EQ(Graphics_FrameNumber, before);
  Graphics_EndFrame(true);
  EXPECT_EQ(Graphics_FrameNumber, before + 1);
  EXPECT_GE(Graphics_LastPresentTime, 0);

  EXPECT_TRUE(Graphics_ShowClearedFrame(0x00FF00u));
  EXPECT_EQ(Graphics_FrameNumber, before + 2);
}

TEST(DeviceWithoutWindow, InitFailsThroughTheMessageHook) {
  static std::string shown;
  Graphics_Hooks.showMessage = [](const char* text) { shown = text; };
  EXPECT_FALSE(Graphics_Init());
  EXPECT_FALSE(shown.empty());
  EXPECT_FALSE(Graphics_ShowClearedFrame(0));
  Graphics_Hooks = GraphicsHooks{};
}
