// Fixture definitions and their process-wide table.
#include "Physics/Physics_Fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Value/Value_Error.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Adapter.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Hash.h"

namespace {

// Circles, boxes and edges are checked and built as soon as they are set, while polygons and
// chains start as empty shapes, gather points through AddPoint and reach the library only in
// FinaliseShape. A definition owns its shape and its point buffer, and ClearShape releases both
// before a new shape goes in. Definitions are created, found and deleted by id through one table,
// which the exit handler empties.
struct State {
  int32_t lastId = 0;  // the last id given
};
State s;

Hash<CPhysicsFixture>& Table() {
  // The table is built on first use, which also registers the exit handler. The handler frees the
  // definitions but not the table object, so a late lookup during exit still has a table to
  // search.
  static Hash<CPhysicsFixture>* table = [] {
    auto* t = new Hash<CPhysicsFixture>(1024);
    std::atexit([] { PhysicsFixture_FreeAll(); });
    return t;
  }();
  return *table;
}

// A difference of two floats worked as doubles and rounded to a float.
float Diff(float a, float b) { return float(double(a) - double(b)); }

}  // namespace

CPhysicsFixture::CPhysicsFixture(int32_t id_) : id(id_), def(new b2FixtureDef) {}

CPhysicsFixture::~CPhysicsFixture() {
  // Must come before def is deleted, because it reads def->shape.
  ClearShape();
  delete def;
}

bool CPhysicsFixture::Refused() {
  // With an earlier shape still in place the definition stays usable, so the flag is left alone.
  if (!def->shape) shapeRefused = true;
  return false;
}

void CPhysicsFixture::ClearShape() {
  shapeRefused = false;
  delete def->shape;
  def->shape = nullptr;
  if (points) MemoryManager_Free(points);
  // A null buffer is what tells AddPoint and FinaliseShape that no points are being gathered. The
  // counts are not reset here; the setters that allocate a buffer set them.
  points = nullptr;
}

bool CPhysicsFixture::SetCircleShape(float radius) {
  auto* s = new b2CircleShape;
  // The new shape is tried on the side, so a refusal leaves the present shape and points
  // untouched.
  if (!PA_SetCircle(s, radius)) {
    delete s;
    return Refused();
  }
  ClearShape();
  def->shape = s;
  return true;
}

bool CPhysicsFixture::SetBoxShape(float hw, float hh) {
  auto* s = new b2PolygonShape;
  if (!PA_SetBox(s, hw, hh)) {
    delete s;
    return Refused();
  }
  ClearShape();
  def->shape = s;
  return true;
}

bool CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
  auto* s = new b2EdgeShape;
  if (!PA_SetEdge(s, b2Vec2(x1, y1), b2Vec2(x2, y2))) {
    delete s;
    return Refused();
  }
  ClearShape();
  def->shape = s;
  // The two ends are kept as points, but AddPoint refuses to extend an edge and FinaliseShape
  // leaves it as built.
  pointCount = pointCapacity = 2;
  points = static_cast<b2Vec2*>(MEM_ALLOC(sizeof(b2Vec2) * 2));
  points[0].Set(x1, y1);
  points[1].Set(x2, y2);
  return true;
}

void CPhysicsFixture::SetPolygonShape() {
  ClearShape();
  def->shape = new b2PolygonShape;
  pointCount = 0;
  SetPointCapacity(PHYSICS_POLYGON_MAX);
}

void CPhysicsFixture::SetChainShape(bool isClosed) {
  ClearShape();
  def->shape = new b2ChainShape;
  closed = isClosed;
  pointCount = 0;
  SetPointCapacity(PHYSICS_POLYGON_MAX);
}

void CPhysicsFixture::SetPointCapacity(int32_t count) {
  // Growing keeps the points already stored. A count below pointCount would cut off points still
  // in use.
  points = static_cast<b2Vec2*>(points ? MEM_REALLOC(points, sizeof(b2Vec2) * size_t(count))
                                       : MEM_ALLOC(sizeof(b2Vec2) * size_t(count)));
  pointCapacity = count;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
  if (!points || !def->shape) return false;
  // A point that is not finite would pass the convexity test (its cross
  // products are not numbers) and poison the shape: refuse it.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  switch (def->shape->GetType()) {
    case b2Shape::e_polygon:
      if (pointCount >= PHYSICS_POLYGON_MAX) return false;
      points[pointCount++].Set(x, y);
      // The point is stored before the check, so false here does not mean it was dropped: it still
      // counts towards the limit of eight.
      return CheckPolygon();
    case b2Shape::e_chain:
      // Grows by half, from 8 to 12, 18 and 27. This relies on the starting capacity being above
      // 1, since 1 * 3 / 2 is still 1.
      if (pointCount >= pointCapacity) SetPointCapacity(pointCount * 3 / 2);
      points[pointCount++].Set(x, y);
      return true;
    default:
      return false;
  }
}

bool CPhysicsFixture::CheckPolygon() {
  if (pointCount <= 2) return true;
  for (int32_t i = 0; i < pointCount; ++i) {
    const int32_t n = (i + 1) % pointCount;
    const float ex = Diff(points[n].x, points[i].x), ey = Diff(points[n].y, points[i].y);
    for (int32_t j = 0; j < pointCount; ++j) {
      // The edge's own ends would give a cross product of zero and fail every polygon.
      if (j == i || j == n) continue;
      const float rx = Diff(points[j].x, points[i].x), ry = Diff(points[j].y, points[i].y);
      // Positive when point j lies on the inner side of edge i to n. For (0,0), (1,0), (1,1) the
      // first edge gives 1*1 - 0*1 = 1; the order (0,0), (1,1), (1,0) gives 1*0 - 1*1 = -1 and is
      // refused. Zero, from points in line or repeated, is refused too.
      const float c = float(double(ex) * double(ry) - double(ey) * double(rx));
      if (c <= 0.0f) {
        char text[128];
        std::snprintf(text, sizeof text, "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                      id);
        Code_Error_Report(text, false);
        return false;
      }
    }
  }
  return true;
}

bool CPhysicsFixture::FinaliseShape(CObjInstance* inst) {
  // True here means there is nothing to hand over, which covers circles and boxes but also a
  // definition with no shape at all.
  if (!points || !def->shape) return true;
  switch (def->shape->GetType()) {
    case b2Shape::e_polygon: {
      if (pointCount <= 2) {
        char text[1024];
        std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s",
                      inst && inst->object ? Object_Name(inst->objectIndex) : "");
        Code_Error_Report(text, true);
        return false;
      }
      return PA_SetPolygon(static_cast<b2PolygonShape*>(const_cast<b2Shape*>(def->shape)), points, pointCount);
    }
    case b2Shape::e_chain:
      return PA_SetChain(static_cast<b2ChainShape*>(const_cast<b2Shape*>(def->shape)), points, pointCount, closed);
    default:
      return true;
  }
}

CPhysicsFixture* PhysicsFixture_Create() {
  auto* f = new CPhysicsFixture(++s.lastId);
  Table().Insert(f->id, f);
  return f;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) { return Table().Find(id); }

bool PhysicsFixture_Delete(int32_t id) {
  CPhysicsFixture* f = Table().Find(id);
  if (!f) return false;
  // HASH_KEEP takes out only the entry, leaving the delete below as the single release of the
  // definition.
  Table().Delete(id, HASH_KEEP);
  delete f;
  return true;
}

void PhysicsFixture_FreeAll() { Table().Clear(HASH_DELETE); }
void PhysicsFixture_ResetIds() { s = {}; }
