// The ready-made effects: empty until particles are built.
#include "Particle/Particle_Effect.h"

void Effect_Create(bool, int32_t, float, float, int32_t, uint32_t) {}
