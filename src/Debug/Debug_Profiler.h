#pragma once
// The profiler: one call tree of timed sections per (group, id) under each
// parent, with calls and microseconds, per-frame totals and, for the remote
// debugger, a per-frame history of the tree. Sections nest; the time spent
// inside Profiler_Begin is summed as overhead and taken off every
// measurement. Two consumers: the debugger's status request
// (Profiler_WriteToBuffer) and "-profiledump FILE SECONDS" (the text table).
#include <cstdint>

#include "Base/Base_Profile.h"
#include "Platform/Platform_AreaState.h"

class IBuffer;

// The overhead of the last recorded frame, published at each frame start;
// the frame loop's pacing subtracts it.
struct ProfilerShared {
  int64_t lastOverhead = 0;
};
extern AreaState<ProfilerShared, "Debug"> Debug_ProfilerState;
inline constexpr const int64_t& Profiler_LastOverhead = Debug_ProfilerState->lastOverhead;

// The label of a named section ("HandleCollision" ...); null past the table.
const char* Profiler_SectionLabel(int id);

// One node of the call tree. Node 0 is the root (key 0).
struct ProfileNode {
  uint32_t key;  // group << 28 | id & 0x0FFFFFFF
  uint64_t calls;
  uint64_t total;  // microseconds
  int32_t firstChild;
  int32_t nextSibling;
  uint32_t frameTime;  // microseconds in this frame (cleared when its history is taken)
};
struct ProfileMarker {
  int32_t group, id, node;
  uint64_t start;  // with the frame's overhead so far taken off
};

// What the tests and the dump read of the profiler.
struct ProfilerView {
  bool initialised, enabled, paused, inFrame, history, dump;
  int32_t frameCount;
  uint64_t overhead, totalFrameTime, totalFramePeriod, totalStepTime, frameStepTime;
  int32_t nodeCount, markerCount, currentNode, historyCount;
  const ProfileNode* nodes;
  const uint32_t* historyWords;
  const char* dumpFile;  // the resolved path, or null
};
ProfilerView Profiler_View();

// dumpFile null: set up for the debugger (history on, not enabled). With a
// name: enabled at once, dumped every interval seconds of recorded frames
// and at the end of the run; the name is resolved into the save area.
void Profiler_Init(const char* dumpFile, int32_t intervalSeconds);
void Profiler_Shutdown();
void Profiler_Reset();
void Profiler_SetEnabled(bool on);
void Profiler_SetPaused(bool paused);
void Profiler_FrameStart();
void Profiler_FrameEnd();
void Profiler_Begin(int group, int id);
void Profiler_End();
inline void Profiler_EndIfEnabled() {
  if (Profiler_Sampling) Profiler_End();
}
void Profiler_BeginStep();
void Profiler_EndStep();
// The current node's child of that key, added when missing.
int32_t Profiler_FindChild(int group, int id);
void Profiler_Dump();
void Profiler_DumpAtExit();
// The debugger's payload; the profile then starts afresh (unless the answer
// is the single 0 of "nothing recorded").
void Profiler_WriteToBuffer(IBuffer* buffer);

