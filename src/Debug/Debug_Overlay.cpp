// The overlay's frame pass, its timing markers, the frame-rate statistics
// and the render-state save. The font and the menu are in
// Debug_OverlayText.cpp.
#include "Debug/Debug_Overlay.h"

#include <climits>
#include <cstdio>

#include "Debug/Debug_Internal.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_Wire.h"
#include "Font/Font_Text.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_PixelState.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Console.h"
#include "Sound/Audio_Main.h"
#include "Variable/Variable_Builtin.h"

AreaState<DebugOverlayShared, "Debug"> Debug_OverlayState;

namespace {

DebugOverlayShared& shared = VX_OWN(Debug_OverlayState);

constexpr int32_t kMaxMarkers = 1024, kMaxDepth = 20;
constexpr float kFullScale = 66666.664f;
constexpr uint32_t kTotalColour = 0xFF000080u;  // opaque dark red, script order

struct Markers {
  DebugOverlayMarker items[kMaxMarkers];
  int32_t count = 0;
  DebugOverlayMarker* stack[kMaxDepth] = {};
  int32_t depth = 0;
  int64_t frameStart = 0;
  bool frameBegun = false;
  // The device's running counters when the frame began.
  int64_t drawCallsAtStart = 0, switchesAtStart = 0;
};

constexpr int32_t kStatsStart[3] = {INT32_MAX, INT32_MIN, 30};
struct State {
  Markers m;
  int32_t min = kStatsStart[0], max = kStatsStart[1], average = kStatsStart[2];
};
State s;


// The bars of the frame's markers, full scale one fifteenth of a second
// across the base width, and the quarter marks.
void DrawMarkerBars() {
  if (Debug_Paused) return;
  const float wb = float(Display_GetBaseWidth());
  if (s.m.count > 0) {
    auto* v = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, nullptr, 24, 6 * s.m.count));
    if (v) {
      for (int32_t i = 0; i < s.m.count; ++i) {
        const DebugOverlayMarker& m = s.m.items[i];
        const float x0 = float(m.start - s.m.frameStart) / kFullScale * wb;
        const float x1 = float(m.end - s.m.frameStart) / kFullScale * wb;
        const uint32_t c = DebugOverlay_ToARGB(m.colour);
        const float xy[6][2] = {{x0, 10}, {x1, 10}, {x1, 20}, {x1, 20}, {x0, 20}, {x0, 10}};
        for (const auto& p : xy) *v++ = Vertex24{p[0], p[1], 0.5f, c, 0, 0};
      }
    }
  }
  auto* l = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_LINELIST, nullptr, 24, 10));
  if (!l) return;
  const int32_t q = int32_t(wb) / 4;
  for (int32_t k = 0; k < 5; ++k) {
    const float x = float(k * q);
    *l++ = Vertex24{x, 8, 0.4f, 0xFFFFFFFFu, 0, 0};
    *l++ = Vertex24{x, 20, 0.4f, 0xFFFFFFFFu, 0, 0};
  }
}

}  // namespace

void DebugOverlay_Init() {
  s.m.depth = 0;
  DebugOverlay_EnsureFont();
  shared.lineHeight = float(DebugOverlay_Glyph('@')[3]) + 2.0f;
  s.m.frameBegun = false;
}

void DebugOverlay_ResetMarkers() {
  s.m.frameBegun = true;
  s.m.depth = 0;
  s.m.frameStart = Debug_Now();
  s.m.count = 0;
  s.m.drawCallsAtStart = Graphics_DrawCalls;
  s.m.switchesAtStart = Graphics_TextureSwitches;
  shared.drawCalls = shared.textureSwitches = 0;
  DebugOverlay_PushMarker(kTotalColour, "Total");
}

void DebugOverlay_PushMarker(uint32_t colour, const char* label) {
  if (!s.m.frameBegun) DebugOverlay_ResetMarkers();
  // Past either limit the push is dropped; its pop then closes the
  // enclosing marker early.
  if (s.m.count >= kMaxMarkers || s.m.depth >= kMaxDepth) return;
  DebugOverlayMarker* m = &s.m.items[s.m.count++];
  s.m.stack[s.m.depth++] = m;
  m->start = Debug_Now();
  m->end = m->start;
  m->colour = colour;
  m->label = label;
}

void DebugOverlay_PopMarker() {
  if (s.m.depth <= 0) return;
  s.m.stack[--s.m.depth]->end = Debug_Now();
}

void DebugOverlay_Draw() {
  if (!s.m.frameBegun) DebugOverlay_ResetMarkers();
  if (s.m.depth > 0) {
    // Every marker still open ends here; balanced pushes leave "Total" alone.
    const int64_t now = Debug_Now();
    while (s.m.depth > 0) s.m.stack[--s.m.depth]->end = now;
  }
  shared.drawCalls = int32_t(Graphics_DrawCalls - s.m.drawCallsAtStart);
  shared.textureSwitches = int32_t(Graphics_TextureSwitches - s.m.switchesAtStart);
  const int64_t t = s.m.items[0].end - s.m.items[0].start + Graphics_LastPresentTime;
  // A frame measured as no time at all reports 0, not a division by zero.
  const float rate = t > 0 ? 1000000.0f / float(t) : 0.0f;
  const int32_t r = int32_t(rate);
  if (shared.frameCount > 100) {
    if (r < s.min) s.min = r;
    if (r > s.max) s.max = r;
    s.average = int32_t((int64_t(s.average) + r) / 2);
  }
  ++shared.frameCount;
  DebugOverlay_HandleTaps();

  PixelState_Save();
  DebugOverlay_SetFps(rate);
  if (DebugOverlay_Flags & OVERLAY_READOUT) {
    DrawMarkerBars();
    DebugOverlay_PrintOutlined(0, 0, 0xFF000000u, 0xFFFFFFFFu, "%dfps\t\t(%d)(%d)", r, shared.textureSwitches,
                               shared.drawCalls);
  }
  if (DebugOverlay_Flags & OVERLAY_SHOWN) DebugOverlay_DrawMenu();
  if ((DebugOverlay_Flags & OVERLAY_AUDIO) && Audio_DebugDisplays.voices) DebugOverlay_DrawAudioVoices();
  if ((DebugOverlay_Flags & OVERLAY_AUDIO_SYNC) && Audio_DebugDisplays.syncGroup) DebugOverlay_DrawAudioSyncGroup();
  PixelState_Restore();
  s.m.frameBegun = false;
}

int32_t DebugOverlay_MarkerCount() { return s.m.count; }
const DebugOverlayMarker* DebugOverlay_Marker(int32_t index) {
  return index >= 0 && index < s.m.count ? &s.m.items[index] : nullptr;
}
DebugOverlayStats DebugOverlay_Stats() { return DebugOverlayStats{s.min, s.max, s.average}; }
void DebugOverlay_ResetStats() {
  s.min = kStatsStart[0];
  s.max = kStatsStart[1];
  s.average = kStatsStart[2];
  shared.frameCount = 0;
}

namespace {
void DeviceOpened() {
  Debug_InstallGraphicsHooks();
  DebugOverlay_Init();
}
// Wherever the overlay is linked in, the device starts it when it opens.
const bool g_openCallAdded = (GraphicsDevice_AddOpenCall(DeviceOpened), true);
}  // namespace

void Debug_InstallGraphicsHooks() {
  const GraphicsHooks& h = Graphics_Hooks;
  if (!h.profilerBegin)
    Graphics_SetHook(&GraphicsHooks::profilerBegin, [](int section) { Profiler_BeginSection(section); });
  if (!h.profilerEnd) Graphics_SetHook(&GraphicsHooks::profilerEnd, [](int) { Profiler_EndSection(); });
  if (!h.sceneBegun) Graphics_SetHook(&GraphicsHooks::sceneBegun, DebugOverlay_ResetMarkers);
  if (!h.sceneEnding) Graphics_SetHook(&GraphicsHooks::sceneEnding, DebugOverlay_Draw);
  if (!Text_Markers.push)
    Text_SetMarkers({[](const char* label, uint32_t colour) { DebugOverlay_PushMarker(colour, label); },
                     DebugOverlay_PopMarker});
}

void DebugOverlay_PrintFpsStats() {
  static const char kRule[] = "---------------------------------------------------------------";
  dbg_csol.Output("%s\n", kRule);
  dbg_csol.Output("minFPS, maxFPS, avgFPS\n");
  // Before any frame was timed the extremes hold their start values (the
  // largest and smallest integers): nothing was measured, so all read 0.
  if (s.min > s.max)
    dbg_csol.Output("0, 0, 0\n");
  else
    dbg_csol.Output("%d, %d, %d\n", s.min, s.max, s.average);
  dbg_csol.Output("%s\n", kRule);
}
