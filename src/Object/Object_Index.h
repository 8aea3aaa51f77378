#pragma once
// The spatial index of instances: a uniform grid of 128-pixel cells over
// the room plane, every instance of the id table in the cells its bounding
// box covers, and a second grid of the instances' positions with coarser
// levels above it (counts of 2 x 2, 4 x 4, ... cells) for the nearest and
// the furthest instance.
//
// The index is brought up to date lazily: whatever may move a box marks it
// (CObjInstance::bboxDirty, whose setting queues the instance) or places it
// anew (Compute_BoundingBox, which queues it when the box changed), and
// every answer first places the queued ones. Boxes that no mark follows
// (skeleton sprites, whose box follows their animation), boxes too large for
// a few cells and positions that are not plain numbers are held aside and
// offered to every search.
//
// The index only narrows a search down; it never decides. It hands back
// every instance of the target whose box may meet the area, in the order in
// which the walk of the target's list would meet them (an object's list of
// its own and its descendants' instances: the order they joined it; -3: the
// room's active list), so the first found, every answer and the order of
// collision events are the walk's. Where it cannot say that much (a family
// deeper than the lists an instance keeps, object lists put back in an
// order it cannot follow, an area of very many cells, a short list that is
// cheaper to walk) it says so and the caller walks.
#include <cstdint>
#include <vector>

#include "Object/Object_Instance.h"
#include "Sprite/Sprite_Class.h"

class CGameObject;

// An instance enters the index with the id table and leaves it with it.
void Index_Add(CObjInstance* inst);
void Index_Remove(CObjInstance* inst);
// The instance's box or position may have changed.
void Index_Queue(CObjInstance* inst);
// Compute_BoundingBox placed the box anew; before: the box it had.
inline void Index_BoxPlaced(CObjInstance* inst, const SpriteRect& before) {
  if (!inst->bboxDirty.Told() &&
      (inst->bboxLeft != before.left || inst->bboxTop != before.top || inst->bboxRight != before.right ||
       inst->bboxBottom != before.bottom))
    Index_Queue(inst);
}

// The object lists' side: an instance joined or left an object's list of
// its own and its descendants' instances (CGameObject::AddInstance, the
// compaction), and the count the next instance to join gets.
void Index_JoinedList(CObjInstance* inst, CGameObject* object);
void Index_LeftList(CObjInstance* inst, CGameObject* object);
uint64_t Index_NextJoinSerial();
// Whether the instance is in the object's list of its own and its
// descendants' instances.
bool Index_InFamilyList(const CObjInstance* inst, const CGameObject* object);
// A saved game put the object lists back: which lists hold each instance
// and the join counts are worked out from the lists themselves (in an order
// that no count can follow, object searches walk from then on).
void Index_ListsRestored();

// How a search uses what it is handed: in the walk's order, or as a set
// (a yes-or-no answer that does not depend on which instance is found).
enum class IndexOrder { Walk, Any };

// The live instances of the target (-3 all, an object index) whose boxes
// may meet the area (inclusive room pixels, corners in any order), each
// once; false when the caller should walk the target's list instead. An
// object index that names no object, or -3 without a room, gives none.
bool Index_Candidates(int32_t target, const SpriteRect& area, IndexOrder order, std::vector<CObjInstance*>* out);
// The same for the collision pass: the live instances of the object's own
// list whose boxes may meet the area, joined after `after` when it is
// given (its own list's later instances), in the list's order.
bool Index_OwnCandidates(const CGameObject* object, const SpriteRect& area, const CObjInstance* after,
                         std::vector<CObjInstance*>* out);

// The live instance of the target (-3 all, an object index) whose position
// is nearest to (furthest from) the point, the first in the walk's order of
// equally near ones, null when there is none; false when the caller should
// walk.
bool Index_Nearest(int32_t target, double x, double y, bool furthest, CObjInstance** out);
// The distance the nearest and furthest searches measure.
double Index_PointDistance(const CObjInstance* inst, double x, double y);

// Everything the index holds, for the tests: places every queued instance
// and gives the number of instances in cells and held aside.
struct IndexCounts {
  int32_t inCells, loose, pointsInCells, loosePoints, queued;
};
IndexCounts Index_Counts();
// Drops everything (the id table is empty).
void Index_Clear();
