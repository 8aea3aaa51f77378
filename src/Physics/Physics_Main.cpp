// The physics world and bodies: empty until physics is built.
#include "Physics/Physics_Main.h"

// Every call is inert: updates and writes do nothing, and queries return false without filling
// their output pointers, so callers must test the result first.
void PhysicsWorldUpdate(CPhysicsWorld*, int32_t, bool) {}
// The world is not looked at, so null is accepted; 10 pixels make 1 metre.
float PhysicsWorld_Scale(CPhysicsWorld*) { return 0.1f; }
bool PhysicsObject_Get(CObjInstance*, PhysicsQuantity, double*) { return false; }
void PhysicsObject_Set(CObjInstance*, PhysicsQuantity, double) {}
bool PhysicsWorld_GetCollisionPointCount(CPhysicsWorld*, CObjInstance*, int32_t*) { return false; }
bool PhysicsWorld_GetCollisionPoint(CPhysicsWorld*, CObjInstance*, int32_t, float*, float*) { return false; }
bool PhysicsWorld_GetCollisionNormal(CPhysicsWorld*, CObjInstance*, int32_t, float*, float*) { return false; }
