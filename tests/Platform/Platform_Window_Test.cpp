/*
 * Checks what the platform layer makes of SDL input and of its window and display calls. The key
 * tests call the scancode translation directly, while the event tests build SDL_Event values by
 * hand, pass them to Window_HandleEvent and compare, in order, the strings that the installed
 * hooks append to one shared log. The last two tests open real windows, so they need a working SDL
 * video driver, and they destroy the window at their end.
 */
#include "Platform/Platform_Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Console.h"

namespace {
// The returned count bounds the copy, so a scancode without a code gives an empty vector and the
// zeros in out never show up as codes.
std::vector<int> Codes(int scancode, bool numLock = true) {
  int out[2] = {0, 0};
  const int n = Window_KeyCodesForScancode(scancode, numLock, out);
  return std::vector<int>(out, out + n);
}
}  // namespace

TEST(WindowKeys, ScancodesGiveWindowsVirtualKeys) {
  using V = std::vector<int>;
  EXPECT_EQ(Codes(SDL_SCANCODE_A), V{65});
  EXPECT_EQ(Codes(SDL_SCANCODE_Z), V{90});
  EXPECT_EQ(Codes(SDL_SCANCODE_0), V{48});
  EXPECT_EQ(Codes(SDL_SCANCODE_9), V{57});
  EXPECT_EQ(Codes(SDL_SCANCODE_F1), V{112});
  EXPECT_EQ(Codes(SDL_SCANCODE_F12), V{123});
  EXPECT_EQ(Codes(SDL_SCANCODE_LEFT), V{37});
  EXPECT_EQ(Codes(SDL_SCANCODE_DOWN), V{40});
  EXPECT_EQ(Codes(SDL_SCANCODE_SPACE), V{32});
  EXPECT_EQ(Codes(SDL_SCANCODE_RETURN), V{13});
  EXPECT_EQ(Codes(SDL_SCANCODE_KP_ENTER), V{13});
  EXPECT_EQ(Codes(SDL_SCANCODE_ESCAPE), V{27});
  EXPECT_EQ(Codes(SDL_SCANCODE_SEMICOLON), V{186});
  EXPECT_TRUE(Codes(SDL_SCANCODE_UNKNOWN).empty());
  // A number past SDL's scancode range has to give no codes, just as the unknown scancode does.
  EXPECT_TRUE(Codes(SDL_NUM_SCANCODES + 5).empty());
}

TEST(WindowKeys, ModifiersSendGenericThenSideCode) {
  using V = std::vector<int>;
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Codes(SDL_SCANCODE_LSHIFT), (V{16, 160}));
  EXPECT_EQ(Codes(SDL_SCANCODE_RSHIFT), (V{16, 161}));
  EXPECT_EQ(Codes(SDL_SCANCODE_LCTRL), (V{17, 162}));
  EXPECT_EQ(Codes(SDL_SCANCODE_RCTRL), (V{17, 163}));
  EXPECT_EQ(Codes(SDL_SCANCODE_LALT), (V{18, 164}));
  EXPECT_EQ(Codes(SDL_SCANCODE_RALT), (V{18, 165}));
}

TEST(WindowKeys, KeypadFollowsNumLock) {
  using V = std::vector<int>;
  EXPECT_EQ(Codes(SDL_SCANCODE_KP_0), V{96});
  // SDL numbers KP_1 to KP_9 in a row and puts KP_0 after them, so zero is checked apart; i = 9
  // asks for KP_9 and expects 96 + 9 = 105.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(Codes(SDL_SCANCODE_KP_1 + i - 1), V{96 + i});
  EXPECT_EQ(Codes(SDL_SCANCODE_KP_MULTIPLY), V{106});
  // Divide keeps its code with Num Lock off, while 8, 0 and the period below turn into Up, Insert
  // and Delete.
  EXPECT_EQ(Codes(SDL_SCANCODE_KP_DIVIDE, false), V{111});
  EXPECT_EQ(Codes(SDL_SCANCODE_KP_PERIOD), V{110});
  EXPECT_EQ(Codes(SDL_SCANCODE_KP_8, false), V{38});
  EXPECT_EQ(Codes(SDL_SCANCODE_KP_0, false), V{45});
  EXPECT_EQ(Codes(SDL_SCANCODE_KP_PERIOD, false), V{46});
}

namespace {
// The hooks are free functions without a context argument, so their record lives at file scope and
// SetUp must empty it for each test.
std::vector<std::string> g_log;
void LogKeyDown(int k, bool repeat) { g_log.push_back("down " + std::to_string(k) + (repeat ? " r" : "")); }
void LogKeyUp(int k) { g_log.push_back("up " + std::to_string(k)); }
void LogChar(unsigned c) { g_log.push_back("char " + std::to_string(c)); }
void LogMove(int x, int y) { g_log.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
void LogMouseDown(int b, int x, int y) {
  g_log.push_back("mdown " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
}
// The position is left out, so the expected release entries hold just the button number.
void LogMouseUp(int b, int, int) { g_log.push_back("mup " + std::to_string(b)); }
void LogWheelUp() { g_log.push_back("wheel up"); }
void LogWheelDown() { g_log.push_back("wheel down"); }
void LogDevice() { g_log.push_back("device"); }
void LogDeactivate() { g_log.push_back("deactivate"); }

class WindowEvents : public testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    // The hooks are matched by position, and the last four share one signature, so swapping them
    // would still compile and mislabel the log.
    Window_SetInputHooks({LogKeyDown, LogKeyUp, LogChar, LogMove, LogMouseDown, LogMouseUp, LogWheelUp,
                          LogWheelDown, LogDevice, LogDeactivate});
  }
  // An empty set of hooks stops events handled by later tests from reaching this log.
  void TearDown() override { Window_SetInputHooks({}); }

  // Num Lock travels in the event's own modifier field and is on by default; pass mod 0 to get the
  // keypad's navigation codes.
  static SDL_Event Key(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0, Uint16 mod = KMOD_NUM) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
};
}  // namespace

TEST_F(WindowEvents, KeysReachTheInputHooks) {
  Window_HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT));
  Window_HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_A, 1));
  Window_HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_RSHIFT));
  // Backspace gives a character as well as a key press, with no text event sent.
  Window_HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE));
  Window_HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_KP_7, 0, 0));  // Num Lock off: Home
  std::vector<std::string> want = {"down 16", "down 161", "down 65 r", "up 16",   "up 161",
                                   "down 8",  "char 8",   "down 36"};
  EXPECT_EQ(g_log, want);
}

TEST_F(WindowEvents, TextBecomesUtf16Characters) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The four characters take one to four UTF-8 bytes. The last, U+1F600, needs a surrogate pair:
  // less 0x10000 it is 0xF600, giving 0xD800 + 0x3D = 55357 and 0xDC00 + 0x200 = 56832.
  SDL_strlcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", sizeof e.text.text);  // a é € 😀
  Window_HandleEvent(e);
  std::vector<std::string> want = {"char 97", "char 233", "char 8364", "char 55357", "char 56832"};
  EXPECT_EQ(g_log, want);
}

TEST_F(WindowEvents, MouseButtonsWheelDevicesAndFocus) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 12;
  move.motion.y = -3;
  Window_HandleEvent(move);
  Window_HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6));
  // SDL numbers middle 2 and right 3, but the hooks expect right as 2 and middle as 3.
  Window_HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6));
  Window_HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 6));
  Window_HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 5, 6));
  Window_HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 6));  // no such button
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Two notches in one event still make a single "wheel up" entry.
  wheel.wheel.y = 2;
  Window_HandleEvent(wheel);
  wheel.wheel.y = -1;
  Window_HandleEvent(wheel);
  // y is still -1 here; the flipped direction reverses its sign, so the entry is "wheel up".
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Window_HandleEvent(wheel);
  SDL_Event dev{};
  dev.type = SDL_JOYDEVICEADDED;
  Window_HandleEvent(dev);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Window_HandleEvent(focus);
  std::vector<std::string> want = {"move 12,-3", "mdown 1 5,6", "mdown 2 5,6", "mdown 3 5,6", "mup 3",
                                   "wheel up",   "wheel down",  "wheel up",    "device",      "deactivate"};
  EXPECT_EQ(g_log, want);
  int x, y;
  // The button events at 5,6 came later, yet the position stays that of the motion event, negative
  // y included.
  Window_GetMousePosition(&x, &y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, -3);
}

TEST(Window, CreateSizeCaptionAndQuit) {
  std::string console;
  // This part relies on no window being open: the width is then 0 and an error goes to the
  // console.
  dbg_csol.SetCapture(&console);
  EXPECT_EQ(Window_GetWidth(), 0);
  dbg_csol.SetCapture(nullptr);
  EXPECT_NE(console.find("GetClientRect failed"), std::string::npos);

  ASSERT_TRUE(Window_Create(160, 120, "first", 0));
  EXPECT_EQ(Window_GetWidth(), 160);
  EXPECT_EQ(Window_GetHeight(), 120);
  EXPECT_STREQ(Window_GetCaption(), "first");
  Window_SetCaption(nullptr, false);
  EXPECT_STREQ(Window_GetCaption(), "");
  Window_SetCaption("varnu", false);
  EXPECT_STREQ(SDL_GetWindowTitle(Window_Handles.window), "varnu");

  // A size below 1 is ignored; a new size starts the 10-frame countdown,
  // unless a reset is already asked for.
  Window_SetSize(0, 50);
  EXPECT_EQ(Window_DeviceCountdown, 0);
  Window_SetSize(200, 100);
  EXPECT_EQ(Window_DeviceCountdown, 10);
  Window_RequestDeviceReset();
  Window_SetSize(210, 100);
  EXPECT_EQ(Window_DeviceCountdown, 1);
  // Of the two sizes set since the window opened, the later one is applied.
  Window_ApplyPendingSize();
  EXPECT_EQ(Window_GetWidth(), 210);

  Window_SetColour(0x00123456u);
  // The top byte is forced to 0xFF whatever was passed in.
  EXPECT_EQ(Window_GetColour(), 0xFF123456u);
  Window_SetCursor(-4);
  EXPECT_EQ(Window_GetCursor(), -4);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The first call takes the quit event off the queue and returns false; the second finds none and
  // returns true, so a quit is reported once.
  EXPECT_FALSE(Window_ProcessMessages());
  EXPECT_TRUE(Window_ProcessMessages());
  Window_Destroy();
  EXPECT_FALSE(Window_Exists());
}

TEST(Display, DesktopQueriesAndModes) {
  ASSERT_TRUE(Window_Create(64, 64, "display", 0));
  const int w = Display_GetWidth(), h = Display_GetHeight();
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  EXPECT_EQ(Display_GetColourDepth(), 32);
  EXPECT_TRUE(Display_TestAll(w, h, 0, 0));
  EXPECT_TRUE(Display_TestAll(0, 0, 0, 0));  // nothing asked: the current mode
  // Seven pixels wider than the desktop is taken to match no display mode, so both the test and
  // the change must refuse it.
  EXPECT_FALSE(Display_TestAll(w + 7, h, 0, 0));
  EXPECT_FALSE(Display_SetAll(w + 7, h, 0, 0));
  EXPECT_GE(Display_GetMonitorCount(), 1);
  WindowMonitor m;
  ASSERT_TRUE(Display_GetMonitor(0, &m));
  EXPECT_EQ(m.right - m.left, w);
  EXPECT_FALSE(Display_GetMonitor(99, &m));
  Window_Destroy();
}
