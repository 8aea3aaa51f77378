#pragma once
// The debug overlay's entry points, called by the frame: the marker list
// (reset at the begin of scene, pushed and popped around the step's phases
// and text drawing), the overlay's pass at the end of the outermost scene,
// and the render-state save around 2D drawing in back-buffer pixels, which
// the copy of the application surface into the window also uses.
//
// The markers and the pass draw nothing yet; the overlay fills them in.
#include <cstdint>

// Bit 2 shows the frame-rate readout; 16 and 32 the audio displays. The
// command line sets it at the start of a run (Run/Run_CommandLine.cpp).
extern int32_t DebugOverlay_Flags;

void DebugOverlay_Init();
void DebugOverlay_ResetMarkers();
// colour: script colour with alpha on top; label: constant text.
void DebugOverlay_PushMarker(uint32_t colour, const char* label);
void DebugOverlay_PopMarker();
void DebugOverlay_Draw();

// Saves the projection and view matrices and the render states it changes,
// then sets a plain 2D state: x right and y down in back-buffer pixels from
// the top-left corner, no culling, no depth test, lighting or fog, world
// identity, alpha blending on. One set is kept; saving again overwrites it.
void DebugOverlay_SaveState();
// Puts back what SaveState saved and applies the whole render-state cache.
void DebugOverlay_RestoreState();

// Fills the device layer's profiler and scene hooks that are still empty with
// the profiler sections and the overlay's marker reset and pass.
void Debug_InstallGraphicsHooks();

// At shutdown: the frame-rate statistics of the run.
void DebugOverlay_PrintFpsStats();
