#pragma once
// The profiler's entry points. The frame's passes open their named sections
// through these; the profiler that records them comes later, so for now they
// record nothing.
#include <cstdint>

// Set while the profiler records the current frame. Callers test it before
// opening a section and again before closing one.
extern bool Profiler_Sampling;

// Group of the frame's named passes.
constexpr int PROFILER_GROUP_SECTION = 6;

// Named sections of the graphics layer (group 6).
enum ProfilerSection {
  PROFILER_PARTICLE_UPDATE_ALL = 11,  // the step's particle update
  PROFILER_DRAW_ROOM = 12,       // the draw of one frame of the room, all views
  PROFILER_DRAW_THE_ROOM = 13,   // the draw of the room for one view
  PROFILER_GRAPHICS_FLUSH = 14,  // a flush of the vertex batch
  PROFILER_SPRITE_DRAW = 15,
  PROFILER_SPRITE_DRAW_SIMPLE = 16,
  PROFILER_SOUND_TICK = 17,      // the frame's sound update
  PROFILER_START_FRAME = 25,
  PROFILER_END_FRAME = 26,
};

void Profiler_Begin(int group, int id);
void Profiler_End();

// A named section of group 6, opened and closed only while sampling.
inline void Profiler_BeginSection(int id) {
  if (Profiler_Sampling) Profiler_Begin(PROFILER_GROUP_SECTION, id);
}
inline void Profiler_EndSection() {
  if (Profiler_Sampling) Profiler_End();
}

// The frame loop's calls: the frame and its step, the dump at the end of a
// run and the shutdown.
void Profiler_FrameStart();
void Profiler_FrameEnd();
void Profiler_BeginStep();
void Profiler_EndStep();
void Profiler_DumpAtExit();
void Profiler_Shutdown();
