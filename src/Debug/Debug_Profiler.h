#pragma once
// The profiler: one call tree of timed sections per (group, id) under each
// parent, with calls and microseconds, per-frame totals and, for the remote
// debugger, a per-frame history of the tree. Sections nest; the time spent
// inside Profiler_Begin is summed as overhead and taken off every
// measurement. Two consumers: the debugger's status request
// (Profiler_WriteToBuffer) and "-profiledump FILE SECONDS" (the text table).
#include <cstdint>

class IBuffer;

// Set while the profiler records the current frame. Callers test it before
// opening a section and again before closing one. It goes to 1 only at a
// frame start.
extern bool Profiler_Sampling;
// The overhead of the last recorded frame, published at each frame start;
// the frame loop's pacing subtracts it.
extern int64_t Profiler_LastOverhead;

// Groups: built-in functions by index, code units by code index, and the
// frame's named passes.
constexpr int PROFILER_GROUP_BUILTIN = 0;
constexpr int PROFILER_GROUP_CODE = 1;
constexpr int PROFILER_GROUP_SECTION = 6;

// Named sections (group 6); ids stay below PROFILER_SECTION_COUNT.
enum ProfilerSection {
  PROFILER_HANDLE_COLLISION = 0,
  PROFILER_COLLISION_INSTANCE = 1,
  PROFILER_COMPUTE_BOUNDING_BOX = 2,
  PROFILER_PRECISE_COLLISION = 3,
  PROFILER_HANDLE_STEP = 4,
  PROFILER_HANDLE_INSTANCE_MOVEMENT = 5,
  PROFILER_PHYSICS_WORLD_UPDATE = 6,
  PROFILER_UPDATE_ACTIVE_LISTS = 7,
  PROFILER_HANDLE_ALARM = 8,
  PROFILER_HANDLE_MOUSE = 9,
  PROFILER_HANDLE_OTHER = 10,
  PROFILER_PARTICLE_UPDATE_ALL = 11,
  PROFILER_DRAW_ROOM = 12,       // the draw of one frame of the room, all views
  PROFILER_DRAW_THE_ROOM = 13,   // the draw of the room for one view
  PROFILER_GRAPHICS_FLUSH = 14,  // a flush of the vertex batch
  PROFILER_SPRITE_DRAW = 15,
  PROFILER_SPRITE_DRAW_SIMPLE = 16,
  PROFILER_SOUND_TICK = 17,
  PROFILER_ROOM_SPEED_SYNC = 20,  // the frame loop's pacing wait
  PROFILER_DO_A_STEP = 21,
  PROFILER_START_FRAME = 25,
  PROFILER_END_FRAME = 26,
  PROFILER_SECTION_COUNT = 27,
};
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

// A named section of group 6, opened and closed only while sampling.
inline void Profiler_BeginSection(int id) {
  if (Profiler_Sampling) Profiler_Begin(PROFILER_GROUP_SECTION, id);
}
inline void Profiler_EndSection() {
  if (Profiler_Sampling) Profiler_End();
}
// A named section over a scope, closed on every way out.
class ProfilerScope {
 public:
  explicit ProfilerScope(int id) { Profiler_BeginSection(id); }
  ~ProfilerScope() { Profiler_EndSection(); }
  ProfilerScope(const ProfilerScope&) = delete;
  ProfilerScope& operator=(const ProfilerScope&) = delete;
};
