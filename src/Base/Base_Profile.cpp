#include "Base/Base_Profile.h"

namespace {
void NoBegin(int, int) {}
void NoEnd() {}
}  // namespace

bool Profiler_Sampling = false;
ProfilerProbe Profiler_Probe = {NoBegin, NoEnd};
