#pragma once
// The particle calls of the restart loop, start-up, the step, room start and
// shutdown; empty until particles are built.
void Particle_Free();             // before each run's start-up
void Particle_Init();             // "Part Create Textures"
void ParticleSystem_UpdateAll();  // after the end-step pass
void ParticleSystem_ClearAll();   // shutdown
void Effect_Clear();              // every room start
