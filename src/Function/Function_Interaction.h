#pragma once
// The keyboard, mouse and joystick built-ins (keyboard_check, mouse_clear,
// joystick_xpos and the rest) and the mouse_x and mouse_y variables. They
// read and write the step state of the input area (IO/IO_InputState.h);
// the direct key test, the generated key messages and Num Lock go to the
// window, the joysticks are read at the moment of the call.
void Function_Interaction_Register();
void Function_Interaction_RegisterVariables();
