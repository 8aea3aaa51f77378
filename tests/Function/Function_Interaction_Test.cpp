// The keyboard, mouse and joystick built-ins over input from SDL events, and
// joysticks from SDL's virtual joysticks.
#include "Function/Function_Interaction.h"

#include <SDL.h>

#include "Function/Function_TestSupport.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "IO/IO_Joystick.h"
#include "Platform/Platform_Window.h"

namespace {

// Runs the built-ins against real SDL events without a window. Tests queue or inject input, call
// Step to make it visible, then read it back through the built-ins. Input state, window hooks and
// the SDL queue are shared by the whole process, so they are reset both before and after each
// test.
class InteractionBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Events left in SDL's queue by an earlier test would otherwise be delivered in this test's
    // first step.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    IO_ResetInputState();
    IO_InstallHooks();
    Function_Interaction_Register();
  }
  void TearDown() override {
    // Runs for the keyboard and mouse tests as well, which never call Joystick_Start, so stopping
    // without a start has to work.
    Joystick_Stop();
    IO_ResetInputState();
    // Empty hooks replace the ones IO_InstallHooks set, so later tests that pump window messages
    // do not feed this input code.
    Window_SetInputHooks({});
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    BuiltinTest::TearDown();
  }
  // Only the scancode and modifiers are filled in and the key symbol stays 0, so the key has to be
  // recognised by its scancode. The modifier makes each event report Num Lock as on.
  static void PushKey(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = KMOD_NUM;
    SDL_PushEvent(&e);
  }
  // One game step of input: the pump moves queued events into the live state, then the new frame
  // takes the snapshot that the checks read. In the opposite order a queued key would show one
  // step late.
  static void Step() {
    Window_ProcessMessages();
    IO_StartFrame();
  }
};

TEST_F(InteractionBuiltins, KeyboardChecksReadTheStep) {
  EXPECT_EQ(Real("keyboard_check", {0}), 1);  // vk_nokey with nothing held
  PushKey(SDL_SCANCODE_LEFT, true);
  // Not seen until the next step takes its snapshot.
  Window_ProcessMessages();
  EXPECT_EQ(Real("keyboard_check", {37}), 0);
  IO_StartFrame();
  // With only the left arrow (37) held: 36.6 is rounded to 37, code 0 asks for "no key" and code 1
  // for "any key". 256 and -3 lie outside the key range and read as not held, while the map
  // returns an unknown code such as 300 unchanged.
  struct Case {
    const char* name;
    double key, want;
  } cases[] = {
      {"keyboard_check", 37, 1},         {"keyboard_check", 36.6, 1},       {"keyboard_check", 0, 0},
      {"keyboard_check", 1, 1},          {"keyboard_check", 256, 0},        {"keyboard_check", -3, 0},
      {"keyboard_check_pressed", 1, 1},  {"keyboard_check_pressed", 37, 1}, {"keyboard_check_released", 0, 1},
      {"keyboard_check_released", 37, 0}, {"keyboard_get_map", 300, 300},   {"keyboard_get_map", 37, 37},
  };
  for (const Case& c : cases) EXPECT_EQ(Real(c.name, {c.key}), c.want) << c.name << " " << c.key;
  // A step without new events: the key is still held, but its press is over.
  Step();
  EXPECT_EQ(Real("keyboard_check_pressed", {1}), 0);  // pressed lasts one step
  EXPECT_EQ(Real("keyboard_check", {1}), 1);

  // The map: the left arrow recorded as 65.
  Call("keyboard_set_map", {Value_MakeReal(37), Value_MakeReal(65)});
  Call("keyboard_set_map", {Value_MakeReal(-1), Value_MakeReal(65)});  // ignored
  EXPECT_EQ(Real("keyboard_get_map", {37}), 65);
  // The map applies when a key event is recorded, so the arrow is released and pressed again. The
  // new press then counts for 65 and not for 37.
  PushKey(SDL_SCANCODE_LEFT, false);
  PushKey(SDL_SCANCODE_LEFT, true);
  Step();
  EXPECT_EQ(Real("keyboard_check", {65}), 1);
  EXPECT_EQ(Real("keyboard_check_pressed", {37}), 0);
  Call("keyboard_unset_map", {});
  EXPECT_EQ(Real("keyboard_get_map", {37}), 37);
}

TEST_F(InteractionBuiltins, ClearingTakesQueuedInputFirstAndRunsNoStep) {
  PushKey(SDL_SCANCODE_A, true);
  Step();
  // A key-down still queued is taken by the clear's pump and then cleared,
  // in both copies: the next step does not see it either. The pump only
  // fills the live state; no step runs inside the built-in.
  PushKey(SDL_SCANCODE_B, true);
  Call("keyboard_clear", {Value_MakeReal(66)});
  EXPECT_EQ(Real("keyboard_check", {65}), 1);
  EXPECT_EQ(Real("keyboard_check", {66}), 0);
  Step();
  EXPECT_EQ(Real("keyboard_check", {66}), 0);
  EXPECT_EQ(Real("keyboard_check", {65}), 1);
  // Codes outside the key range, the last too large for a 32-bit integer. Nothing is checked
  // afterwards; the calls only have to return.
  for (double key : {-1.0, 300.0, 1e12}) Call("keyboard_clear", {Value_MakeReal(key)});

  IO_InjectMouseButton(1, true);
  IO_InjectMouseButton(2, true);
  IO_InjectMouseButton(3, true);
  IO_InjectWheel(1);
  Step();
  // For mouse buttons -1 means any and 0 means none, where the keyboard uses 1 and 0.
  EXPECT_EQ(Real("mouse_check_button", {-1}), 1);
  EXPECT_EQ(Real("mouse_check_button", {0}), 0);
  EXPECT_EQ(Real("mouse_check_button_pressed", {3}), 1);
  EXPECT_EQ(Real("mouse_wheel_up", {}), 1);
  EXPECT_EQ(Real("mouse_wheel_down", {}), 0);
  Call("mouse_clear", {Value_MakeReal(4)});  // nothing
  EXPECT_EQ(Real("mouse_check_button", {2}), 1);
  Call("mouse_clear", {Value_MakeReal(-1)});  // all three
  // The clear shows within the same step; the step after it proves that the live state was emptied
  // too, since the buttons do not come back.
  EXPECT_EQ(Real("mouse_check_button", {0}), 1);
  Step();
  EXPECT_EQ(Real("mouse_check_button", {-1}), 0);

  IO_InjectText("abc");
  IO_InjectKey(65, true);
  Step();
  // Both the held key and this step's press are gone at once, without another step.
  Call("io_clear", {});
  EXPECT_EQ(Real("keyboard_check", {0}), 1);
  EXPECT_EQ(Real("keyboard_check_pressed", {1}), 0);
}

TEST_F(InteractionBuiltins, GeneratedKeysArriveThroughTheWindowInTheNextStep) {
  // The generated press is queued like a real one, so code 32 still reads as up until the next
  // step.
  Call("keyboard_key_press", {Value_MakeReal(32)});
  EXPECT_EQ(Real("keyboard_check", {32}), 0);
  Step();
  EXPECT_EQ(Real("keyboard_check_pressed", {32}), 1);
  Call("keyboard_key_release", {Value_MakeReal(32)});
  Step();
  EXPECT_EQ(Real("keyboard_check_released", {32}), 1);
  // Num Lock as the key events carry it.
  Call("keyboard_set_numlock", {Value_MakeReal(0)});
  // Num Lock reads back at once, with no step in between, unlike the generated keys above.
  EXPECT_EQ(Real("keyboard_get_numlock", {}), 0);
  Call("keyboard_set_numlock", {Value_MakeReal(1)});
  EXPECT_EQ(Real("keyboard_get_numlock", {}), 1);
  // No window to wait on: the waits return at once.
  Call("keyboard_wait", {});
  Call("mouse_wait", {});
  // The last key is 0 here although code 32 was pressed earlier in this test.
  EXPECT_EQ(IO_GetLastKey(), 0);
}

// ---- Joysticks ----------------------------------------------------------------------------------

class JoystickBuiltins : public InteractionBuiltins {
 protected:
  // Joystick support is started before the virtual stick is attached, so the stick has to be
  // picked up after the start. If an assertion here fails, googletest still calls TearDown, which
  // is why that checks both members.
  void SetUp() override {
    InteractionBuiltins::SetUp();
    Joystick_Start();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 6;
    desc.nbuttons = 12;
    desc.nhats = 1;
    desc.name = "Test Stick";
    m_device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(m_device, 0) << SDL_GetError();
    // The test's own handle, used to move the stick. SDL counts the opens of a device, so closing
    // this one leaves other handles to it valid.
    m_stick = SDL_JoystickOpen(m_device);
    ASSERT_NE(m_stick, nullptr);
  }
  // The handle is closed before its device is detached, and both happen before the base class
  // stops the joysticks and shuts SDL's events down.
  void TearDown() override {
    if (m_stick) SDL_JoystickClose(m_stick);
    if (m_device >= 0) SDL_JoystickDetachVirtual(m_device);
    InteractionBuiltins::TearDown();
  }
  // SDL applies virtual values only at its next joystick update. The tests read right after
  // setting them, without a Step, so the update has to come from the reading side.
  void Axes(int16_t x, int16_t y) {
    SDL_JoystickSetVirtualAxis(m_stick, 0, x);
    SDL_JoystickSetVirtualAxis(m_stick, 1, y);
  }
  // -1 means nothing was attached; 0 is a valid device index.
  int m_device = -1;
  SDL_Joystick* m_stick = nullptr;
};

TEST_F(JoystickBuiltins, DirectionAxesButtonsAndHat) {
  EXPECT_EQ(Real("joystick_exists", {1}), 1);
  EXPECT_EQ(Real("joystick_exists", {3}), 1);  // anything but 2 is the first
  EXPECT_EQ(Real("joystick_exists", {2}), 0);
  EXPECT_STREQ(Call("joystick_name", {Value_MakeReal(1)}).str, "Test Stick");
  EXPECT_STREQ(Call("joystick_name", {Value_MakeReal(2)}).str, "");
  EXPECT_EQ(Real("joystick_axes", {1}), 6);
  EXPECT_EQ(Real("joystick_buttons", {1}), 12);
  EXPECT_EQ(Real("joystick_has_pov", {1}), 1);

  // Direction: the keypad code of the stick's position (SDL's axis + 32768
  // is the 0..65535 position).
  struct Case {
    int16_t x, y;
    double direction;
  } cases[] = {
      {0, 0, 101},           {-32768, -32768, 103}, {32767, -32768, 105}, {-32768, 32767, 97},
      {32767, 32767, 99},    {-32768, 0, 100},      {0, 32767, 98},       {-12768, 11232, 101},
      {-12769, 0, 100},      {0, 11233, 98},  // just past the centre's edges
  };
  // The result is 96 plus the keypad digit, with y growing downward: up and left is 7, so 103. The
  // centre includes its edges: -12768 is position 20000 and 11232 is 44000, still 101. One unit
  // further, 19999 gives left (100) and 44001 gives down (98).
  for (const Case& c : cases) {
    Axes(c.x, c.y);
    EXPECT_EQ(Real("joystick_direction", {1}), c.direction) << c.x << "," << c.y;
  }
  EXPECT_EQ(Real("joystick_direction", {2}), 101);  // absent: centred
  EXPECT_EQ(Joystick_Direction(1), 98);             // the event pass reads the same

  // Axis scaling: position / 32767 - 1.
  Axes(-32768, -1);
  EXPECT_DOUBLE_EQ(Real("joystick_xpos", {1}), -1.0);
  EXPECT_DOUBLE_EQ(Real("joystick_ypos", {1}), 0.0);
  SDL_JoystickSetVirtualAxis(m_stick, 5, 32767);
  // The full deflection comes out slightly above 1, about 1.00003, because 65535 is one more than
  // twice 32767.
  EXPECT_DOUBLE_EQ(Real("joystick_vpos", {1}), 65535.0 / 32767.0 - 1.0);
  EXPECT_EQ(Real("joystick_xpos", {2}), 0);

  // SDL counts buttons from 0 and the built-in from 1, so index 2 is button 3. Numbers 0 and 33
  // lie outside the stick's 1 to 12 and read as not pressed.
  SDL_JoystickSetVirtualButton(m_stick, 2, 1);
  EXPECT_EQ(Real("joystick_check_button", {1, 3}), 1);
  EXPECT_EQ(Real("joystick_check_button", {1, 2}), 0);
  EXPECT_EQ(Real("joystick_check_button", {1, 0}), 0);
  EXPECT_EQ(Real("joystick_check_button", {1, 33}), 0);
  EXPECT_TRUE(Joystick_CheckButton(1, 3));

  EXPECT_EQ(Real("joystick_pov", {1}), -1);  // centred
  // The hat is given in degrees clockwise from up: right is 90, left and up together 315. An
  // absent stick reads -1, the same as a centred hat.
  SDL_JoystickSetVirtualHat(m_stick, 0, SDL_HAT_RIGHT);
  EXPECT_EQ(Real("joystick_pov", {1}), 90);
  SDL_JoystickSetVirtualHat(m_stick, 0, SDL_HAT_LEFTUP);
  EXPECT_EQ(Real("joystick_pov", {1}), 315);
  EXPECT_EQ(Real("joystick_pov", {2}), -1);
}

}  // namespace
