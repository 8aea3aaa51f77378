#pragma once
#include <cstdint>
// Microseconds since the timer started, from a monotonic clock.
int64_t Timing_Time();
// Restarts the count from now (called by the pre-initialisation).
void Timing_Init();
// Sleeps the calling thread for the given microseconds (<= 0 returns at once).
void Timing_Sleep(int64_t micros);
