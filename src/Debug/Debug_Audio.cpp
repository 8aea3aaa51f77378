// The debug overlay's audio displays: the playing sources (mode 16) and the
// selected sync group (mode 32), from what the audio area reports of them.
#include <string>
#include <vector>

#include "Debug/Debug_Overlay.h"
#include "Platform/Platform_Window.h"
#include "Platform/Timing.h"
#include "Sound/Audio_OggSync.h"
#include "Sound/Audio_Voice.h"

namespace {

constexpr float kLine = 14.0f;

// The overlay's text colours are script colours (red in the low byte).
uint32_t Script(uint32_t argb) {
  // Swaps the red and blue bytes and leaves alpha and green in place: 0x0ff00000 becomes
  // 0x0f0000f0. Text colours pass through here, while the filled rectangles take their colour
  // unswapped.
  return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

}  // namespace

void DebugOverlay_DrawAudioVoices() {
  // Column widths are measured from runs of M, so the columns keep their spacing when the
  // overlay's font changes size.
  const float w3 = float(DebugOverlay_TextWidth("MMM", INT32_MAX));
  const float w5 = float(DebugOverlay_TextWidth("MMMMM", INT32_MAX));
  const float w8 = float(DebugOverlay_TextWidth("MMMMMMMM", INT32_MAX));
  const uint32_t outline = Script(0x0ff00000u), white = 0xffffffffu;
  std::vector<AudioDebugRow> rows;
  Audio_DebugRows(&rows);
  float y = 100.0f;
  for (const AudioDebugRow& r : rows) {
    float x = 10.0f;
    DebugOverlay_PrintOutlined(x, y, outline, white, "%d", int(r.source));
    DebugOverlay_PrintOutlined(x + w8, y, outline, white, "%d", r.buffer);
    x += 2 * w8;
    DebugOverlay_PrintOutlined(x, y, outline, white, "%d", r.processed);
    x += w3;
    DebugOverlay_PrintOutlined(x, y, outline, white, "%d", r.queued);
    x += w3;
    DebugOverlay_PrintOutlined(x, y, outline, white, "%d", r.gain65536);
    x += w5;
    DebugOverlay_PrintOutlined(x, y, outline, white, "%08x", unsigned(r.sampleOffset));
    x += w8;
    // One box for each queued buffer, 100 wide with a gap of 5, so box 2 starts 210 to the right
    // of box 0. Only box 0 gets the one-pixel marker line.
    for (int32_t j = 0; j < r.queued; ++j, x += 105.0f) {
      DebugOverlay_FillRect(x, y, 100.0f, kLine, 0xffffffffu);
      DebugOverlay_Print(x + 40.0f, y, Script(0xff0000ffu), "%d", j);
      if (j == 0) DebugOverlay_FillRect(x + r.marker, y, 1.0f, kLine, 0xff0000ffu);
    }
    y += kLine;
  }
}

void DebugOverlay_DrawAudioSyncGroup() {
  OggSyncGroup* g = Ogg_Engine->audio->SyncGroup(Ogg_Engine->audio->SyncDebugGroup());
  if (!g) return;
  std::vector<std::string> lines;
  std::vector<uint32_t> colours;
  g->DebugLines(&lines, &colours);
  const uint32_t black = 0xff000000u;
  // The first two lines have fixed places, the heading and the text over the boxes, so DebugLines
  // has to supply at least two lines with their colours.
  DebugOverlay_PrintOutlined(10.0f, 100.0f, black, Script(colours[0]), "%s", lines[0].c_str());
  const float y = 100.0f + 2 * kLine;
  float marker = 0;
  const int32_t queued = g->DebugQueued(&marker);
  for (int32_t j = 0; j < queued; ++j) {
    DebugOverlay_FillRect(10.0f + 105.0f * float(j), y, 100.0f, kLine, 0xffffffffu);
    if (j == 0) DebugOverlay_FillRect(10.0f + marker, y, 1.0f, kLine, 0xff0000ffu);
  }
  // Drawn after the boxes so that the text stays visible on top of them.
  DebugOverlay_PrintOutlined(10.0f, y, black, Script(colours[1]), "%s", lines[1].c_str());
  float at = y + 2 * kLine;
  for (size_t i = 2; i < lines.size(); ++i, at += kLine)
    DebugOverlay_PrintOutlined(10.0f, at, black, Script(colours[i]), "%s", lines[i].c_str());
  // The last two seconds of the sync threads' work across the window's width.
  const int64_t now = Timing_Time();
  const float w = float(Window_GetWidth()), h = float(Window_GetHeight()), scale = w / 1000.0f;
  for (const OggTimingRecord& r : OggTiming_Prune(now)) {
    // Dividing by 2000 maps 2,000,000 time units onto 1000 steps, and scale stretches those over
    // the window. At a width of 1280, a record that began 500,000 units ago starts at 1280 - 10 -
    // 320 = 950, and one lasting 10,000 units is 6.4 wide.
    const float x = w - 10.0f - scale * float((now - r.start) / 2000);
    DebugOverlay_FillRect(x, h - 50.0f, scale * float((r.end - r.start) / 2000), kLine, r.colour);
  }
}
