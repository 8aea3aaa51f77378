/*
 * Defines functions that return at once without effect and a pause flag that starts out false.
 */
#include "Debug/Debug_Main.h"

bool Debug_Paused = false;

void Profiler_FrameStart() {}
void Profiler_FrameEnd() {}
void Profiler_BeginStep() {}
void Profiler_EndStep() {}
void Profiler_DumpAtExit() {}
void Profiler_Shutdown() {}
void Debug_Poll() {}
void DebugOverlay_PrintFpsStats() {}

void VM_Init() {}
void VM_FreeInstanceList() {}
