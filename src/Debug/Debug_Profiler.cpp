#include "Debug/Debug_Profiler.h"

bool Profiler_Sampling = false;

// The call tree, its totals and the dump fill these in.
void Profiler_Begin(int, int) {}
void Profiler_End() {}
