#pragma once
// The sound area's writable view of its shared state, for the area's own
// files only: every other file reads the state through Audio_Main.h.
#include "Sound/Audio_Main.h"

inline AudioState& AudioOwn = Audio_State.Mut<"Sound">();
