#pragma once
// The physics world as the motion pass and the built-in variables use it;
// empty until physics is built (no room then has a world, no instance a
// body).
#include <cstdint>

struct CObjInstance;
struct CPhysicsWorld;

// Steps the room's world by one step of a room of that speed; anyPath: an
// active instance had a path at the start of the step.
void PhysicsWorldUpdate(CPhysicsWorld* world, int32_t roomSpeed, bool anyPath);

// The body values the phy_ variables read and write. Lengths are the
// world's (metres); angles degrees.
enum PhysicsQuantity : int32_t {
  PHY_POSITION_X,
  PHY_POSITION_Y,
  PHY_ROTATION,
  PHY_LINEAR_VELOCITY_X,
  PHY_LINEAR_VELOCITY_Y,
  PHY_SPEED_X,  // per step
  PHY_SPEED_Y,
  PHY_ANGULAR_VELOCITY,
  PHY_COM_X,
  PHY_COM_Y,
  PHY_POSITION_XPREVIOUS,  // the body's position before the latest step
  PHY_POSITION_YPREVIOUS,
  // The body's state, read only: flags as 0 or 1, mass and the rotational
  // inertia about the body's origin as the library keeps them.
  PHY_ACTIVE,
  PHY_BULLET,
  PHY_DYNAMIC,
  PHY_FIXED_ROTATION,
  PHY_INERTIA,
  PHY_KINEMATIC,
  PHY_MASS,
  PHY_SLEEPING,
};
// The world's metres per pixel.
float PhysicsWorld_Scale(CPhysicsWorld* world);
// The body's value; false when the instance has no body.
bool PhysicsObject_Get(CObjInstance* inst, PhysicsQuantity what, double* out);
// Sets one coordinate of the body's position or velocity (the other one
// kept), its angle or its angular velocity; nothing without a body.
void PhysicsObject_Set(CObjInstance* inst, PhysicsQuantity what, double value);
// The contact points of the instance's body in the world.
bool PhysicsWorld_GetCollisionPointCount(CPhysicsWorld* world, CObjInstance* inst, int32_t* count);
bool PhysicsWorld_GetCollisionPoint(CPhysicsWorld* world, CObjInstance* inst, int32_t index, float* x, float* y);
bool PhysicsWorld_GetCollisionNormal(CPhysicsWorld* world, CObjInstance* inst, int32_t index, float* x, float* y);
