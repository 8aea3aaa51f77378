#pragma once
// Drawing helpers of the content tool over cairo: colours from the palette,
// gradients, outlined text through FreeType faces, and a seeded random
// generator so that every picture comes out the same on every run.
#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace content {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
  Colour WithAlpha(double alpha) const { return {r, g, b, alpha}; }
  // Mixed toward other by t (0 this, 1 other).
  Colour Mix(const Colour& other, double t) const;
  Colour Lighter(double t) const { return Mix({1, 1, 1, a}, t); }
  Colour Darker(double t) const { return Mix({0, 0, 0, a}, t); }
};

// "#rrggbb" or "#rrggbbaa"; false when it is neither.
bool Colour_Parse(const std::string& text, Colour* out);

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed) {}
  explicit Random(const std::string& seed);
  uint64_t Next();
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint64_t m_state;
};

// One picture being drawn: an ARGB surface with its context.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return m_cr; }
  cairo_surface_t* Surface() const { return m_surface; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  void Source(const Colour& c) { cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a); }
  // A vertical gradient through the stops {offset, colour} from y0 to y1.
  void VerticalGradient(double y0, double y1, const std::vector<std::pair<double, Colour>>& stops);
  void LinearGradient(double x0, double y0, double x1, double y1, const std::vector<std::pair<double, Colour>>& stops);
  void RadialGradient(double cx, double cy, double r0, double r1, const std::vector<std::pair<double, Colour>>& stops);
  void RoundedRect(double x, double y, double w, double h, double r);
  void Clear();
  // Writes the surface as PNG (straight alpha, as libpng wants it).
  bool WritePng(const std::string& path) const;
  // The pixels as straight RGBA, rows top to bottom.
  std::vector<uint8_t> Rgba() const;

 private:
  int m_width, m_height;
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

// Makes the folder and every folder above it; false when one cannot be made.
bool MakeDirs(const std::string& path);

// Fonts by file, loaded once. The faces live as long as the tool.
class Fonts {
 public:
  ~Fonts();
  // A cairo face for the font file; null when FreeType cannot open it.
  cairo_font_face_t* Face(const std::string& file);

 private:
  void* m_library = nullptr;
  std::map<std::string, std::pair<void*, cairo_font_face_t*>> m_faces;
};

// Text metrics of one line at the current font and size.
struct TextBox {
  double width, ascent, descent;
};
TextBox Text_Measure(cairo_t* cr, const std::string& text);
// Adds the line's outline to the path with its box centred on (cx, cy).
void Text_PathCentred(cairo_t* cr, const std::string& text, double cx, double cy);

}  // namespace content
