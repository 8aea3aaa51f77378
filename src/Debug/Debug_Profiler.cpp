#include "Debug/Debug_Profiler.h"

bool Profiler_Sampling = false;

// The call tree, its totals and the dump fill these in.
void Profiler_Begin(int, int) {}
void Profiler_End() {}
void Profiler_FrameStart() {}
void Profiler_FrameEnd() {}
void Profiler_BeginStep() {}
void Profiler_EndStep() {}
void Profiler_DumpAtExit() {}
void Profiler_Shutdown() {}
