#pragma once
// Placing the box of an instance that is neither scaled nor turned (most
// instances): each edge of the sprite's box lies a whole number of pixels
// from its origin, so each placed edge is the rounded position moved by that
// number, in integers. These are the same values as the general placing
// gives (rounding each sum), as both are exact for edges within 2^24 pixels
// of the origin and positions an int holds.
//
// The edges' distances depend on the sprite alone, so a pass that places
// many boxes of one sprite works them out once (as long as no code runs in
// between that could change the sprite) and places each box with a rounding
// and four additions.
#include <cmath>
#include <cstdint>

#include "Object/Object_Instance.h"
#include "Sprite/Sprite_Class.h"

// Distances of the sprite's box edges from the origin, in pixels: left and
// top inclusive, right and bottom exclusive, already ordered.
struct UnscaledBoxEdges {
  int64_t left, right, top, bottom;
};

// False when an edge lies too far from the origin for the integer placing
// (the general placing does it).
inline bool Box_UnscaledEdges(int32_t bboxLeft, int32_t bboxTop, int32_t bboxRight, int32_t bboxBottom,
                              int32_t originX, int32_t originY, UnscaledBoxEdges* out) {
  constexpr int64_t kNear = int64_t(1) << 24;
  const int64_t l = int64_t(bboxLeft) - originX, r = int64_t(bboxRight) + 1 - originX;
  const int64_t t = int64_t(bboxTop) - originY, b = int64_t(bboxBottom) + 1 - originY;
  if (!(l > -kNear && l < kNear && r > -kNear && r < kNear && t > -kNear && t < kNear && b > -kNear && b < kNear))
    return false;
  out->left = l < r ? l : r;
  out->right = l < r ? r : l;
  out->top = t < b ? t : b;
  out->bottom = t < b ? b : t;
  return true;
}

// The box of an unscaled, unturned instance from its sprite's edges (edges
// inclusive); false when the position is too far out for an int (or not a
// number).
// The pixel of the instance's position as boxes round it (x + 0.5 rounded
// down); false when it is too far out for an int (or not a number).
inline bool Box_Origin(const CObjInstance* inst, int64_t* outX, int64_t* outY) {
  const double vx = double(inst->x) + 0.5, vy = double(inst->y) + 0.5;
  if (!(std::fabs(vx) < 2147483648.0 && std::fabs(vy) < 2147483648.0)) return false;  // NaN too
  int64_t px = int64_t(vx), py = int64_t(vy);  // toward 0, then down
  if (double(px) > vx) --px;
  if (double(py) > vy) --py;
  *outX = px;
  *outY = py;
  return true;
}

inline bool Box_UnscaledAt(const CObjInstance* inst, const UnscaledBoxEdges& e, SpriteRect* out) {
  int64_t px, py;
  if (!Box_Origin(inst, &px, &py)) return false;
  // An edge no int holds is INT32_MIN; the last pixel before an exclusive
  // edge is one less (INT32_MIN stays).
  auto fit = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX ? int32_t(v) : INT32_MIN; };
  auto last = [&](int64_t v) {
    const int32_t f = fit(v);
    return f == INT32_MIN ? f : f - 1;
  };
  out->left = fit(px + e.left);
  out->right = last(px + e.right);
  out->top = fit(py + e.top);
  out->bottom = last(py + e.bottom);
  return true;
}

// The same, kept as the instance's box, which is then current.
inline bool Box_PlaceUnscaled(CObjInstance* inst, const UnscaledBoxEdges& e) {
  SpriteRect box;
  if (!Box_UnscaledAt(inst, e, &box)) return false;
  inst->bboxLeft = box.left;
  inst->bboxRight = box.right;
  inst->bboxTop = box.top;
  inst->bboxBottom = box.bottom;
  inst->bboxDirty = false;
  return true;
}

// Whether the instance's box may be placed by Box_PlaceUnscaled.
inline bool Box_Unscaled(const CObjInstance* inst) {
  return inst->imageAngle == 0 && inst->imageXscale == 1 && inst->imageYscale == 1;
}
