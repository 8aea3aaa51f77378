// Makes the runner's table of built-in images at build time and writes it as
// a C++ source file: 0 a white square, 1-14 the particle shapes (white, the
// shape in alpha), 15 the default font's glyphs rendered with FreeType, 16 a
// soft round light; all stored as PNG. The font's glyph table goes with it.
//   vx_embed_images <font.ttf> <output.cpp>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Image {
  int w, h;
  std::vector<uint8_t> rgba;
  Image(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width) * height * 4, 0) {}
  uint8_t& A(int x, int y) { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

Image WhiteShape(int size, double (*alpha)(double x, double y, int size)) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = 255;
      // Four samples per pixel smooth the edges.
      double a = 0;
      for (int s = 0; s < 4; ++s) a += alpha(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1), size);
      p[3] = static_cast<uint8_t>(std::lround(std::clamp(a / 4.0, 0.0, 1.0) * 255.0));
    }
  return img;
}

// Polar coordinates about the centre, radius in units of half the size.
void Polar(double x, double y, int size, double* r, double* a) {
  const double dx = x - size / 2.0, dy = y - size / 2.0;
  *r = std::sqrt(dx * dx + dy * dy) / (size / 2.0);
  *a = std::atan2(dy, dx);
}

// Smooth value noise, deterministic.
double Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Noise(double x, double y) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const double fx = x - xi, fy = y - yi;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Hash(xi, yi), b = Hash(xi + 1, yi), c = Hash(xi, yi + 1), d = Hash(xi + 1, yi + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
double Fractal(double x, double y) {
  return 0.5 * Noise(x, y) + 0.25 * Noise(x * 2, y * 2) + 0.125 * Noise(x * 4, y * 4) + 0.0625 * Noise(x * 8, y * 8);
}

double Edge(double v) { return std::clamp(v, 0.0, 1.0); }

double ShapeSolid(double, double, int) { return 1.0; }
double ShapePixel(double x, double y, int s) {
  return std::fabs(x - s / 2.0) < 1.0 && std::fabs(y - s / 2.0) < 1.0 ? 1.0 : 0.0;
}
double ShapeDisk(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  return Edge((0.95 - r) * 16.0);
}
double ShapeLine(double x, double y, int s) {
  const double dy = std::fabs(y - s / 2.0), dx = std::fabs(x - s / 2.0) / (s / 2.0);
  return Edge(2.0 - dy) * Edge((1.0 - dx) * 4.0);
}
double ShapeStar(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  // Five points: the radius of the outline swings between 0.38 and 0.95.
  const double t = std::fabs(std::fmod(a + kPi / 2 + 10 * kPi, 2 * kPi / 5) / (2 * kPi / 5) - 0.5) * 2.0;
  const double limit = 0.38 + (0.95 - 0.38) * std::pow(t, 1.5);
  return Edge((limit - r) * 16.0);
}
double ShapeCircle(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  return Edge((0.06 - std::fabs(r - 0.88)) * 20.0);
}
double ShapeRing(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  const double d = (r - 0.7) / 0.15;
  return std::exp(-d * d);
}
double ShapeSphere(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  return Edge(1.0 - r);
}
double ShapeFlare(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  const double glow = std::pow(Edge(1.0 - r), 3.0);
  const double rays = std::pow(std::fabs(std::cos(2 * a)), 40.0) * Edge(1.0 - r);
  return Edge(glow + rays);
}
double ShapeSpark(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  const double rays = std::pow(std::fabs(std::cos(2 * a)), 120.0) * Edge(1.0 - r);
  return Edge(rays + std::pow(Edge(1.0 - r * 4.0), 2.0));
}
double ShapeExplosion(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  const double n = Fractal(x / 8.0, y / 8.0);
  return Edge((0.85 - r + (n - 0.5) * 0.6) * 4.0);
}
double ShapeCloud(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  return Edge(1.0 - r) * Edge(Fractal(x / 10.0 + 40, y / 10.0) * 1.6);
}
double ShapeSmoke(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  return Edge(1.0 - r) * Edge(Fractal(x / 6.0 + 80, y / 6.0) - 0.2) * 1.2;
}
double ShapeSnow(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  const double arms = std::pow(std::fabs(std::cos(3 * a)), 60.0) * Edge((0.9 - r) * 10.0);
  return Edge(arms + Edge((0.15 - r) * 10.0));
}
double ShapeLight(double x, double y, int s) {
  double r, a;
  Polar(x, y, s, &r, &a);
  const double v = Edge(1.0 - r);
  return v * v;
}

// --- The font ---------------------------------------------------------------
struct RowSpec {
  int first, last, top, height;
  bool sameLine = false;  // carries on the previous row's line, one pixel off
};
// Codes 32-127 in six rows of 16, 128-136 in a seventh.
const RowSpec kRows[] = {{32, 47, 2, 13},  {48, 63, 17, 13},  {64, 79, 32, 13},   {80, 95, 48, 15},
                         {96, 111, 65, 14}, {112, 127, 81, 15}, {128, 135, 104, 13},
                         {136, 136, 103, 13, true}};
// The symbols drawn for codes 127..136.
const uint32_t kExtraGlyphs[] = {0x2302, 0x25C0, 0x25B6, 0x25B2, 0x25BC, 0x25A0, 0x25CF, 0x2605, 0x2665, 0x266A};

int FixedWidth(int code) {
  if (code >= '0' && code <= '9') return 11;
  switch (code) {
    case '@': return 13;
    case 'W': return 15;
    case 'i': return 5;
    case 132: return 18;
    default: return 0;
  }
}

bool RenderFont(const char* fontPath, Image* img, uint8_t glyphs[105][4]) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return false;
  FT_Face face;
  if (FT_New_Face(lib, fontPath, 0, &face)) {
    FT_Done_FreeType(lib);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, 11);
  const int ascent = 10;  // baseline below the row's top
  bool ok = true;
  int x = 0;
  for (const RowSpec& row : kRows) {
    if (!row.sameLine) x = 0;
    for (int code = row.first; code <= row.last; ++code) {
      uint8_t* g = glyphs[code - 32];
      const uint32_t ch = code >= 127 ? kExtraGlyphs[code - 127] : static_cast<uint32_t>(code);
      if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) {
        ok = false;
        continue;
      }
      const FT_GlyphSlot slot = face->glyph;
      int advance = static_cast<int>((slot->advance.x + 63) >> 6);
      advance = std::clamp(advance, 4, 18);
      // Cells of a fixed width: the digits line up in the frame-rate
      // readout, and these widths are the ones the overlay's layout is made
      // for. The glyph is centred in its cell.
      const int fixed = FixedWidth(code);
      const int shift = fixed ? (fixed - advance) / 2 : 0;
      if (fixed) advance = fixed;
      if (code == 32) {
        // The space is never drawn; it only advances.
        g[0] = 255;
        g[1] = static_cast<uint8_t>(row.top);
        g[2] = 7;
        g[3] = static_cast<uint8_t>(row.height);
        continue;
      }
      if (x + advance > img->w) {
        ok = false;
        break;
      }
      // The pen starts at the cell's left edge; what spills out is cut.
      const FT_Bitmap& bm = slot->bitmap;
      for (unsigned by = 0; by < bm.rows; ++by) {
        const int py = row.top + ascent - slot->bitmap_top + static_cast<int>(by);
        if (py < row.top || py >= row.top + row.height) continue;
        for (unsigned bx = 0; bx < bm.width; ++bx) {
          const int px = x + shift + slot->bitmap_left + static_cast<int>(bx);
          if (px < x || px >= x + advance) continue;
          const uint8_t v = bm.buffer[by * bm.pitch + bx];
          img->A(px, py) = std::max(img->A(px, py), v);
        }
      }
      g[0] = static_cast<uint8_t>(x);
      g[1] = static_cast<uint8_t>(row.top);
      g[2] = static_cast<uint8_t>(advance);
      g[3] = static_cast<uint8_t>(row.height);
      x += advance;
    }
  }
  for (size_t i = 0; i < img->rgba.size(); i += 4) img->rgba[i] = img->rgba[i + 1] = img->rgba[i + 2] = 255;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ok;
}

std::vector<uint8_t> EncodePng(const Image& img) {
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  p.width = static_cast<png_uint_32>(img.w);
  p.height = static_cast<png_uint_32>(img.h);
  p.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&p, nullptr, &size, 0, img.rgba.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&p, out.data(), &size, 0, img.rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <font.ttf> <output.cpp>\n", argv[0]);
    return 2;
  }
  std::vector<Image> images;
  images.push_back(WhiteShape(64, ShapeSolid));
  double (*shapes[14])(double, double, int) = {ShapePixel,  ShapeDisk,  ShapeSolid,  ShapeLine,      ShapeStar,
                                               ShapeCircle, ShapeRing,  ShapeSphere, ShapeFlare,     ShapeSpark,
                                               ShapeExplosion, ShapeCloud, ShapeSmoke, ShapeSnow};
  for (auto* shape : shapes) images.push_back(WhiteShape(64, shape));
  Image font(256, 128);
  uint8_t glyphs[105][4] = {};
  if (!RenderFont(argv[1], &font, glyphs)) {
    std::fprintf(stderr, "vx_embed_images: the font %s does not render\n", argv[1]);
    return 1;
  }
  images.push_back(font);
  images.push_back(WhiteShape(1024, ShapeLight));

  // count, (size, offset) x count, then the PNG files.
  const uint32_t count = static_cast<uint32_t>(images.size());
  std::vector<uint8_t> table(4 + 8 * count, 0);
  Put32(&table, 0, count);
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<uint8_t> png = EncodePng(images[i]);
    if (png.empty()) {
      std::fprintf(stderr, "vx_embed_images: image %u does not encode\n", i);
      return 1;
    }
    Put32(&table, 4 + 8 * i, static_cast<uint32_t>(png.size()));
    Put32(&table, 8 + 8 * i, static_cast<uint32_t>(table.size()));
    table.insert(table.end(), png.begin(), png.end());
  }

  const std::string tmp = std::string(argv[2]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return 1;
  std::fprintf(f, "// Made by vx_embed_images at build time; do not edit.\n");
  std::fprintf(f, "#include \"Graphics_API/Graphics_API_Texture.h\"\n\nnamespace {\n");
  std::fprintf(f, "alignas(4) const uint8_t kTable[%zu] = {", table.size());
  for (size_t i = 0; i < table.size(); ++i) std::fprintf(f, "%s%u,", i % 24 ? "" : "\n", table[i]);
  std::fprintf(f, "\n};\n}  // namespace\n\n");
  std::fprintf(f, "const uint8_t* Texture_EmbeddedTable() { return kTable; }\n");
  std::fprintf(f, "size_t Texture_EmbeddedTableSize() { return sizeof kTable; }\n\n");
  std::fprintf(f, "const uint8_t Texture_EmbeddedFontGlyphs[105][4] = {");
  for (int i = 0; i < 105; ++i)
    std::fprintf(f, "%s{%u, %u, %u, %u},", i % 6 ? " " : "\n", glyphs[i][0], glyphs[i][1], glyphs[i][2], glyphs[i][3]);
  std::fprintf(f, "\n};\n");
  const bool ok = std::fclose(f) == 0;
  return ok && std::rename(tmp.c_str(), argv[2]) == 0 ? 0 : 1;
}
