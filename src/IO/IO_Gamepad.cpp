// Gamepads: the pad's value tests, and the back end over SDL_GameController
// that fills the four pads.
#include "IO/IO_Gamepad.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "IO/IO_Async.h"
#include "Platform/Console.h"
#include "Platform/Platform_Window.h"
#include "Data/Data_Header.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

constexpr uint64_t OPTION_GAMEPADS = 4;

struct Backend {
  Gamepad pads[GAMEPAD_SLOTS];
  int32_t count = 0;
  bool started = false;  // the subsystem runs
};
Backend s;

// Finds the pad by address, not by content; SetConnected reports the result as the event's pad
// index, -1 for a pad outside the list.
int32_t IndexOf(const Gamepad* pad) {
  for (int32_t i = 0; i < s.count; ++i)
    if (&s.pads[i] == pad) return i;
  return -1;
}

// The value an axis gives as a button in one direction.
float Directed(float v, bool negative, float deadZone) {
  // Both tests are strict, so a value exactly on the dead zone reads 0. With a dead zone of 0.2,
  // -0.5 reads 0.5 in the negative direction and 0 in the positive one; unlike in AxisValue, the
  // remainder is not stretched.
  if (negative) return v < -deadZone ? std::fabs(v) : 0.0f;
  return v > deadZone ? v : 0.0f;
}

bool Enabled() { return s.started && (Run_OptionFlags & OPTION_GAMEPADS) != 0; }

void Close(Gamepad& pad) {
  if (pad.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
  pad.controller = nullptr;
  // Without this, Held would go on matching the id of a closed controller.
  pad.instance = -1;
}

// SetConnected comes last, so the controller is already closed and the description empty when the
// loss event is created.
void Lose(Gamepad& pad) {
  pad.SetDescription("");
  Close(pad);
  pad.SetConnected(false);
}

float Trigger(SDL_GameController* c, SDL_GameControllerAxis axis) {
  // SDL gives 0..32767; the pad's byte 0..255 over 256.
  const int v = SDL_GameControllerGetAxis(c, axis);
  // Rounds to the nearest byte: 16384 gives 128, which reads 0.5, and a full 32767 gives 255,
  // which reads 0.99609375. A trigger therefore never reaches 1, and a threshold of 1 would never
  // be met by it.
  const int byte = v <= 0 ? 0 : (v * 255 + 16383) / 32767;
  return static_cast<float>(byte * (1.0 / 256.0));
}

float Stick(SDL_GameController* c, SDL_GameControllerAxis axis, bool flip) {
  int v = SDL_GameControllerGetAxis(c, axis);
  // Plain negation of -32768 would give 32768, one more than the positive end of SDL's range, so
  // it is held at 32767.
  if (flip) v = v == -32768 ? 32767 : -v;  // SDL's y grows downwards
  return static_cast<float>(v * (1.0 / 32768.0));
}

// Uses the controller without testing it; Gamepad_Update calls this only for a pad whose
// controller is open and attached.
void Read(Gamepad& pad) {
  auto* c = static_cast<SDL_GameController*>(pad.controller);
  // The position in this table is the pad's button index. Entries 10 and 11 are the triggers,
  // which SDL reports as axes; they read 0 in the loop and are filled in after it.
  static const SDL_GameControllerButton kButtons[GAMEPAD_BUTTONS] = {
      SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT,   SDL_CONTROLLER_BUTTON_START,         SDL_CONTROLLER_BUTTON_BACK,
      SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK,    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
      SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,      SDL_CONTROLLER_BUTTON_INVALID,
      SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y};
  float buttons[GAMEPAD_BUTTONS];
  for (int i = 0; i < GAMEPAD_BUTTONS; ++i)
    buttons[i] = kButtons[i] != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(c, kButtons[i]) ? 1.0f : 0.0f;
  buttons[10] = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  buttons[11] = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  const float axes[GAMEPAD_AXES] = {Stick(c, SDL_CONTROLLER_AXIS_LEFTX, false), Stick(c, SDL_CONTROLLER_AXIS_LEFTY, true),
                                    Stick(c, SDL_CONTROLLER_AXIS_RIGHTX, false), Stick(c, SDL_CONTROLLER_AXIS_RIGHTY, true)};
  pad.PushValues(buttons, axes);
  // Sent every step while it lasts, and once more at 0 to stop it.
  if (pad.vibrationLeft > 0 || pad.vibrationRight > 0 || pad.rumbling) {
    // Each call lasts 250 ms, so a steady vibration depends on being sent again before that runs
    // out, and it ends by itself if updates stop. The casts rely on SetVibration's clamp: 0.5
    // becomes 32767.
    SDL_GameControllerRumble(c, Uint16(pad.vibrationLeft * 65535.0f), Uint16(pad.vibrationRight * 65535.0f), 250);
    // Turns false once the zero has been sent, so an idle pad gets no further calls.
    pad.rumbling = pad.vibrationLeft > 0 || pad.vibrationRight > 0;
  }
}

// Compares instance ids because SDL's device indices shift as devices come and go, while an
// instance id stays with the opened device.
bool Held(SDL_JoystickID id) {
  for (int32_t i = 0; i < s.count; ++i)
    if (s.pads[i].controller && s.pads[i].instance == id) return true;
  return false;
}

}  // namespace

// ---- The pad -------------------------------------------------------------------------------------

void Gamepad::SetConnected(bool c) {
  // Taken before the new state is stored, so a call that repeats the current state raises no
  // event.
  const bool changed = c != connected;
  connected = c;
  if (changed) {
    const int32_t map = DsMap_CreateWithValues(2, "event_type", 0.0, c ? "gamepad discovered" : "gamepad lost",
                                               "pad_index", static_cast<double>(IndexOf(this)),
                                               static_cast<const char*>(nullptr));
    Async_CreateEventWithMap(map, ASYNC_EVENT_SYSTEM);
  }
  if (!c) {
    // The previous values go too, so a pad that comes back in this slot starts from rest. Axes
    // read as buttons are not checked against the connection, and for a lost pad these zeros are
    // what they return.
    std::memset(buttons, 0, sizeof buttons);
    std::memset(previousButtons, 0, sizeof previousButtons);
    std::memset(axes, 0, sizeof axes);
    std::memset(previousAxes, 0, sizeof previousAxes);
  }
}

void Gamepad::SetDescription(const char* text) {
  if (!text) text = "";
  // Compares the 512 characters the buffer can hold, so a longer name that was already cut to fit
  // counts as unchanged.
  if (std::strncmp(description, text, sizeof description - 1) == 0) return;
  std::snprintf(description, sizeof description, "%s", text);
}

// The old values must move before the new ones arrive, since pressed and released are judged by
// comparing exactly these two sets. The arrays passed in must hold 16 buttons and 4 axes.
void Gamepad::PushValues(const float* newButtons, const float* newAxes) {
  std::memcpy(previousButtons, buttons, sizeof buttons);
  std::memcpy(previousAxes, axes, sizeof axes);
  std::memcpy(buttons, newButtons, sizeof buttons);
  std::memcpy(axes, newAxes, sizeof axes);
}

namespace {
// The current and previous value of a button index (an axis read as a
// button through the dead zone); false for an index outside the pad.
bool ButtonValues(const Gamepad& p, int32_t index, float* current, float* previous) {
  // Has to come before the bit tests, because a negative number such as -1 has the flag bits set
  // as well.
  if (index < 0) return false;
  if (index & GAMEPAD_CROSS) {
    const bool negative = (index & GAMEPAD_NEGATIVE) != 0;
    // For example, 0x3001 leaves 1, the left y axis in its negative direction. The 0x8000 bit is
    // not removed, so an index carrying it fails the range test below.
    const int32_t a = index & ~(GAMEPAD_CROSS | GAMEPAD_NEGATIVE | GAMEPAD_IGNORED);
    if (a >= GAMEPAD_AXES) return false;
    *current = Directed(p.axes[a], negative, p.deadZone);
    *previous = Directed(p.previousAxes[a], negative, p.deadZone);
    return true;
  }
  // ButtonCount is 0 while the pad is not connected, which rejects every plain index.
  if (index >= p.ButtonCount()) return false;
  *current = p.buttons[index];
  *previous = p.previousButtons[index];
  return true;
}
}  // namespace

bool Gamepad::ButtonDown(int32_t index) const {
  float c, p;
  return ButtonValues(*this, index, &c, &p) && c >= threshold;
}
bool Gamepad::ButtonPressed(int32_t index) const {
  float c, p;
  // A press needs a crossing between two updates: at a threshold of 0.5, going from 0.4 to 0.5
  // counts, and staying at 0.5 afterwards does not.
  return ButtonValues(*this, index, &c, &p) && c >= threshold && threshold > p;
}
bool Gamepad::ButtonReleased(int32_t index) const {
  float c, p;
  // The mirror of ButtonPressed: a value equal to the threshold still counts as held, so 0.5 to
  // 0.4 is a release.
  return ButtonValues(*this, index, &c, &p) && c < threshold && threshold <= p;
}
float Gamepad::ButtonValue(int32_t index) const {
  float c, p;
  return ButtonValues(*this, index, &c, &p) ? c : 0.0f;
}

float Gamepad::AxisValue(int32_t index) const {
  if (index < 0) return 0.0f;
  if (index & GAMEPAD_CROSS) {
    const int32_t b = index & ~GAMEPAD_CROSS;
    // A button read as an axis skips the dead zone: 0x100A gives the left trigger's value as
    // stored.
    return b < GAMEPAD_BUTTONS ? buttons[b] : 0.0f;
  }
  float sign = 1.0f;
  if (index & GAMEPAD_NEGATE) {
    sign = -1.0f;
    // The bit must go before the range test, so that 0x8002 means axis 2 negated and not an index
    // beyond the pad.
    index &= ~GAMEPAD_NEGATE;
  }
  if (index >= AxisCount()) return 0.0f;
  float v = axes[index];
  const float d = deadZone;
  // What lies beyond the dead zone is stretched back over the whole range, so the value rises from
  // 0 at the edge without a jump. With a dead zone of 0.2, 0.6 becomes 0.4 / 0.8 = 0.5, and -0.6
  // becomes -0.5.
  if (d > 0) {
    if (std::fabs(v) < d) return 0.0f;
    // A dead zone of 1 leaves only full deflection, which reads full (the
    // stretch's limit) rather than 0 / 0.
    v = d < 1.0f ? std::copysign((std::fabs(v) - d) / (1.0f - d), v) : std::copysign(1.0f, v);
  }
  return sign * v;
}

void Gamepad::SetVibration(float left, float right) {
  vibrationLeft = std::fmin(1.0f, std::fmax(0.0f, left));
  vibrationRight = std::fmin(1.0f, std::fmax(0.0f, right));
  if (std::isnan(left)) vibrationLeft = 0;
  if (std::isnan(right)) vibrationRight = 0;
}

// ---- The back end -------------------------------------------------------------------------------

void Gamepad_Start() {
  // The driver's load ahead first: it starts the subsystem on its worker,
  // and no SDL call of this thread (closing the pads of an earlier start,
  // giving back its hold) may run beside that.
  Window_AwaitDriver();
  // Gives back the hold of an earlier start, so that repeated starts do not pile up subsystem
  // references.
  Gamepad_Stop();
  s.started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Set even when the subsystem failed to start: the four pads can still be fetched and simply
  // read as not connected.
  s.count = GAMEPAD_SLOTS;
  for (Gamepad& p : s.pads) {
    p = Gamepad{};
    dbg_csol.Output("GAMEPAD: %d axis values (last) at 0x%llx\n", GAMEPAD_AXES,
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p.previousAxes)));
  }
  Gamepad_DetectPads();
}

void Gamepad_Stop() {
  // Controllers are closed while the subsystem still runs. Clearing the state afterwards resets
  // started, so a second stop does not quit the subsystem again.
  for (Gamepad& p : s.pads) Close(p);
  if (s.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s = {};
}

bool Gamepad_Supported() { return s.started; }
int32_t Gamepad_Count() { return s.count; }
Gamepad* Gamepad_Get(int32_t index) { return index >= 0 && index < s.count ? &s.pads[index] : nullptr; }

void Gamepad_DetectPads() {
  if (!Enabled()) return;
  for (int32_t i = 0; i < s.count; ++i) {
    Gamepad& p = s.pads[i];
    // Losses are handled before new devices are looked at, so a slot given up here can be filled
    // in the same call.
    if (p.connected && !(p.controller && SDL_GameControllerGetAttached(static_cast<SDL_GameController*>(p.controller))))
      Lose(p);
  }
  const int devices = SDL_NumJoysticks();
  for (int d = 0; d < devices; ++d) {
    if (!SDL_IsGameController(d) || Held(SDL_JoystickGetDeviceInstanceID(d))) continue;
    Gamepad* slot = nullptr;
    for (int32_t i = 0; i < s.count && !slot; ++i)
      if (!s.pads[i].connected) slot = &s.pads[i];
    // With all four slots taken, the remaining devices are left unopened.
    if (!slot) break;
    SDL_GameController* c = SDL_GameControllerOpen(d);
    if (!c) continue;
    slot->controller = c;
    // Both fields are set before SetConnected announces the pad, and Held relies on them to skip
    // this device on the next detection.
    slot->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    slot->SetConnected(true);
    const char* name = SDL_GameControllerName(c);
    if (name) slot->SetDescription(name);
  }
}

void Gamepad_Update() {
  if (!Enabled()) return;
  // Refreshes SDL's own state first; the attachment test and the reads below work from it.
  SDL_GameControllerUpdate();
  for (int32_t i = 0; i < s.count; ++i) {
    Gamepad& p = s.pads[i];
    if (!p.connected) continue;
    if (!p.controller || !SDL_GameControllerGetAttached(static_cast<SDL_GameController*>(p.controller))) {
      Lose(p);
      continue;
    }
    Read(p);
  }
}
