/*
 * Measures elapsed microseconds from a restartable origin, and sleeps.
 */
#include "Platform/Timing.h"

#include <ctime>

namespace {
int64_t NowMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
// The clock's origin: a fresh record reads the clock again.
struct State {
  int64_t start = NowMicros();
};
State s;
}  // namespace

void Timing_Init() { s = {}; }

int64_t Timing_Time() { return NowMicros() - s.start; }

void Timing_Sleep(int64_t micros) {
  if (micros <= 0) return;
  timespec ts{static_cast<time_t>(micros / 1000000), static_cast<long>((micros % 1000000) * 1000)};
  // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only
  // what is left.
  while (nanosleep(&ts, &ts) != 0) {
  }
}
