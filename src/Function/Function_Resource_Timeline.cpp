// The timeline built-ins over the timeline table and its records.
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Platform/Console.h"
#include "TimeLine/TimeLine_Class.h"
#include "TimeLine/TimeLine_Main.h"

using namespace resource_args;

namespace {

// Shared lookup for the handlers that need the timeline itself. It turns the first argument into
// an index and gives null when no such timeline exists, so each caller must test the pointer
// before using it.
CTimeLine* TimelineOf(const ScriptValue* args) {
  const int index = Int(args, 0);
  return TimeLine_Exists(index) ? TimeLine_Get(index) : nullptr;
}

BUILTIN(F_TimelineExists) {
  Value_SetReal(result, TimeLine_Exists(Int(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_TimelineGetName) {
  Resource_SetName(result, TimeLine_Name(Int(args, 0)));
}

BUILTIN(F_TimelineAdd) { Value_SetReal(result, TimeLine_Add()); }

BUILTIN(F_TimelineDelete) {
  // The 0 is set before the existence check, so a missing timeline both reports and answers 0.
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!TimeLine_Exists(index)) return Resource_Report("Trying to delete non-existing timeline.");
  Value_SetReal(result, TimeLine_Delete(index) ? 1.0 : 0.0);
}

BUILTIN(F_TimelineClear) {
  // A missing timeline is passed over silently here, unlike in timeline_delete, which reports it.
  if (CTimeLine* t = TimelineOf(args)) t->Clear();
}

BUILTIN(F_TimelineMomentClear) {
  if (CTimeLine* t = TimelineOf(args)) t->ClearMoment(Int(args, 1));
}

// The moment at the step gets the script as its event; without one, a new
// moment is made.
BUILTIN(F_TimelineMomentAddScript) {
  CTimeLine* t = TimelineOf(args);
  if (!t) return;
  const int step = Int(args, 1), script = Int(args, 2);
  // FindMoment gives a negative value when no moment sits at the step. Its result only picks the
  // branch, since both calls take the step itself.
  if (t->FindMoment(step) >= 0)
    t->SetMomentScript(step, script);
  else
    t->InsertMoment(step, script);
}

BUILTIN(F_TimelineMomentAdd) {
  dbg_csol.Output("timeline_moment_add :: deprecated function\n");
}

// The two counts give no result for a missing timeline.
BUILTIN(F_TimelineSize) {
  if (const CTimeLine* t = TimelineOf(args)) Value_SetReal(result, t->GetCount());
}

BUILTIN(F_TimelineMaxMoment) {
  if (const CTimeLine* t = TimelineOf(args)) Value_SetReal(result, t->MaxTime());
}

}  // namespace

void Function_Resource_RegisterTimeline() {
  // Handlers read their arguments without looking at argc, so a row's count must cover the highest
  // one read: timeline_moment_add_script reads arguments 0 to 2 and is listed with 3.
  static const BuiltinEntry entries[] = {
      {"timeline_exists", F_TimelineExists, 1},
      {"timeline_get_name", F_TimelineGetName, 1},
      {"timeline_name", F_TimelineGetName, 1},
      {"timeline_add", F_TimelineAdd, 0},
      {"timeline_delete", F_TimelineDelete, 1},
      {"timeline_clear", F_TimelineClear, 1},
      {"timeline_moment_clear", F_TimelineMomentClear, 2},
      {"timeline_moment_add_script", F_TimelineMomentAddScript, 3},
      {"timeline_moment_add", F_TimelineMomentAdd, 3},
      {"timeline_size", F_TimelineSize, 1},
      {"timeline_max_moment", F_TimelineMaxMoment, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}
