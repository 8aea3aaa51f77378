#pragma once
// Joysticks 1 and 2 over SDL's joystick interface, read at the moment of
// each call (no per-step state): the built-ins of the joystick family and
// the joystick event pass use them. Joystick 1 is SDL's first device,
// joystick 2 its second; an absent joystick answers the defaults.
#include <cstdint>

void Joystick_Start();  // the joystick subsystem, for the run
void Joystick_Stop();

bool Joystick_Exists(int32_t joystick);
const char* Joystick_Name(int32_t joystick);  // "" when absent
int32_t Joystick_AxisCount(int32_t joystick);
int32_t Joystick_ButtonCount(int32_t joystick);
bool Joystick_HasPov(int32_t joystick);
// Axis 0..5 (x, y, z, r, u, v) as position / 32767 - 1 for a position
// 0..65535; 0 when absent.
double Joystick_Axis(int32_t joystick, int32_t axis);
// The hat's angle in degrees (0 up, 90 right), -1 centred or absent.
int32_t Joystick_Pov(int32_t joystick);
// Button 1..32.
bool Joystick_Button(int32_t joystick, int32_t button);
