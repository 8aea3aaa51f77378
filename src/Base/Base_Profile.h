#pragma once
// The profiler's probes, for every area below the profiler
// (Debug/Debug_Profiler.h): the sampling flag, the named sections of a
// frame, and sections begun and ended through the functions the profiler
// registers when it starts (Profiler_Init). Off, a probe costs the flag's
// test; only a sampled frame makes the call.
#include <cstdint>

#include "Platform/Platform_AreaState.h"

// The profiler's own begin and end of a section, registered by it.
struct ProfilerProbe {
  void (*begin)(int group, int id);
  void (*end)();
};
// The probes that do nothing.
void Profiler_NoBegin(int group, int id);
void Profiler_NoEnd();

struct BaseProfile {
  // Set while the profiler records the current frame. Callers test it
  // before opening a section and again before closing one. It goes to 1
  // only at a frame start.
  bool sampling = false;
  ProfilerProbe probe = {Profiler_NoBegin, Profiler_NoEnd};
};
extern AreaState<BaseProfile, "Base"> Base_Profile;
inline constexpr const bool& Profiler_Sampling = Base_Profile->sampling;
inline constexpr const ProfilerProbe& Profiler_Probe = Base_Profile->probe;
inline void Profiler_SetSampling(bool on) { Base_Profile.Mut<"Base">().sampling = on; }
// The profiler registers its own; null (either) puts back the probes that do nothing.
void Profiler_SetProbe(void (*begin)(int group, int id), void (*end)());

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

// A named section of group 6, opened and closed only while sampling.
inline void Profiler_BeginSection(int id) {
  if (Profiler_Sampling) Profiler_Probe.begin(PROFILER_GROUP_SECTION, id);
}
inline void Profiler_EndSection() {
  if (Profiler_Sampling) Profiler_Probe.end();
}
// A named section over a scope, closed on every way out.
class ProfilerScope {
 public:
  explicit ProfilerScope(int id) { Profiler_BeginSection(id); }
  ~ProfilerScope() { Profiler_EndSection(); }
  ProfilerScope(const ProfilerScope&) = delete;
  ProfilerScope& operator=(const ProfilerScope&) = delete;
};
