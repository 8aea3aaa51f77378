// Gamepads: thresholds and dead zones of a pad, and whole pads over SDL's
// virtual game controllers through the built-ins: discovery and loss
// events, one-step presses, the sticks and triggers, the option flag.
#include "IO/IO_Gamepad.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "Function/Function_Gamepad.h"
#include "Function/Function_TestSupport.h"
#include "Data/Data_Folders.h"
#include "Data/Data_TestHeader.h"
#include "IO/IO_Async.h"
#include "Run/Run_Header.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// The widest dead zone the built-in accepts: only full deflection reads,
// and it reads full, never 0 / 0.
TEST(GamepadPad, ADeadZoneOfOneLeavesFullDeflection) {
  Gamepad p;
  p.connected = true;
  float buttons[GAMEPAD_BUTTONS] = {}, axes[GAMEPAD_AXES] = {1.0f, -1.0f, 0.999f, 0};
  p.PushValues(buttons, axes);
  p.deadZone = 1.0f;
  EXPECT_EQ(p.AxisValue(0), 1.0f);
  EXPECT_EQ(p.AxisValue(1), -1.0f);
  EXPECT_EQ(p.AxisValue(0 | GAMEPAD_NEGATE), -1.0f);
  EXPECT_EQ(p.AxisValue(2), 0.0f);
}

TEST(GamepadPad, ThresholdDeadZoneAndAxesReadAsButtons) {
  Gamepad p;
  p.connected = true;
  float buttons[GAMEPAD_BUTTONS] = {}, axes[GAMEPAD_AXES] = {};
  buttons[12] = 1.0f;
  buttons[10] = 0.4f;
  axes[0] = 0.1f;
  axes[1] = -0.6f;
  p.PushValues(buttons, axes);
  EXPECT_TRUE(p.ButtonDown(12));
  EXPECT_TRUE(p.ButtonPressed(12));
  EXPECT_FALSE(p.ButtonDown(10));  // below the 0.5 threshold
  EXPECT_FLOAT_EQ(p.ButtonValue(10), 0.4f);
  p.threshold = 0.3f;
  EXPECT_TRUE(p.ButtonDown(10));

  p.deadZone = 0.2f;
  EXPECT_FLOAT_EQ(p.AxisValue(0), 0.0f);  // inside the dead zone
  EXPECT_FLOAT_EQ(p.AxisValue(1), -0.5f);  // (0.6 - 0.2) / 0.8
  EXPECT_FLOAT_EQ(p.AxisValue(1 | GAMEPAD_NEGATE), 0.5f);
  EXPECT_FLOAT_EQ(p.AxisValue(12 | GAMEPAD_CROSS), 1.0f);  // a button read as an axis
  // An axis read as a button: the negative direction beyond the dead zone.
  EXPECT_FLOAT_EQ(p.ButtonValue(1 | GAMEPAD_CROSS | GAMEPAD_NEGATIVE), 0.6f);
  EXPECT_FLOAT_EQ(p.ButtonValue(1 | GAMEPAD_CROSS), 0.0f);
  EXPECT_TRUE(p.ButtonPressed(1 | GAMEPAD_CROSS | GAMEPAD_NEGATIVE));

  // The next poll: held stays down but not pressed; let go is released once.
  p.PushValues(buttons, axes);
  EXPECT_FALSE(p.ButtonPressed(12));
  buttons[12] = 0;
  p.PushValues(buttons, axes);
  EXPECT_TRUE(p.ButtonReleased(12));
  p.PushValues(buttons, axes);
  EXPECT_FALSE(p.ButtonReleased(12));

  // Indices outside the pad's slots answer 0.
  for (int32_t i : {-1, 16, 4 | GAMEPAD_CROSS, 16 | GAMEPAD_CROSS, 99999}) {
    EXPECT_FALSE(p.ButtonDown(i)) << i;
    EXPECT_EQ(p.ButtonValue(i), 0.0f) << i;
    EXPECT_EQ(p.AxisValue(i), 0.0f) << i;
  }
  p.SetVibration(2.0f, -1.0f);
  EXPECT_EQ(p.vibrationLeft, 1.0f);
  EXPECT_EQ(p.vibrationRight, 0.0f);
}

// ---- Whole pads ----------------------------------------------------------------------------------

std::vector<std::string> g_events;
void Record(int event) {
  std::string text = std::to_string(event);
  if (CDS_Map* m = DsMap_Get(AsyncLoadIndex)) {
    for (DsMapNode* n = m->FirstNode(); n; n = m->NextNode(n)) {
      const ScriptValue& v = n->entry.value;
      text += std::string(" ") + n->entry.key.str + "=" +
              (v.Kind() == VALUE_STRING ? std::string(v.str ? v.str : "") : std::to_string(int(v.real)));
    }
  }
  g_events.push_back(text);
}

class GamepadBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    g_events.clear();
    Async_SetDispatcher(Record);
    vxbuilder::GameDef game;
    game.header.optionFlags = datafile::OPTION_XINPUT;  // the game asks for pads
    ASSERT_TRUE(UseGameHeader(game));
    Function_Gamepad_Register();
  }
  void TearDown() override {
    Detach();
    Gamepad_Stop();
    Async_FreeAll();
    Async_SetDispatcher(nullptr);
    DsMap_FreeAll();
    Header_Reset();
    Data_Reset();
    BuiltinTest::TearDown();
  }
  // A standard pad: SDL maps a virtual game controller itself.
  void Attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    m_device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(m_device, 0) << SDL_GetError();
    m_stick = SDL_JoystickOpen(m_device);
    ASSERT_NE(m_stick, nullptr);
  }
  void Detach() {
    if (m_stick) SDL_JoystickClose(m_stick);
    if (m_device >= 0) SDL_JoystickDetachVirtual(m_device);
    m_stick = nullptr;
    m_device = -1;
  }
  void Deliver() { Async_ProcessRequests(); }
  int m_device = -1;
  SDL_Joystick* m_stick = nullptr;
};

TEST_F(GamepadBuiltins, PadsComeGoAndReadTheirControls) {
  ASSERT_EQ(Real("gamepad_is_supported", {}), 1);
  EXPECT_EQ(Real("gamepad_get_device_count", {}), 4);
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 0);
  EXPECT_EQ(Real("gamepad_button_count", {0}), 0);

  Attach();
  Gamepad_DetectPads();  // the window's device-change message
  Deliver();
  EXPECT_EQ(g_events, (std::vector<std::string>{"75 event_type=gamepad discovered pad_index=0"}));
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 1);
  EXPECT_EQ(Real("gamepad_button_count", {0}), 16);
  EXPECT_EQ(Real("gamepad_axis_count", {0}), 4);
  EXPECT_STREQ(Call("gamepad_get_description", {Value_MakeReal(0)}).str, "Test Pad");
  Gamepad_DetectPads();  // already held: no second event
  Deliver();
  EXPECT_EQ(g_events.size(), 1u);

  // A pressed in exactly one step.
  SDL_JoystickSetVirtualButton(m_stick, SDL_CONTROLLER_BUTTON_A, 1);
  std::vector<double> pressed;
  for (int step = 0; step < 3; ++step) {
    Gamepad_Update();
    pressed.push_back(Real("gamepad_button_check_pressed", {0, 32769}));
    EXPECT_EQ(Real("gamepad_button_check", {0, 32769}), 1);
  }
  EXPECT_EQ(pressed, (std::vector<double>{1, 0, 0}));

  // The left stick pushed down reads positive on gp_axislv; the dead zone
  // stretches what lies beyond it; the trigger is its byte over 256.
  SDL_JoystickSetVirtualAxis(m_stick, SDL_CONTROLLER_AXIS_LEFTY, 19661);  // 0.6 down
  SDL_JoystickSetVirtualAxis(m_stick, SDL_CONTROLLER_AXIS_LEFTX, 3277);   // 0.1 right
  SDL_JoystickSetVirtualAxis(m_stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  Gamepad_Update();
  EXPECT_NEAR(Real("gamepad_axis_value", {0, 32786}), 0.6, 1e-4);
  EXPECT_EQ(Real("gamepad_set_axis_deadzone", {0, 0.2}), 0);
  EXPECT_EQ(Real("gamepad_axis_value", {0, 32785}), 0);
  EXPECT_NEAR(Real("gamepad_axis_value", {0, 32786}), 0.5, 1e-4);
  EXPECT_DOUBLE_EQ(Real("gamepad_button_value", {0, 32775}), double(255.0f / 256.0f));
  EXPECT_NEAR(Real("gamepad_get_axis_deadzone", {0}), 0.2, 1e-6);

  // Out-of-range settings are refused with the message; devices outside
  // the list answer 0.
  EXPECT_EQ(Real("gamepad_set_button_threshold", {0, 1.5}), 0);
  EXPECT_NE(log.find("Button threshold is outside the accepted range"), std::string::npos) << log;
  EXPECT_EQ(Real("gamepad_get_button_threshold", {0}), 0.5);
  EXPECT_EQ(Real("gamepad_button_check", {4, 32769}), 0);
  EXPECT_EQ(Real("gamepad_button_check", {-1, 32769}), 0);
  EXPECT_EQ(Real("gamepad_is_connected", {7}), 0);
  EXPECT_STREQ(Call("gamepad_get_description", {Value_MakeReal(9)}).str, "");
  EXPECT_EQ(Real("gamepad_set_vibration", {0, 0.5, 2}), 0);
  EXPECT_EQ(Gamepad_Get(0)->vibrationRight, 1.0f);
  Real("gamepad_button_check", {0});
  EXPECT_NE(log.find("Wrong number of arguments to function or script."), std::string::npos);

  // Unplugged: lost at the next poll, values gone.
  Detach();
  Gamepad_Update();
  Deliver();
  EXPECT_EQ(g_events.back(), "75 event_type=gamepad lost pad_index=0");
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 0);
  EXPECT_EQ(Real("gamepad_button_count", {0}), 0);
  EXPECT_EQ(Real("gamepad_button_check", {0, 32769}), 0);
}

TEST_F(GamepadBuiltins, WithoutTheOptionFlagNoPadIsDetected) {
  ASSERT_TRUE(UseGameHeader(vxbuilder::GameDef{}));  // no option flags
  Attach();
  Gamepad_DetectPads();
  Gamepad_Update();
  Deliver();
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 0);
}

}  // namespace
