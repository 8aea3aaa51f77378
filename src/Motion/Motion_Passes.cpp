// The collision pass and the other-event pass of a step.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Motion/Motion_Collision.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceBox.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Object/Object_Motion.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

bool Takes(const CObjInstance* inst, uint64_t pass) { return inst->Live() && !Instance_MadeAfter(inst, pass); }

// Both instances get the event of the other's object, each with the other
// as other; an instance whose object has no such event gets nothing.
void Meet(CObjInstance* a, CObjInstance* b) {
  Event_Perform(a, b, EVENT_COLLISION, b->objectIndex);
  if (a->Live() && b->Live()) Event_Perform(b, a, EVENT_COLLISION, a->objectIndex);
}

// The walk of B's own list for one instance of A, through the spatial
// index: the instances of B near A's box, in the list's order (after A
// when the two objects are one). Events raised on a meeting may move or
// change anything, so the rest of the candidates are gathered again after
// each meeting, from the last one tested on. False when the index cannot
// say (the caller walks B's list).
bool MeetNear(CObjInstance* a, const CGameObject* ob, bool same, uint64_t pass) {
  CollisionShape shape;
  if (!Collision_Shape(a, &shape)) return true;  // meets nothing
  CollisionCandidates found;
  if (!Index_OwnCandidates(ob, shape.box, same ? a : nullptr, &found.list)) return false;
  for (size_t k = 0; k < found.list.size(); ++k) {
    CObjInstance* b = found.list[k];
    if (!Takes(b, pass) || a == b) continue;
    if (!Collision_Instances(a, b)) continue;
    Meet(a, b);
    if (!Takes(a, pass)) return true;
    // Onwards from b, with a's box as it is now.
    if (!Collision_Shape(a, &shape)) return true;
    if (!Index_OwnCandidates(ob, shape.box, b, &found.list)) {
      // The rest of B's list the plain way, from b on (lists only grow
      // during the pass).
      int32_t from = 0;
      while (from < ob->m_instances.Count() && ob->m_instances.At(from) != b) ++from;
      for (int32_t j = from + 1; j < ob->m_instances.Count(); ++j) {
        CObjInstance* c = ob->m_instances.At(j);
        if (!Takes(c, pass) || a == c) continue;
        if (Collision_Instances(a, c)) Meet(a, c);
        if (!Takes(a, pass)) break;
      }
      return true;
    }
    k = size_t(-1);  // the new list from its start
  }
  return true;
}

}  // namespace

void HandleCollision() {
  if (!Run_Room) return;
  const uint64_t pass = Instance_BeginPass();
  // Pairs in the table's order (A ascending, then B); within a pair each
  // object's own instances in the order they joined it. Each meeting of two
  // instances is raised once a step, for both of them. Counts are read
  // afresh: events may make instances (skipped by their serial).
  // The table is walked as it was when the pass began: an event may
  // rebuild it (a new parent, a cleared event).
  std::vector<ObjectCollisionPair> pairs;
  if (Object_CollisionPairs) pairs.assign(Object_CollisionPairs, Object_CollisionPairs + Object_CollisionPairCount);
  for (const ObjectCollisionPair& pair : pairs) {
    CGameObject* oa = Object_Get(pair.a);
    CGameObject* ob = Object_Get(pair.b);
    if (!oa || !ob) continue;
    const bool same = oa == ob;
    for (int32_t i = 0; i < oa->m_instances.Count(); ++i) {
      CObjInstance* a = oa->m_instances.At(i);
      if (!Takes(a, pass)) continue;
      if (MeetNear(a, ob, same, pass)) continue;
      for (int32_t j = same ? i + 1 : 0; j < ob->m_instances.Count(); ++j) {
        CObjInstance* b = ob->m_instances.At(j);
        if (!Takes(b, pass) || a == b) continue;
        if (Collision_Instances(a, b)) Meet(a, b);
        if (!Takes(a, pass)) break;
      }
    }
  }
}

namespace {

// Where a box lies against a rectangle: wholly outside it, across its edge,
// or inside.
enum class Side { Outside, Across, Inside };
Side Against(const SpriteRect& box, double left, double top, double right, double bottom) {
  if (box.right < left || box.left >= right || box.bottom < top || box.top >= bottom) return Side::Outside;
  if (box.left < left || box.right >= right || box.top < top || box.bottom >= bottom) return Side::Across;
  return Side::Inside;
}

// The rounded positions (Box_Origin) at which a box of the given edges lies
// inside the rectangle: x0 <= x < x1 and y0 <= y < y1. A whole-pixel edge n
// meets a real bound b as n >= b exactly when n >= ceil(b), and n < b when
// n < ceil(b). False for a rectangle too far out and for an empty box
// (which is never inside).
struct InsideRange {
  int64_t x0, x1, y0, y1;
};
bool InsideRangeOf(const UnscaledBoxEdges& e, double left, double top, double right, double bottom,
                   InsideRange* out) {
  constexpr double kFar = 1099511627776.0;  // 2^40
  if (!(std::fabs(left) < kFar && std::fabs(top) < kFar && std::fabs(right) < kFar && std::fabs(bottom) < kFar))
    return false;  // NaN too
  if (e.right <= e.left || e.bottom <= e.top) return false;
  // The box is px + left .. px + right - 1 (and the same down).
  out->x0 = int64_t(std::ceil(left)) - e.left;
  out->x1 = int64_t(std::ceil(right)) - e.right + 1;
  out->y0 = int64_t(std::ceil(top)) - e.top;
  out->y1 = int64_t(std::ceil(bottom)) - e.bottom + 1;
  return true;
}

// The instances of the objects that have the event, in the order of an
// event pass, whose boxes lie on that side of the rectangle when their turn
// comes (an earlier event may have moved them). A box out of date is
// worked out here and left out of date (its placing may wait for whatever
// reads it next), so most instances cost the walk two lines of their
// record: those of unscaled, unturned instances from their sprite's edges,
// worked out once for a run of instances with one sprite and again after
// any event (which may change sprites), and for those most of all (well
// inside the rectangle, never raised here) from the rounded position alone;
// others are placed as always.
void RaiseWhere(int32_t number, uint64_t pass, Side side, double left, double top, double right, double bottom) {
  constexpr int64_t kClose = int64_t(1) << 30;
  Object_ForEachWithEvent(EVENT_OTHER, number, [=](CGameObject* o) {
    int32_t known = -1;  // the collision sprite whose edges are known
    bool plain = false, ranged = false;
    UnscaledBoxEdges edges{};
    InsideRange inside{};
    for (int32_t k = 0; k < o->m_instances.Count(); ++k) {
      CObjInstance* i = o->m_instances.At(k);
      if (k + 16 < o->m_instances.Count()) {
        const char* ahead = reinterpret_cast<const char*>(o->m_instances.At(k + 16));
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
      if (!Takes(i, pass)) continue;
      SpriteRect box;
      bool worked = false;
      if (i->bboxDirty) {
        const int32_t index = i->maskIndex >= 0 ? i->maskIndex : i->spriteIndex;
        if (index != known || known < 0) {
          const CSprite* s = Sprite_Data(index);
          known = index;
          plain = s && s->m_type != SPRITE_TYPE_SKELETON &&
                  Box_UnscaledEdges(s->m_bboxLeft, s->m_bboxTop, s->m_bboxRight, s->m_bboxBottom, s->m_originX,
                                    s->m_originY, &edges);
          ranged = plain && InsideRangeOf(edges, left, top, right, bottom, &inside);
        }
        if (plain && Box_Unscaled(i)) {
          // Within 2^30 of the origin the edges are the plain sums (no edge
          // passes what an int holds).
          int64_t px, py;
          if (ranged && Box_Origin(i, &px, &py) && px > -kClose && px < kClose && py > -kClose && py < kClose &&
              px >= inside.x0 && px < inside.x1 && py >= inside.y0 && py < inside.y1)
            continue;
          worked = Box_UnscaledAt(i, edges, &box);
        }
        if (!worked) Compute_BoundingBox(i);
      }
      if (!worked) box = SpriteRect{i->bboxLeft, i->bboxTop, i->bboxRight, i->bboxBottom};
      if (Against(box, left, top, right, bottom) != side) continue;
      Event_Perform(i, i, EVENT_OTHER, number);
      known = -1;
    }
  });
}

}  // namespace

void HandleOther() {
  CGameRoom* room = Run_Room;
  if (!room) return;
  const uint64_t pass = Instance_BeginPass();
  // Raised in every step in which it holds: outside the room (its box
  // wholly outside), intersecting the boundary (partly outside); with views
  // on, the same for each visible view.
  RaiseWhere(OTHER_OUTSIDE_ROOM, pass, Side::Outside, 0, 0, room->m_width, room->m_height);
  RaiseWhere(OTHER_BOUNDARY, pass, Side::Across, 0, 0, room->m_width, room->m_height);
  if (!room->m_viewsEnabled) return;
  for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
    const RoomView& view = room->m_views[v];
    if (!view.visible) continue;
    const double l = view.xview, t = view.yview, r = double(view.xview) + view.wview,
                 b = double(view.yview) + view.hview;
    RaiseWhere(OTHER_OUTSIDE_VIEW0 + v, pass, Side::Outside, l, t, r, b);
    RaiseWhere(OTHER_BOUNDARY_VIEW0 + v, pass, Side::Across, l, t, r, b);
  }
}
