#pragma once
// An instance's link to its body: the offset that places the instance on
// it, the body's position before the last step, the collision category and
// the fixtures that binds put on it, by number (counted per object).
#include <box2d/box2d.h>

#include <cstdint>

#include "Platform/Platform_Hash.h"

struct CPhysicsWorld;

struct CPhysicsObject {
  CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY);
  ~CPhysicsObject();
  CPhysicsObject(const CPhysicsObject&) = delete;
  CPhysicsObject& operator=(const CPhysicsObject&) = delete;

  int32_t AddFixture(b2Fixture* fixture);
  bool RemoveFixture(int32_t number);
  b2Fixture* FindFixture(int32_t number) const;
  float GetFriction(int32_t number) const;
  float GetDensity(int32_t number) const;
  float GetRestitution(int32_t number) const;
  void SetFriction(int32_t number, float value);
  void SetDensity(int32_t number, float value);
  void SetRestitution(int32_t number, float value);

  void SetPosition(float x, float y);
  void SetAngle(float degrees);
  void SetLinearVelocity(float vx, float vy);
  void SetAngularVelocity(float degreesPerSecond);
  void ApplyForce(float x, float y, float fx, float fy);
  void ApplyImpulse(float x, float y, float ix, float iy);
  void ApplyLocalForce(float x, float y, float fx, float fy);
  void ApplyLocalImpulse(float x, float y, float ix, float iy);
  void ApplyTorque(float torque);
  void ApplyAngularImpulse(float impulse);
  void SetMassProperties(float mass, float centreX, float centreY, float inertia);
  void DrawDebug(float k);
  // Deletes the body's joints, then the body, in the world that made it;
  // empties the map. Without a body (its world went) only the map.
  void Destroy();

  CPhysicsWorld* world;
  b2Body* body;
  float offsetX, offsetY;
  float previousX, previousY;
  int32_t category;
  int32_t nextFixture = 0;
  Hash<b2Fixture> fixtures{16};
};
