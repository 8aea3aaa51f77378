/*
 * Tests the window, display and screen-saving built-ins by calling them by name and then reading
 * back window state, pixels or saved PNG files. DisplayBuiltins covers what works without a window
 * and resets the platform state around each test. DisplayDeviceBuiltins adds a 64 by 64 window, a
 * graphics device and a sandbox for the files. Tests that read the screen open a frame with Frame,
 * call the built-ins while it is open, and end it themselves.
 */
#include "Function/Function_Display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "IO/IO_Sandbox.h"
#include "Function/Function_TestSupport.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Platform/Platform_Reset.h"
#include "Platform/Platform_Window.h"

namespace fs = std::filesystem;

namespace {

class DisplayBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Display_Register();
    Platform_Reset();
  }
  void TearDown() override {
    Platform_Reset();
    BuiltinTest::TearDown();
  }
  // Calls a built-in with real arguments whatever its result.
  const ScriptValue& Run(const char* name, std::initializer_list<double> reals) {
    // The values are all stored before any address is taken, because a growing vector moves its
    // elements and would leave the pointers dangling. The returned reference is to m_result, which
    // the next Run overwrites.
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(Value_MakeReal(d));
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    return m_result;
  }
};

// A real window and device, and a save area of the test's own.
class DisplayDeviceBuiltins : public DisplayBuiltins {
 protected:
  static constexpr int kSize = 64;
  // The base SetUp comes first because it resets the platform, and the device needs the window to
  // exist. If an ASSERT fails here, the test body is skipped but TearDown still runs.
  void SetUp() override {
    DisplayBuiltins::SetUp();
    ASSERT_TRUE(Window_Create(kSize, kSize, "display test", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
    m_sandbox = std::make_unique<Sandbox>();
    m_dir = m_sandbox->save;
  }
  void TearDown() override {
    // Taken down in the reverse order: the device goes before the window it was made for.
    GraphicsDevice_Shutdown();
    Window_Destroy();
    m_sandbox.reset();
    DisplayBuiltins::TearDown();
  }
  // A frame cleared to a script colour with alpha in bits 24-31.
  void Frame(uint32_t colour) {
    // An ASSERT in a helper returns from the helper only; the calling test goes on, marked as
    // failed.
    ASSERT_TRUE(GraphicsDevice_StartFrame());
    Graphics_Clear(colour, 1.0f, 0, 7);
  }
  // The PNG file's pixels (bytes red, green, blue, alpha); empty when none.
  std::vector<uint8_t> LoadPng(const char* name, int* width, int* height) {
    std::ifstream in(m_dir / name, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return {};
    uint8_t* px = PNG_Load(bytes.data(), bytes.size(), width, height);
    if (!px) return {};
    // Four bytes a pixel, copied out so that the decoder's buffer can be freed at once.
    std::vector<uint8_t> out(px, px + static_cast<size_t>(*width) * *height * 4);
    PNG_Free(px);
    return out;
  }
  std::unique_ptr<Sandbox> m_sandbox;
  fs::path m_dir;  // the save area
};

TEST_F(DisplayBuiltins, WindowSetSizeBelowOneDoesNothing) {
  int w0, h0;
  Window_GetRequestedSize(&w0, &h0);
  Run("window_set_size", {0, 600});
  Run("window_set_size", {800, -1});
  int w, h;
  Window_GetRequestedSize(&w, &h);
  EXPECT_EQ(w, w0);
  EXPECT_EQ(h, h0);
  // Still 0, so neither refused size has scheduled a device change.
  EXPECT_EQ(Window_DeviceCountdown, 0);
}

TEST_F(DisplayBuiltins, CaptionAndFixedAnswers) {
  const ScriptValue& empty = Call("window_get_caption", {});
  ASSERT_EQ(empty.Kind(), VALUE_STRING);
  EXPECT_STREQ(empty.str ? empty.str : "", "");

  // A number is not turned into text: it is refused with a message, which is cleared so that the
  // later check for an empty log holds.
  Call("window_set_caption", {Value_MakeReal(3)});
  EXPECT_TRUE(LogHas(log, "Illegal argument type, expected a string")) << log;
  ClearErrors();
  ScriptValue text = MakeString("Vexa");
  Call("window_set_caption", {text});
  EXPECT_STREQ(Call("window_get_caption", {}).str, "Vexa");
  ReleaseValue(&text);

  EXPECT_EQ(Real("window_get_visible", {}), 1);
  EXPECT_EQ(Real("window_get_stayontop", {}), 0);
  EXPECT_EQ(Real("display_get_orientation", {}), 0);
  EXPECT_EQ(Call("window_set_visible", {Value_MakeReal(0)}).Kind(), VALUE_UNDEFINED);

  Run("window_set_colour", {0x123456});
  EXPECT_EQ(Real("window_get_color", {}), 0x123456);
  Run("window_set_cursor", {-3});
  EXPECT_EQ(Real("window_get_cursor", {}), -3);
  Run("window_set_min_width", {120.9});
  Run("window_set_max_height", {480});
  int minW, maxW, minH, maxH;
  Window_GetMinMax(&minW, &maxW, &minH, &maxH);
  EXPECT_EQ(minW, 120);  // truncated
  EXPECT_EQ(maxH, 480);
  // The maximum width was never set and stays 0, so setting one limit leaves the others alone.
  EXPECT_EQ(maxW, 0);

  // 0x104 is 260; its low byte is 4 and the higher bits are ignored.
  Run("display_reset", {0x104, 1});  // low 8 bits: 4 samples
  EXPECT_EQ(Graphics_GetMultisample(), 4);
  EXPECT_EQ(Window_DeviceCountdown, 1);
  EXPECT_TRUE(log.empty()) << log;
  Window_SetCaption(nullptr, true);
}

TEST_F(DisplayDeviceBuiltins, WindowSizeAndRectangle) {
  EXPECT_EQ(Real("window_get_width", {}), kSize);
  EXPECT_EQ(Real("window_get_height", {}), kSize);
  Run("window_set_size", {kSize, kSize});  // the current size: only remembered
  EXPECT_EQ(Window_DeviceCountdown, 0);
  // The last two numbers are a width and a height, not a far corner: the requested size becomes
  // 100 by 80.
  Run("window_set_rectangle", {10, 20, 100, 80});
  int w, h;
  Window_GetRequestedSize(&w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 80);
  EXPECT_EQ(Window_DeviceCountdown, 10);
  EXPECT_TRUE(Window_PlacedByScript);
}

TEST_F(DisplayDeviceBuiltins, VisibleRectsPerMonitor) {
  const int count = Display_GetMonitorCount();
  ASSERT_GE(count, 1);
  WindowMonitor m{};
  ASSERT_TRUE(Display_GetMonitor(0, &m));
  // Gives the numbers of the array's first row, or an empty vector when the result is no array.
  auto rects = [&](double x1, double y1, double x2, double y2) {
    const ScriptValue& v = Call("window_get_visible_rects", {Value_MakeReal(x1), Value_MakeReal(y1),
                                                             Value_MakeReal(x2), Value_MakeReal(y2)});
    std::vector<double> out;
    if (v.Kind() != VALUE_ARRAY) return out;
    for (int i = 0; i < v.arr->rows[0].count; ++i) out.push_back(v.arr->rows[0].values[i].real);
    return out;
  };
  std::vector<double> inside = rects(m.workLeft + 5, m.workTop + 6, m.workLeft + 50, m.workTop + 60);
  // Each monitor takes eight numbers: the visible part as left, top, right, bottom, then its work
  // area in the same order. Index 6 is thus the right edge of the first work area. The ASSERT
  // guards the indexing that follows.
  ASSERT_EQ(inside.size(), static_cast<size_t>(count) * 8);
  EXPECT_EQ(inside[0], m.workLeft + 5);
  EXPECT_EQ(inside[3], m.workTop + 60);
  EXPECT_EQ(inside[6], m.workRight);
  // Touching the work area only at its left edge is no overlap.
  std::vector<double> edge = rects(m.workLeft - 50, m.workTop, m.workLeft, m.workBottom);
  EXPECT_EQ(std::vector<double>(edge.begin(), edge.begin() + 4), std::vector<double>(4, 0.0));
  // The work area is reported even when nothing of the rectangle is visible on that monitor.
  EXPECT_EQ(edge[4], m.workLeft);
}

TEST_F(DisplayDeviceBuiltins, ScreenSavePartClipsAndMakesPixelsOpaque) {
  Frame(0x400000FFu);  // red with alpha 0x40
  ScriptValue name = MakeString("part.png");
  Call("screen_save_part", {name, Value_MakeReal(-10), Value_MakeReal(4), Value_MakeReal(100), Value_MakeReal(10)});
  int w = 0, h = 0;
  std::vector<uint8_t> px = LoadPng("part.png", &w, &h);
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(w, kSize);  // -10 + 100 = 90 wide, then cut back to the screen
  EXPECT_EQ(h, 10);
  // Script colours hold red in the lowest byte, so 0x400000FF must come out as red 255 and blue 0;
  // a swap of the two would show here.
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[2], 0);
  EXPECT_EQ(px[3], 255);  // opaque although the back buffer holds alpha 0x40

  ScriptValue whole = MakeString("whole.png");
  Call("screen_save", {whole});
  EXPECT_FALSE(LoadPng("whole.png", &w, &h).empty());
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);

  // Outside the screen nothing is written.
  ScriptValue none = MakeString("none.png");
  // Columns run from 0 to 63, so x = 64 is the first one outside the screen.
  Call("screen_save_part", {none, Value_MakeReal(kSize), Value_MakeReal(0), Value_MakeReal(5), Value_MakeReal(5)});
  EXPECT_FALSE(fs::exists(m_dir / "none.png"));
  EXPECT_TRUE(log.empty()) << log;

  ScriptValue empty = MakeString("");
  Call("screen_save", {empty});
  EXPECT_TRUE(LogHas(log, "Trying to save screen to empty image file name.")) << log;
  GraphicsDevice_EndFrame(false);
  for (ScriptValue* v : {&name, &whole, &none, &empty}) ReleaseValue(v);
}

TEST_F(DisplayDeviceBuiltins, ScreenSaveClipsNinetyWide) {
  // A 100-wide window, so the x = -10 part keeps 90 columns.
  Window_SetSize(128, kSize);
  // The new size takes effect over several frames, so empty frames are run until the countdown
  // reaches 0; saving earlier could still meet the old size.
  while (Window_DeviceCountdown > 0) {  // the size applied, then the device restored
    ASSERT_TRUE(GraphicsDevice_StartFrame());
    GraphicsDevice_EndFrame(false);
  }
  Frame(0xFF00FF00u);
  ScriptValue name = MakeString("ninety.png");
  Call("screen_save_part", {name, Value_MakeReal(-10), Value_MakeReal(0), Value_MakeReal(100), Value_MakeReal(8)});
  int w = 0, h = 0;
  ASSERT_FALSE(LoadPng("ninety.png", &w, &h).empty());
  // Columns -10 to -1 are dropped and 0 to 89 remain. The window is 128 wide, so its right edge
  // cuts off nothing more.
  EXPECT_EQ(w, 90);
  EXPECT_EQ(h, 8);
  GraphicsDevice_EndFrame(false);
  ReleaseValue(&name);
}

TEST_F(DisplayDeviceBuiltins, GetPixelGivesScriptColours) {
  Frame(0x80336699u);  // script colour: red 0x99, green 0x66, blue 0x33, alpha 0x80
  // The plain getter drops the alpha byte.
  EXPECT_EQ(Real("draw_getpixel", {3, 4}), 0x336699);
  // With alpha 0x80 the top bit is set, so the result must be the positive 2150852249 and not a
  // negative 32-bit number.
  EXPECT_EQ(Real("draw_getpixel_ext", {3, 4}), static_cast<double>(0x80336699u));
  GraphicsDevice_EndFrame(false);
}

}  // namespace
