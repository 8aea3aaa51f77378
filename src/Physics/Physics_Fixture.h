#pragma once
// Fixture definitions: a shape with its material, group, sensor flag and
// the body settings used when a bind makes the body. One table for the
// process, by id; ids are never reused.
#include <box2d/box2d.h>

#include <cstdint>

struct CObjInstance;

constexpr int32_t PHYSICS_POLYGON_MAX = 8;

struct CPhysicsFixture {
  explicit CPhysicsFixture(int32_t id);
  ~CPhysicsFixture();
  CPhysicsFixture(const CPhysicsFixture&) = delete;
  CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

  // Shapes; lengths in metres. False (and the shape unchanged) when the
  // values break the library's rules.
  bool SetCircleShape(float radius);
  bool SetBoxShape(float halfWidth, float halfHeight);
  bool SetEdgeShape(float x1, float y1, float x2, float y2);
  void SetPolygonShape();
  void SetChainShape(bool closed);
  // True when stored and, for a polygon, the points so far are convex and
  // clockwise. Points that are not finite are refused.
  bool AddPoint(float x, float y);
  bool CheckPolygon();
  void SetPointCapacity(int32_t count);
  // Hands the collected points to the library shape; false when the shape
  // cannot be used (the bind then makes nothing).
  bool FinaliseShape(CObjInstance* inst);

  float linearDamping = 0, angularDamping = 0;
  bool awake = true;
  int32_t pointCount = 0, pointCapacity = 0;
  b2Vec2* points = nullptr;  // managed
  bool kinematic = false;
  bool closed = false;
  // The last shape given was refused while the definition had none: a bind
  // then reports it and binds nothing, and the game goes on.
  bool shapeRefused = false;
  int32_t id;
  b2FixtureDef* def;

 private:
  void ClearShape();
  bool Refused();  // false, after noting a refusal of the first shape
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// Frees every definition (process end; tests).
void PhysicsFixture_FreeAll();
void PhysicsFixture_ResetIds();  // with no fixture left: the next id is 1
