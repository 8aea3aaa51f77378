// The particle layer: no world has particles yet.
#include "Physics/Physics_Particles.h"

void PhysicsParticles_Free(CPhysicsWorld*) {}
void PhysicsParticles_Solve(CPhysicsWorld*, float) {}
