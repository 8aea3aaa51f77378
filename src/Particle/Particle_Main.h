#pragma once
// The particle calls of the restart loop, start-up, the step, room start and
// shutdown. The core is Particle_Core.h, the effects Particle_Effect.h.
void Particle_Free();             // before each run's start-up: empty tables
void Particle_Init();             // "Part Create Textures": shape textures, room-draw hooks
void ParticleSystem_UpdateAll();  // after the end-step pass
void ParticleSystem_ClearAll();   // shutdown
void Effect_Clear();              // every room start
// Fills the room draw's particle hooks (Particle_Init does it too).
void Particle_InstallDrawHooks();
// Fills the room start's hook: each room starts without the effects'
// particles.
void Particle_InstallRoomHooks();
