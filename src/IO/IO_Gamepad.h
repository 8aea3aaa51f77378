#pragma once
// Up to four gamepads over SDL's game-controller interface, in the slots of
// the standard pad: 16 buttons (d-pad up, down, left, right, start, back,
// left and right stick, left and right shoulder, left and right trigger,
// A, B, X, Y) and 4 axes (left x, left y, right x, right y; up is positive
// on the vertical axes). Pads are polled once a step from IO_StartFrame;
// a pad appearing or going raises asynchronous event 75. Detection and
// polling need option flag 4 of the data file's header.
#include <cstdint>

constexpr int GAMEPAD_SLOTS = 4;
constexpr int GAMEPAD_BUTTONS = 16;
constexpr int GAMEPAD_AXES = 4;
// Index words: with this bit an index names an axis read as a button (a
// button read as an axis); 0x2000 asks for the negative direction; 0x8000
// negates an axis.
constexpr int32_t GAMEPAD_CROSS = 0x1000;
constexpr int32_t GAMEPAD_NEGATIVE = 0x2000;
constexpr int32_t GAMEPAD_IGNORED = 0x4000;
constexpr int32_t GAMEPAD_NEGATE = 0x8000;

struct Gamepad {
  bool connected = false;
  float previousButtons[GAMEPAD_BUTTONS] = {};
  float buttons[GAMEPAD_BUTTONS] = {};
  float axes[GAMEPAD_AXES] = {};
  float previousAxes[GAMEPAD_AXES] = {};
  float threshold = 0.5f;
  float deadZone = 0.0f;
  float vibrationLeft = 0.0f, vibrationRight = 0.0f;
  char description[513] = {};
  void* controller = nullptr;  // the SDL game controller while connected
  int32_t instance = -1;       // its SDL instance id
  bool rumbling = false;       // a rumble was sent and not yet stopped

  // Stores c; a change raises event 75; a lost pad's values are zeroed.
  void SetConnected(bool c);
  void SetDescription(const char* text);
  int32_t ButtonCount() const { return connected ? GAMEPAD_BUTTONS : 0; }
  int32_t AxisCount() const { return connected ? GAMEPAD_AXES : 0; }
  void PushValues(const float* newButtons, const float* newAxes);
  bool ButtonDown(int32_t index) const;
  bool ButtonPressed(int32_t index) const;
  bool ButtonReleased(int32_t index) const;
  float ButtonValue(int32_t index) const;
  float AxisValue(int32_t index) const;
  void SetVibration(float left, float right);  // each clamped to 0..1
};

// The back end. Start makes the four pads and detects connected ones; Stop
// closes them and empties the list.
void Gamepad_Start();
void Gamepad_Stop();
bool Gamepad_Supported();  // the controller subsystem runs
int32_t Gamepad_Count();   // 4 after Start
Gamepad* Gamepad_Get(int32_t index);  // null outside the list
void Gamepad_DetectPads();  // at start and when devices come and go
void Gamepad_Update();      // once a step: values, losses, vibration
