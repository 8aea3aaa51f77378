#pragma once
// The debug overlay, drawn over each frame at the end of the outermost
// scene: the frame-rate readout with a bar graph of the frame's timing
// markers, a small menu opened by two hidden tap sequences, and the audio
// debug displays; its bitmap font (built-in image 15) serves the runner's
// own debug displays. It also owns the render-state save around 2D drawing
// in back-buffer pixels, which the copy of the application surface uses.
#include <cstdint>

#include "Platform/Platform_AreaState.h"
#include "Session/Session_CommandLine.h"

// DebugOverlay_Flags (Session/Session_CommandLine.h, written through
// DebugOverlay_SetFlags): 1 overlay shown, 2 readout and bar graph, 8 menu
// open, 16 audio debug display, 32 audio sync-group display. The command
// line sets it at the start of a run.
enum : int32_t {
  OVERLAY_SHOWN = 1,
  OVERLAY_READOUT = 2,
  OVERLAY_MENU = 8,
  OVERLAY_AUDIO = 16,
  OVERLAY_AUDIO_SYNC = 32,
};
struct DebugOverlayShared {
  // Overlay passes over the whole process (the glyph cache stamps with it).
  int32_t frameCount = 0;
  // Texture switches and draw calls of the current frame.
  int32_t textureSwitches = 0, drawCalls = 0;
  // Glyph height of the at sign + 2: the step of the debug displays' lines.
  float lineHeight = 15.0f;
};
extern AreaState<DebugOverlayShared, "Debug"> Debug_OverlayState;
inline constexpr const int32_t& DebugOverlay_FrameCount = Debug_OverlayState->frameCount;
inline constexpr const int32_t& DebugOverlay_TextureSwitches = Debug_OverlayState->textureSwitches;
inline constexpr const int32_t& DebugOverlay_DrawCalls = Debug_OverlayState->drawCalls;
inline constexpr const float& DebugOverlay_LineHeight = Debug_OverlayState->lineHeight;
// The last frame rate is DebugOverlay_Fps (Variable/Variable_Builtin.h):
// fps_real reads it.

// The audio's displays (Debug_Audio.cpp), drawn with the font operations
// below in modes 16 (the playing sources) and 32 (the selected sync group),
// each once the audio offers it (Audio_DebugDisplays).
void DebugOverlay_DrawAudioVoices();
void DebugOverlay_DrawAudioSyncGroup();

// Makes the font and starts the markers; the device runs it (with the hooks
// below) each time it opens.
void DebugOverlay_Init();
void DebugOverlay_ResetMarkers();
// colour: script colour with alpha on top (0xAABBGGRR); label: constant text.
void DebugOverlay_PushMarker(uint32_t colour, const char* label);
void DebugOverlay_PopMarker();
void DebugOverlay_Draw();


// The font. Colours are script colours with alpha on top, except FillRect's
// (device ARGB). Text is one line; bytes 1-31 (but tab) and above 136 draw
// nothing and advance like a space. Each returns the advance in texels.
int DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text, int32_t limit);
int DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
int DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int DebugOverlay_TextWidth(const char* text, int32_t limit);
void DebugOverlay_FillRect(float x, float y, float w, float h, uint32_t argb);
// The glyph of a byte: x, y, width, height on the image; null for bytes
// without one.
const uint8_t* DebugOverlay_Glyph(uint8_t code);

// One tap at (tx, ty) in reference pixels, as the frame's pass handles a
// left-button release: the hidden sequences, "CLOSE", "FPS" and "AUDIO".
void DebugOverlay_Tap(int32_t tx, int32_t ty);
// How far the current tap sequence has come.
int32_t DebugOverlay_TapProgress();

// Read-only view of the frame's markers (tests).
struct DebugOverlayMarker {
  int64_t start, end;
  uint32_t colour;
  const char* label;
};
int32_t DebugOverlay_MarkerCount();
const DebugOverlayMarker* DebugOverlay_Marker(int32_t index);
struct DebugOverlayStats {
  int32_t minimum, maximum, average;
};
DebugOverlayStats DebugOverlay_Stats();
// Tests only: the statistics and the frame count as at process start.
void DebugOverlay_ResetStats();

// Fills the device layer's profiler and scene hooks that are still empty with
// the profiler sections and the overlay's marker reset and pass.
void Debug_InstallGraphicsHooks();
// The text state's reset forgets the font texture (Text_SetResetCall); the next
// Init makes it.
void DebugOverlay_ForgetFont();

// At shutdown: the frame-rate statistics, on the debug console.
void DebugOverlay_PrintFpsStats();
