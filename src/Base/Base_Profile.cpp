/*
 * Defines the shared probe state and installs begin and end only as a pair.
 */
#include "Base/Base_Profile.h"

void Profiler_NoBegin(int, int) {}
void Profiler_NoEnd() {}

AreaState<BaseProfile, "Base"> Base_Profile;

void Profiler_SetProbe(void (*begin)(int group, int id), void (*end)()) {
  VX_OWN(Base_Profile).probe = begin && end ? ProfilerProbe{begin, end} : ProfilerProbe{Profiler_NoBegin, Profiler_NoEnd};
}
