#pragma once
// Instance motion: speed and direction kept together with hspeed and vspeed,
// friction and gravity, and one instance's share of the motion pass.
//
// Every motion field is single precision. Speed and direction give hspeed =
// cos(d) x speed and vspeed = -sin(d) x speed (y grows downward), with d the
// direction in radians rounded to single precision and pi the single-
// precision value; each component that lies within 0.0001 of a whole number
// becomes that number. hspeed and vspeed give speed and direction back
// (direction 0 to below 360).
#include <cstdint>

struct CObjInstance;

// pi as the system's angles use it (the single-precision value).
constexpr double MOTION_PI = 3.1415927410125732;

// A single-precision component that lies within 0.0001 of a whole number
// becomes that number (never -0).
float Motion_Snap(float value);
// direction with 360 added or taken away until it lies in 0..360, then the
// remainder after division by 360 (so -30 gives 330 and 360 gives 0).
double Motion_WrapDirection(double direction);

// The built-in setters. x and y mark the bounding box when they change;
// speed recomputes hspeed and vspeed unless it is unchanged; direction is
// wrapped, then hspeed and vspeed follow; hspeed and vspeed recompute speed
// and direction.
void Motion_SetX(CObjInstance* inst, double x);
void Motion_SetY(CObjInstance* inst, double y);
void Motion_SetSpeed(CObjInstance* inst, double speed);
void Motion_SetDirection(CObjInstance* inst, double direction);
void Motion_SetHspeed(CObjInstance* inst, double hspeed);
void Motion_SetVspeed(CObjInstance* inst, double vspeed);
// motion_add: a vector of that length along direction (degrees) added to
// hspeed and vspeed; speed and direction follow.
void Motion_Add(CObjInstance* inst, double direction, double length);

// hspeed and vspeed from speed and direction, and the reverse.
void Motion_ComputeComponents(CObjInstance* inst);
void Motion_ComputeSpeed(CObjInstance* inst);

// One instance's motion in the motion pass, in this order: friction brings
// speed toward 0, gravity adds along its direction, the path is followed
// (its end raises other event 8), then x += hspeed and y += vspeed.
void Motion_Step(CObjInstance* inst);

// Connects the instance code to path following, gives the constants the path and
// timeline names, and puts the input values back to a new run's (the score
// and the other numbers of the built-in variables go back with
// Variable_Reset); the start-up then resets the saved-game state.
void Motion_Install();
