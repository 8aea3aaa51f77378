/*
 * Moves instances along their timelines and runs the moments they cross. The pass walks the room's
 * active instances, the step advances one position and picks the moments due, and each moment runs
 * its code or script under an error context that names it. Loading fills the table and preparing
 * then compiles the code units, so loading comes first. Moments may nest: each run puts its own
 * record on the stack, points the shared state at it and restores the outer one on the way out.
 */
#include "TimeLine/TimeLine_Main.h"

#include <cstdio>
#include <cstring>

#include "Base/Base_ResourceTable.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Value/Value_Error.h"
#include "Code/Code_Record.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_EventName.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_InstancePool.h"
#include "Object/Object_Main.h"
#include "Object/Object_Motion.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Class.h"

AreaState<TimeLineShared, "TimeLine"> TimeLine_Shared;

namespace {

// The moment that runs now, for the error reports.
struct RunningMoment {
  const char* timeline;
  int32_t step;
  int32_t eventDepth;  // events below this belong to the moment
};

struct State {
  ResourceTable<CTimeLine> timelines;
  RunningMoment* running = nullptr;  // the innermost moment running, on the stack
  bool operator==(const State&) const = default;
};
State s;

// A timeline's name for the messages, "" for none.
const char* NameText(int32_t index) {
  const char* name = s.timelines.SlotName(index);
  return name ? name : "";
}

bool MomentContext(ErrorContext* ctx) {
  if (!s.running) return false;
  // A moment begun at depth 1 with the depth now 2 is inside an event it started, so the event is
  // named instead of the moment.
  if (Event_Depth > s.running->eventDepth) {
    // An event the moment started: that event is the context.
    ctx->objectName = Object_Name(Event_CurrentObject);
    ctx->eventName = Event_LongName(Event_CurrentType, Event_CurrentNumber);
    ctx->action = 0;
    return true;
  }
  ctx->timelineName = s.running->timeline;
  ctx->step = s.running->step;
  return true;
}

}  // namespace

bool TimeLine_Load(const uint8_t* body, uint32_t /*size*/) {
  s.timelines.Load(
      body, ResourceTable<CTimeLine>::ChunkCount(body),
      [](uint32_t entry) {
        auto* timeline = new CTimeLine;
        timeline->LoadFromChunk(entry);
        return timeline;
      },
      [](uint32_t entry) { return DataFile_Text(DataFile_U32(entry + datafile::TMLN_NAME)); });
  return true;
}

void TimeLine_Free() { s.timelines.Clear(); }
void TimeLine_Reset() {
  TimeLine_Free();
  s = {};
  VX_OWN(TimeLine_Shared) = {};
}
int32_t TimeLine_Count() { return s.timelines.Count(); }
CTimeLine* TimeLine_Get(int32_t index) { return s.timelines.Get(index); }
bool TimeLine_Exists(int32_t index) { return s.timelines.Exists(index); }
const char* TimeLine_Name(int32_t index) { return s.timelines.Name(index); }
int32_t TimeLine_Find(const char* name) { return s.timelines.Find(name); }
int32_t TimeLine_Add() { return s.timelines.AppendNamed(new CTimeLine, "__newtimeline"); }
bool TimeLine_Delete(int32_t index) { return s.timelines.Delete(index); }

void TimeLine_Prepare() {
  for (int32_t t = 0; t < s.timelines.Count(); ++t) {
    CTimeLine* tl = s.timelines.Get(t);
    if (!tl) continue;
    const char* tlName = NameText(t);
    for (int32_t m = 0; m < tl->GetCount(); ++m) {
      const intptr_t ev = tl->GetEvent(m);
      if (TimeLine_EventIsScript(ev)) continue;
      CCode* code = reinterpret_cast<CEvent*>(ev)->m_code;
      // Units without text have nothing to compile, and those already compiled or with a native
      // event are left as they are.
      if (!code || !CCode::GetText(code) || code->m_compiled || code->m_nativeEvent) continue;
      char name[600];
      // A moment at step 30 of a timeline "door" compiles as "Timeline.door.30"; longer names are
      // cut to fit the buffer.
      std::snprintf(name, sizeof name, "Timeline.%s.%d", tlName, tl->GetTime(m));
      if (CCode::Compile(code, name)) continue;
      char text[CODE_ERROR_TEXT_SIZE];
      std::snprintf(text, sizeof text, "COMPILATION ERROR in timeline %s\n%s", tlName,
                    Code_LastError ? Code_LastError : "");
      Code_Error_Show(text, false);  // the moment stays uncompiled and runs as nothing
    }
  }
}

void TimeLine_RunMoment(CObjInstance* inst, int32_t timeline, int32_t moment) {
  CTimeLine* tl = TimeLine_Get(timeline);
  if (!tl || moment < 0 || moment >= tl->GetCount()) return;
  const intptr_t ev = tl->GetEvent(moment);
  // The step and depth are copied before anything runs, as the moment may alter its own timeline.
  // The record dies with this call, so s.running must be put back before returning.
  RunningMoment here{NameText(timeline), tl->GetTime(moment), Event_Depth};
  RunningMoment* outer = s.running;
  s.running = &here;
  Value_Error_SetContextProvider(MomentContext);
  ScriptValue result = Value_MakeUndefined();
  bool ok = true;
  if (TimeLine_EventIsScript(ev)) {
    // A script that does not exist runs as nothing and counts as success.
    if (Script_Exists(TimeLine_EventScript(ev)))
      ok = Script_Perform(TimeLine_EventScript(ev), inst, inst, 0, &result, nullptr);
  } else if (CCode* code = reinterpret_cast<CEvent*>(ev)->m_code) {
    ok = Code_Execute(inst, inst, code, &result);
  }
  ReleaseValue(&result);
  // Reported before s.running is restored, while MomentContext can still name this moment.
  if (!ok) Code_Error_Report(Code_LastError ? Code_LastError : "", false);
  s.running = outer;
  // Only the outermost run hands error reports back to the events; a nested one leaves the
  // provider in place for the moment around it.
  if (!outer) Event_InstallErrorContext();
}

void TimeLine_Step(CObjInstance* inst) {
  CTimeLine* tl = TimeLine_Get(inst->timelineIndex);
  if (!tl || !inst->timelineRunning) return;
  const int32_t timeline = inst->timelineIndex;
  const double from = inst->timelinePosition;
  const double to = from + inst->timelineSpeed;
  // Stored before the moments run, so that one of them can overwrite the position and have its
  // value kept.
  inst->timelinePosition = float(to);
  // The moments to run are taken by their steps first, so a moment that
  // changes the timeline does not change which of this step's run.
  int32_t first = -1, last = -1;
  for (int32_t m = 0; m < tl->GetCount(); ++m) {
    const double t = tl->GetTime(m);
    // From 5 at speed -2 the new position is 3: steps 5 and 4 are due, 3 waits for the next step.
    // At speed 0 the range is empty and nothing runs.
    const bool due = to >= from ? (t >= from && t < to) : (t <= from && t > to);
    if (!due) continue;
    if (first < 0) first = m;
    last = m;
  }
  if (first >= 0) {
    // Moments are sorted by step, so those due are neighbours and the first and last index
    // describe them all.
    const int32_t steps = last - first + 1;
    for (int32_t k = 0; k < steps; ++k) {
      // Checked before each moment, since the one before may have ended the instance or deleted
      // the timeline.
      if (!inst->Live()) break;
      CTimeLine* now = TimeLine_Get(timeline);
      if (!now) break;
      TimeLine_RunMoment(inst, timeline, to >= from ? first + k : last - k);
    }
  }
  // Looping, unless a moment changed the timeline or its position.
  CTimeLine* now = TimeLine_Get(inst->timelineIndex);
  // Compared after the same rounding to float as the stored value; against the double, an
  // untouched position could look changed.
  if (!now || !inst->timelineLoop || inst->timelineIndex != timeline || inst->timelinePosition != float(to)) return;
  // Strictly greater, because a moment at the new position has not run yet. With the last step at
  // 30 and speed 1, position 30 stays, the next step runs that moment, and 31 wraps to 0. Any
  // overshoot is dropped.
  if (inst->timelineSpeed > 0 && to > now->MaxTime()) inst->timelinePosition = 0;
  if (inst->timelineSpeed < 0 && to < 0) inst->timelinePosition = float(now->MaxTime());
}

void HandleTimelines() {
  if (!Run_Room || !TimeLine_AnyStarted || TimeLine_Count() == 0) return;
  const uint64_t pass = Instance_BeginPass();
  for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) {
    InstancePool_PrefetchAhead(i);
    // Instances made during this pass are left out of it.
    if (!i->Live() || Instance_MadeAfter(i, pass)) continue;
    if (i->timelineIndex >= 0) TimeLine_Step(i);
  }
}
