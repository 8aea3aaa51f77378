// The application surface's rectangle in the window, GUI units, and the
// mapping between room and window through views.
#include <gtest/gtest.h>

#include <cmath>

#include "Graphics/Graphics_RoomFake.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API/Graphics_API_TestSupport.h"

namespace {
void Rect(int out[4]) { Window_GetAppSurfaceRect(&out[0], &out[1], &out[2], &out[3]); }
}  // namespace

class ViewTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    // A 160 x 80 room with three ports filling a 128 x 64 game image: view 1
    // shows 32 x 16 room pixels at twice their size in the middle.
    RoomDrawInfo& r = room.info;
    r.width = 160;
    r.height = 80;
    r.viewsEnabled = true;
    r.views[0] = DrawViewRecord{true, 0, 0, 32, 64, 0, 0, 32, 64, 0};
    r.views[1] = DrawViewRecord{true, 100, 50, 32, 16, 32, 16, 64, 32, 0};
    r.views[2] = DrawViewRecord{true, 0, 0, 32, 64, 96, 0, 32, 64, 0};
    r.views[3] = DrawViewRecord{false, 0, 0, 10, 10, 0, 0, 128, 64, 0};  // invisible: never under the mouse
    room.Install();
  }
  void TearDown() override {
    AppSurface_Reset();
    GUI_Reset();
    GraphicsDeviceTest::TearDown();
  }
  FakeRoom room;
};

TEST_F(ViewTest, ApplicationSurfaceRectangleLetterboxes) {
  int r[4];
  // Before the surface exists the game image is the window.
  Rect(r);
  EXPECT_EQ((std::vector<int>(r, r + 4)), (std::vector<int>{0, 0, 64, 64}));
  int w, h;
  View_RoomImageSize(room.info, &w, &h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 64);
  ASSERT_TRUE(AppSurface_Prepare(w, h));
  EXPECT_EQ(Display_GetBaseWidth(), 128);
  EXPECT_EQ(Display_GetBaseHeight(), 64);
  Rect(r);  // wider than the window: bars above and below
  EXPECT_EQ((std::vector<int>(r, r + 4)), (std::vector<int>{0, 16, 64, 48}));
  AppSurface_SetKeepAspect(false);
  Rect(r);
  EXPECT_EQ((std::vector<int>(r, r + 4)), (std::vector<int>{0, 0, 64, 64}));
  AppSurface_SetKeepAspect(true);
  // A requested size wins over the room's, and a taller image gets bars at the sides.
  AppSurface_RequestSize(32, 64);
  ASSERT_TRUE(AppSurface_Prepare(128, 64));
  EXPECT_EQ(Surface_GetWidth(AppSurface_Flags.id), 32);
  Rect(r);
  EXPECT_EQ((std::vector<int>(r, r + 4)), (std::vector<int>{16, 0, 48, 64}));
  // Switched off: the whole window, and the window is the game image.
  AppSurface_SetEnabled(false);
  EXPECT_FALSE(AppSurface_Prepare(128, 64));
  Rect(r);
  EXPECT_EQ((std::vector<int>(r, r + 4)), (std::vector<int>{0, 0, 64, 64}));
  AppSurface_ImageSize(&w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(Display_GetBaseWidth(), 64);  // the back buffer's
}

TEST_F(ViewTest, RoomAndWindowMapThroughPortOffsetAndScale) {
  ASSERT_TRUE(AppSurface_Prepare(128, 64));  // shown at half size, 16 pixels down
  int wx, wy;
  View_RoomToWindow(1, 116, 58, &wx, &wy);  // view 1's centre: the middle of its port
  EXPECT_EQ(wx, 32);
  EXPECT_EQ(wy, 32);
  View_RoomToWindow(1, 100, 50, &wx, &wy);  // its corner: the port's corner
  EXPECT_EQ(wx, 16);
  EXPECT_EQ(wy, 24);
  View_RoomToWindow(0, 10, 20, &wx, &wy);
  EXPECT_EQ(wx, 5);
  EXPECT_EQ(wy, 26);

  struct Case {
    float x, y;
    int view;
    float roomX, roomY;
  } cases[] = {
      {.x = 16, .y = 24, .view = 1, .roomX = 100, .roomY = 50},   // view 1's port
      {.x = 32, .y = 32, .view = 1, .roomX = 116, .roomY = 58},
      {.x = 2, .y = 20, .view = 0, .roomX = 4, .roomY = 8},       // view 0's port, one to one
      {.x = 60, .y = 40, .view = 2, .roomX = 24, .roomY = 48},    // view 2's
      {.x = 32, .y = 5, .view = -1, .roomX = 64, .roomY = -22},   // the bar above the image: through view 0, the first visible one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(View_UnderWindow(c.x, c.y), c.view) << c.x << "," << c.y;
    float rx, ry;
    View_WindowToRoom(c.x, c.y, &rx, &ry);
    EXPECT_FLOAT_EQ(rx, c.roomX) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(ry, c.roomY) << c.x << "," << c.y;
  }
  // Overlapping ports: the higher view is drawn last, so it is the one under the mouse.
  room.info.views[3].visible = true;
  EXPECT_EQ(View_UnderWindow(32, 32), 3);
  room.info.views[3].visible = false;

  // A turned view: a quarter turn counter-clockwise on the screen puts what
  // lies right of its centre above it.
  room.info.views[1].angle = 90;
  View_RoomToWindow(1, 120, 58, &wx, &wy);
  EXPECT_EQ(wx, 32);
  EXPECT_EQ(wy, 28);
  float rx, ry;
  View_WindowToRoom(32, 28, &rx, &ry);
  EXPECT_NEAR(rx, 120, 1e-3);
  EXPECT_NEAR(ry, 58, 1e-3);
  room.info.views[1].angle = 0;

  // The mouse of each device through the view under it, or through a given view.
  View_SetHook(&ViewHooks::pointer, [](int device, int* x, int* y) {
    *x = device == 0 ? 16 : 2;
    *y = device == 0 ? 24 : 20;
    return true;
  });
  EXPECT_FLOAT_EQ(Window_GetMouseRoomX(0), 100);
  EXPECT_FLOAT_EQ(Window_GetMouseRoomY(0), 50);
  EXPECT_FLOAT_EQ(Window_GetMouseRoomX(3), 4);
  EXPECT_FLOAT_EQ(Window_GetMouseRoomY(3), 8);
  EXPECT_FLOAT_EQ(Window_GetMouseRoomX(10), 0);
  float vx, vy;
  Window_GetMouseViewPos(0, 0, &vx, &vy);  // device 0 through view 0: image (32, 16)
  EXPECT_FLOAT_EQ(vx, 32);
  EXPECT_FLOAT_EQ(vy, 16);

  // Views off: the game image is the room.
  room.info.viewsEnabled = false;
  View_WindowToRoom(16, 24, &rx, &ry);
  EXPECT_FLOAT_EQ(rx, 32);
  EXPECT_FLOAT_EQ(ry, 16);
  EXPECT_EQ(View_UnderWindow(16, 24), -1);
}

// What View_RoomToWindow says is where the frame really draws it.
TEST_F(ViewTest, MappingAgreesWithTheDrawnFrame) {
  FakeInstance marker;
  marker.name = "M";
  marker.events.push_back({DRAW_EVENT_DRAW, [] {
                             Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 116, 58, 2, 2, 0, 0xFFFFFF, 1.0f);
                           }});
  room.instances.push_back(marker);
  room.info.colour = 0x000000;
  room.info.showColour = true;
  BeginBlackFrame();
  Draw_Room();
  GraphicsFlush();
  const std::vector<uint32_t> screen = ReadScreen();
  GraphicsDevice_EndFrame(false);
  int wx, wy;
  View_RoomToWindow(1, 116, 58, &wx, &wy);
  ASSERT_EQ(wx, 32);
  // Two room pixels at twice the size, shown at half: two window pixels.
  for (int y = 30; y < 36; ++y)
    for (int x = 30; x < 36; ++x)
      EXPECT_EQ(Pixel(screen, x, y) == 0xFFFFFFFFu, x >= wx && x < wx + 2 && y >= wy && y < wy + 2) << x << "," << y;
}

TEST_F(ViewTest, GUIUnitsAndTheWindowToGUIMatrix) {
  ASSERT_TRUE(AppSurface_Prepare(128, 64));  // rectangle (0, 16)-(64, 48)
  struct Case {
    int width, height;
    bool maximise;
    float xscale, yscale, xoffset, yoffset;
    float gx, gy;  // of window (10, 20)
  } cases[] = {
      {.width = -1, .height = -1, .maximise = false, .xscale = 1, .yscale = 1, .xoffset = GUI_OFFSET_UNSET,
       .yoffset = GUI_OFFSET_UNSET, .gx = 10, .gy = 4},  // window pixels from the rectangle's corner
      {.width = 128, .height = 64, .maximise = false, .xscale = 1, .yscale = 1, .xoffset = GUI_OFFSET_UNSET,
       .yoffset = GUI_OFFSET_UNSET, .gx = 20, .gy = 8},  // the GUI size spans the rectangle
      {.width = -1, .height = -1, .maximise = true, .xscale = 2, .yscale = 2, .xoffset = 4, .yoffset = 8, .gx = 3,
       .gy = 6},                                    // maximised at a scale, from its offset
      {.width = -1, .height = -1, .maximise = true, .xscale = 2, .yscale = 0.5f, .xoffset = GUI_OFFSET_UNSET,
       .yoffset = GUI_OFFSET_UNSET, .gx = 5, .gy = 8},  // no offset: the rectangle's corner
  };
  for (const Case& c : cases) {
    // As display_set_gui_maximise and display_set_gui_size set them.
    if (c.maximise) GUI_SetMaximise(c.xscale, c.yscale, c.xoffset, c.yoffset);
    else GUI_SetSize(c.width, c.height);
    GUI_ComputeMatrices();
    float gx, gy;
    GUI_WindowToGUI(10, 20, &gx, &gy);
    EXPECT_FLOAT_EQ(gx, c.gx) << c.width << " " << c.maximise;
    EXPECT_FLOAT_EQ(gy, c.gy) << c.width << " " << c.maximise;
    // The matrix read directly, as the input reads it.
    const Matrix& m = GUI_WindowToGUIMatrix;
    EXPECT_FLOAT_EQ(10 * m.m[0][0] + 20 * m.m[1][0] + m.m[3][0], c.gx);
  }
  // Drawn through the GUI view, GUI (0, 0) lands on the rectangle's corner.
  GUI_Reset();
  BeginBlackFrame();
  GUI_SetViewMatrix();
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 0, 0, 2, 2, 0, 0xFFFFFF, 1.0f);
  GraphicsFlush();
  const std::vector<uint32_t> screen = ReadScreen();
  GraphicsDevice_EndFrame(false);
  EXPECT_EQ(Pixel(screen, 0, 16), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(screen, 1, 17), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(screen, 0, 15), 0xFF000000u);
  EXPECT_EQ(Pixel(screen, 2, 16), 0xFF000000u);
}
