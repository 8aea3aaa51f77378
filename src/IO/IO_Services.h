#pragma once
// Services of the window to the other areas: the message pump of modal
// work and the joystick presence bits. (The instance being drawn,
// DrawnInstance, is the draw state's: Graphics/Graphics_Draw.h.)
#include <cstdint>

// Removes and dispatches every pending window message; a quit message
// clears the running flag and ends the pump.
void ProcessMessages();

// Polls joysticks 1 and 2 and keeps a connected bit for each (the window
// calls it when devices come and go).
void Joystick_CheckConnected();
// Whether joystick 1 or 2 was connected at the last check.
bool Joystick_Connected(int32_t joystick);
