#pragma once
// The particle layer beside a world (made at the first particle use).
struct CPhysicsWorld;

// Frees the world's particles and groups (its teardown).
void PhysicsParticles_Free(CPhysicsWorld* world);
// One solve of the particles, before the world's sub-step of dt seconds.
void PhysicsParticles_Solve(CPhysicsWorld* world, float dt);
