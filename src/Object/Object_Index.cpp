#include "Object/Object_Index.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "Object/Object_Activation.h"
#include "Object/Object_IndexCells.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Object/Object_RoomInstances.h"
#include "Sprite/Sprite_Main.h"

namespace {

constexpr int kCellShift = 7;            // 128-pixel cells
constexpr int64_t kMaxBoxCells = 64;     // a larger box is held aside
constexpr int64_t kMinQueryCells = 64;   // an area of more cells than this and a quarter of the list is walked
constexpr int32_t kShortList = 24;       // lists this short are walked
constexpr double kFarPosition = 1099511627776.0;  // 2^40: positions beyond are held aside
constexpr int kLevels = 24;              // of the position grid: cells of 128 << level pixels
constexpr size_t kStartCells = 64;       // a nearest search starts at the finest level with no more cells

struct State {
  CellMap<std::vector<CObjInstance*>> cells;
  std::vector<CObjInstance*> loose;  // boxes no cells hold
  std::vector<CObjInstance*> queue;
  int32_t queuedCount = 0;
  CellMap<std::vector<CObjInstance*>> points;  // level 0 of the position grid
  CellMap<int32_t> pointCounts[kLevels];       // levels 1 and up: instances below each cell
  std::vector<CObjInstance*> loosePoints;
  int32_t indexedCount = 0;
  int32_t overflowing = 0;  // instances whose lists are more than their chain holds
  bool orderLost = false;   // object lists put back in an order no join count follows
};
State s;
// The joins' serial counts on through a clear of the index.
struct Kept {
  uint64_t joinSerial = 0;
};
Kept kept;

void DropFrom(std::vector<CObjInstance*>& v, CObjInstance* inst) {
  for (size_t k = 0; k < v.size(); ++k)
    if (v[k] == inst) {
      v[k] = v.back();
      v.pop_back();
      return;
    }
}

// A list that keeps each member's place in the member (for removal at once).
void Hold(std::vector<CObjInstance*>& list, int32_t IndexPlace::*place, CObjInstance* inst) {
  if (inst->indexData->place.*place >= 0) return;
  inst->indexData->place.*place = int32_t(list.size());
  list.push_back(inst);
}
void Release(std::vector<CObjInstance*>& list, int32_t IndexPlace::*place, CObjInstance* inst) {
  const int32_t at = inst->indexData->place.*place;
  if (at < 0) return;
  CObjInstance* last = list.back();
  list[size_t(at)] = last;
  last->indexData->place.*place = at;
  list.pop_back();
  inst->indexData->place.*place = -1;
}

struct CellRange {
  int64_t left, top, right, bottom;
  int64_t Count() const { return (right - left + 1) * (bottom - top + 1); }
};
// The cells that a box (or area) of inclusive pixels covers. An inverted
// box meets what spans it, so the cells between its edges count.
CellRange CellsOf(int32_t l, int32_t t, int32_t r, int32_t b) {
  return CellRange{int64_t(std::min(l, r)) >> kCellShift, int64_t(std::min(t, b)) >> kCellShift,
                   int64_t(std::max(l, r)) >> kCellShift, int64_t(std::max(t, b)) >> kCellShift};
}

void LeaveCells(CObjInstance* inst) {
  IndexPlace& p = inst->indexData->place;
  if (!p.inCells) return;
  for (int64_t cy = p.top; cy <= p.bottom; ++cy)
    for (int64_t cx = p.left; cx <= p.right; ++cx)
      if (std::vector<CObjInstance*>* cell = s.cells.Find(cx, cy)) {
        DropFrom(*cell, inst);
        if (cell->empty()) s.cells.Erase(cx, cy);
      }
  p.inCells = false;
}

void EnterCells(CObjInstance* inst, const CellRange& c) {
  IndexPlace& p = inst->indexData->place;
  for (int64_t cy = c.top; cy <= c.bottom; ++cy)
    for (int64_t cx = c.left; cx <= c.right; ++cx) s.cells.Get(cx, cy).push_back(inst);
  p.left = int32_t(c.left), p.top = int32_t(c.top), p.right = int32_t(c.right), p.bottom = int32_t(c.bottom);
  p.inCells = true;
}

void LeavePoint(CObjInstance* inst) {
  IndexPlace& p = inst->indexData->place;
  Release(s.loosePoints, &IndexPlace::loosePoint, inst);
  if (!p.pointInCells) return;
  if (std::vector<CObjInstance*>* cell = s.points.Find(p.pointX, p.pointY)) {
    DropFrom(*cell, inst);
    if (cell->empty()) s.points.Erase(p.pointX, p.pointY);
  }
  for (int k = 1; k < kLevels; ++k) {
    const int64_t x = p.pointX >> k, y = p.pointY >> k;
    if (int32_t* n = s.pointCounts[k].Find(x, y); n && --*n <= 0) s.pointCounts[k].Erase(x, y);
  }
  p.pointInCells = false;
}

void PlacePoint(CObjInstance* inst) {
  IndexPlace& p = inst->indexData->place;
  const double x = inst->x, y = inst->y;
  if (!(std::fabs(x) < kFarPosition && std::fabs(y) < kFarPosition)) {  // NaN too
    LeavePoint(inst);
    Hold(s.loosePoints, &IndexPlace::loosePoint, inst);
    return;
  }
  const int64_t cx = int64_t(std::floor(x / double(1 << kCellShift)));
  const int64_t cy = int64_t(std::floor(y / double(1 << kCellShift)));
  if (p.pointInCells && p.pointX == cx && p.pointY == cy) return;
  LeavePoint(inst);
  s.points.Get(cx, cy).push_back(inst);
  for (int k = 1; k < kLevels; ++k) ++s.pointCounts[k].Get(cx >> k, cy >> k);
  p.pointX = cx, p.pointY = cy;
  p.pointInCells = true;
}

// Brings the instance's places up to date. A skeleton sprite's box follows
// its animation, so such an instance is held aside without placing its box
// (which could mean posing it).
void Place(CObjInstance* inst) {
  PlacePoint(inst);
  const int32_t collider = inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex;
  const CSprite* sprite = Sprite_Data(collider);
  bool aside = sprite && sprite->m_type == SPRITE_TYPE_SKELETON;
  CellRange c{};
  if (!aside) {
    if (inst->bboxDirty) Compute_BoundingBox(inst);
    c = CellsOf(inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom);
    aside = c.Count() > kMaxBoxCells;
  }
  IndexPlace& p = inst->indexData->place;
  if (aside) {
    LeaveCells(inst);
    Hold(s.loose, &IndexPlace::loose, inst);
    return;
  }
  Release(s.loose, &IndexPlace::loose, inst);
  if (p.inCells && p.left == c.left && p.top == c.top && p.right == c.right && p.bottom == c.bottom) return;
  LeaveCells(inst);
  EnterCells(inst, c);
}

void Flush() {
  // Placing a box never queues another one, but the count is read afresh.
  for (size_t k = 0; k < s.queue.size(); ++k) {
    CObjInstance* inst = s.queue[k];
    if (!inst) continue;
    Place(inst);
    inst->indexData->place.queued = -1;
    inst->bboxDirty.SetTold(false);
  }
  s.queue.clear();
  s.queuedCount = 0;
}

RoomInstances* RoomOf(int32_t target, CGameObject** object, int32_t* count) {
  *object = nullptr;
  if (target == TARGET_ALL) {
    RoomInstances* room = Run_Room.Instances();
    *count = room ? room->ActiveCount() : 0;
    return room;
  }
  *object = Object_Get(target);
  *count = *object ? (*object)->m_instancesRecursive.Count() : 0;
  return nullptr;
}

// Whether an instance (live) is one that the walk of the target's list
// meets: the running room's active list, or the object's list.
struct Membership {
  RoomInstances* room;
  const CGameObject* object;
  bool operator()(const CObjInstance* i) const {
    return room ? i->inActiveList && i->room == room : Index_InFamilyList(i, object);
  }
  // The place along the walked list.
  int64_t Key(const CObjInstance* i) const { return room ? i->activeKey : int64_t(i->indexData->joinSerial); }
};

template <class Take>
void Gather(const CellRange& c, Take take) {
  for (int64_t cy = c.top; cy <= c.bottom; ++cy)
    for (int64_t cx = c.left; cx <= c.right; ++cx)
      if (std::vector<CObjInstance*>* cell = s.cells.Find(cx, cy))
        for (CObjInstance* i : *cell) take(i);
  for (CObjInstance* i : s.loose) take(i);
}

}  // namespace

void BoxMark::Moved() {
  auto* inst = reinterpret_cast<CObjInstance*>(reinterpret_cast<char*>(this) - offsetof(CObjInstance, bboxDirty));
  Index_Queue(inst);
}

void Index_Add(CObjInstance* inst) {
  if (inst->indexData->place.indexed) return;
  inst->indexData->place.indexed = true;
  ++s.indexedCount;
  Index_Queue(inst);
}

void Index_Remove(CObjInstance* inst) {
  IndexPlace& p = inst->indexData->place;
  if (!p.indexed) return;
  if (p.queued >= 0) {
    s.queue[size_t(p.queued)] = nullptr;
    p.queued = -1;
    --s.queuedCount;
  }
  LeaveCells(inst);
  Release(s.loose, &IndexPlace::loose, inst);
  LeavePoint(inst);
  p.indexed = false;
  inst->bboxDirty.SetTold(true);
  if (inst->indexData->listChainOverflow) {
    inst->indexData->listChainOverflow = false;
    --s.overflowing;
  }
  if (--s.indexedCount == 0) s.orderLost = false;
}

void Index_Queue(CObjInstance* inst) {
  if (!inst->indexData->place.indexed || inst->indexData->place.queued >= 0) return;
  inst->indexData->place.queued = int32_t(s.queue.size());
  inst->bboxDirty.SetTold(true);
  s.queue.push_back(inst);
  ++s.queuedCount;
}

void Index_JoinedList(CObjInstance* inst, CGameObject* object) {
  if (inst->indexData->listChainCount < INSTANCE_LIST_CHAIN) {
    inst->indexData->listChain[inst->indexData->listChainCount++] = object;
  } else if (!inst->indexData->listChainOverflow) {
    inst->indexData->listChainOverflow = true;
    ++s.overflowing;
  }
}

void Index_LeftList(CObjInstance* inst, CGameObject* object) {
  for (int k = 0; k < inst->indexData->listChainCount; ++k)
    if (inst->indexData->listChain[k] == object) {
      inst->indexData->listChain[k] = inst->indexData->listChain[--inst->indexData->listChainCount];
      inst->indexData->listChain[inst->indexData->listChainCount] = nullptr;
      return;
    }
}

uint64_t Index_NextJoinSerial() { return ++kept.joinSerial; }

bool Index_InFamilyList(const CObjInstance* inst, const CGameObject* object) {
  for (int k = 0; k < inst->indexData->listChainCount; ++k)
    if (inst->indexData->listChain[k] == object) return true;
  return false;
}

void Index_ListsRestored() {
  // Which lists hold each instance, from the lists.
  Instance_ForEach([](CObjInstance* i) {
    i->indexData->listChainCount = 0;
    std::fill(std::begin(i->indexData->listChain), std::end(i->indexData->listChain), nullptr);
    if (i->indexData->listChainOverflow) {
      i->indexData->listChainOverflow = false;
      --s.overflowing;
    }
    i->indexData->joinSerial = 0;
  });
  const int32_t objects = Object_Count();
  for (int32_t o = 0; o < objects; ++o)
    if (CGameObject* obj = Object_Get(o))
      for (int32_t k = 0; k < obj->m_instancesRecursive.Count(); ++k)
        Index_JoinedList(obj->m_instancesRecursive.At(k), obj);
  // Join counts in an order that every list keeps: each list says that its
  // entries joined one after another (Kahn's sort of those constraints). A
  // list that holds an instance twice, an instance in two objects' own
  // lists or lists that contradict each other leave no such order.
  std::unordered_map<CObjInstance*, size_t> node;
  std::vector<CObjInstance*> nodes;
  std::vector<std::vector<size_t>> later;
  std::vector<int32_t> earlier;
  std::vector<int32_t> ownLists;
  auto nodeOf = [&](CObjInstance* i) {
    auto [it, fresh] = node.emplace(i, nodes.size());
    if (fresh) {
      nodes.push_back(i);
      later.emplace_back();
      earlier.push_back(0);
      ownLists.push_back(0);
    }
    return it->second;
  };
  bool consistent = true;
  auto constrain = [&](const InstanceList& list, bool own) {
    for (int32_t k = 0; k < list.Count(); ++k) {
      const size_t n = nodeOf(list.At(k));
      if (own) consistent = consistent && ++ownLists[n] == 1;
      if (k == 0) continue;
      const size_t before = nodeOf(list.At(k - 1));
      later[before].push_back(n);
      ++earlier[n];
    }
  };
  for (int32_t o = 0; o < objects; ++o)
    if (CGameObject* obj = Object_Get(o)) {
      constrain(obj->m_instances, true);
      constrain(obj->m_instancesRecursive, false);
    }
  std::vector<size_t> ready;
  for (size_t n = 0; n < nodes.size(); ++n)
    if (earlier[n] == 0) ready.push_back(n);
  size_t placed = 0;
  while (!ready.empty()) {
    const size_t n = ready.back();
    ready.pop_back();
    nodes[n]->indexData->joinSerial = Index_NextJoinSerial();
    ++placed;
    for (size_t m : later[n])
      if (--earlier[m] == 0) ready.push_back(m);
  }
  consistent = consistent && placed == nodes.size();
  // A list holding an instance twice made a cycle of it: caught above.
  s.orderLost = !consistent;
}

bool Index_Candidates(int32_t target, const SpriteRect& area, IndexOrder order, std::vector<CObjInstance*>* out) {
  out->clear();
  if (target != TARGET_ALL && (target < 0 || target >= INSTANCE_ID_FIRST)) return false;
  CGameObject* object;
  int32_t count;
  RoomInstances* room = RoomOf(target, &object, &count);
  if (!room && !object) return true;
  if (object && (s.overflowing > 0 || s.orderLost)) return false;
  if (count <= kShortList) return false;
  const CellRange c = CellsOf(area.left, area.top, area.right, area.bottom);
  if (c.Count() > std::max<int64_t>(kMinQueryCells, count / 4)) return false;
  Flush();
  const Membership member{room, object};
  const uint32_t mark = Activation_NextMark();
  Gather(c, [&](CObjInstance* i) {
    if (i->gatherMark == mark) return;
    i->gatherMark = mark;
    if (i->Live() && member(i)) out->push_back(i);
  });
  if (order == IndexOrder::Walk && out->size() > 1)
    std::sort(out->begin(), out->end(),
              [&](const CObjInstance* a, const CObjInstance* b) { return member.Key(a) < member.Key(b); });
  return true;
}

bool Index_OwnCandidates(const CGameObject* object, const SpriteRect& area, const CObjInstance* after,
                         std::vector<CObjInstance*>* out) {
  out->clear();
  if (s.orderLost) return false;
  const int32_t count = object->m_instances.Count();
  if (count <= kShortList) return false;
  const CellRange c = CellsOf(area.left, area.top, area.right, area.bottom);
  if (c.Count() > std::max<int64_t>(kMinQueryCells, count / 4)) return false;
  Flush();
  const uint64_t from = after ? after->indexData->joinSerial : 0;
  const uint32_t mark = Activation_NextMark();
  Gather(c, [&](CObjInstance* i) {
    if (i->gatherMark == mark) return;
    i->gatherMark = mark;
    if (i->Live() && i->listedObject == object && i->indexData->joinSerial > from) out->push_back(i);
  });
  if (out->size() > 1)
    std::sort(out->begin(), out->end(),
              [](const CObjInstance* a, const CObjInstance* b) { return a->indexData->joinSerial < b->indexData->joinSerial; });
  return true;
}

double Index_PointDistance(const CObjInstance* inst, double x, double y) {
  const double dx = double(inst->x) - x, dy = double(inst->y) - y;
  return std::sqrt(dx * dx + dy * dy);
}

namespace {

// A cell of the position grid waiting in the nearest search, with the
// least (nearest) or greatest (furthest) distance a position in it can
// have.
struct PointNode {
  double bound;
  int level;
  int64_t x, y;
};

double Bound(int level, int64_t cx, int64_t cy, double x, double y, bool furthest) {
  const double size = double(int64_t(1) << (kCellShift + level));
  const double left = double(cx) * size, right = left + size, top = double(cy) * size, bottom = top + size;
  double dx, dy;
  if (furthest) {
    dx = std::max(std::fabs(x - left), std::fabs(x - right));
    dy = std::max(std::fabs(y - top), std::fabs(y - bottom));
  } else {
    dx = std::max({left - x, 0.0, x - right});
    dy = std::max({top - y, 0.0, y - bottom});
  }
  return std::sqrt(dx * dx + dy * dy);
}

bool Occupied(int level, int64_t cx, int64_t cy) {
  return level == 0 ? s.points.Find(cx, cy) != nullptr : s.pointCounts[level].Find(cx, cy) != nullptr;
}

}  // namespace

bool Index_Nearest(int32_t target, double x, double y, bool furthest, CObjInstance** out) {
  *out = nullptr;
  if (target != TARGET_ALL && (target < 0 || target >= INSTANCE_ID_FIRST)) return false;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  CGameObject* object;
  int32_t count;
  RoomInstances* room = RoomOf(target, &object, &count);
  if (!room && !object) return true;
  if (object && (s.overflowing > 0 || s.orderLost)) return false;
  if (count <= kShortList) return false;
  Flush();
  const Membership member{room, object};
  // A position that is not a plain number answers only as the walk meets it.
  for (CObjInstance* i : s.loosePoints)
    if (i->Live() && member(i)) return false;
  int start = 0;
  while (start < kLevels - 1 && (start == 0 ? s.points.Count() : s.pointCounts[start].Count()) > kStartCells) ++start;
  std::vector<PointNode> heap;
  // The heap's top is the nearest (furthest) bound.
  auto after = [furthest](const PointNode& a, const PointNode& b) {
    return furthest ? a.bound < b.bound : a.bound > b.bound;
  };
  auto push = [&](int level, int64_t cx, int64_t cy) {
    heap.push_back(PointNode{Bound(level, cx, cy, x, y, furthest), level, cx, cy});
    std::push_heap(heap.begin(), heap.end(), after);
  };
  if (start == 0) {
    s.points.ForEach([&](int64_t cx, int64_t cy, std::vector<CObjInstance*>&) { push(0, cx, cy); });
  } else {
    s.pointCounts[start].ForEach([&](int64_t cx, int64_t cy, int32_t&) { push(start, cx, cy); });
  }
  CObjInstance* best = nullptr;
  double bestDistance = 0;
  // Bounds are worked out in floating point like the distances: a cell is
  // passed over only when it is clearly worse, so that equally near
  // instances are all met and the first in the walk's order wins.
  auto hopeless = [&](double bound) {
    if (!best) return false;
    const double slack = bestDistance * 1e-12 + 1e-300;
    return furthest ? bound < bestDistance - slack : bound > bestDistance + slack;
  };
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    const PointNode n = heap.back();
    heap.pop_back();
    if (hopeless(n.bound)) break;
    if (n.level == 0) {
      if (std::vector<CObjInstance*>* cell = s.points.Find(n.x, n.y))
        for (CObjInstance* i : *cell) {
          if (!i->Live() || !member(i)) continue;
          const double d = Index_PointDistance(i, x, y);
          const bool better = !best || (furthest ? d > bestDistance : d < bestDistance) ||
                              (d == bestDistance && member.Key(i) < member.Key(best));
          if (better) best = i, bestDistance = d;
        }
      continue;
    }
    for (int64_t dy = 0; dy < 2; ++dy)
      for (int64_t dx = 0; dx < 2; ++dx) {
        const int64_t cx = n.x * 2 + dx, cy = n.y * 2 + dy;
        if (Occupied(n.level - 1, cx, cy)) push(n.level - 1, cx, cy);
      }
  }
  *out = best;
  return true;
}

IndexCounts Index_Counts() {
  Flush();
  IndexCounts c{0, int32_t(s.loose.size()), 0, int32_t(s.loosePoints.size()), s.queuedCount};
  Instance_ForEach([&c](CObjInstance* i) {
    c.inCells += i->indexData->place.inCells;
    c.pointsInCells += i->indexData->place.pointInCells;
  });
  return c;
}

void Index_Clear() {
  Instance_ForEach([](CObjInstance* i) {
    i->indexData->place = IndexPlace{};
    i->bboxDirty.SetTold(true);
  });
  s = {};
}
