/*
 * Supplies the drawing base for the picture makers: folders, colours, repeatable random numbers, a
 * cairo canvas, fonts and text placement. A Canvas owns its surface and context; its gradient
 * methods set the current source, which the caller then fills or paints with. Fonts opens each
 * font file once and keeps the face until it is destroyed, so contexts must not outlast it while
 * using one.
 */
#include "Content/Content_Paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace content {

// Creates each parent in turn: "a/b" makes "a", then "a/b". Starting at 1 keeps a leading slash
// from giving an empty name. Existing entries are accepted.
bool MakeDirs(const std::string& path) {
  for (size_t at = 1; at <= path.size(); at++)
    if (at == path.size() || path[at] == '/') {
      std::string part = path.substr(0, at);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  return true;
}

// t is not clamped: 0 gives this colour, 1 gives o, and values outside that range go beyond them.
// Alpha is mixed as well.
Colour Colour::Mix(const Colour& o, double t) const {
  return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

bool Colour_Parse(const std::string& text, Colour* out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  // Seven characters give three pairs and leave alpha at 255; nine give four. "#ff8000" becomes
  // about 1, 0.5, 0 with full alpha.
  for (size_t i = 0; i * 2 + 1 < text.size(); i++)
    if (std::sscanf(text.c_str() + 1 + i * 2, "%2x", &v[i]) != 1) return false;
  *out = {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
  return true;
}

Random::Random(const std::string& seed) : m_state(1469598103934665603ull) {
  for (unsigned char c : seed) m_state = (m_state ^ c) * 1099511628211ull;
}

// The SplitMix64 step: the state advances by a fixed odd constant, relying on unsigned
// wrap-around, and the result is a scrambled copy of it.
uint64_t Random::Next() {
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The context is made from m_surface, so the class must declare m_surface before m_cr. A new
// surface starts fully transparent.
Canvas::Canvas(int width, int height)
    : m_width(width),
      m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface)) {
  cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
  cairo_destroy(m_cr);
  cairo_surface_destroy(m_surface);
}

static void AddStops(cairo_pattern_t* p, const std::vector<std::pair<double, Colour>>& stops) {
  for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

void Canvas::VerticalGradient(double y0, double y1, const std::vector<std::pair<double, Colour>>& stops) {
  LinearGradient(0, y0, 0, y1, stops);
}

void Canvas::LinearGradient(double x0, double y0, double x1, double y1,
                            const std::vector<std::pair<double, Colour>>& stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  AddStops(p, stops);
  // The source takes its own reference, so the pattern can be dropped at once. It is fixed to the
  // transformation in force now, so callers must set or restore theirs before this call.
  cairo_set_source(m_cr, p);
  cairo_pattern_destroy(p);
}

void Canvas::RadialGradient(double cx, double cy, double r0, double r1,
                            const std::vector<std::pair<double, Colour>>& stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  AddStops(p, stops);
  cairo_set_source(m_cr, p);
  cairo_pattern_destroy(p);
}

void Canvas::RoundedRect(double x, double y, double w, double h, double r) {
  // Keeps opposite corners from overlapping: for a 10 by 30 box, a radius of 8 becomes 5.
  r = std::min({r, w / 2, h / 2});
  // Keeps the first arc from being joined to an earlier current point.
  cairo_new_sub_path(m_cr);
  cairo_arc(m_cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(m_cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(m_cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(m_cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(m_cr);
}

void Canvas::Clear() {
  cairo_save(m_cr);
  cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(m_cr);
  cairo_restore(m_cr);
}

bool Canvas::WritePng(const std::string& path) const {
  cairo_surface_flush(m_surface);
  return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Cairo stores native 32-bit pixels with colour already multiplied by alpha; the result is plain
// R, G, B, A bytes without row padding.
std::vector<uint8_t> Canvas::Rgba() const {
  cairo_surface_flush(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  const int stride = cairo_image_surface_get_stride(m_surface);
  std::vector<uint8_t> out(size_t(m_width) * m_height * 4);
  for (int y = 0; y < m_height; y++)
    for (int x = 0; x < m_width; x++) {
      uint32_t px;
      std::memcpy(&px, data + size_t(y) * stride + size_t(x) * 4, 4);
      uint8_t a = uint8_t(px >> 24);
      uint8_t* o = &out[(size_t(y) * m_width + x) * 4];
      // Divides alpha back out with rounding: c = 64 at a = 128 gives 16384 / 128 = 128. Zero
      // alpha gives 0 instead of a division by zero.
      auto un = [a](uint32_t c) { return a ? uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : uint8_t(0); };
      o[0] = un((px >> 16) & 255), o[1] = un((px >> 8) & 255), o[2] = un(px & 255), o[3] = a;
    }
  return out;
}

// The cairo faces use the FreeType faces, which belong to the library, so they are released in
// that order.
Fonts::~Fonts() {
  for (auto& [file, pair] : m_faces) {
    cairo_font_face_destroy(pair.second);
    FT_Done_Face(static_cast<FT_Face>(pair.first));
  }
  if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

// Returns null if the library or file cannot be opened; failures are not remembered, so a later
// call tries again. The face stays owned by Fonts.
cairo_font_face_t* Fonts::Face(const std::string& file) {
  auto it = m_faces.find(file);
  if (it != m_faces.end()) return it->second.second;
  if (!m_library) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return nullptr;
    m_library = lib;
  }
  FT_Face face;
  if (FT_New_Face(static_cast<FT_Library>(m_library), file.c_str(), 0, &face)) return nullptr;
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  m_faces[file] = {face, cf};
  return cf;
}

// Ascent and descent come from the font and not the letters, so lines in one font get equal
// heights.
TextBox Text_Measure(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t te;
  cairo_font_extents_t fe;
  cairo_text_extents(cr, text.c_str(), &te);
  cairo_font_extents(cr, &fe);
  return {te.x_advance, fe.ascent, fe.descent};
}

// Centres the visible ink, not the advance. With cx = 50, a bearing of 2 and a width of 20, the
// text starts at 38 and its ink spans 40 to 60. This only adds to the path; the caller fills or
// strokes it.
void Text_PathCentred(cairo_t* cr, const std::string& text, double cx, double cy) {
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  cairo_move_to(cr, cx - te.x_bearing - te.width / 2, cy - te.y_bearing - te.height / 2);
  cairo_text_path(cr, text.c_str());
}

}  // namespace content
