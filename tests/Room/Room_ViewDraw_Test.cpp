// The draw pass: a room with two views of different sizes, background and
// foreground layers, instances, a tile and particles by depth, the event
// order, and the application surface letterboxed into a window of another
// aspect.
#include <gtest/gtest.h>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Image/Image_Bitmap.h"
#include "Graphics/Graphics_RoomDrawFixture.h"
#include "Graphics/Graphics_RoomFake.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

namespace {
// The window: 4:3, while the game image is 2:1.
constexpr int kWindowW = 128, kWindowH = 96;

void Fill(float x, float y, float w, float h, uint32_t colour, float alpha = 1.0f) {
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, x, y, w, h, 0, colour, alpha);
}

// Script colours (red in the low byte).
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF, kMagenta = 0xFF00FF,
                   kWhite = 0xFFFFFF;

// A background of the table made from a function of (x, y) giving ARGB.
int MakeBackground(int w, int h, uint32_t (*fill)(int, int)) {
  TBitmap* image = TBitmap_Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->ScanLine(y)[x] = fill(x, y);
  const int index = Background_AddEmpty();
  Background_Data(index)->CreateFromBitmap(image, false, false, false, true);
  TBitmap_Free(image);
  return index;
}

int Texture(int w, int h, uint32_t (*fill)(int, int)) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = fill(x, y);
  return Texture_CreateFromPixels(w, h, px.data(), px.size() * 4);
}
}  // namespace

class DrawRoomTest : public RoomDrawFixture<kWindowW, kWindowH> {
 protected:
  void SetUp() override {
    RoomDrawFixture::SetUp();
    Window_SetColour(0x303030);
  }
  std::vector<uint32_t> DrawFrame() {
    std::vector<uint32_t> out = DrawRoomAndRead();
    GraphicsDevice_EndFrame(false);
    return out;
  }
  // Builds the room of the golden image.
  void BuildRoom() {
    RoomDrawInfo& r = room.info;
    r.width = 160;
    r.height = 80;
    r.colour = 0x402020;
    r.showColour = true;
    r.viewsEnabled = true;
    r.views[0] = DrawViewRecord{true, 0, 0, 32, 32, 0, 0, 32, 32, 0};    // one to one
    r.views[1] = DrawViewRecord{true, 48, 8, 16, 16, 32, 0, 32, 32, 0};  // twice the size
    r.views[2] = DrawViewRecord{false, 0, 0, 160, 80, 0, 0, 64, 32, 0};  // not visible: not drawn
    // Background 0: an 8 x 8 two-green checker, tiled both ways, scrolled by
    // its speed to (3, -2). Background 1: a 4 x 4 white square.
    const int checker = MakeBackground(8, 8, [](int x, int y) { return ((x / 4 + y / 4) % 2) ? 0xFF206020u : 0xFF104010u; });
    const int square = MakeBackground(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    DrawLayerRecord& back = r.backgrounds[0];
    back = DrawLayerRecord{true, false, checker, 3, -2, true, true, 1, -2, 1, 1, 1};
    // Foreground: the square tiled across at y 20, half transparent, in both views.
    r.backgrounds[1] = DrawLayerRecord{true, true, square, 0, 20, true, false, 0, 0, 1, 1, 0.5f};
    // An invisible layer.
    r.backgrounds[2] = DrawLayerRecord{false, false, square, 0, 0, true, true, 0, 0, 1, 1, 1};

    // Instances deepest first: A 10, B 5, C 0 (invisible), D -5; a tile at 7
    // and particles at 6 fall between them.
    const int blueSprite = Texture(6, 6, [](int, int) { return 0xFF0000FFu; });
    auto all = [](std::function<void()> draw) {
      std::vector<std::pair<int, std::function<void()>>> e;
      for (int n : {DRAW_EVENT_PRE, DRAW_EVENT_BEGIN, DRAW_EVENT_END, DRAW_EVENT_POST, DRAW_EVENT_GUI_BEGIN,
                    DRAW_EVENT_GUI, DRAW_EVENT_GUI_END})
        e.push_back({n, nullptr});
      if (draw) e.push_back({DRAW_EVENT_DRAW, draw});
      return e;
    };
    FakeInstance a{"A", 10, true, all([] {
                     Fill(4, 4, 6, 6, kRed);
                     Fill(54, 14, 6, 6, kRed);
                   }),
                   nullptr};
    FakeInstance b{"B", 5, true, all(nullptr), [blueSprite] { Texture_Draw(blueSprite, 12, 12); }};
    FakeInstance c{"C", 0, false, all([] { Fill(0, 0, 160, 80, kWhite); }), nullptr};
    FakeInstance d{"D", -5, true, all([] {
                     Fill(16, 16, 4, 4, kMagenta);
                     Fill(50, 10, 6, 6, kMagenta);
                   }),
                   nullptr};
    // D's Draw End marks view 0's corner; its GUI event draws in GUI units.
    for (auto& e : d.events) {
      if (e.first == DRAW_EVENT_END) e.second = [] { Fill(28, 28, 2, 2, kWhite); };
      if (e.first == DRAW_EVENT_GUI) e.second = [] { Fill(0, 0, 8, 4, kYellow); };
    }
    room.instances = {a, b, c, d};
    DrawTileRecord tile;
    tile.x = 8;
    tile.y = 8;
    tile.background = checker;
    tile.left = 0;
    tile.top = 0;
    tile.width = 4;
    tile.height = 4;
    tile.depth = 7;
    tile.blend = kGreen;
    room.tiles = {tile};
    room.particleDepths = {6};
    room.drawParticles = [](double) { Fill(10, 10, 4, 4, kYellow); };
    room.Install();
  }
  FakeRoom room;
};

TEST_F(DrawRoomTest, TwoViewsLayersDepthOrderEventsAndLetterbox) {
  BuildRoom();
  const std::vector<uint32_t> screen = DrawFrame();

  // The order of the events, deepest first, invisible C left out; B has no
  // Draw event and gets its sprite drawn.
  const std::string view = "A72 B72 D72 A0 P6 B-self D0 A73 B73 D73";
  EXPECT_EQ(room.Log(), "A76 B76 D76 " + view + " " + view + " A77 B77 D77 A74 B74 D74 A64 B64 D64 A75 B75 D75");

  // The 64 x 32 image at twice its size, 16 pixels down: bars above and below.
  auto at = [&](int roomX, int roomY, int view) {  // a room pixel's window pixel
    int wx, wy;
    View_RoomToWindow(view, roomX + 0.5f, roomY + 0.5f, &wx, &wy);
    return screen[static_cast<size_t>(wy) * kWindowW + wx];
  };
  EXPECT_EQ(screen[0], 0xFF303030u);                     // the bar in the window colour
  EXPECT_EQ(screen[(kWindowH - 1) * kWindowW], 0xFF303030u);
  EXPECT_EQ(at(5, 5, 0), 0xFFFF0000u);                   // A
  EXPECT_EQ(at(9, 9, 0), 0xFF004000u);                   // the tile over A (a dark checker square in green)
  EXPECT_EQ(at(11, 11, 0), 0xFFFFFF00u);                 // the particles over the tile
  EXPECT_EQ(at(13, 13, 0), 0xFF0000FFu);                 // B over the particles
  EXPECT_EQ(at(17, 17, 0), 0xFFFF00FFu);                 // D over B
  EXPECT_EQ(at(28, 28, 0), 0xFFFFFFFFu);                 // D's Draw End
  EXPECT_EQ(at(55, 15, 1), 0xFFFF00FFu);                 // view 1: D over A
  EXPECT_EQ(at(59, 19, 1), 0xFFFF0000u);
  ExpectMatchesGolden("draw_room_two_views", screen, kWindowW, kWindowH);
}

TEST_F(DrawRoomTest, ViewsOffAndSurfaceOff) {
  BuildRoom();
  room.info.viewsEnabled = false;
  room.info.width = 64;
  room.info.height = 32;
  // With views off the room is drawn once, into an image of the room's size.
  std::vector<uint32_t> screen = DrawFrame();
  EXPECT_EQ(AppSurface_Flags.width, 64);
  EXPECT_EQ(room.Log(), "A76 B76 D76 A72 B72 D72 A0 P6 B-self D0 A73 B73 D73 A77 B77 D77 A74 B74 D74 A64 B64 D64 A75 B75 D75");
  EXPECT_EQ(screen[static_cast<size_t>(16 + 2 * 5) * kWindowW + 2 * 5], 0xFFFF0000u);  // A at (5, 5), doubled

  // Switched off: the views draw straight into the window, ports in window pixels.
  room.info.viewsEnabled = true;
  AppSurface_SetEnabled(false);
  room.log.clear();
  screen = DrawFrame();
  EXPECT_EQ(screen[5 * kWindowW + 5], 0xFFFF0000u);             // A through view 0, one to one
  EXPECT_EQ(screen[(2 * (19 - 8)) * kWindowW + 32 + 2 * (59 - 48)], 0xFFFF0000u);  // through view 1
  EXPECT_EQ(screen[40 * kWindowW + 100], 0xFF303030u);         // outside the ports: the window colour
  // GUI units are window pixels from the window's corner.
  EXPECT_EQ(screen[1 * kWindowW + 1], 0xFFFFFF00u);
}

TEST_F(DrawRoomTest, TheFrameRecoversFromATargetLeftSet) {
  BuildRoom();
  // D sets a surface as target in its Draw event and never resets it.
  static int left = -1;
  left = Surface_Create(8, 8, -1);
  for (auto& e : room.instances[3].events)
    if (e.first == DRAW_EVENT_DRAW) e.second = [] { Surface_SetTarget(0, left); };
  const std::vector<uint32_t> screen = DrawFrame();
  EXPECT_EQ(Surface_StackDepth(), 0);
  EXPECT_EQ(RenderTarget_Get(0), nullptr);
  // The room still reached the window.
  EXPECT_EQ(screen[static_cast<size_t>(16 + 2 * 5) * kWindowW + 2 * 5], 0xFFFF0000u);
}

TEST_F(DrawRoomTest, NoRoomClearsToTheWindowColour) {
  const std::vector<uint32_t> screen = DrawFrame();
  EXPECT_EQ(screen[0], 0xFF303030u);
  EXPECT_EQ(screen[static_cast<size_t>(kWindowH / 2) * kWindowW + kWindowW / 2], 0xFF303030u);
}

// Whether an instance is drawn is asked at its turn: a deeper instance's
// Draw event hides one that was shown and shows one that was hidden. Hidden
// instances are passed over without changing where the particles between
// them fall by depth.
TEST_F(DrawRoomTest, VisibilityChangedByAnEarlierDrawEventCounts) {
  room.info.width = 32;
  room.info.height = 32;
  room.info.showColour = true;
  room.info.viewsEnabled = false;
  auto sprite = [] {};
  FakeInstance a{"A", 10, true, {}, nullptr};
  a.events.push_back({DRAW_EVENT_DRAW, [] {
                        FakeRoom::Current()->instances[1].visible = false;
                        FakeRoom::Current()->instances[2].visible = true;
                      }});
  room.instances = {a, FakeInstance{"B", 8, true, {}, sprite}, FakeInstance{"C", 6, false, {}, sprite},
                    FakeInstance{"D", 4, false, {}, sprite}, FakeInstance{"E", 2, true, {}, sprite}};
  room.particleDepths = {7, 3};
  room.Install();
  DrawFrame();
  EXPECT_EQ(room.Log(), "A0 P7 C-self P3 E-self");
}
