// The overlay's bitmap font (built-in image 15 and its glyph table), its
// print operations, the menu and the hidden tap sequences that open it.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Debug/Debug_Internal.h"
#include "Debug/Debug_Overlay.h"
#include "Font/Font_Text.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "IO/IO_InputState.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Data/Data_Header.h"

namespace {

// Draws the debug overlay's text and menu as quads and turns taps into changes of the overlay's
// flags. The print operations format into a stack buffer and hand it to DebugOverlay_DrawText,
// which creates the font on demand and moves its pen with Advance, the same step
// DebugOverlay_TextWidth measures with. DebugOverlay_HandleTaps scales a released click and passes
// it to DebugOverlay_Tap, which checks it against a tap sequence or the menu's labels. The font
// and the sequence progress share one State, and the text state's reset call drops the font.
constexpr int kFontImage = 15, kFontWidth = 256, kFontHeight = 128;
constexpr int kFirstCode = 32, kLastCode = 136;
constexpr int32_t kFormatSize = 2048;
struct State {
  GraphicsTexture* font = nullptr;
  int fontIndex = -1;
  // One counter serves both sequences, because a tap is matched against at most one of them and a
  // finished sequence sets it back to 0.
  int32_t progress = 0;  // of the tap sequence under way
};
State s;

// Each entry: low byte column, second byte row (cells of a 10 x 10 grid),
// third byte the tolerance in cells.
constexpr uint32_t Cell(int column, int row, int tolerance) {
  return uint32_t(column) | uint32_t(row) << 8 | uint32_t(tolerance) << 16;
}
// The first entry accepts columns 2 to 4 and rows 6 to 8. The length 7 is written again in
// DebugOverlay_Tap, so the two must change together, as must the 8 of the menu sequence.
constexpr uint32_t kShowSequence[7] = {Cell(3, 7, 1), Cell(6, 2, 2), Cell(1, 4, 1), Cell(6, 2, 2),
                                       Cell(8, 3, 1), Cell(6, 2, 2), Cell(4, 1, 1)};
constexpr uint32_t kMenuSequence[8] = {Cell(4, 2, 1), Cell(4, 2, 1), Cell(1, 7, 1), Cell(1, 7, 1),
                                       Cell(8, 6, 1), Cell(8, 6, 1), Cell(3, 1, 1), Cell(3, 1, 1)};

// The slot may have been freed or given to another texture since, so the index counts only while
// it still leads to this pointer.
bool FontValid() { return s.font && s.fontIndex >= 0 && Texture_GetDeviceTexture(s.fontIndex) == s.font; }

// Feeds one tap to a sequence and returns true on the tap that completes it. A tap in a wrong cell
// starts the sequence over and is not itself tried as the first entry; a tap outside the grid
// leaves the progress as it was.
bool MatchTap(int32_t tx, int32_t ty, const uint32_t* sequence, int32_t length) {
  const double wb = Display_GetBaseWidth(), hb = Display_GetBaseHeight();
  if (wb <= 0 || hb <= 0) return false;
  // On an 800 x 600 base, a tap at (250, 430) gives 3.125 and 7.17, which is cell (3, 7).
  const double cx = std::trunc(tx / wb * 10.0), cy = std::trunc(ty / hb * 10.0);
  if (cx < 0 || cx > 9 || cy < 0 || cy > 9) return false;
  const int column = int(cx), row = int(cy);
  const uint32_t entry = sequence[s.progress];
  const int tolerance = int(entry >> 16 & 0xFFu);
  if (std::abs(column - int(entry & 0xFFu)) <= tolerance && std::abs(row - int(entry >> 8 & 0xFFu)) <= tolerance) {
    if (++s.progress == length) {
      s.progress = 0;
      return true;
    }
    return false;
  }
  s.progress = 0;
  return false;
}

// The pen's next position for one byte: tab to the next multiple of 64, a
// byte without a glyph like a space.
float Advance(float px, uint8_t code, float sx, const uint8_t** glyph) {
  *glyph = nullptr;
  // Stops are counted from pen position 0, not from where the text began: 10 goes to 64, 65 goes
  // to 128, and a pen standing on 64 stays there.
  if (code == '\t') return std::trunc((px + 63.0f) / 64.0f) * 64.0f;
  const uint8_t* g = DebugOverlay_Glyph(code);
  // Control codes such as a newline end up here too, so the text stays on one line. Code 32 lies
  // inside the table, so the lookup of the space cannot give null.
  if (!g || code == ' ') return px + float(DebugOverlay_Glyph(' ')[2]) * sx;
  *glyph = g;
  return px + float(g[2]) * sx;
}

int VFormat(char* out, const char* format, va_list args) {
  std::vsnprintf(out, kFormatSize, format, args);
  return 0;
}

}  // namespace

const uint8_t* DebugOverlay_Glyph(uint8_t code) {
  if (code < kFirstCode || code > kLastCode) return nullptr;
  return Texture_EmbeddedFontGlyphs[code - kFirstCode];
}

void DebugOverlay_EnsureFont() {
  if (FontValid() || !Graphics_DeviceExists) return;
  s.font = Texture_CreateEmbedded(kFontImage);
  s.fontIndex = s.font ? Texture_Add(s.font, kFontWidth, kFontHeight) : -1;
  if (s.fontIndex < 0) {
    // A texture that got no slot still belongs to this code and is destroyed here. Both fields
    // then say "none", and the next call tries again.
    if (s.font) Texture_Destroy(s.font);
    s.font = nullptr;
  }
}

void DebugOverlay_ForgetFont() {
  // If the slot no longer holds the font, it may belong to another texture, so just the two fields
  // are cleared.
  if (FontValid()) Texture_Free(s.fontIndex);
  s.font = nullptr;
  s.fontIndex = -1;
}

namespace {
// Wherever the font is linked in, the text state's reset forgets it.
const bool g_resetCallSet = (Text_SetResetCall(DebugOverlay_ForgetFont), true);
}  // namespace

int DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text, int32_t limit) {
  if (!text) return 0;
  int32_t n = 0;
  while (n < limit && text[n]) ++n;
  DebugOverlay_EnsureFont();
  const uint32_t c = DebugOverlay_ToARGB(colour);
  float px = std::trunc(x);
  const float py = std::trunc(y);
  // Takes room as if each byte had a glyph, six vertices apiece. Without vertices the pen below
  // still moves, so the width is returned either way.
  auto* v = n > 0 ? static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, s.font, 24, 6 * n)) : nullptr;
  int32_t quads = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* g;
    const float next = Advance(px, uint8_t(text[i]), sx, &g);
    if (g && v) {
      const float x0 = px, x1 = next, y0 = py, y1 = py + float(g[3]) * sy;
      const float uL = float(g[0]) / kFontWidth, uR = float(g[0] + g[2]) / kFontWidth;
      const float vT = float(g[1]) / kFontHeight, vB = float(g[1] + g[3]) / kFontHeight;
      const float q[6][4] = {{x0, y0, uL, vT}, {x1, y0, uR, vT}, {x1, y1, uR, vB},
                             {x1, y1, uR, vB}, {x0, y1, uL, vB}, {x0, y0, uL, vT}};
      for (const auto& p : q) *v++ = Vertex24{p[0], p[1], 0.7f, c, p[2], p[3]};
      ++quads;
    }
    px = next;
  }
  // Quads are written without gaps, so the unused room is at the end: "a b" takes 18 vertices,
  // draws 2 quads and gives 6 back.
  if (v && quads < n) Graphics_ReturnVerts(6 * (n - quads));
  return int(px - x);
}

int DebugOverlay_TextWidth(const char* text, int32_t limit) {
  if (!text) return 0;
  float px = 0;
  for (int32_t i = 0; i < limit && text[i]; ++i) {
    const uint8_t* g;
    px = Advance(px, uint8_t(text[i]), 1.0f, &g);
  }
  return int(px);
}

int DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...) {
  if (!format) return 0;
  char text[kFormatSize];
  va_list args;
  va_start(args, format);
  VFormat(text, format, args);
  va_end(args);
  return DebugOverlay_DrawText(x, y, 1, 1, colour, text, INT32_MAX);
}

int DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
  if (!format) return 0;
  char text[kFormatSize];
  va_list args;
  va_start(args, format);
  VFormat(text, format, args);
  va_end(args);
  // Four copies shifted diagonally by one pixel form the outline. The text itself is drawn last to
  // lie on top, and the 2 added to its width covers the outline on both sides.
  DebugOverlay_DrawText(x - 1, y - 1, 1, 1, outline, text, INT32_MAX);
  DebugOverlay_DrawText(x + 1, y - 1, 1, 1, outline, text, INT32_MAX);
  DebugOverlay_DrawText(x - 1, y + 1, 1, 1, outline, text, INT32_MAX);
  DebugOverlay_DrawText(x + 1, y + 1, 1, 1, outline, text, INT32_MAX);
  return DebugOverlay_DrawText(x, y, 1, 1, colour, text, INT32_MAX) + 2;
}

int DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...) {
  if (!format) return 0;
  char text[kFormatSize];
  va_list args;
  va_start(args, format);
  VFormat(text, format, args);
  va_end(args);
  // The added 1 rounds an odd rest up: width 101 and text 40 give 31. With width 100 the result is
  // 30.5, which DebugOverlay_DrawText cuts to 30.
  const float x = (width + 1.0f - float(DebugOverlay_TextWidth(text, INT32_MAX))) * 0.5f;
  return DebugOverlay_DrawText(x, y, 1, 1, colour, text, INT32_MAX);
}

void DebugOverlay_FillRect(float x, float y, float w, float h, uint32_t argb) {
  auto* v = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLESTRIP, nullptr, 24, 4));
  if (!v) return;
  v[0] = Vertex24{x, y + h, 0, argb, 0, 0};
  v[1] = Vertex24{x, y, 0, argb, 0, 0};
  v[2] = Vertex24{x + w, y + h, 0, argb, 0, 0};
  v[3] = Vertex24{x + w, y, 0, argb, 0, 0};
}

void DebugOverlay_DrawMenu() {
  const float wb = float(Display_GetBaseWidth());
  DebugOverlay_FillRect(0, 0, wb, 100, 0xC0000000u);
  DebugOverlay_PrintCentred(40, wb, 0xFFFFFFFFu, "Vexa Games Runner v%d.%d(%d)[%s]%c", 99999, 99998, 99997, "r99996",
                            Object_MarkerFlag ? '*' : ' ');
  if (GameHeader)
    DebugOverlay_PrintCentred(54, wb, 0xFFFFFFFFu, "Game : %s v%d.%d", Run_GameName ? Run_GameName : "",
                              Options_VersionMajor, Options_VersionMinor);
  // The label positions here and the hit boxes in DebugOverlay_Tap are separate numbers and must
  // move together: CLOSE at y 80 answers to 81 to 95, the toggles at y 10 and 30 answer to 11 to
  // 25 and 31 to 45.
  DebugOverlay_Print(wb - 80, 80, 0xFFFFFFFFu, "CLOSE");
  if (DebugOverlay_Flags & OVERLAY_MENU) {
    DebugOverlay_Print(10, 10, 0xFFFFFFFFu, (DebugOverlay_Flags & OVERLAY_READOUT) ? "FPS : ON" : "FPS : OFF");
    DebugOverlay_Print(10, 30, 0xFFFFFFFFu, (DebugOverlay_Flags & OVERLAY_AUDIO) ? "AUDIO : ON" : "AUDIO : OFF");
  }
}

void DebugOverlay_Tap(int32_t tx, int32_t ty) {
  if (!(DebugOverlay_Flags & OVERLAY_SHOWN)) {
    if (MatchTap(tx, ty, kShowSequence, 7)) DebugOverlay_SetFlags(DebugOverlay_Flags | OVERLAY_SHOWN);
    return;
  }
  const int32_t wb = Display_GetBaseWidth();
  // Closing clears the menu flag as well, so the toggles stay away after the next show until the
  // menu sequence is tapped again.
  if (tx > wb - 80 && tx < wb - 16 && ty >= 81 && ty <= 95) DebugOverlay_SetFlags(DebugOverlay_Flags & ~(OVERLAY_SHOWN | OVERLAY_MENU));
  if (!(DebugOverlay_Flags & OVERLAY_MENU)) {
    if (MatchTap(tx, ty, kMenuSequence, 8)) DebugOverlay_SetFlags(DebugOverlay_Flags | OVERLAY_MENU);
  } else if (tx >= 11 && tx <= 73 && ty >= 11 && ty <= 25) {
    DebugOverlay_SetFlags(DebugOverlay_Flags ^ OVERLAY_READOUT);
  } else if (tx > 10 && tx < 74 && ty > 30 && ty < 46) {
    DebugOverlay_SetFlags(DebugOverlay_Flags ^ OVERLAY_AUDIO);
  }
}

int32_t DebugOverlay_TapProgress() { return s.progress; }

void DebugOverlay_HandleTaps() {
  int32_t refW = Graphics_BackBufferWidth, refH = Graphics_BackBufferHeight;
  if (Run_Room) {
    refW = Run_Room->m_width;
    refH = Run_Room->m_height;
    if (Run_Room->m_viewsEnabled && Run_Room->m_views[0].visible) {
      refW = Run_Room->m_views[0].wport;
      refH = Run_Room->m_views[0].hport;
    }
  }
  int32_t tx = IO_DeviceX(0), ty = IO_DeviceY(0);
  // Without a current room the position is the mouse's own.
  if (Run_Room && Graphics_BackBufferWidth > 0 && Graphics_BackBufferHeight > 0) {
    // Position 400 on an 800 wide back buffer with a 1024 wide reference becomes 512. The 64-bit
    // product keeps large values from overflowing before the division.
    tx = int32_t(int64_t(tx) * refW / Graphics_BackBufferWidth);
    ty = int32_t(int64_t(ty) * refH / Graphics_BackBufferHeight);
  }
  if (IO_MouseButtonReleased(1, 0)) DebugOverlay_Tap(tx, ty);
}
