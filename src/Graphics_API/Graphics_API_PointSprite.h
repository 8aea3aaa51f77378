#pragma once
// Sprites as points. A textured quad that lands on the target as an unturned
// square of whole pixels, one texel a pixel, is written as one point
// (PRIM_SPRITES) instead of four vertices and two triangles: a software
// rasteriser fetches, shades and sets up one vertex and one primitive in
// place of four vertices and two triangles. Only where the point is sure to
// cover the very pixels the quad covers, each with the texel the quad gives
// it: no edge of the square within a margin of a pixel centre (there both the
// rasteriser's edge rule and the texel chosen at the centre hang on the last
// bits of the arithmetic), nothing but the default program, nearest
// filtering, no culling, lighting or multisampling, and a plain 2D transform.
// Everything else stays a quad; a quad of the same texture between points
// joins their batch as a run of quads drawn by the same program, so the
// drawing order is kept without a change of state.
#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Platform_AreaState.h"

// Off: every sprite is a quad (the tests draw both ways and compare).
struct GraphicsPointSprites {
  bool enabled = true;
  int64_t written = 0;  // sprites written as points so far
  bool operator==(const GraphicsPointSprites&) const = default;
};
extern AreaState<GraphicsPointSprites, "Graphics_API"> Graphics_PointSpritesKept;
inline constexpr const bool& Graphics_PointSpritesEnabled = Graphics_PointSpritesKept->enabled;
void Graphics_SetPointSprites(bool on);
inline constexpr const int64_t& Graphics_PointSpritesWritten = Graphics_PointSpritesKept->written;

// The quad (corners top-left, top-right, bottom-right, bottom-left, texture
// coordinates of the top-left and bottom-right corners, one colour) as a
// point when it may be one; false when it must stay a quad.
bool PointSprite_Make(GraphicsTexture* texture, const QuadCorner p[4], float u0, float v0, float u1, float v1,
                      uint32_t colour, VertexSprite* out);
// The states the points hang on may change: they are looked at again at the
// next sprite. Every such change flushes the batch, which calls this.
void PointSprite_Forget();
// count sprites as the triangle list (six Vertex24 each) their quads would
// have drawn, for the batch observers.
void PointSprite_AsTriangles(const VertexSprite* sprites, int count, Vertex24* out);

// --- PointSprite_Make inline, for the batch's sprite writers ----------------------
// Target pixels (x right, y down, from the target's top-left) of 2D
// positions, while the transform and the states allow points at all.
struct PointSpriteMapping {
  bool known = false;
  bool usable = false;
  double ax = 0, bx = 0, ay = 0, by = 0;
  // The viewport: a point whose centre is outside it is clipped away whole.
  double left = 0, top = 0, right = 0, bottom = 0;
  double slack = 0;  // the margin, less the part that grows with the position
  int maxSide = 0;
  bool operator==(const PointSpriteMapping&) const = default;
};
extern AreaState<PointSpriteMapping, "Graphics_API"> PointSprite_MappingKept;
inline constexpr const PointSpriteMapping& PointSprite_Mapping = *PointSprite_MappingKept;
// Fills the mapping from the device's states.
void PointSprite_Learn();

namespace point_sprite {
// The part of the margin that grows with the position (see the .cpp file).
constexpr double kUlps = 1.0 / (1 << 21);
// How near whole pixels (and one texel a pixel) the sizes must be.
constexpr double kSizeSlack = 1.0 / 1024.0;
// An edge at a (pixels) is clear of every pixel centre by more than margin.
inline bool ClearOfCentres(double a, double margin) { return std::fabs(a - std::floor(a) - 0.5) > margin; }
// nearbyint (the rounding mode is never changed: halves to even) without the
// library call where adding and taking away 1.5 x 2^52 rounds the same way;
// only the sign of a zero result may differ.
inline double Nearest(double a) {
  constexpr double kShift = 0x1.8p52;
  return std::fabs(a) < 0x1p51 ? (a + kShift) - kShift : std::nearbyint(a);
}
}  // namespace point_sprite

// The point of the quad under a known, usable mapping, where the texture's
// size in texels across and down of the texture coordinates ((u1 - u0) x
// width, (v1 - v0) x height) is given; z is the depth.
__attribute__((always_inline)) inline bool PointSprite_PlaceExact(const PointSpriteMapping& m, double texelsAcross,
                                                            double texelsDown, const QuadCorner p[4], float u0,
                                                            float v0, float u1, float v1, uint32_t colour, float z,
                                                            VertexSprite* out) {
  using namespace point_sprite;
  // Unturned: the corners share their sides' x and y.
  if (p[0].y != p[1].y || p[2].y != p[3].y || p[0].x != p[3].x || p[1].x != p[2].x) return false;
  const double l = m.ax * p[0].x + m.bx, r = m.ax * p[1].x + m.bx;
  const double t = m.ay * p[0].y + m.by, b = m.ay * p[3].y + m.by;
  // Upright (not mirrored) and square in whole pixels.
  const double side = Nearest(r - l);  // a zero's sign is lost below
  if (side < 1.0 || side > m.maxSide) return false;
  if (std::fabs(r - l - side) > kSizeSlack || std::fabs(b - t - side) > kSizeSlack) return false;
  // One texel a pixel, the right way round.
  if (std::fabs(texelsAcross - side) > kSizeSlack * side || std::fabs(texelsDown - side) > kSizeSlack * side)
    return false;
  if (!ClearOfCentres(l, m.slack + std::fabs(l) * kUlps) || !ClearOfCentres(t, m.slack + std::fabs(t) * kUlps))
    return false;
  const double cx = l + 0.5 * side, cy = t + 0.5 * side;
  if (cx < m.left || cx > m.right || cy < m.top || cy > m.bottom) return false;
  *out = VertexSprite{p[0].x, p[0].y, z, colour, p[2].x, p[2].y, static_cast<float>(side), u0, v0, u1, v1};
  return true;
}

// PointSprite_PlaceExact, its x and y sides worked out side by side: each
// value by the same operations in the same order, so the same bits; edges
// not all finite and within 2^31 pixels go to PointSprite_PlaceExact.
__attribute__((always_inline)) inline bool PointSprite_Place(const PointSpriteMapping& m, double texelsAcross,
                                                            double texelsDown, const QuadCorner p[4], float u0,
                                                            float v0, float u1, float v1, uint32_t colour, float z,
                                                            VertexSprite* out) {
  using namespace point_sprite;
  // Unturned: the corners share their sides' x and y.
  const __m128 sides0 = _mm_set_ps(p[1].x, p[0].x, p[2].y, p[0].y), sides1 = _mm_set_ps(p[2].x, p[3].x, p[3].y, p[1].y);
  if (_mm_movemask_ps(_mm_cmpneq_ps(sides0, sides1)) != 0) return false;
  const __m128d scale = _mm_set_pd(m.ay, m.ax), shift = _mm_set_pd(m.by, m.bx);
  // (l, t) and (r, b): lane 0 across, lane 1 down.
  const __m128d lt = _mm_add_pd(_mm_mul_pd(scale, _mm_set_pd(p[0].y, p[0].x)), shift);
  const __m128d rb = _mm_add_pd(_mm_mul_pd(scale, _mm_set_pd(p[3].y, p[1].x)), shift);
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d limit = _mm_set1_pd(0x1p31);
  if (_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, lt), limit),
                                 _mm_cmplt_pd(_mm_andnot_pd(sign, rb), limit))) != 3) [[unlikely]]
    return PointSprite_PlaceExact(m, texelsAcross, texelsDown, p, u0, v0, u1, v1, colour, z, out);
  const __m128d size = _mm_sub_pd(rb, lt);  // (r - l, b - t)
  const double side = Nearest(_mm_cvtsd_f64(size));
  if (side < 1.0 || side > m.maxSide) return false;
  const __m128d sides = _mm_set1_pd(side);
  // Whole pixels, and one texel a pixel.
  const __m128d sizeOff = _mm_andnot_pd(sign, _mm_sub_pd(size, sides));
  const __m128d texelOff = _mm_andnot_pd(sign, _mm_sub_pd(_mm_set_pd(texelsDown, texelsAcross), sides));
  if (_mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(sizeOff, _mm_set1_pd(kSizeSlack)),
                                _mm_cmpgt_pd(texelOff, _mm_set1_pd(kSizeSlack * side)))) != 0)
    return false;  // scaled: the common way to stay a quad
  // Clear of the centres: floor by truncation, less one below a negative.
  const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(lt));
  const __m128d floor = _mm_sub_pd(truncated, _mm_and_pd(_mm_cmpgt_pd(truncated, lt), _mm_set1_pd(1.0)));
  const __m128d fromCentre = _mm_andnot_pd(sign, _mm_sub_pd(_mm_sub_pd(lt, floor), _mm_set1_pd(0.5)));
  const __m128d margin =
      _mm_add_pd(_mm_set1_pd(m.slack), _mm_mul_pd(_mm_andnot_pd(sign, lt), _mm_set1_pd(kUlps)));
  const __m128d centre = _mm_add_pd(lt, _mm_set1_pd(0.5 * side));
  const __m128d outside = _mm_or_pd(_mm_cmplt_pd(centre, _mm_set_pd(m.top, m.left)),
                                    _mm_cmpgt_pd(centre, _mm_set_pd(m.bottom, m.right)));
  if (_mm_movemask_pd(_mm_or_pd(outside, _mm_cmple_pd(fromCentre, margin))) != 0) return false;
  *out = VertexSprite{p[0].x, p[0].y, z, colour, p[2].x, p[2].y, static_cast<float>(side), u0, v0, u1, v1};
  return true;
}

// The texels across and down of the texture coordinates; false when the
// texture takes no points.
inline bool PointSprite_Texels(const GraphicsTexture* texture, float u0, float v0, float u1, float v1,
                               double* across, double* down) {
  if (!texture || texture->width <= 0 || texture->height <= 0) return false;
  *across = (static_cast<double>(u1) - u0) * texture->width;
  *down = (static_cast<double>(v1) - v0) * texture->height;
  return true;
}

__attribute__((always_inline)) inline bool PointSprite_MakeInline(const GraphicsTexture* texture,
                                                                 const QuadCorner p[4], float u0, float v0, float u1,
                                                                 float v1, uint32_t colour, VertexSprite* out) {
  const PointSpriteMapping& m = PointSprite_Mapping;
  if (!m.known) PointSprite_Learn();
  double across, down;
  return m.usable && PointSprite_Texels(texture, u0, v0, u1, v1, &across, &down) &&
         PointSprite_Place(m, across, down, p, u0, v0, u1, v1, colour, Graphics_Depth2D, out);
}
