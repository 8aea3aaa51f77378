// The keyboard and mouse state from SDL events: codes and flags per step,
// the current and last key, typed text, the key map, the mouse buttons and
// wheel, and codes and devices out of range.
#include <string>
#include <vector>

#include "IO/IO_InputTestSupport.h"

namespace {

// One SDL event; a step boundary is a separate entry.
struct Ev {
  char what;  // 'd' key down, 'r' key repeat, 'u' key up, '|' next step
  SDL_Scancode sc;
};
constexpr Ev NEXT{'|', SDL_SCANCODE_UNKNOWN};

// Per step: "d" down, "p" pressed, "r" released for one key code.
std::string Flags(int key) {
  std::string s;
  if (IO_KeyDown(key)) s += 'd';
  if (IO_KeyPressed(key)) s += 'p';
  if (IO_KeyReleased(key)) s += 'r';
  return s.empty() ? "-" : s;
}

}  // namespace

TEST_F(InputTest, KeyEventsGiveCodesAndStepFlags) {
  struct Case {
    const char* name;
    std::vector<Ev> events;
    int key;
    std::vector<std::string> steps;  // Flags(key) after each step
  } cases[] = {
      {"held over steps", {{'d', SDL_SCANCODE_A}, NEXT, NEXT, {'u', SDL_SCANCODE_A}, NEXT}, 65, {"dp", "d", "r"}},
      // A tap between two snapshots is seen pressed and released, not down.
      {"tap within a step", {{'d', SDL_SCANCODE_SPACE}, {'u', SDL_SCANCODE_SPACE}, NEXT, NEXT}, 32, {"pr", "-"}},
      // Auto-repeat refreshes the key but presses it only once.
      {"auto-repeat", {{'d', SDL_SCANCODE_LEFT}, NEXT, {'r', SDL_SCANCODE_LEFT}, NEXT}, 37, {"dp", "d"}},
      {"right shift: generic", {{'d', SDL_SCANCODE_RSHIFT}, NEXT}, 16, {"dp"}},
      {"right shift: side", {{'d', SDL_SCANCODE_RSHIFT}, NEXT}, 161, {"dp"}},
      {"left control: side", {{'d', SDL_SCANCODE_LCTRL}, NEXT, {'u', SDL_SCANCODE_LCTRL}, NEXT}, 162, {"dp", "r"}},
      {"keypad with Num Lock", {{'d', SDL_SCANCODE_KP_4}, NEXT}, 100, {"dp"}},
      {"F12", {{'d', SDL_SCANCODE_F12}, NEXT}, 123, {"dp"}},
      // A key-up without a key-down still reports the release.
      {"stray release", {{'u', SDL_SCANCODE_Z}, NEXT}, 90, {"r"}},
  };
  for (const Case& c : cases) {
    IO_ResetInputState();
    std::vector<std::string> got;
    for (const Ev& e : c.events) {
      if (e.what == '|') {
        Step();
        got.push_back(Flags(c.key));
      } else {
        Key(e.sc, e.what != 'u', e.what == 'r');
      }
    }
    EXPECT_EQ(got, c.steps) << c.name;
  }
}

TEST_F(InputTest, AnyKeyNoKeyAndTheCurrentKey) {
  Step();
  EXPECT_TRUE(IO_KeyCheck(KEY_DOWN, 0));
  EXPECT_FALSE(IO_KeyCheck(KEY_DOWN, 1));
  EXPECT_TRUE(IO_KeyCheck(KEY_PRESSED, 0));

  // A, then B, then B up while A is held: the current key goes A, B, A.
  Key(SDL_SCANCODE_A, true);
  Step();
  EXPECT_EQ(IO_GetCurrentKey(), 65);
  EXPECT_FALSE(IO_KeyCheck(KEY_DOWN, 0));
  EXPECT_TRUE(IO_KeyCheck(KEY_DOWN, 1));
  EXPECT_TRUE(IO_KeyCheck(KEY_PRESSED, 1));
  Key(SDL_SCANCODE_B, true);
  Step();
  EXPECT_EQ(IO_GetCurrentKey(), 66);
  EXPECT_EQ(IO_GetLastKey(), 66);
  Key(SDL_SCANCODE_B, false);
  Step();
  EXPECT_EQ(IO_GetCurrentKey(), 65);
  EXPECT_EQ(IO_GetLastKey(), 66);
  EXPECT_TRUE(IO_KeyCheck(KEY_RELEASED, 1));
  EXPECT_FALSE(IO_KeyCheck(KEY_PRESSED, 1));
  // Releasing a key that is not current changes only its own flags.
  Key(SDL_SCANCODE_B, true);
  Key(SDL_SCANCODE_A, false);
  Step();
  EXPECT_EQ(IO_GetCurrentKey(), 66);
  Key(SDL_SCANCODE_B, false);
  Step();
  EXPECT_EQ(IO_GetCurrentKey(), 0);
  EXPECT_TRUE(IO_KeyCheck(KEY_DOWN, 0));

  // Codes outside 0..255 read false and write nothing.
  for (int key : {256, -3, 1000, INT32_MIN}) {
    EXPECT_FALSE(IO_KeyCheck(KEY_DOWN, key)) << key;
    EXPECT_FALSE(IO_KeyDown(key)) << key;
    IO_OnKeyDown(key, false);
    IO_OnKeyUp(key);
    IO_ClearKey(key);
    IO_SetKeyMap(key, 65);
    EXPECT_EQ(IO_MapKey(key), key);
  }
  Step();
  EXPECT_TRUE(IO_KeyCheck(KEY_DOWN, 0));
}

TEST_F(InputTest, TheKeyMapRecordsOneKeyAsAnother) {
  IO_SetKeyMap(65, 66);
  Key(SDL_SCANCODE_A, true);
  Step();
  EXPECT_TRUE(IO_KeyDown(66));
  EXPECT_FALSE(IO_KeyDown(65));
  // A map entry outside the codes drops the key.
  IO_SetKeyMap(67, 300);
  Key(SDL_SCANCODE_C, true);
  Step();
  EXPECT_FALSE(IO_KeyDown(67));
  EXPECT_EQ(IO_GetLastKey(), 66);
  IO_ResetKeyMap();
  EXPECT_EQ(IO_MapKey(65), 65);
}

TEST_F(InputTest, TypedTextKeepsWholeCharacters) {
  Text("a\xC3\xA9\xE2\x82\xAC");  // a é €
  Text("\xF0\x9F\x98\x80");       // 😀: two UTF-16 units
  Step();
  EXPECT_STREQ(IO_GetKeyboardString(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(IO_GetLastChar(), 0x1F600);  // the whole emoji, not its second half
  // Backspace (typed by its key) takes the whole emoji; Tab, Enter and
  // Escape add nothing.
  Key(SDL_SCANCODE_BACKSPACE, true);
  Key(SDL_SCANCODE_TAB, true);
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_ESCAPE, true);
  Step();
  EXPECT_STREQ(IO_GetKeyboardString(), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(IO_GetLastChar(), 27);
  // A script's text goes to both copies; typing carries on after it.
  IO_SetKeyboardString("x\xF0\x9F\x98\x80");
  Text("y");
  Step();
  EXPECT_STREQ(IO_GetKeyboardString(), "x\xF0\x9F\x98\x80y");
  // Backspace on an empty text changes nothing.
  IO_SetKeyboardString(nullptr);
  IO_OnChar(8);
  Step();
  EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputTest, AFullTextIsCutBackToItsLastCharacter) {
  std::string typed;
  for (int i = 0; i < 1023; ++i) IO_OnChar('a' + i % 26);
  IO_OnChar('!');
  Step();
  // The 1,023rd character and the new one.
  EXPECT_STREQ(IO_GetKeyboardString(), std::string(1, char('a' + 1022 % 26)).append("!").c_str());
  // A text set longer than 1,024 units is cut at whole characters.
  IO_SetKeyboardString(std::string(1030, 'z').c_str());
  EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u);
}

TEST_F(InputTest, MouseButtonsWheelAndPosition) {
  Move(40, 30);
  Button(SDL_BUTTON_RIGHT, true, 40, 30);
  Wheel(1);
  Step();
  EXPECT_EQ(IO_DeviceX(0), 40);
  EXPECT_EQ(IO_DeviceY(0), 30);
  EXPECT_TRUE(IO_MouseButtonDown(2, 0));
  EXPECT_TRUE(IO_MouseButtonPressed(2, 0));
  EXPECT_EQ(IO_GetMouseButton(0), 2);
  EXPECT_EQ(IO_GetLastButton(0), 2);
  EXPECT_TRUE(IO_MouseWheelUp(0));
  EXPECT_FALSE(IO_MouseWheelDown(0));
  EXPECT_TRUE(IO_MouseCheck(KEY_DOWN, -1, 0));
  EXPECT_FALSE(IO_MouseCheck(KEY_DOWN, 0, 0));
  Step();
  EXPECT_FALSE(IO_MouseButtonPressed(2, 0));
  EXPECT_FALSE(IO_MouseWheelUp(0));
  EXPECT_TRUE(IO_MouseButtonDown(2, 0));
  Button(SDL_BUTTON_RIGHT, false);
  Wheel(-2);
  Step();
  EXPECT_TRUE(IO_MouseButtonReleased(2, 0));
  EXPECT_EQ(IO_GetMouseButton(0), 0);
  EXPECT_TRUE(IO_MouseWheelDown(0));
  EXPECT_TRUE(IO_MouseCheck(KEY_DOWN, 0, 0));

  // A click within one step is seen pressed and released, as a key tap is.
  Button(SDL_BUTTON_LEFT, true, 5, 6);
  Button(SDL_BUTTON_LEFT, false, 5, 6);
  Step();
  EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
  EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
  EXPECT_FALSE(IO_MouseButtonDown(1, 0));

  // Clearing a button empties both copies; buttons and devices outside the
  // tables read false and write nothing.
  Button(SDL_BUTTON_MIDDLE, true);
  Step();
  IO_ClearMouseButton(3, 0);
  EXPECT_FALSE(IO_MouseButtonDown(3, 0));
  Step();
  EXPECT_FALSE(IO_MouseButtonDown(3, 0));
  for (int d : {-1, 10, 1000}) {
    EXPECT_FALSE(IO_MouseButtonDown(1, d));
    EXPECT_FALSE(IO_MouseCheck(KEY_DOWN, 0, d));
    EXPECT_EQ(IO_DeviceX(d), 0);
    IO_ClearMouseButton(1, d);
    IO_SetMouseButton(1, d);
  }
  for (int b : {0, 4, -7}) {
    EXPECT_FALSE(IO_MouseButtonDown(b, 0));
    IO_OnMouseDown(b, 0, 0);
  }
}

TEST_F(InputTest, ClearEmptiesKeysTextAndTheMouse) {
  Key(SDL_SCANCODE_Q, true);
  Text("hi");
  Button(SDL_BUTTON_LEFT, true);
  Step();
  IO_Clear();
  EXPECT_STREQ(IO_GetKeyboardString(), "");
  EXPECT_TRUE(IO_KeyCheck(KEY_DOWN, 0));
  EXPECT_EQ(IO_GetLastKey(), 0);
  EXPECT_FALSE(IO_MouseButtonDown(1, 0));
  // The live copy was emptied too: the next step sees nothing held.
  Step();
  EXPECT_TRUE(IO_KeyCheck(KEY_DOWN, 0));
  EXPECT_FALSE(IO_MouseButtonDown(1, 0));
}

TEST_F(InputTest, TheTestHelpersDriveTheWindowPath) {
  IO_InjectKey(160, true);  // left shift: generic and side code
  IO_InjectText("\xC3\xA9t\xC3\xA9");
  IO_InjectMouseMove(7, 9);
  IO_InjectMouseButton(1, true);
  IO_InjectWheel(-1);
  IO_StartFrame();
  EXPECT_TRUE(IO_KeyDown(16));
  EXPECT_TRUE(IO_KeyDown(160));
  EXPECT_STREQ(IO_GetKeyboardString(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(IO_DeviceX(0), 7);
  EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
  EXPECT_TRUE(IO_MouseWheelDown(0));
  IO_InjectKey(160, false);
  IO_StartFrame();
  EXPECT_TRUE(IO_KeyReleased(16));
  EXPECT_FALSE(IO_KeyDown(160));
}
