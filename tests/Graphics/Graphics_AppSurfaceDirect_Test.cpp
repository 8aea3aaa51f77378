// A frame whose application surface covers the window pixel for pixel is
// drawn straight into the window; its surface is filled only when a script
// names it. Each case runs the same two frames twice, once with the surface
// named beforehand (every frame drawn into it, as always) and once without,
// and both runs must show the same window and read the same pixels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Function/Function_Display.h"
#include "Function/Function_Surface.h"
#include "Function/Function_TestSupport.h"
#include "Image/Image_Bitmap.h"
#include "Graphics/Graphics_RoomFake.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "IO/IO_Sandbox.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

class DirectFrameTest;

namespace {
constexpr int kW = 96, kH = 64;

// A 4 x 4 texture of four colours, two of them half transparent.
int Pattern() {
  std::vector<uint32_t> px(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      static const uint32_t kColours[4] = {0xFFE03010u, 0x8010C0F0u, 0xFF20F040u, 0x40FFFFFFu};
      px[y * 4 + x] = kColours[(x / 2) + 2 * (y / 2)];
    }
  return Texture_CreateFromPixels(4, 4, px.data(), px.size() * 4);
}

// Quads on half pixels and quarter pixels, scaled, turned, faded and across
// the window's edges: where a software rasteriser's edge rules would show.
void Scene(int texture, float shift) {
  Texture_DrawExt(texture, 0, 0, 10.5f + shift, 8.5f, 12, 12, 0, 0xFFFFFF, 1.0f);
  Texture_DrawExt(texture, 0, 0, 20.25f, 12.75f + shift, 9.5f, 7.25f, 30, 0x80FF80, 0.6f);
  Texture_DrawExt(texture, 0, 0, -3.5f, 40.5f, 8, 8, 0, 0xFFFFFF, 0.5f);
  Texture_DrawExt(texture, 0, 0, kW - 5.5f, kH - 4.5f, 8, 8, 0, 0xFFFFFF, 1.0f);
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, 40.5f, 30.5f, 13, 0.5f, 0, 0x2040FF, 0.75f);
  Texture_DrawExt(texture, 0, 0, 60.0f, 20.0f, 1.5f, 1.5f, 45, 0xFFFFFF, 1.0f);
}

void Fill(float x, float y, float w, float h, uint32_t colour) {
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, x, y, w, h, 0, colour, 1.0f);
}

// What a case does: `when` is a draw event number of the probing instance
// (drawn after the scene and before a last instance's square), or -1 for
// between the two frames. The action reads through the built-ins and keeps
// what it read.
struct Case {
  const char* name;
  int when;
  std::function<void(DirectFrameTest&, std::vector<uint32_t>&)> action;
};
}  // namespace

class DirectFrameTest : public BuiltinTest {
 public:
  using BuiltinTest::Call;
  using BuiltinTest::Real;

 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Surface_Register();
    Function_Display_RegisterScreen();
    ASSERT_TRUE(Window_Create(kW, kH, "direct frame test", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
    Window_SetColour(0x303030);
    sandbox = std::make_unique<Sandbox>();
  }
  void TearDown() override {
    Surface_FreeAll();
    AppSurface_Reset();
    GraphicsDevice_Shutdown();
    Window_Destroy();
    sandbox.reset();
    BuiltinTest::TearDown();
  }

 public:
  int App() const { return AppSurface_Flags.id; }
  // Every pixel of a surface, read back as a script sees it.
  std::vector<uint32_t> SurfacePixels(int id) {
    TBitmap* b = Surface_GetBitmap(id, 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
    EXPECT_TRUE(b);
    if (!b) return {};
    std::vector<uint32_t> out(b->pixels, b->pixels + static_cast<size_t>(b->width) * b->height);
    TBitmap_Free(b);
    return out;
  }
  std::vector<uint32_t> Window() {
    int w = kW, h = kH;
    uint32_t* px = Graphics_ReadScreenPixels(kW, kH, 0, 0, &w, &h);
    EXPECT_TRUE(px);
    if (!px) return {};
    std::vector<uint32_t> out(px, px + static_cast<size_t>(w) * h);
    MemoryManager_Free(px);
    return out;
  }
  void Probe(std::vector<uint32_t>& out) {
    for (int p : {0, 11 * kW + 12, 14 * kW + 22, 42 * kW + 1, (kH - 2) * kW + kW - 2, 30 * kW + 45})
      out.push_back(static_cast<uint32_t>(Real("surface_getpixel_ext", {double(App()), double(p % kW), double(p / kW)})));
  }
  std::string SaveArea() const { return sandbox->save; }

  struct Run {
    std::vector<uint32_t> window, read;  // of both frames
    bool standIn = false;  // the first frame was drawn into the window
    bool made = false;     // the surface's texture was made (it is made when first used)
  };
  // Two frames of the room, the surface named beforehand or not.
  Run Frames(const Case& c, bool namedBefore, const std::function<void(FakeRoom&)>& change = nullptr) {
    Run run;
    const int texture = Pattern();
    other = Surface_Create(kW, kH, -1);
    FakeRoom room;
    RoomDrawInfo& r = room.info;
    r.width = kW;
    r.height = kH;
    r.colour = 0x402020;
    r.showColour = true;
    static float shift = 0;
    shift = 0;
    static bool* standIn = nullptr;
    standIn = &run.standIn;
    FakeInstance scene{"S", 10, true, {{DRAW_EVENT_DRAW, [texture] {
                                          if (shift == 0) *standIn = AppSurface_StandsIn();
                                          Scene(texture, shift);
                                        }}},
                       nullptr};
    FakeInstance probe{"P", 0, true, {}, nullptr};
    if (c.when >= 0) probe.events.push_back({c.when, [this, &c, &run] { c.action(*this, run.read); }});
    FakeInstance last{"L", -5, true, {{DRAW_EVENT_DRAW, [] { Fill(70.5f, 5.5f, 9, 9, 0xFFFF00); }}}, nullptr};
    room.instances = {scene, probe, last};
    if (change) change(room);
    room.Install();
    RoomDraw_Hooks.mayHaveDrawEvent = [](int number) {
      for (const FakeInstance& i : FakeRoom::Current()->instances)
        for (const auto& e : i.events)
          if (e.first == number) return true;
      return false;
    };
    RoomDraw_Hooks.mayRunDrawEvent = mayRun;
    if (namedBefore) {
      // As a script that named it in an earlier frame: the surface the
      // frame makes first, then named as the surface built-ins name it.
      EXPECT_TRUE(AppSurface_Prepare(kW, kH));
      AppSurface_Named(App());
      EXPECT_TRUE(AppSurface_Flags.named);
    }
    for (int frame = 0; frame < 2; ++frame) {
      shift = static_cast<float>(frame) * 2.5f;
      EXPECT_TRUE(GraphicsDevice_StartFrame());
      Draw_Room();
      GraphicsFlush();
      const std::vector<uint32_t> shown = Window();
      run.window.insert(run.window.end(), shown.begin(), shown.end());
      GraphicsDevice_EndFrame(true);
      if (frame == 0 && c.when < 0) c.action(*this, run.read);
    }
    const GraphicsTexture* image = Texture_GetDeviceTexture(Surface_GetTexture(AppSurface_Flags.id));
    run.made = image && image->name != 0;
    Texture_Free(texture);
    Surface_Free(other, true);
    AppSurface_Reset();
    return run;
  }
  int other = -1;
  bool (*mayRun)(int number) = nullptr;  // the room's own answer, else the events' list
  std::unique_ptr<Sandbox> sandbox;
};

TEST_F(DirectFrameTest, ScriptsSeeTheSamePixelsWhereverTheyLook) {
  const std::vector<Case> cases = {
      {"nothing read", DRAW_EVENT_DRAW, [](DirectFrameTest&, std::vector<uint32_t>&) {}},
      {"surface_getpixel_ext in a Draw event, drawing goes on", DRAW_EVENT_DRAW,
       [](DirectFrameTest& t, std::vector<uint32_t>& out) { t.Probe(out); }},
      {"surface_getpixel_ext in Post-Draw", DRAW_EVENT_POST,
       [](DirectFrameTest& t, std::vector<uint32_t>& out) { t.Probe(out); }},
      {"surface_getpixel_ext between frames", -1,
       [](DirectFrameTest& t, std::vector<uint32_t>& out) { t.Probe(out); }},
      {"surface_copy in Draw End", DRAW_EVENT_END,
       [](DirectFrameTest& t, std::vector<uint32_t>& out) {
         t.Call("surface_copy", {Value_MakeReal(t.other), Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(t.App())});
         const std::vector<uint32_t> px = t.SurfacePixels(t.other);
         out.insert(out.end(), px.begin(), px.end());
       }},
      {"draw_surface into another surface in Post-Draw", DRAW_EVENT_POST,
       [](DirectFrameTest& t, std::vector<uint32_t>& out) {
         t.Real("surface_set_target", {double(t.other)});
         t.Call("draw_surface", {Value_MakeReal(t.App()), Value_MakeReal(3), Value_MakeReal(-2)});
         t.Real("surface_reset_target", {});
         const std::vector<uint32_t> px = t.SurfacePixels(t.other);
         out.insert(out.end(), px.begin(), px.end());
       }},
      {"surface_set_target on it in a Draw event", DRAW_EVENT_DRAW,
       [](DirectFrameTest& t, std::vector<uint32_t>&) {
         t.Real("surface_set_target", {double(t.App())});
         Fill(2.5f, 50.5f, 20, 6, 0xFF00FF);
         t.Real("surface_reset_target", {});
       }},
      {"draw_getpixel_ext in a Draw event", DRAW_EVENT_DRAW,
       [](DirectFrameTest& t, std::vector<uint32_t>& out) {
         for (double x : {11.0, 22.0, 1.0, 94.0})
           out.push_back(static_cast<uint32_t>(t.Real("draw_getpixel_ext", {x, 14.0})));
       }},
      {"screen_save in Post-Draw", DRAW_EVENT_POST,
       [](DirectFrameTest& t, std::vector<uint32_t>& out) {
         ScriptValue name = MakeString("shot.png");
         t.Call("screen_save", {name});
         ReleaseValue(&name);
         const std::string bytes = Sandbox::Read(t.SaveArea() + "/shot.png");
         EXPECT_FALSE(bytes.empty());
         for (char b : bytes) out.push_back(static_cast<uint8_t>(b));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Run normal = Frames(c, true);
    const Run direct = Frames(c, false);
    EXPECT_FALSE(normal.standIn);
    EXPECT_TRUE(direct.standIn);
    ASSERT_EQ(direct.window.size(), normal.window.size());
    EXPECT_TRUE(direct.window == normal.window);
    EXPECT_EQ(direct.read, normal.read);
  }
}

// Frames whose first draw does not replace the whole image, or whose window
// is drawn on after the image, go through the surface as before.
TEST_F(DirectFrameTest, OnlyFramesThatReplaceTheWholeImageGoStraightToTheWindow) {
  const Case none{"", DRAW_EVENT_DRAW, [](DirectFrameTest&, std::vector<uint32_t>&) {}};
  struct Change {
    const char* name;
    std::function<void(FakeRoom&)> change;
    bool direct;
  };
  const std::vector<Change> changes = {
      {"as it is", nullptr, true},
      {"no room colour", [](FakeRoom& r) { r.info.showColour = false; }, false},
      {"a Pre-Draw event", [](FakeRoom& r) { r.instances[1].events.push_back({DRAW_EVENT_PRE, nullptr}); }, false},
      {"a GUI event", [](FakeRoom& r) { r.instances[1].events.push_back({DRAW_EVENT_GUI, nullptr}); }, false},
      {"a view over the whole image",
       [](FakeRoom& r) {
         r.info.viewsEnabled = true;
         r.info.views[0] = DrawViewRecord{true, 0, 0, kW, kH, 0, 0, kW, kH, 0};
       },
       true},
      {"a first view over part of it",
       [](FakeRoom& r) {
         r.info.viewsEnabled = true;
         r.info.views[0] = DrawViewRecord{true, 0, 0, kW / 2, kH, 0, 0, kW / 2, kH, 0};
         r.info.views[1] = DrawViewRecord{true, 0, 0, kW / 2, kH, kW / 2, 0, kW / 2, kH, 0};
       },
       false},
      {"an image of another size than the window",
       [](FakeRoom& r) {
         r.info.width = kW / 2;
         r.info.height = kH / 2;
       },
       false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const Run normal = Frames(none, true, c.change);
    const Run run = Frames(none, false, c.change);
    EXPECT_EQ(run.standIn, c.direct);
    EXPECT_TRUE(run.window == normal.window);
    // Frames drawn straight into the window never make the surface's texture.
    EXPECT_TRUE(normal.made);
    EXPECT_EQ(run.made, !c.direct);
  }
}

// An instance with a GUI event made while the frame is drawn (by a Draw
// event): the frame started straight in the window, and the image is kept
// before the GUI draws over the window, so that a script reading the surface
// after the frame sees the image without the GUI.
TEST_F(DirectFrameTest, AGUIEventMadeDuringADirectFrameLeavesTheImageReadable) {
  static bool made = false;
  mayRun = [](int number) {
    if (number == DRAW_EVENT_GUI) return made;
    return RoomDraw_Hooks.mayHaveDrawEvent(number) && number != DRAW_EVENT_GUI;
  };
  const Case read{"", -1, [](DirectFrameTest& t, std::vector<uint32_t>& out) { t.Probe(out); }};
  auto change = [](FakeRoom& r) {
    made = false;
    r.instances[2].events = {{DRAW_EVENT_DRAW,
                              [] {
                                Fill(70.5f, 5.5f, 9, 9, 0xFFFF00);
                                made = true;
                              }},
                             {DRAW_EVENT_GUI, [] { Fill(40.5f, 25.5f, 10, 10, 0x00FFFF); }}};
  };
  const Run normal = Frames(read, true, change);
  const Run direct = Frames(read, false, change);
  EXPECT_TRUE(direct.standIn);
  EXPECT_TRUE(direct.window == normal.window);
  EXPECT_EQ(direct.read, normal.read);
}
