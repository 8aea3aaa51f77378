#pragma once
// The gamepad built-ins (gamepad_button_check and the rest) over the four
// pads of IO/IO_Gamepad.h. Registering them starts the gamepad back end.
void Function_Gamepad_Register();
