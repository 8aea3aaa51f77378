// Joysticks over SDL_Joystick. Positions are taken as the 0..65535 range
// the scripts' formulas expect: an SDL axis plus 32768.
#include "IO/IO_Joystick.h"

#include <SDL.h>

#include "IO/IO_Input.h"

namespace {

struct Sticks {
  SDL_Joystick* open[2] = {nullptr, nullptr};
  // True only after a successful start, so that Joystick_Stop gives back just the subsystem
  // reference taken here.
  bool started = false;
};
Sticks s;

// The SDL joystick behind joystick 1 or 2, fresh; null when absent.
SDL_Joystick* Stick(int32_t joystick) {
  if ((joystick != 1 && joystick != 2) || !SDL_WasInit(SDL_INIT_JOYSTICK)) return nullptr;
  const int index = joystick - 1;
  SDL_JoystickUpdate();
  SDL_Joystick*& j = s.open[index];
  // Device indices shift when a stick is unplugged: the second can become index 0. Comparing
  // instance ids notices that the cached handle belongs to another device, which is then closed
  // and reopened by index.
  if (j && (!SDL_JoystickGetAttached(j) || SDL_JoystickGetDeviceInstanceID(index) != SDL_JoystickInstanceID(j))) {
    SDL_JoystickClose(j);
    j = nullptr;
  }
  if (!j && index < SDL_NumJoysticks()) j = SDL_JoystickOpen(index);
  return j;
}

int32_t Position(SDL_Joystick* j, int axis) {
  // The missing-axis value makes Joystick_Axis give exactly 0, while an SDL axis at rest reads
  // 32768 and gives about 0.00003.
  if (!j || axis >= SDL_JoystickNumAxes(j)) return 32767;  // centred
  return int32_t(SDL_JoystickGetAxis(j, axis)) + 32768;
}

}  // namespace

void Joystick_Start() {
  if (s.started) return;
  // A failed start leaves the flag false, so a later call tries again.
  s.started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

void Joystick_Stop() {
  // Handles are closed before the subsystem goes, and the reset afterwards drops the stale
  // pointers and allows a new start.
  for (SDL_Joystick* j : s.open) {
    if (j) SDL_JoystickClose(j);
  }
  if (s.started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  s = {};
}

bool Joystick_Exists(int32_t joystick) { return Stick(joystick) != nullptr; }

const char* Joystick_Name(int32_t joystick) {
  SDL_Joystick* j = Stick(joystick);
  const char* name = j ? SDL_JoystickName(j) : nullptr;
  return name ? name : "";
}

int32_t Joystick_AxisCount(int32_t joystick) {
  SDL_Joystick* j = Stick(joystick);
  return j ? SDL_JoystickNumAxes(j) : 0;
}

int32_t Joystick_ButtonCount(int32_t joystick) {
  SDL_Joystick* j = Stick(joystick);
  return j ? SDL_JoystickNumButtons(j) : 0;
}

bool Joystick_HasPov(int32_t joystick) {
  SDL_Joystick* j = Stick(joystick);
  return j && SDL_JoystickNumHats(j) > 0;
}

double Joystick_Axis(int32_t joystick, int32_t axis) {
  SDL_Joystick* j = Stick(joystick);
  if (!j || axis < 0 || axis > 5) return 0.0;
  // The ends of the range come out as -1 for position 0 and about 1.00003 for 65535.
  return double(float(Position(j, axis))) / 32767.0 - 1.0;
}

int32_t Joystick_Pov(int32_t joystick) {
  SDL_Joystick* j = Stick(joystick);
  if (!j || SDL_JoystickNumHats(j) < 1) return -1;
  switch (SDL_JoystickGetHat(j, 0)) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 45;
    case SDL_HAT_RIGHT: return 90;
    case SDL_HAT_RIGHTDOWN: return 135;
    case SDL_HAT_DOWN: return 180;
    case SDL_HAT_LEFTDOWN: return 225;
    case SDL_HAT_LEFT: return 270;
    case SDL_HAT_LEFTUP: return 315;
    default: return -1;
  }
}

bool Joystick_Button(int32_t joystick, int32_t button) {
  if (button < 1 || button > 32) return false;
  SDL_Joystick* j = Stick(joystick);
  // Callers count buttons from 1, SDL from 0.
  return j && button <= SDL_JoystickNumButtons(j) && SDL_JoystickGetButton(j, button - 1) != 0;
}

int32_t Joystick_Direction(int32_t joystick) {
  SDL_Joystick* j = Stick(joystick);
  if (!j) return 101;
  const int32_t x = Position(j, 0), y = Position(j, 1);
  // Builds a numeric keypad key code, 97 to 105. A centred stick gives 97 + 3 + 1 = 101, keypad 5,
  // and up-left gives 97 + 6 + 0 = 103, keypad 7. Small y is up.
  const int32_t row = y < 20000 ? 6 : y <= 44000 ? 3 : 0;
  const int32_t column = x < 20000 ? 0 : x <= 44000 ? 1 : 2;
  return 97 + row + column;
}

bool Joystick_CheckButton(int32_t joystick, int32_t button) { return Joystick_Button(joystick, button); }
