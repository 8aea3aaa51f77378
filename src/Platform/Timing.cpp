#include "Platform/Timing.h"

#include <ctime>

namespace {
int64_t NowMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
int64_t g_start = NowMicros();
}  // namespace

void Timing_Init() { g_start = NowMicros(); }

int64_t Timing_Time() { return NowMicros() - g_start; }

void Timing_Sleep(int64_t micros) {
  if (micros <= 0) return;
  timespec ts{static_cast<time_t>(micros / 1000000), static_cast<long>((micros % 1000000) * 1000)};
  while (nanosleep(&ts, &ts) != 0) {
  }
}
