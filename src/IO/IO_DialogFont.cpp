/*
 * Opens a font on first use, renders its characters into a cache of glyph bitmaps and blends them
 * into ARGB images. Measuring, drawing and the coverage test go through DialogFont_Ready first,
 * which picks the main face and, where possible, a second face for characters the first lacks.
 * Width and drawing add up the same cached advances, so a measured text takes exactly the space it
 * is drawn in. Faces, metrics and glyphs live in one shared state, and changing the font file
 * empties the cache with the faces.
 */
#include "IO/IO_DialogFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "Base/Base_UTF8.h"
#include "Platform/Platform_FreeType.h"

namespace {

constexpr int kPixelSize = 16;

// Japanese Gothic first: its Latin letters are fine too, and the messages
// of the game are Japanese.
const char* const kSystemFonts[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// One rendered character in pixels: left and top place the bitmap from the pen position and the
// baseline, and coverage holds width * rows bytes, row by row without padding.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<uint8_t> coverage;
};

// For what the face lacks, and for the backslash, which Japanese fonts draw
// as a yen sign (misleading in paths and error texts).
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font once loaded serves every dialog of the process: a restart keeps it.
struct State {
  std::string file;  // the game's font
  std::string path;  // the face in use
  FT_Face face = nullptr;
  FT_Face fallback = nullptr;
  // Remembers a failed search, so that later calls don't go through the font files again until
  // DialogFont_Free clears it.
  bool tried = false;
  int ascender = 0, lineHeight = kPixelSize + 4;
  std::unordered_map<uint32_t, Glyph> glyphs;
};
State kept;

bool Open(const char* path) {
  if (!path || !*path) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(FreeType_Library(), path, 0, &face) != 0) return false;
  if (FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
    FT_Done_Face(face);
    return false;
  }
  kept.face = face;
  kept.path = path;
  // FreeType gives these metrics in 1/64 pixel: 896 >> 6 is 14 pixels.
  kept.ascender = int(face->size->metrics.ascender >> 6);
  kept.lineHeight = int(face->size->metrics.height >> 6);
  if (kept.lineHeight < kPixelSize) kept.lineHeight = kPixelSize + 4;
  return true;
}

const Glyph& GlyphOf(uint32_t code) {
  auto it = kept.glyphs.find(code);
  if (it != kept.glyphs.end()) return it->second;
  // The entry is made before loading, so a character that fails to load stays cached as an empty
  // glyph of no width. References into the map survive later insertions.
  Glyph& out = kept.glyphs[code];
  FT_Face face = kept.face;
  // When the fallback lacks the character too, the main face stays and draws its own missing-glyph
  // shape.
  if (kept.fallback && kept.fallback != kept.face && (code == '\\' || FT_Get_Char_Index(kept.face, code) == 0) &&
      FT_Get_Char_Index(kept.fallback, code) != 0)
    face = kept.fallback;
  // Light hinting: the full hinting of some Japanese fonts drops thin
  // strokes such as the underscore at this size.
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return out;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.advance = int(slot->advance.x >> 6);
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
  out.width = int(bm.width);
  out.rows = int(bm.rows);
  out.coverage.resize(size_t(out.width) * size_t(out.rows));
  // The source rows are pitch bytes apart, which can be more than the width; the copy is packed.
  for (int r = 0; r < out.rows; ++r)
    for (int c = 0; c < out.width; ++c) out.coverage[size_t(r * out.width + c)] = bm.buffer[r * bm.pitch + c];
  return out;
}

// Mixes each colour channel by coverage a (0 to 255) and makes the result opaque, ignoring the
// alpha of colour. With s = 200, d = 100 and a = 51 the channel becomes 120.
uint32_t Blend(uint32_t dst, uint32_t colour, unsigned a) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned d = (dst >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
    out |= ((s * a + d * (255 - a)) / 255) << shift;
  }
  return out;
}

}  // namespace

void DialogFont_SetFile(const char* path) {
  DialogFont_Free();
  kept.file = path ? path : "";
}

bool DialogFont_Ready() {
  if (kept.face) return true;
  if (kept.tried) return false;
  kept.tried = true;
  if (!FreeType_Start()) return false;
  bool open = Open(kept.file.c_str()) || Open(std::getenv("VX_DIALOG_FONT"));
  for (const char* p : kSystemFonts)
    if (!open) open = Open(p);
  if (open && kept.path != kFallbackFont && FT_New_Face(FreeType_Library(), kFallbackFont, 0, &kept.fallback) == 0 &&
      FT_Set_Pixel_Sizes(kept.fallback, 0, kPixelSize) != 0) {
    FT_Done_Face(kept.fallback);
    kept.fallback = nullptr;
  }
  return open;
}

const char* DialogFont_Path() { return kept.path.c_str(); }

bool DialogFont_Covers(const char* utf8) {
  if (!DialogFont_Ready()) return false;
  const char* p = utf8;
  while (*p) {
    const uint32_t c = UTF8_Decode(&p);
    // Control characters such as line breaks count as covered, since they need no glyph.
    if (c >= 0x20 && FT_Get_Char_Index(kept.face, c) == 0 && !(kept.fallback && FT_Get_Char_Index(kept.fallback, c)))
      return false;
  }
  return true;
}

int DialogFont_LineHeight() { return DialogFont_Ready() ? kept.lineHeight : kPixelSize + 4; }

int DialogFont_Width(const char* utf8, size_t bytes) {
  if (!DialogFont_Ready()) return 0;
  // The copy ends in a zero, which the decoding loop needs to stop; the caller's range need not
  // have one.
  std::string text(utf8, bytes);
  const char* p = text.c_str();
  int w = 0;
  while (*p) w += GlyphOf(UTF8_Decode(&p)).advance;
  return w;
}

void DialogCanvas_Fill(DialogCanvas* c, int x, int y, int w, int h, uint32_t colour) {
  const int x0 = std::max(x, c->clipLeft), y0 = std::max(y, c->clipTop);
  const int x1 = std::min(x + w, c->clipRight), y1 = std::min(y + h, c->clipBottom);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) c->pixels[size_t(yy) * size_t(c->width) + size_t(xx)] = colour;
}

int DialogFont_Draw(DialogCanvas* c, int x, int y, const char* utf8, size_t bytes, uint32_t colour) {
  if (!DialogFont_Ready()) return x;
  std::string text(utf8, bytes);
  const char* p = text.c_str();
  // With y = 10, an ascender of 14 and a glyph top of 12, the first bitmap row lands on 12.
  const int baseline = y + kept.ascender;
  while (*p) {
    const Glyph& gl = GlyphOf(UTF8_Decode(&p));
    for (int r = 0; r < gl.rows; ++r) {
      const int py = baseline - gl.top + r;
      if (py < c->clipTop || py >= c->clipBottom) continue;
      for (int col = 0; col < gl.width; ++col) {
        const int px = x + gl.left + col;
        if (px < c->clipLeft || px >= c->clipRight) continue;
        const unsigned a = gl.coverage[size_t(r * gl.width + col)];
        if (!a) continue;
        uint32_t& dst = c->pixels[size_t(py) * size_t(c->width) + size_t(px)];
        dst = Blend(dst, colour, a);
      }
    }
    x += gl.advance;
  }
  return x;
}

// The chosen file name is kept, so the next use opens the font again.
void DialogFont_Free() {
  if (kept.face) FT_Done_Face(kept.face);
  if (kept.fallback) FT_Done_Face(kept.fallback);
  kept.face = nullptr;
  kept.fallback = nullptr;
  kept.path.clear();
  kept.glyphs.clear();
  kept.tried = false;
}
