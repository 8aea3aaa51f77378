#include "Motion/Motion_Collision.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Object/Object_InstanceLife.h"
#include "Object/Object_Sprite.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Skeleton.h"

namespace {

// The room pixel that holds a coordinate (NaN and values beyond the 32-bit
// range are pinned, so no conversion is undefined).
int Pixel(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int(std::floor(v));
}

const CSprite* CollisionSprite(const CObjInstance* inst) {
  const int32_t index = inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex;
  const CSprite* s = Sprite_Exists(index) ? Sprite_Data(index) : nullptr;
  return s && s->m_frameCount > 0 ? s : nullptr;
}

bool HasMasks(const CSprite* s) { return s->m_masksPresent && s->m_maskCount > 0 && s->m_masks; }

// The pose whose bounding polygons decide for a skeleton sprite (null for
// other sprites and skeletons without polygons).
CSkeletonInstance* Collision_Pose(CObjInstance* inst, const CollisionShape& s) {
  return s.sprite->m_type == SPRITE_TYPE_SKELETON ? Skeleton_CollisionPose(inst) : nullptr;
}

bool BoxesMeet(const SpriteRect& a, const SpriteRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

bool Collision_Shape(CObjInstance* inst, CollisionShape* out) {
  const CSprite* s = CollisionSprite(inst);
  // A skeleton's box follows its animation, which no mark records.
  if (inst->bboxDirty || (s && s->m_type == SPRITE_TYPE_SKELETON)) Compute_BoundingBox(inst);
  if (!s) return false;
  out->sprite = s;
  out->frame = Pixel(inst->imageIndex);
  out->box = SpriteRect{inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
  // The origin's pixel is the position rounded as the box rounds it.
  out->x = Pixel(double(inst->x) + 0.5);
  out->y = Pixel(double(inst->y) + 0.5);
  out->xscale = inst->imageXscale;
  out->yscale = inst->imageYscale;
  out->angle = inst->imageAngle;
  return true;
}

SpriteRect Collision_Box(CObjInstance* inst) {
  if (inst->bboxDirty) Compute_BoundingBox(inst);
  return SpriteRect{inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
}

bool Collision_Instances(CObjInstance* a, CObjInstance* b) {
  CollisionShape sa, sb;
  if (!Collision_Shape(a, &sa) || !Collision_Shape(b, &sb)) return false;
  if (!BoxesMeet(sa.box, sb.box)) return false;
  // Skeletons meet through their bounding polygons.
  CSkeletonInstance* pa = Collision_Pose(a, sa);
  CSkeletonInstance* pb = Collision_Pose(b, sb);
  if (pa && pb)
    return pa->SkeletonCollision(pa->frame, a->x, a->y, a->imageXscale, a->imageYscale, a->imageAngle, pb, pb->frame,
                                 b->x, b->y, b->imageXscale, b->imageYscale, b->imageAngle);
  if (pa)
    return pa->SpriteCollision(pa->frame, a->x, a->y, a->imageXscale, a->imageYscale, a->imageAngle, sb.sprite,
                               sb.frame, sb.box, float(sb.x), float(sb.y), sb.xscale, sb.yscale, sb.angle);
  if (pb)
    return pb->SpriteCollision(pb->frame, b->x, b->y, b->imageXscale, b->imageYscale, b->imageAngle, sa.sprite,
                               sa.frame, sa.box, float(sa.x), float(sa.y), sa.xscale, sa.yscale, sa.angle);
  if (!HasMasks(sa.sprite) && !HasMasks(sb.sprite)) return true;
  return sa.sprite->PreciseCollision(sa.frame, sa.box, sa.x, sa.y, sa.xscale, sa.yscale, sa.angle, sb.sprite,
                                     sb.frame, sb.box, sb.x, sb.y, sb.xscale, sb.yscale, sb.angle);
}

bool Collision_Point(CObjInstance* inst, float px, float py, bool precise) {
  CollisionShape s;
  if (!Collision_Shape(inst, &s)) return false;
  const int ix = Pixel(px), iy = Pixel(py);
  if (ix < s.box.left || ix > s.box.right || iy < s.box.top || iy > s.box.bottom) return false;
  if (!precise) return true;
  if (CSkeletonInstance* p = Collision_Pose(inst, s))
    return p->PointCollision(p->frame, inst->x, inst->y, inst->imageXscale, inst->imageYscale, inst->imageAngle, px, py);
  return s.sprite->CollisionPoint(s.frame, s.box, s.x, s.y, s.xscale, s.yscale, s.angle, ix, iy);
}

bool Collision_Rectangle(CObjInstance* inst, float x1, float y1, float x2, float y2, bool precise) {
  CollisionShape s;
  if (!Collision_Shape(inst, &s)) return false;
  const SpriteRect rect{Pixel(std::min(x1, x2)), Pixel(std::min(y1, y2)), Pixel(std::max(x1, x2)),
                        Pixel(std::max(y1, y2))};
  if (!BoxesMeet(s.box, rect)) return false;
  if (!precise) return true;
  if (CSkeletonInstance* p = Collision_Pose(inst, s)) {
    // Polygons wholly inside the rectangle cross none of its lines.
    if (s.box.left >= rect.left && s.box.right <= rect.right && s.box.top >= rect.top && s.box.bottom <= rect.bottom)
      return true;
    return p->RectangleCollision(p->frame, inst->x, inst->y, inst->imageXscale, inst->imageYscale, inst->imageAngle,
                                 std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }
  return s.sprite->CollisionRectangle(s.frame, s.box, s.x, s.y, s.xscale, s.yscale, s.angle, rect);
}

bool Collision_Circle(CObjInstance* inst, float x, float y, float radius, bool precise) {
  CollisionShape s;
  if (!Collision_Shape(inst, &s)) return false;
  const double r = std::fabs(double(radius));
  if (!precise) {
    // The box's nearest point to the centre (the box covers its pixels).
    const double nx = std::clamp(double(x), double(s.box.left), double(s.box.right) + 1);
    const double ny = std::clamp(double(y), double(s.box.top), double(s.box.bottom) + 1);
    const double dx = nx - x, dy = ny - y;
    return dx * dx + dy * dy <= r * r;
  }
  const SpriteRect square{Pixel(x - r), Pixel(y - r), Pixel(x + r), Pixel(y + r)};
  if (!BoxesMeet(s.box, square)) return false;
  if (CSkeletonInstance* p = Collision_Pose(inst, s))
    return p->EllipseCollision(p->frame, inst->x, inst->y, inst->imageXscale, inst->imageYscale, inst->imageAngle,
                               float(square.left), float(square.top), float(square.right), float(square.bottom));
  return s.sprite->CollisionEllipse(s.frame, s.box, s.x, s.y, s.xscale, s.yscale, s.angle, square);
}

bool Collision_Line(CObjInstance* inst, float x1, float y1, float x2, float y2, bool precise) {
  CollisionShape s;
  if (!Collision_Shape(inst, &s)) return false;
  // The segment clipped to the box (Liang-Barsky): nothing left, no meeting.
  const double left = s.box.left, right = double(s.box.right) + 1, top = s.box.top, bottom = double(s.box.bottom) + 1;
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  if (!precise) return true;
  if (CSkeletonInstance* p = Collision_Pose(inst, s))
    return p->LineCollision(p->frame, inst->x, inst->y, inst->imageXscale, inst->imageYscale, inst->imageAngle, x1, y1,
                            x2, y2);
  return s.sprite->CollisionLine(s.frame, s.box, s.x, s.y, s.xscale, s.yscale, s.angle, Pixel(x1), Pixel(y1),
                                 Pixel(x2), Pixel(y2));
}

bool Collision_Ellipse(CObjInstance* inst, float x1, float y1, float x2, float y2, bool precise) {
  CollisionShape s;
  if (!Collision_Shape(inst, &s)) return false;
  const SpriteRect rect{Pixel(std::min(x1, x2)), Pixel(std::min(y1, y2)), Pixel(std::max(x1, x2)),
                        Pixel(std::max(y1, y2))};
  if (!precise) {
    // The box's nearest point to the centre, in the ellipse's units (the box
    // covers its pixels); a flat ellipse is the line it spans.
    const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
    const double rx = std::fabs(double(x2) - x1) / 2, ry = std::fabs(double(y2) - y1) / 2;
    if (!(rx > 0 && ry > 0)) return BoxesMeet(s.box, rect);
    const double nx = std::clamp(cx, double(s.box.left), double(s.box.right) + 1);
    const double ny = std::clamp(cy, double(s.box.top), double(s.box.bottom) + 1);
    const double dx = (nx - cx) / rx, dy = (ny - cy) / ry;
    return dx * dx + dy * dy <= 1;
  }
  if (!BoxesMeet(s.box, rect)) return false;
  if (CSkeletonInstance* p = Collision_Pose(inst, s))
    return p->EllipseCollision(p->frame, inst->x, inst->y, inst->imageXscale, inst->imageYscale, inst->imageAngle,
                               float(rect.left), float(rect.top), float(rect.right), float(rect.bottom));
  return s.sprite->CollisionEllipse(s.frame, s.box, s.x, s.y, s.xscale, s.yscale, s.angle, rect);
}

namespace {

// The lists lent to searches; a search returns its list before the one
// that lent the list before it (they nest). Only spare storage between
// searches (none is lent then): kept for the process.
struct Kept {
  std::deque<std::vector<CObjInstance*>> lists;
  size_t lent = 0;
};
Kept kept;

// One pixel more on every side, short of the ends of the int range.
SpriteRect Widened(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  auto fit = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return SpriteRect{fit(left - 1), fit(top - 1), fit(right + 1), fit(bottom + 1)};
}

// The area of the segment or rectangle between two points.
SpriteRect Spanned(float x1, float y1, float x2, float y2) {
  return Widened(Pixel(std::min(x1, x2)), Pixel(std::min(y1, y2)), Pixel(std::max(x1, x2)), Pixel(std::max(y1, y2)));
}

bool Finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

CollisionCandidates::CollisionCandidates()
    : list(kept.lent < kept.lists.size() ? kept.lists[kept.lent] : kept.lists.emplace_back()) {
  ++kept.lent;
  list.clear();
}
CollisionCandidates::~CollisionCandidates() { --kept.lent; }

// A shape of no plain numbers cannot be narrowed down by pixels: the
// target is walked, as its tests fail or pass the walk's way.
CObjInstance* Collision_FindPoint(int32_t target, float x, float y, bool precise, const CObjInstance* except) {
  auto meets = [&](CObjInstance* i) { return i != except && Collision_Point(i, x, y, precise); };
  if (!Finite({x, y})) return Collision_FindInTarget(target, meets);
  return Collision_FindInArea(target, SpriteRect{Pixel(x), Pixel(y), Pixel(x), Pixel(y)}, meets);
}

CObjInstance* Collision_FindRectangle(int32_t target, float x1, float y1, float x2, float y2, bool precise,
                                      const CObjInstance* except) {
  auto meets = [&](CObjInstance* i) { return i != except && Collision_Rectangle(i, x1, y1, x2, y2, precise); };
  if (!Finite({x1, y1, x2, y2})) return Collision_FindInTarget(target, meets);
  return Collision_FindInArea(target, Spanned(x1, y1, x2, y2), meets);
}

CObjInstance* Collision_FindCircle(int32_t target, float x, float y, float radius, bool precise,
                                   const CObjInstance* except) {
  auto meets = [&](CObjInstance* i) { return i != except && Collision_Circle(i, x, y, radius, precise); };
  if (!Finite({x, y, radius})) return Collision_FindInTarget(target, meets);
  const double r = std::fabs(double(radius));
  return Collision_FindInArea(target, Widened(Pixel(x - r), Pixel(y - r), Pixel(x + r), Pixel(y + r)), meets);
}

CObjInstance* Collision_FindEllipse(int32_t target, float x1, float y1, float x2, float y2, bool precise,
                                    const CObjInstance* except) {
  auto meets = [&](CObjInstance* i) { return i != except && Collision_Ellipse(i, x1, y1, x2, y2, precise); };
  if (!Finite({x1, y1, x2, y2})) return Collision_FindInTarget(target, meets);
  return Collision_FindInArea(target, Spanned(x1, y1, x2, y2), meets);
}

CObjInstance* Collision_FindLine(int32_t target, float x1, float y1, float x2, float y2, bool precise,
                                 const CObjInstance* except) {
  auto meets = [&](CObjInstance* i) { return i != except && Collision_Line(i, x1, y1, x2, y2, precise); };
  if (!Finite({x1, y1, x2, y2})) return Collision_FindInTarget(target, meets);
  return Collision_FindInArea(target, Spanned(x1, y1, x2, y2), meets);
}

namespace {

// Runs test with the instance placed at (x, y), then puts it back as it was.
template <class Test>
auto Placed(CObjInstance* inst, float x, float y, Test test) {
  const float oldX = inst->x, oldY = inst->y;
  const bool oldDirty = inst->bboxDirty;
  const int32_t box[4] = {inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
  inst->x = x;
  inst->y = y;
  inst->bboxDirty = true;
  auto result = test();
  inst->x = oldX;
  inst->y = oldY;
  inst->bboxLeft = box[0];
  inst->bboxTop = box[1];
  inst->bboxRight = box[2];
  inst->bboxBottom = box[3];
  inst->bboxDirty = oldDirty;
  // The index may have placed the instance where it stood for the test.
  Index_Queue(inst);
  return result;
}

// The first instance, in search order or any (a yes-or-no answer), that
// the placed instance meets and for which also(o) holds. An instance with
// no collision sprite meets nothing.
template <class Also>
CObjInstance* PlacedMeets(CObjInstance* inst, int32_t target, IndexOrder order, Also also) {
  auto meets = [&](CObjInstance* o) { return o != inst && also(o) && Collision_Instances(inst, o); };
  if (target >= INSTANCE_ID_FIRST) return Collision_FindInTarget(target, meets);
  CollisionShape s;
  if (!Collision_Shape(inst, &s)) return nullptr;
  CollisionCandidates found;
  if (!Index_Candidates(target, s.box, order, &found.list)) return Collision_FindInTarget(target, meets);
  for (CObjInstance* o : found.list)
    if (o->Live() && meets(o)) return o;
  return nullptr;
}

}  // namespace

CObjInstance* Collision_PlaceMeeting(CObjInstance* inst, float x, float y, int32_t target) {
  if (!inst) return nullptr;
  return Placed(inst, x, y, [&] { return PlacedMeets(inst, target, IndexOrder::Walk, [](CObjInstance*) { return true; }); });
}

bool Collision_PlaceFree(CObjInstance* inst, float x, float y) {
  if (!inst) return true;
  return Placed(inst, x, y, [&] {
    return PlacedMeets(inst, TARGET_ALL, IndexOrder::Any, [](CObjInstance* o) { return o->solid; }) == nullptr;
  });
}

bool Collision_PlaceEmpty(CObjInstance* inst, float x, float y) {
  if (!inst) return true;
  return Placed(inst, x, y, [&] {
    return PlacedMeets(inst, TARGET_ALL, IndexOrder::Any, [](CObjInstance*) { return true; }) == nullptr;
  });
}

CObjInstance* Collision_Nearest(int32_t target, double x, double y, bool furthest) {
  CObjInstance* found = nullptr;
  if (target < INSTANCE_ID_FIRST && Index_Nearest(target, x, y, furthest, &found)) return found;
  double best = 0;
  Collision_FindInTarget(target, [&](CObjInstance* i) {
    const double d = Index_PointDistance(i, x, y);
    if (!found || (furthest ? d > best : d < best)) found = i, best = d;
    return false;
  });
  return found;
}
