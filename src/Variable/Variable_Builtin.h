#pragma once
// The built-in variables of motion, bounding boxes, paths, timelines and
// physics bodies, and the global ones of input, score, frame rate, folders
// and purchases. (Identity, flags, depth, alarms and the image are the
// objects' (Object_Variables.h); rooms, views and backgrounds the rooms'.)
//
// Setters read the written value as a number, so undefined and strings
// write 0; integers are rounded to the nearest (halves to even).
#include <cstdint>

void Variable_Builtin_Register();
void Variable_Builtin_RegisterMotion();
void Variable_Builtin_RegisterGlobal();
void Variable_Builtin_RegisterPhysics();

// The score that the score variable reads and writes (and the highscore
// table enters).
extern double Run_Score;
// iap_data: the number the purchase processing stored last; -1 at start.
extern int32_t IAP_DataIndex;
// fps_real: the frame rate the debug overlay measures.
extern double DebugOverlay_Fps;
// Back to a new run's values.
void Variable_Builtin_Reset();
