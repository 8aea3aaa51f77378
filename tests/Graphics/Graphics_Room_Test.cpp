// Until the room draw is built, the draw pass shows the running room's
// colour (red in the low byte of the room's colour word).
#include <gtest/gtest.h>

#include "Graphics/Graphics_Room.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Room/Room_Main.h"

namespace {

class RoomDrawTest : public GraphicsDeviceTest {};

TEST_F(RoomDrawTest, TheDrawPassClearsToTheRoomsColour) {
  CGameRoom room;
  room.m_colour = 0x00CC6633;  // blue CC, green 66, red 33
  Run_Room = &room;
  BeginBlackFrame();
  Draw_Room();
  std::vector<uint32_t> screen = ReadScreen();
  Graphics_EndFrame(false);
  EXPECT_EQ(Pixel(screen, 5, 5), 0xFF3366CCu);  // alpha, red, green, blue
  room.m_showColour = false;  // then the frame is left as it was
  BeginBlackFrame();
  Draw_Room();
  screen = ReadScreen();
  Graphics_EndFrame(false);
  EXPECT_EQ(Pixel(screen, 5, 5), 0xFF000000u);
  Run_Room = nullptr;
}

}  // namespace
