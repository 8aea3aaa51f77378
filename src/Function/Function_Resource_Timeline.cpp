// The timeline built-ins.
//
// WAITING FOR THE TIMELINE TABLE: timelines are not built yet, so no index
// names a timeline and every built-in gives the result its row lists for a
// missing timeline. The effect on an existing timeline joins each routine
// when the timeline area lands.
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Platform/Console.h"

using namespace resource_args;

namespace {

// The timeline table as far as it exists.
bool TimelineExists(int) { return false; }
const char* TimelineName(int) { return "<undefined>"; }
int TimelineAdd() { return -1; }

RESOURCE_ROUTINE(F_TimelineExists) {
  RESOURCE_NEED(1);
  Value_SetReal(result, TimelineExists(Int(args, 0)) ? 1.0 : 0.0);
}

RESOURCE_ROUTINE(F_TimelineGetName) {
  RESOURCE_NEED(1);
  Resource_SetName(result, TimelineName(Int(args, 0)));
}

RESOURCE_ROUTINE(F_TimelineAdd) { Value_SetReal(result, TimelineAdd()); }

RESOURCE_ROUTINE(F_TimelineDelete) {
  RESOURCE_NEED(1);
  Value_SetReal(result, 0.0);
  if (!TimelineExists(Int(args, 0))) return Resource_Report("Trying to delete non-existing timeline.");
}

// The changes of one timeline and its two counts: nothing, and no result,
// for a missing timeline.
template <int Args>
RESOURCE_ROUTINE(F_TimelineChange) {
  RESOURCE_NEED(Args);
  if (!TimelineExists(Int(args, 0))) return;
}

RESOURCE_ROUTINE(F_TimelineMomentAdd) {
  RESOURCE_NEED(3);
  dbg_csol.Output("timeline_moment_add :: deprecated function\n");
}

}  // namespace

void Function_Resource_RegisterTimeline() {
  static const ResourceEntry entries[] = {
      {"timeline_exists", F_TimelineExists, 1},
      {"timeline_get_name", F_TimelineGetName, 1},
      {"timeline_name", F_TimelineGetName, 1},
      {"timeline_add", F_TimelineAdd, 0},
      {"timeline_delete", F_TimelineDelete, 1},
      {"timeline_clear", F_TimelineChange<1>, 1},
      {"timeline_moment_clear", F_TimelineChange<2>, 2},
      {"timeline_moment_add_script", F_TimelineChange<3>, 3},
      {"timeline_moment_add", F_TimelineMomentAdd, 3},
      {"timeline_size", F_TimelineChange<1>, 1},
      {"timeline_max_moment", F_TimelineChange<1>, 1},
  };
  Resource_AddAll(entries);
}
