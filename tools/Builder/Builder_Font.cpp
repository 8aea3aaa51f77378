/*
 * Finds a font file by trying candidate names in two folders, and draws its characters with
 * FreeType into one image with a record for each. Drawing goes in stages: each glyph's coverage
 * and metrics are first collected in memory, then every glyph gets a place in rows, and only then
 * is the image allocated and filled, because its size depends on all the places. The finding and
 * the drawing share no state; the path from the first can be passed to the second.
 */
#include "Builder/Builder_Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace vxbuilder {

// Has no slash at the end; FindIn adds one.
const char* const kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";

namespace {
constexpr int kDpi = 96;
constexpr int kGap = 2;           // transparent pixels around every glyph
// A font whose glyphs fit in one narrower row gets a narrower image.
constexpr int kMaxRowWidth = 512;

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first of the names that exists in the description's folder or the
// system folder.
bool FindIn(const std::vector<std::string>& names, const std::string& folder, std::string* path) {
  // The order of names counts before the order of folders: the first name in the system folder
  // wins over the second name in the description's folder.
  for (const std::string& n : names) {
    if (!n.empty() && n[0] == '/') {
      if (IsFile(n)) return *path = n, true;
      continue;
    }
    // The folder is joined to the name as it is, so it must be empty or end with a slash.
    for (const std::string& dir : {folder, std::string(kSystemFontFolder) + "/"})
      if (IsFile(dir + n)) return *path = dir + n, true;
  }
  return false;
}

// Frees the FreeType objects on every return path. The face goes first, because closing the
// library also frees the faces still open in it.
struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

struct Rendered {
  uint16_t code;
  int left, top, advance;
  int width, rows;
  std::vector<uint8_t> alpha;  // width x rows coverage
};

// FreeType gives these lengths in 64ths of a pixel. A value of 100, about 1.56 pixels, becomes 1
// with Floor64 and 2 with Ceil64 or Round64.
inline int Floor64(FT_Pos v) { return static_cast<int>(v >> 6); }
inline int Ceil64(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
inline int Round64(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

bool Fits16(int v) { return v >= INT16_MIN && v <= INT16_MAX; }
}  // namespace

bool Builder_FindFontFile(const std::string& file, const std::string& face, bool bold, bool italic,
                          const std::string& folder, std::string* path, std::string* error) {
  // A file given by name has no fallback: when it is missing, the face is not tried.
  if (!file.empty()) {
    if (FindIn({file}, folder, path)) return true;
    if (error) *error = "cannot find the font file " + file;
    return false;
  }
  std::string base;
  for (char c : face.empty() ? std::string("DejaVu Sans") : face)
    if (c != ' ') base += c;
  std::vector<std::string> names;
  // The styled names come before the plain one, so they win when present. Bold italic falls back
  // straight to the plain file, not to the bold one.
  if (bold && italic) names = {base + "-BoldOblique.ttf", base + "-BoldItalic.ttf"};
  else if (bold) names = {base + "-Bold.ttf"};
  else if (italic) names = {base + "-Oblique.ttf", base + "-Italic.ttf"};
  names.push_back(base + ".ttf");
  if (FindIn(names, folder, path)) return true;
  if (error) *error = "cannot find a font file for the face " + (face.empty() ? std::string("DejaVu Sans") : face);
  return false;
}

bool Builder_RenderFont(const std::string& fontFile, int antialiasLevel, FontDef* font, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "font " + font->name + ": " + why;
    return false;
  };
  FreeTypeFace ft;
  if (FT_Init_FreeType(&ft.library)) return fail("FreeType does not start");
  if (FT_New_Face(ft.library, fontFile.c_str(), 0, &ft.face)) return fail("FreeType cannot open " + fontFile);
  if (font->size <= 0 || font->size > 1000) return fail("the size " + std::to_string(font->size) + " is out of range");
  // The size is passed in 64ths of a point: 12 points is 768, which at 96 dots per inch makes 16
  // pixels.
  if (FT_Set_Char_Size(ft.face, 0, static_cast<FT_F26Dot6>(font->size) * 64, kDpi, kDpi))
    return fail("FreeType cannot set the size");
  FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE);
  // The ascender is rounded up and the descender, normally negative, down, so the line covers
  // both: 14.2 and -3.3 give 15 and -4, a line of 19.
  const int ascender = Ceil64(ft.face->size->metrics.ascender);
  const int descender = Floor64(ft.face->size->metrics.descender);
  const int lineHeight = std::max(ascender - descender, 1);

  const FT_Int32 load = FT_LOAD_RENDER | (antialiasLevel > 0 ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO);
  // Codes are stored in 16 bits, hence the clamp. If last is below first, the range adds no codes.
  const int first = std::clamp<int>(font->first, 0, 0xFFFF), last = std::clamp(font->last, 0, 0xFFFF);
  std::vector<Rendered> glyphs;
  bool haveSpace = false;
  std::vector<int> codes;
  for (int code = first; code <= last; ++code) codes.push_back(code);
  for (uint16_t code : font->extraCharacters)
    if (code < first || code > last) codes.push_back(code);
  // Sorting puts the codes in ascending order and lets unique drop characters listed twice among
  // the extra ones.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  for (int code : codes) {
    const FT_UInt index = FT_Get_Char_Index(ft.face, static_cast<FT_ULong>(code));
    if (index == 0 && code != ' ') continue;  // the face has no such character
    if (FT_Load_Glyph(ft.face, index, load)) continue;
    const FT_GlyphSlot slot = ft.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Rendered r{static_cast<uint16_t>(code), slot->bitmap_left, slot->bitmap_top, Round64(slot->advance.x),
               static_cast<int>(bm.width), static_cast<int>(bm.rows), {}};
    r.alpha.resize(static_cast<size_t>(r.width) * r.rows);
    // Rows are found by pitch, which may be larger than the width. One-bit bitmaps pack eight
    // pixels to a byte, leftmost in the highest bit: x = 10 tests mask 0x20 of byte 1.
    for (int y = 0; y < r.rows; ++y) {
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < r.width; ++x)
        r.alpha[static_cast<size_t>(y) * r.width + x] =
            bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : row[x];
    }
    haveSpace = haveSpace || code == ' ';
    glyphs.push_back(std::move(r));
  }
  if (!haveSpace) {
    // A font always has a space, so that text between words advances.
    Rendered space{' ', 0, 0, std::max(lineHeight / 4, 1), 0, 0, {}};
    // FreeType returns 0 on success. If the load fails, the space keeps a quarter of the line
    // height as its advance.
    if (!FT_Load_Char(ft.face, ' ', FT_LOAD_DEFAULT)) space.advance = Round64(ft.face->glyph->advance.x);
    glyphs.push_back(space);
  }

  // Rows of glyphs, each glyph a whole line high with gaps around it.
  int rowWidth = kGap;
  for (const Rendered& r : glyphs) rowWidth += r.width + kGap;
  const int width = std::min(rowWidth, kMaxRowWidth);
  int x = kGap, y = kGap;
  std::vector<GlyphDef> defs;
  std::vector<std::pair<int, int>> places;
  for (const Rendered& r : glyphs) {
    // Can only fail when the width was capped at 512, for a glyph of more than 508 pixels. It also
    // ensures that a glyph moved to a new row fits there.
    if (r.width + 2 * kGap > width) return fail("a glyph is wider than the glyph image");
    if (x + r.width + kGap > width) {
      x = kGap;
      y += lineHeight + kGap;
    }
    places.push_back({x, y});
    x += r.width + kGap;
  }
  const int height = y + lineHeight + kGap;
  if (!Fits16(width) || !Fits16(height) || !Fits16(lineHeight)) return fail("the glyph image is too large");
  Image image = Image::Blank(width, height, 0x00FFFFFFu);  // white, transparent
  font->glyphs.clear();
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Rendered& r = glyphs[i];
    const auto [gx, gy] = places[i];
    // The bitmap's top row lies as far below the line's top as the glyph's
    // top lies below the ascender; what leaves the line is cut.
    for (int row = 0; row < r.rows; ++row) {
      // With an ascender of 15 and a glyph top of 11, the bitmap's first row lands on row 4 of the
      // line.
      const int ty = ascender - r.top + row;
      if (ty < 0 || ty >= lineHeight) continue;
      // Only the alpha byte is written, so the colour stays white at every coverage.
      for (int col = 0; col < r.width; ++col)
        image.rgba[(static_cast<size_t>(gy + ty) * width + gx + col) * 4 + 3] = r.alpha[static_cast<size_t>(row) * r.width + col];
    }
    // The other numbers need no check here: places and widths lie inside the image, whose size was
    // checked above.
    if (!Fits16(r.advance) || !Fits16(r.left)) return fail("a glyph is too large");
    font->glyphs.push_back(GlyphDef{r.code, static_cast<int16_t>(gx), static_cast<int16_t>(gy),
                                    static_cast<int16_t>(r.width), static_cast<int16_t>(lineHeight),
                                    static_cast<int16_t>(r.advance), static_cast<int16_t>(r.left)});
  }
  font->image = std::move(image);
  // Stored as the level plus one, so level 0 gives 1. The clamp to 254 keeps the sum within a
  // byte.
  font->antialias = static_cast<uint8_t>(std::clamp(antialiasLevel, 0, 254) + 1);
  return true;
}

}  // namespace vxbuilder
