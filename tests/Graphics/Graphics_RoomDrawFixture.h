#pragma once
// A window and device for drawing the stand-in room (Graphics_RoomFake.h):
// each test's frames are drawn by the room's draw pass and read back from
// the window as ARGB words, rows top-down.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Background/Background_Main.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics/Graphics_GUI.h"
#include "Room/Room_ViewDraw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

template <int W, int H>
class RoomDrawFixture : public testing::Test {
 protected:
  static constexpr int kWidth = W, kHeight = H;
  void SetUp() override {
    ASSERT_TRUE(Window_Create(W, H, "room draw", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
  }
  void TearDown() override {
    Background_Free();
    AppSurface_Reset();
    GUI_Reset();
    GraphicsDevice_Shutdown();
    Window_Destroy();
  }
  // Starts a frame and draws the room into it; the window's pixels. The
  // frame stays open (GraphicsDevice_EndFrame ends it).
  std::vector<uint32_t> DrawRoomAndRead() {
    EXPECT_TRUE(GraphicsDevice_StartFrame());
    Draw_Room();
    GraphicsFlush();
    int w = W, h = H;
    uint32_t* px = Graphics_ReadScreenPixels(W, H, 0, 0, &w, &h);
    std::vector<uint32_t> out(px, px + static_cast<size_t>(w) * h);
    MemoryManager_Free(px);
    return out;
  }
};
