#pragma once
// The keyboard and mouse state: a live copy that the window writes as
// messages arrive, and a step copy taken at the start of each step that the
// passes and built-ins read, so a whole step sees one fixed picture. Key
// codes are Windows virtual-key codes 0..255; mouse buttons 1 left, 2 right,
// 3 middle on devices 0..9 (the window feeds device 0). Codes, buttons and
// devices out of range are ignored by writers and read as 0.
//
// Tests may drive input through the window-side calls below exactly as the
// window does (or push SDL events and let the pump deliver them); see
// IO_Input.h for the text and step helpers.
#include <cstdint>

// ---- Window side (live state) -----------------------------------------------------------
// repeat: the key was already down (auto-repeat): pressed is not set again.
void IO_OnKeyDown(int32_t code, bool repeat);
void IO_OnKeyUp(int32_t code);
// One UTF-16 unit of typed text; 8 deletes, other codes below 32 add nothing.
void IO_OnChar(uint32_t unit);
void IO_OnMouseMove(int32_t x, int32_t y);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnWheelUp();
void IO_OnWheelDown();
// Key-downs and button-downs the live state has seen (waiting built-ins
// compare them).
uint32_t IO_LiveKeyDownCount();
uint32_t IO_LiveButtonDownCount();

// ---- Step side -------------------------------------------------------------------------------
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);  // 0..255, step copy only
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);  // both copies; the live current key becomes 0
// The last character typed: its UTF-16 unit, or the whole character when
// it was the second half of a pair that ends the text (U+FFFD for a half).
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t code);  // stored as one UTF-16 unit
// The typed text as UTF-8 (surrogate pairs joined); never null, valid until
// the next call.
const char* IO_GetKeyboardString();
// At most 1024 UTF-16 units; both copies.
void IO_SetKeyboardString(const char* text);

bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
// keyboard_check and its pressed and released forms: 0 true when no key has
// the flag, 1 when any has it, 2..255 that key, anything else false.
enum KeyFlag { KEY_DOWN = 0, KEY_PRESSED = 1, KEY_RELEASED = 2 };
bool IO_KeyCheck(KeyFlag which, int32_t key);
inline bool IO_KeyboardCheck(int32_t key) { return IO_KeyCheck(KEY_DOWN, key); }
void IO_ClearKey(int32_t key);  // both copies
void IO_ClearKeys();

int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t button, int32_t device);
int32_t IO_GetLastButton(int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
// The device's last button reads 0 (mouse_wait's start: the next press is new).
void IO_ForgetLastButton(int32_t device);
bool IO_MouseButtonDown(int32_t button, int32_t device);
bool IO_MouseButtonPressed(int32_t button, int32_t device);
bool IO_MouseButtonReleased(int32_t button, int32_t device);
// -1 any of 1..3 has the flag, 0 none has it, 1..3 that button.
bool IO_MouseCheck(KeyFlag which, int32_t button, int32_t device);
bool IO_MouseWheelUp(int32_t device);
bool IO_MouseWheelDown(int32_t device);
void IO_ClearMouseButton(int32_t button, int32_t device);  // device 0 also live
// The device's pointer in window client coordinates (step copy).
int32_t IO_DeviceX(int32_t device);
int32_t IO_DeviceY(int32_t device);

// Key map: an incoming code k of 0..255 is recorded as its entry.
int32_t IO_MapKey(int32_t key);  // others give themselves
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();

// Every keyboard and device-0 mouse field of both copies emptied.
void IO_ClearAll();
// Back to a new run's state (both copies, devices, pointers, key map).
void IO_ResetInputState();

class IBuffer;
// The virtual-button table in a saved game: the marker 851, the count, then
// every slot's fields (typed writes). Restore reads it back and answers
// whether the marker matched (nothing changes when it did not).
void IO_SaveVirtualButtons(IBuffer* buffer);
bool IO_RestoreVirtualButtons(IBuffer* buffer);
