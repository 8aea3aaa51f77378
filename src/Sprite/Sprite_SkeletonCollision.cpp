// Collision tests against a posed skeleton's bounding polygons.
#include <algorithm>
#include <cmath>

#include "Value/Value_Rules.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_CollisionShapes.h"
#include "Sprite/Sprite_Skeleton.h"

namespace {

using sprite_collision::EllipseTerm;
using sprite_collision::Overlap;
using sprite_collision::Turn;

// The bounds' box with each side truncated toward zero.
SpriteRect BoxOf(const skel::Bounds& b) {
  return SpriteRect{Real_ToInt32(b.minX), Real_ToInt32(b.minY), Real_ToInt32(b.maxX), Real_ToInt32(b.maxY)};
}

}  // namespace

bool CSkeletonInstance::PointCollision(int f, float x, float y, float xscale, float yscale, float angle, float px,
                                       float py) {
  // Ok() also covers bounds: Start makes it together with the skeleton and state, so an instance
  // built from a missing or incomplete sprite returns here instead of following a null pointer.
  if (!Ok()) return false;
  // The null instance keeps the pose event from being raised. The call still moves the tracks to
  // frame f, so a collision test changes the pose that the next caller starts from.
  Pose(f, x, y, xscale, yscale, angle, nullptr);
  return bounds->ContainsPoint(px, py);
}

bool CSkeletonInstance::LineCollision(int f, float x, float y, float xscale, float yscale, float angle, float x1,
                                      float y1, float x2, float y2) {
  if (!Ok()) return false;
  Pose(f, x, y, xscale, yscale, angle, nullptr);
  return bounds->IntersectsSegment(x1, y1, x2, y2);
}

bool CSkeletonInstance::RectangleCollision(int f, float x, float y, float xscale, float yscale, float angle,
                                           float x1, float y1, float x2, float y2) {
  if (!Ok()) return false;
  Pose(f, x, y, xscale, yscale, angle, nullptr);
  const skel::Bounds& b = *bounds;
  // The diagonal is tested beside the four sides because it can meet a polygon that lies wholly
  // inside the rectangle and touches none of its edges.
  return b.IntersectsSegment(x1, y1, x2, y2) || b.IntersectsSegment(x1, y1, x2, y1) ||
         b.IntersectsSegment(x2, y1, x2, y2) || b.IntersectsSegment(x2, y2, x1, y2) ||
         b.IntersectsSegment(x1, y2, x1, y1);
}

bool CSkeletonInstance::EllipseCollision(int f, float x, float y, float xscale, float yscale, float angle, float x1,
                                         float y1, float x2, float y2) {
  if (!Ok()) return false;
  Pose(f, x, y, xscale, yscale, angle, nullptr);
  if (bounds->polygons.empty()) return false;
  // The corners may come in either order: x1 = 30 and x2 = 10 give left 10 and right 30.
  const SpriteRect rect{Real_ToInt32(std::min(x1, x2)), Real_ToInt32(std::min(y1, y2)), Real_ToInt32(std::max(x1, x2)),
                        Real_ToInt32(std::max(y1, y2))};
  const SpriteRect box = BoxOf(*bounds);
  const SpriteRect o = Overlap(box, rect);
  // Sides are inclusive, so right equal to left is still one column to scan; only a smaller right
  // means no overlap.
  if (o.right < o.left || o.bottom < o.top) return false;
  // The sums are widened to 64 bits so far-apart corners cannot overflow. Left 10 and right 31
  // give centre 41 / 2 = 20 and radius 21 / 2 = 10.
  const int64_t cx = (int64_t(rect.left) + rect.right) / 2, cy = (int64_t(rect.top) + rect.bottom) / 2;
  const int64_t rx = (int64_t(rect.right) - rect.left) / 2, ry = (int64_t(rect.bottom) - rect.top) / 2;
  const float ox = x - static_cast<float>(box.left), oy = y - static_cast<float>(box.top);
  const int64_t width = int64_t(box.right) - box.left, height = int64_t(box.bottom) - box.top;
  const bool plain = xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < 0.0001f;
  const Turn turn(angle);
  // The 64-bit counters let the loop end even when a side is the largest 32-bit value, where a
  // 32-bit ++i would overflow.
  for (int64_t i = o.left; i <= o.right; ++i)
    for (int64_t j = o.top; j <= o.bottom; ++j) {
      if (EllipseTerm(j - cy, ry) + EllipseTerm(i - cx, rx) > 1.0) continue;
      double u, v;  // in doubles: no position makes a conversion undefined
      if (plain) {
        u = static_cast<double>(i) - std::trunc(x - ox - 0.5f);
        v = static_cast<double>(j) - std::trunc(y - oy - 0.5f);
      } else {
        // The offset from the position is turned back by the angle and divided by the scale, which
        // gives the pixel's place in the box before rotation and scaling.
        const float dx = static_cast<float>(static_cast<double>(i) - x), dy = static_cast<float>(static_cast<double>(j) - y);
        u = std::floor((dy * turn.s + dx * turn.c) / xscale + ox);
        v = std::floor((dy * turn.c - dx * turn.s) / yscale + oy);
      }
      // Written as a negated "inside" test so that a NaN, as from 0 / 0 with a zero scale, fails
      // the comparisons and the pixel is skipped.
      if (!(u >= 0 && v >= 0 && u < static_cast<double>(width) && v < static_cast<double>(height))) continue;
      if (bounds->ContainsPoint(static_cast<float>(i), static_cast<float>(j))) return true;
    }
  return false;
}

bool CSkeletonInstance::SkeletonCollision(int f, float x, float y, float xscale, float yscale, float angle,
                                          CSkeletonInstance* other, int otherFrame, float ox, float oy,
                                          float oxscale, float oyscale, float oangle) {
  if (!Ok() || !other || !other->Ok()) return false;
  Pose(f, x, y, xscale, yscale, angle, nullptr);
  // Both skeletons are now placed in the same world coordinates, so the other's polygon edges can
  // be tested here without conversion.
  other->Pose(otherFrame, ox, oy, oxscale, oyscale, oangle, nullptr);
  for (const std::vector<float>& p : other->bounds->polygons) {
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      // The modulo adds the closing edge: with 4 corners, corner 3 joins corner 0. An empty
      // polygon never enters the loop, so n is not 0 here.
      const size_t k = (i + 1) % n;
      if (bounds->IntersectsSegment(p[i * 2], p[i * 2 + 1], p[k * 2], p[k * 2 + 1])) return true;
    }
  }
  return false;
}

bool CSkeletonInstance::SpriteCollision(int f, float x, float y, float xscale, float yscale, float angle,
                                        const CSprite* sprite, int spriteFrame, const SpriteRect& spriteBox, float sx,
                                        float sy, float sxscale, float syscale, float sangle) {
  if (!Ok() || !sprite || sprite->m_frameCount < 1) return false;
  Pose(f, x, y, xscale, yscale, angle, nullptr);
  if (bounds->polygons.empty()) return false;
  const SpriteMask* mask = sprite->MaskForFrame(spriteFrame);
  const SpriteRect o = Overlap(BoxOf(*bounds), spriteBox);
  if (o.right < o.left || o.bottom < o.top) return false;
  const Turn turn(sangle);
  const float ix = 1.0f / sxscale, iy = 1.0f / syscale;
  for (int64_t i = o.left; i <= o.right; ++i)
    for (int64_t j = o.top; j <= o.bottom; ++j) {
      const float dx = static_cast<float>(static_cast<double>(i) - sx), dy = static_cast<float>(static_cast<double>(j) - sy);
      // Maps the world pixel back to a column of the sprite's frame. Unrotated, with sx = 100,
      // scale 2 and origin 8, pixel 110 gives 10 x 0.5 + 8 = 13.
      const float fu = std::trunc((dy * turn.s + dx * turn.c) * ix + static_cast<float>(sprite->m_originX));
      const float fv = std::trunc((dy * turn.c - dx * turn.s) * iy + static_cast<float>(sprite->m_originY));
      // This range check must come before the integer conversions below; it also drops the
      // infinities and NaNs that a zero scale produces.
      if (!(fu >= 0 && fv >= 0 && fu < static_cast<float>(sprite->m_width) && fv < static_cast<float>(sprite->m_height)))
        continue;
      // Without a mask the whole frame rectangle counts as solid. With one, column 13 of row 2 in
      // a frame 16 wide reads byte 2 x 16 + 13 = 45, and a zero byte or an index past the mask's
      // size is a miss.
      if (mask) {
        const int64_t at = static_cast<int64_t>(fv) * sprite->m_width + static_cast<int64_t>(fu);
        if (!mask->bytes || at >= mask->size || !mask->bytes[at]) continue;
      }
      if (bounds->ContainsPoint(static_cast<float>(i), static_cast<float>(j))) return true;
    }
  return false;
}
