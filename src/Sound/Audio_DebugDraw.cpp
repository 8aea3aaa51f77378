// The voice debug display (overlay bit 16): one row per playing source,
// drawn with the debug overlay's font.
#include <vector>

#include "Debug/Debug_Overlay.h"
#include "Sound/Audio_Voice.h"

// Asks Audio_DebugRows for the rows once, then prints six numbers per source and draws one box for
// every queued buffer to their right.
void Audio_DrawDebug() {
  std::vector<AudioDebugRow> rows;
  Audio_DebugRows(&rows);
  const float w3 = float(DebugOverlay_TextWidth("MMM", 3));
  const float w5 = float(DebugOverlay_TextWidth("MMMMM", 5));
  const float w8 = float(DebugOverlay_TextWidth("MMMMMMMM", 8));
  const uint32_t outline = 0x0FF00000u, text = 0xFFFFFFFFu;
  float y = 100;
  for (const AudioDebugRow& r : rows) {
    float x = 10;
    DebugOverlay_PrintOutlined(x, y, outline, text, "%d", int(r.source));
    // The step is added while the argument is passed, so x already stands at the new column when
    // the number is printed.
    DebugOverlay_PrintOutlined(x += w8, y, outline, text, "%d", r.buffer);
    DebugOverlay_PrintOutlined(x += w8, y, outline, text, "%d", r.processed);
    DebugOverlay_PrintOutlined(x += w3, y, outline, text, "%d", r.queued);
    DebugOverlay_PrintOutlined(x += w3, y, outline, text, "%d", r.gain65536);
    DebugOverlay_PrintOutlined(x += w5, y, outline, text, "%08x", unsigned(r.sampleOffset));
    x += w8;
    // Boxes are 100 wide on a step of 105, so box 2 starts 210 after box 0.
    for (int32_t j = 0; j < r.queued; ++j, x += 105) {
      DebugOverlay_FillRect(x, y, 100, DebugOverlay_LineHeight, 0xFFFFFFFFu);
      DebugOverlay_Print(x + 40, y, 0xFF0000FFu, "%d", j);
      // Drawn after the box's fill, which would otherwise cover it.
      if (j == 0) DebugOverlay_FillRect(x + r.marker, y, 1, DebugOverlay_LineHeight, 0xFF0000FFu);
    }
    y += DebugOverlay_LineHeight;
  }
}
