/*
 * Passes the end of the window's message pump on to the running flag, and answers joystick
 * questions from two bits that change only when Joystick_CheckConnected runs.
 */
#include "IO/IO_Services.h"

#include <SDL.h>

#include "Platform/Platform_Window.h"
#include "Session/Session_State.h"

namespace {
struct State {
  uint32_t connected = 0;  // bit 0 joystick 1, bit 1 joystick 2
};
State s;
}  // namespace

void ProcessMessages() {
  if (!Window_ProcessMessages()) Run_SetRunning(false);
}

void Joystick_CheckConnected() {
  s = {};
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  const int count = SDL_NumJoysticks();
  for (int j = 0; j < 2 && j < count; ++j) s.connected |= 1u << j;
}

// The range test comes first, as joystick 0 would shift by -1.
bool Joystick_Connected(int32_t joystick) {
  return joystick >= 1 && joystick <= 2 && (s.connected & (1u << (joystick - 1))) != 0;
}
