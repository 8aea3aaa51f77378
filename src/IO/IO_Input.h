#pragma once
// The input area as the frame loop, room start, start-up and tests use it:
// the per-step snapshot, recording and playback, virtual buttons, the room
// position of the pointer and the hooks that connect the window. The state
// itself and its accessors are in IO_InputState.h.
#include <cstdint>

class IniFile;

// The start-up step "IO Init": clears the state, connects the window's
// input, opens the "-record" or "-playback" file of the command line and
// makes the virtual-button table. False (after a message on the user
// console) when a playback file is damaged or not a recording: the run does
// not start.
bool IO_Init();
void IO_End();         // first of the shutdown frees
void IO_StartFrame();  // the step's input snapshot (or its recorded step)
void IO_Clear();       // every key and device 0's mouse state emptied
// The 128 live pointer records copied to the step's records (before each
// frame tick).
void IO_CopyPointerRecords();
// Points the window's input receivers, the views' pointer and the device
// built-ins at this input state.
void IO_InstallHooks();

// ---- Recording and playback --------------------------------------------------------------
// One record per step; see docs/input-recording.md for the file. Open for
// playback checks the whole file first and refuses (false, message in
// *why, a static text) a damaged or foreign one.
bool IO_StartRecording(const char* path, const char** why);
bool IO_StartPlayback(const char* path, const char** why);
void IO_StopRecording();  // closes either
bool IO_Recording();
bool IO_PlayingBack();

// ---- Virtual buttons ------------------------------------------------------------------------
void IO_CreateVirtualButtons();   // 128 empty slots, unless made already
void IO_DestroyVirtualButtons();
int IO_FindFreeVirtualButton();   // -1 when full or not made
void IO_FreeVirtualButton(int slot);
void IO_ReadVirtualButtons(IniFile* ini);
void IO_FreeAllVirtualButtons();
void IO_UpdateVirtualButtons();
void IO_DrawVirtualButtons();

// ---- Pointer ---------------------------------------------------------------------------------
// The mouse (device 0) in room coordinates through the views; false when
// unknown.
bool IO_MouseRoomPosition(float* x, float* y);
void IO_DeviceRoomPosition(int32_t device, float* x, float* y);

// ---- Driving input from tests -------------------------------------------------------------
// Each builds the SDL event the window would receive and hands it to the
// window's event handler at once (pushing the same events with
// SDL_PushEvent and letting the frame loop's pump deliver them works too).
// The next IO_StartFrame takes them into the step.
void IO_InjectKey(int32_t key, bool down);  // a virtual-key code; 16/17/18 press the left key
void IO_InjectText(const char* utf8);       // typed text
void IO_InjectMouseMove(int32_t x, int32_t y);  // window client coordinates
void IO_InjectMouseButton(int32_t button, bool down);  // 1 left, 2 right, 3 middle
void IO_InjectWheel(int32_t delta);  // above 0 up, below 0 down

// Joysticks 1 and 2: the stick's direction as the numeric-keypad key code
// (97..105, 101 centred or absent) and button b (1..32).
int32_t Joystick_Direction(int32_t joystick);
bool Joystick_CheckButton(int32_t joystick, int32_t button);
