#pragma once
// Pieces of the collision tests shared by bitmap masks and skeleton
// polygons: the overlap of two boxes, the ellipse test's terms and the turn
// of the frame-placing formula.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Sprite/Sprite_Class.h"

namespace sprite_collision {

inline SpriteRect Overlap(const SpriteRect& a, const SpriteRect& b) {
  return SpriteRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
}

// One axis of the ellipse test: (d / r)², where a radius of 0 keeps only the
// centre line.
inline double EllipseTerm(int64_t d, int64_t r) {
  if (r == 0) return d == 0 ? 0.0 : HUGE_VAL;
  const double q = static_cast<double>(d) / static_cast<double>(r);
  return q * q;
}

// The turn of the frame-placing formula: t = -angle in radians.
struct Turn {
  float s = 0.0f, c = 1.0f;
  explicit Turn(float angle) {
    const float t = static_cast<float>(-static_cast<double>(angle) * 3.1415927410125732 / 180.0);
    s = std::sin(t);
    c = std::cos(t);
  }
};

}  // namespace sprite_collision
