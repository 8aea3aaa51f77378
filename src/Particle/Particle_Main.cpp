#include "Particle/Particle_Main.h"

void Particle_Free() {}
void Particle_Init() {}
void ParticleSystem_UpdateAll() {}
void ParticleSystem_ClearAll() {}
void Effect_Clear() {}
