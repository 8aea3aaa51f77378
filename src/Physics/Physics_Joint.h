#pragma once
// Joint records: one beside every library joint the runner makes, in one
// table for the process, by id (never reused). A record keeps its own kind
// (the rope is a distance joint in the library) and the spring settings
// that the value codes read.
#include <box2d/box2d.h>

#include <cstdint>

struct CPhysicsWorld;
struct CPhysicsObject;

enum PhysicsJointKind : int32_t {
  PHYJOINT_DISTANCE,
  PHYJOINT_ROPE,
  PHYJOINT_REVOLUTE,
  PHYJOINT_PRISMATIC,
  PHYJOINT_PULLEY,
  PHYJOINT_WHEEL,
  PHYJOINT_WELD,
  PHYJOINT_FRICTION,
  PHYJOINT_GEAR,
};

struct CPhysicsJoint {
  CPhysicsWorld* world;
  b2Joint* joint;
  int32_t id;
  PhysicsJointKind kind;
  float frequency = 0, dampingRatio = 0;  // distance, wheel, weld
  b2Joint* coupled[2] = {nullptr, nullptr};  // gear: the joints it couples

  float GetValue(int32_t code) const;
  void SetValue(int32_t code, float value);
  void EnableMotor(bool flag);
  // Writes frequency and damping ratio into the library joint's spring.
  void ApplySpring();
};

CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind);
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);
// Deletes the record and its joint (gear joints coupling it go first).
bool PhysicsJoint_Delete(int32_t id);
// Drops every record of a world (its teardown).
void PhysicsJoint_DeleteWorld(CPhysicsWorld* world);
void PhysicsJoint_FreeAll();
void PhysicsJoint_ResetIds();  // with no joint left: the next id is 1

// The creation methods: ids, or -1 when the library's rules refuse.
int32_t PhysicsJoint_CreateDistance(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x1, float y1,
                                    float x2, float y2, bool collide);
int32_t PhysicsJoint_CreateRope(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x1, float y1,
                                float x2, float y2, float maxLength, bool collide);
int32_t PhysicsJoint_CreateRevolute(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                    float lower, float upper, bool limit, float maxTorque, float speed, bool motor,
                                    bool collide);
int32_t PhysicsJoint_CreatePrismatic(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                     float ax, float ay, float lower, float upper, bool limit, float maxForce,
                                     float speed, bool motor, bool collide);
int32_t PhysicsJoint_CreatePulley(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float g1x, float g1y,
                                  float g2x, float g2y, float l1x, float l1y, float l2x, float l2y, float ratio,
                                  bool collide);
int32_t PhysicsJoint_CreateWheel(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                 float ax, float ay, bool motor, float maxTorque, float speed, float frequency,
                                 float damping, bool collide);
int32_t PhysicsJoint_CreateWeld(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                float referenceDegrees, float frequency, float damping, bool collide);
int32_t PhysicsJoint_CreateFriction(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                    float maxForce, float maxTorque, bool collide);
int32_t PhysicsJoint_CreateGear(CPhysicsWorld* w, CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* j1,
                                CPhysicsJoint* j2, float ratio);
