// The input state: empty until the input area is built.
#include "IO/IO_Input.h"

void IO_Init() {}
void IO_End() {}
void IO_StartFrame() {}
void IO_Clear() {}
void IO_CopyPointerRecords() {}
void IO_ReadVirtualButtons(IniFile*) {}
void IO_FreeAllVirtualButtons() {}
void IO_DrawVirtualButtons() {}

bool IO_KeyDown(int32_t) { return false; }
bool IO_KeyPressed(int32_t) { return false; }
bool IO_KeyReleased(int32_t) { return false; }
bool IO_MouseButtonDown(int32_t, int32_t) { return false; }
bool IO_MouseButtonPressed(int32_t, int32_t) { return false; }
bool IO_MouseButtonReleased(int32_t, int32_t) { return false; }
bool IO_MouseWheelUp(int32_t) { return false; }
bool IO_MouseWheelDown(int32_t) { return false; }
bool IO_MouseRoomPosition(float*, float*) { return false; }

int32_t Joystick_Direction(int32_t) { return 101; }
bool Joystick_CheckButton(int32_t, int32_t) { return false; }
