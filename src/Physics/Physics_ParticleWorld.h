#pragma once
// The world's particle operations in script units (pixels, pixels per
// second, degrees, script colours), over its particle layer.
#include <cstdint>

struct CPhysicsWorld;
class IBuffer;

// Library colour bytes (r lowest, then g, b, a) from a script colour and
// an alpha (the low 8 bits of alpha x 255).
uint32_t PhysicsParticles_Colour(int32_t colour, float alpha);

int32_t PhysicsWorld_CreateParticle(CPhysicsWorld* w, uint32_t flags, float x, float y, float xv, float yv,
                                    int32_t colour, float alpha, int32_t category);
void PhysicsWorld_DeleteParticle(CPhysicsWorld* w, int32_t index);
int32_t PhysicsWorld_DeleteParticlesInCircle(CPhysicsWorld* w, float x, float y, float radius);
int32_t PhysicsWorld_DeleteParticlesInBox(CPhysicsWorld* w, float x, float y, float hw, float hh);
// points: count (x, y) pairs in pixels, count cut to 8.
int32_t PhysicsWorld_DeleteParticlesInPolygon(CPhysicsWorld* w, const float* points, int32_t count);
void PhysicsWorld_SetParticleFlags(CPhysicsWorld* w, int32_t index, uint32_t flags);
void PhysicsWorld_SetParticleCategoryFlags(CPhysicsWorld* w, int32_t category, uint32_t flags);

void PhysicsWorld_BeginParticleGroup(CPhysicsWorld* w, uint32_t flags, uint32_t groupFlags, float x, float y,
                                     float angle, float xv, float yv, float angularVelocity, int32_t colour,
                                     float alpha, float strength, int32_t category);
void PhysicsWorld_SetParticleGroupCircle(CPhysicsWorld* w, float radius);
void PhysicsWorld_SetParticleGroupBox(CPhysicsWorld* w, float hw, float hh);
void PhysicsWorld_SetParticleGroupPolygon(CPhysicsWorld* w);
void PhysicsWorld_AddParticleGroupPoint(CPhysicsWorld* w, float x, float y);
int32_t PhysicsWorld_EndParticleGroup(CPhysicsWorld* w);
void PhysicsWorld_JoinParticleGroups(CPhysicsWorld* w, int32_t a, int32_t b);
void PhysicsWorld_DeleteParticleGroup(CPhysicsWorld* w, int32_t g);
void PhysicsWorld_SetParticleGroupFlags(CPhysicsWorld* w, int32_t g, uint32_t flags);
uint32_t PhysicsWorld_GetParticleGroupFlags(CPhysicsWorld* w, int32_t g);

enum PhysicsGroupQuery {
  PGQ_COUNT, PGQ_MASS, PGQ_INERTIA, PGQ_CENTRE_X, PGQ_CENTRE_Y, PGQ_VEL_X, PGQ_VEL_Y, PGQ_ANG_VEL, PGQ_X, PGQ_Y,
  PGQ_ANGLE,
};
// 0 for a slot outside the table or an empty one.
float PhysicsWorld_GetParticleGroup(CPhysicsWorld* w, int32_t g, PhysicsGroupQuery what);

// Records of particles start .. end - 1 into the buffer at its cursor,
// which is put back afterwards.
void PhysicsWorld_WriteParticleData(CPhysicsWorld* w, IBuffer* buffer, uint32_t flags, int32_t start, int32_t end);
void PhysicsWorld_GetParticleGroupData(CPhysicsWorld* w, int32_t g, IBuffer* buffer, uint32_t flags);
int32_t PhysicsWorld_ParticleCount(CPhysicsWorld* w);

void PhysicsWorld_DrawParticles(CPhysicsWorld* w, uint32_t mask, int32_t category, int32_t sprite, int32_t image);
void PhysicsWorld_DrawParticlesExt(CPhysicsWorld* w, uint32_t mask, int32_t category, int32_t sprite,
                                   int32_t image, float xscale, float yscale, float angle, int32_t colour,
                                   float alpha);
