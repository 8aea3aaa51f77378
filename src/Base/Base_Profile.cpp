#include "Base/Base_Profile.h"

namespace {
void NoBegin(int, int) {}
void NoEnd() {}
}  // namespace

bool Profiler_Sampling = false;
ProfilerProbe Profiler_Probe = {NoBegin, NoEnd};

void Profiler_SetProbe(void (*begin)(int group, int id), void (*end)()) {
  Profiler_Probe = begin && end ? ProfilerProbe{begin, end} : ProfilerProbe{NoBegin, NoEnd};
}
