// Start-up, the per-step snapshot, shutdown, and the connections between
// the window, the views, the device built-ins and the input state.
#include "IO/IO_Input.h"

#include <SDL.h>

#include <cstring>

#include "IO/IO_ServiceInput.h"
#include "Graphics/Graphics_View.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_InputInternal.h"
#include "IO/IO_InputState.h"
#include "IO/IO_Joystick.h"
#include "Platform/Console.h"
#include "Platform/Platform_Window.h"
#include "Session/Session_CommandLine.h"
#include "IO/IO_Services.h"

namespace {

// Live state is the side that window input reaches between steps, and step state is what one step
// works from. Both names are references into one shared input object, so a write through either is
// seen wherever that object is used.
InputLive& IO_Live = VX_OWN(IO_Input).live;
InputStep& IO_Step = VX_OWN(IO_Input).step;

void HookKeyDown(int key, bool repeat) { IO_OnKeyDown(key, repeat); }
void HookKeyUp(int key) { IO_OnKeyUp(key); }
void HookChar(unsigned unit) { IO_OnChar(unit); }
void HookMove(int x, int y) { IO_OnMouseMove(x, y); }
void HookMouseDown(int b, int x, int y) { IO_OnMouseDown(b, x, y); }
void HookMouseUp(int b, int x, int y) { IO_OnMouseUp(b, x, y); }
void HookDeviceChange() {
  Joystick_CheckConnected();
  Gamepad_DetectPads();
}

// x and y are written even when the device index is out of range, so only the return value says
// whether they can be used.
bool HookPointer(int device, int* x, int* y) {
  *x = IO_DeviceX(device);
  *y = IO_DeviceY(device);
  return IO_ValidDevice(device);
}

}  // namespace

void IO_InstallHooks() {
  Window_SetInputHook(&WindowInputHooks::keyDown, HookKeyDown);
  Window_SetInputHook(&WindowInputHooks::keyUp, HookKeyUp);
  Window_SetInputHook(&WindowInputHooks::character, HookChar);
  Window_SetInputHook(&WindowInputHooks::mouseMove, HookMove);
  Window_SetInputHook(&WindowInputHooks::mouseDown, HookMouseDown);
  Window_SetInputHook(&WindowInputHooks::mouseUp, HookMouseUp);
  Window_SetInputHook(&WindowInputHooks::wheelUp, IO_OnWheelUp);
  Window_SetInputHook(&WindowInputHooks::wheelDown, IO_OnWheelDown);
  Window_SetInputHook(&WindowInputHooks::deviceChange, HookDeviceChange);
  View_SetHook(&ViewHooks::pointer, HookPointer);
  Services_InstallInput(&IO_ServiceHooks);
}

bool IO_Init() {
  std::memset(IO_Step.pointers, 0, sizeof IO_Step.pointers);
  IO_Clear();
  IO_ResetKeyMap();
  IO_InstallHooks();
  Joystick_Start();
  IO_StopRecording();
  // A file name alone opens nothing; one of the two mode flags must be set as well.
  if (Run_Args.recordFile && *Run_Args.recordFile && (Run_Args.record || Run_Args.playback)) {
    const char* why = nullptr;
    if (Run_Args.playback) {
      // Playback wins over recording.
      if (!IO_StartPlayback(Run_Args.recordFile, &why)) {
        rel_csol.Output("Input playback: %s: %s\n", Run_Args.recordFile, why ? why : "cannot be read");
        // A failed playback stops the start-up, whereas a recording that cannot be opened is only
        // reported below and the run goes on.
        return false;
      }
    } else if (!IO_StartRecording(Run_Args.recordFile, &why)) {
      rel_csol.Output("Input recording: %s: %s\n", Run_Args.recordFile, why ? why : "cannot be written");
    }
  }
  IO_CreateVirtualButtons();
  return true;
}

void IO_End() {
  Gamepad_Stop();
  IO_StopRecording();
  IO_DestroyVirtualButtons();
  Joystick_Stop();
}

void IO_Clear() { IO_ClearAll(); }

void IO_CopyPointerRecords() { std::memcpy(IO_Step.pointers, IO_Live.pointers, sizeof IO_Step.pointers); }

namespace {
// The recording is over: live input takes over from here, and what the
// window wrote while the recording played is stale.
void EndPlayback() {
  IO_StopRecording();
  IO_ResumeLive();
  dbg_csol.Output("Input playback ended; live input resumes\n");
}
}  // namespace

// Flags from the previous step are cleared first, then the step is filled from exactly one source:
// the recording or the live devices.
void IO_StartFrame() {
  IO_ClearStepFlags();
  bool replayed = false;
  if (IO_PlayingBack()) {
    replayed = IO_ReadRecordedStep();
    // On the last recorded step the read succeeds and playback also finishes, so that step keeps
    // its recorded input and live input starts with the next one. If the read fails, replayed
    // stays false and this same step takes the live snapshot.
    if (!replayed || IO_PlaybackFinished()) EndPlayback();
  }
  if (!replayed) {
    IO_TakeSnapshot();
    Gamepad_Update();
    IO_UpdateVirtualButtons();
  }
  // Written last, so the record includes what the gamepad and virtual-button updates did to the
  // step.
  if (IO_Recording()) IO_WriteRecordedStep();
}

bool IO_MouseRoomPosition(float* x, float* y) {
  Window_GetMouseRoomPos(0, x, y);
  return true;
}

void IO_DeviceRoomPosition(int32_t device, float* x, float* y) { Window_GetMouseRoomPos(device, x, y); }

// ---- Test input ------------------------------------------------------------------------------------

void IO_InjectKey(int32_t key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(Window_ScancodeForKey(key));
  e.key.keysym.mod = KMOD_NUM;
  // A second press without a release between counts as a repeat, judged by the live key table; the
  // key is range-checked before it indexes that table.
  e.key.repeat = down && IO_ValidKey(key) && IO_Live.keyDown[key] ? 1 : 0;
  if (e.key.keysym.scancode != SDL_SCANCODE_UNKNOWN) Window_HandleEvent(e);
}

void IO_InjectText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL hands text over in pieces of at most 31 bytes, whole characters each.
  const char* at = utf8 ? utf8 : "";
  while (*at) {
    size_t n = 0;
    while (at[n]) {
      size_t len = 1;
      while (at[n + len] && (static_cast<unsigned char>(at[n + len]) & 0xC0) == 0x80) ++len;
      // One byte is kept for the terminator. Twenty two-byte characters (40 bytes) go out as 30
      // bytes, since a sixteenth would make 32, and then 10.
      if (n + len > sizeof e.text.text - 1) break;
      n += len;
    }
    // Reached when a malformed run of continuation bytes exceeds one event; stopping here prevents
    // an endless loop.
    if (n == 0) break;
    std::memset(e.text.text, 0, sizeof e.text.text);
    std::memcpy(e.text.text, at, n);
    Window_HandleEvent(e);
    at += n;
  }
}

void IO_InjectMouseMove(int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  Window_HandleEvent(e);
}

void IO_InjectMouseButton(int32_t button, bool down) {
  static const Uint8 kSdl[] = {0, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  if (!IO_ValidButton(button)) return;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  // SDL numbers the middle button 2 and the right one 3, the reverse of the numbering here, hence
  // the table.
  e.button.button = kSdl[button];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // The click lands at the live pointer position, so inject a move first to click elsewhere.
  e.button.x = IO_Live.x;
  e.button.y = IO_Live.y;
  Window_HandleEvent(e);
}

void IO_InjectWheel(int32_t delta) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = delta;
  Window_HandleEvent(e);
}
