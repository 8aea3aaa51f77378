#pragma once
// Collisions of instances: their bounding boxes and masks, the tests of one
// instance against another, a point, a rectangle, a circle or a line, the
// candidates of a target in search order, and the collision pass.
//
// An instance collides through its collision sprite: its mask_index when
// that names a sprite, else its sprite_index; an instance with neither
// collides with nothing. The sprite is placed at the instance's position
// rounded to the nearest pixel, with its scales and angle; its bounding box
// is the sprite's box so placed (Compute_BoundingBox). Boxes decide first; mask pixels decide
// after them when a sprite has masks (two instances: when either has;
// shapes: when the caller asks for precise checking).
#include <cstdint>
#include <vector>

#include "Sprite/Sprite_Class.h"

struct CObjInstance;

// An instance's collision sprite as placed now.
struct CollisionShape {
  const CSprite* sprite;
  int frame;
  SpriteRect box;  // the instance's bounding box, room pixels, inclusive
  int x, y;        // the room pixel of the sprite's origin
  float xscale, yscale, angle;
};
// False when the instance has no collision sprite. The instance's box is
// recomputed first when it is marked out of date (every change of position,
// scale, angle, sprite or mask marks it).
bool Collision_Shape(CObjInstance* inst, CollisionShape* out);
// The instance's bounding box, recomputed when marked out of date (the
// position when it has no collision sprite).
SpriteRect Collision_Box(CObjInstance* inst);

// Two instances as they stand: boxes overlap and, when either sprite has
// masks, a room pixel is solid in both.
bool Collision_Instances(CObjInstance* a, CObjInstance* b);
// Shapes in room coordinates; precise: mask pixels decide after the box.
bool Collision_Point(CObjInstance* inst, float px, float py, bool precise);
// The rectangle between two corners given in any order.
bool Collision_Rectangle(CObjInstance* inst, float x1, float y1, float x2, float y2, bool precise);
// Without precise checking the box is tested against the circle itself;
// with it, the box against the circle's square, then the mask against the
// circle.
bool Collision_Circle(CObjInstance* inst, float x, float y, float radius, bool precise);
bool Collision_Line(CObjInstance* inst, float x1, float y1, float x2, float y2, bool precise);

// The candidates of a target in search order, each live and not made
// after pass 0 (every one when pass is 0): an object index gives the
// object's list of its own and its descendants' instances in the order they
// joined it; -3 (all) the room's active list in depth order; an instance id
// that instance. fn returns true to stop; the result is the instance it
// stopped at, or null.
template <class Fn>
CObjInstance* Collision_FindInTarget(int32_t target, Fn fn);

// The ellipse inside the rectangle between two corners (in any order):
// without precise checking the box against the ellipse itself, with it the
// box against the rectangle, then the mask against the ellipse.
bool Collision_Ellipse(CObjInstance* inst, float x1, float y1, float x2, float y2, bool precise);

// The same search for a test that can only hold for instances whose boxes
// meet the area (inclusive room pixels): the spatial index hands over the
// target's instances near the area in search order where it can, else the
// target is walked. Either way fn meets the same instances in the same
// order up to the first for which it holds.
template <class Fn>
CObjInstance* Collision_FindInArea(int32_t target, const SpriteRect& area, Fn fn);

// The first live instance of the target, in search order, that meets the
// shape; `except` (null for none) is never found.
CObjInstance* Collision_FindPoint(int32_t target, float x, float y, bool precise, const CObjInstance* except);
CObjInstance* Collision_FindRectangle(int32_t target, float x1, float y1, float x2, float y2, bool precise,
                                      const CObjInstance* except);
CObjInstance* Collision_FindCircle(int32_t target, float x, float y, float radius, bool precise,
                                   const CObjInstance* except);
CObjInstance* Collision_FindEllipse(int32_t target, float x1, float y1, float x2, float y2, bool precise,
                                    const CObjInstance* except);
CObjInstance* Collision_FindLine(int32_t target, float x1, float y1, float x2, float y2, bool precise,
                                 const CObjInstance* except);

// The first live instance of the target that the instance meets when
// placed at (x, y) (put back afterwards); itself never.
CObjInstance* Collision_PlaceMeeting(CObjInstance* inst, float x, float y, int32_t target);
// Whether the instance placed at (x, y) meets no solid instance (itself
// aside).
bool Collision_PlaceFree(CObjInstance* inst, float x, float y);
// Whether it meets no instance at all there (itself aside).
bool Collision_PlaceEmpty(CObjInstance* inst, float x, float y);

// The live instance of the target whose position is nearest to (furthest
// from) the point, the first in search order of equally near ones, null
// when there is none; an id gives that instance.
CObjInstance* Collision_Nearest(int32_t target, double x, double y, bool furthest);

// A list of candidates lent for one search (searches nest: an event that
// runs between two tests of the collision pass may search again).
class CollisionCandidates {
 public:
  CollisionCandidates();
  ~CollisionCandidates();
  CollisionCandidates(const CollisionCandidates&) = delete;
  CollisionCandidates& operator=(const CollisionCandidates&) = delete;
  std::vector<CObjInstance*>& list;
};

// ---------------------------------------------------------------------------
#include "Object/Object_Index.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"

template <class Fn>
CObjInstance* Collision_FindInTarget(int32_t target, Fn fn) {
  if (target == TARGET_ALL) {
    if (!Run_Room) return nullptr;
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
      if (i->Live() && fn(i)) return i;
    return nullptr;
  }
  if (target >= INSTANCE_ID_FIRST) {
    CObjInstance* i = Instance_Find(target);
    return i && i->Live() && fn(i) ? i : nullptr;
  }
  CGameObject* o = Object_Get(target);
  if (!o) return nullptr;
  // The count is read afresh: an append moves the block, a walk never
  // shrinks it.
  for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k) {
    CObjInstance* i = o->m_instancesRecursive.At(k);
    if (i->Live() && fn(i)) return i;
  }
  return nullptr;
}

template <class Fn>
CObjInstance* Collision_FindInArea(int32_t target, const SpriteRect& area, Fn fn) {
  if (target >= INSTANCE_ID_FIRST) return Collision_FindInTarget(target, fn);
  CollisionCandidates found;
  if (!Index_Candidates(target, area, IndexOrder::Walk, &found.list)) return Collision_FindInTarget(target, fn);
  for (CObjInstance* i : found.list)
    if (i->Live() && fn(i)) return i;
  return nullptr;
}
