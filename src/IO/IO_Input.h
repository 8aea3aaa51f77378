#pragma once
// The input state as the frame loop, room start and start-up use it. The
// input area fills these in; until then there is no input (every query
// answers 0) and the calls do nothing.
#include <cstdint>

class IniFile;

void IO_Init();   // the start-up step "IO Init"
void IO_End();    // first of the shutdown frees
void IO_StartFrame();  // the step's input snapshot
void IO_Clear();       // every key and device 0's mouse state emptied
// The 128 live pointer records copied to the step's records (before each
// frame tick).
void IO_CopyPointerRecords();
void IO_ReadVirtualButtons(IniFile* ini);
void IO_FreeAllVirtualButtons();
void IO_DrawVirtualButtons();

// The step state of keys 0..255 and of mouse buttons 1..3 of device d.
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
bool IO_MouseButtonDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
bool IO_MouseWheelUp(int32_t device);
bool IO_MouseWheelDown(int32_t device);
// The mouse position in room coordinates; false when unknown.
bool IO_MouseRoomPosition(float* x, float* y);

// Joysticks 1 and 2: the stick's direction as the numeric-keypad key code
// (97..105, 101 centred or absent) and button b (1..32).
int32_t Joystick_Direction(int32_t joystick);
bool Joystick_CheckButton(int32_t joystick, int32_t button);
