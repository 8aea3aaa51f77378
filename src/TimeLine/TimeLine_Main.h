#pragma once
// The timeline table (the TMLN chunk's timelines by index and those made at
// run time; adds append, a deleted slot stays empty), the start-up step that
// compiles their moments, and the timeline pass of a step.
#include <cstdint>

#include "Platform/Platform_AreaState.h"

class CTimeLine;
struct CObjInstance;

// Reads the TMLN chunk (checked beforehand); the CODE chunk must be loaded.
bool TimeLine_Load(const uint8_t* body, uint32_t size);
// Deletes every timeline.
void TimeLine_Free();
// The whole area back to a new process's state: every timeline deleted and
// no timeline started (the end of a run, tests' fixtures, the data-file
// fuzz target). The instances must be gone.
void TimeLine_Reset();

int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
const char* TimeLine_Name(int32_t index);  // "<undefined>" when none
CTimeLine* TimeLine_Get(int32_t index);    // null outside the table or for an empty slot
int32_t TimeLine_Find(const char* name);   // -1 when none
// A new empty timeline named "__newtimeline" with its index; the index.
int32_t TimeLine_Add();
bool TimeLine_Delete(int32_t index);

// Runs the moment's event with the instance as self and other: its code
// unit, or its script. While it runs, runtime errors name the timeline and
// the step.
void TimeLine_RunMoment(CObjInstance* inst, int32_t timeline, int32_t moment);

// Moves one instance's timeline on by one step (the timeline pass): the
// position grows by the timeline speed, and every moment whose step lies in
// [old position, new position) runs in step order (for a negative speed,
// those in (new, old] from the last back). Looping: a position past the
// last moment goes back to 0 (below 0, back to the last moment's step).
void TimeLine_Step(CObjInstance* inst);
// Whether any instance may have a running timeline: set whenever one is
// started (or instances are loaded), so that the timeline pass skips its
// walk over every instance in games that never start one.
struct TimeLineShared {
  bool anyStarted = false;
  bool operator==(const TimeLineShared&) const = default;
};
extern AreaState<TimeLineShared, "TimeLine"> TimeLine_Shared;
inline constexpr const bool& TimeLine_AnyStarted = TimeLine_Shared->anyStarted;
inline void TimeLine_NoteStarted() { TimeLine_Shared.Mut<"TimeLine">().anyStarted = true; }
