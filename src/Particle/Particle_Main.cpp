// The particle subsystem's start and end, and its place in the room draw.
#include "Particle/Particle_Main.h"

#include "Room/Room_ViewDraw.h"
#include "Particle/Particle_Core.h"
#include "Room/Room_Main.h"

// Empties both tables but leaves the shape textures in place for the next run. Freeing the types
// also makes the effects forget their type numbers.
void Particle_Free() {
  ParticleType_FreeAll();
  ParticleSystem_FreeAll();
}

void Particle_InstallDrawHooks() {
  RoomDraw_SetHook(&RoomDrawHooks::particleMaxDepth, [] { return static_cast<double>(ParticleSystem_MaxDepth()); });
  RoomDraw_SetHook(&RoomDrawHooks::particleDrawAtDepth,
                   [](double depth) { ParticleSystem_DrawAtDepth(static_cast<float>(depth)); });
  RoomDraw_SetHook(&RoomDrawHooks::particleNextDepthBelow, [](double depth) {
    // Depths are double in the room draw and float in the particle table, so the hooks convert
    // both ways.
    return static_cast<double>(ParticleSystem_NextDepthBelow(static_cast<float>(depth)));
  });
}

void Particle_InstallRoomHooks() { Room_SetStartHook(&RoomStartHooks::clearEffects, Effect_Clear); }

void Particle_Init() {
  Particle_CreateShapeTextures();
  Particle_InstallDrawHooks();
}

// Unlike Particle_Free this also destroys the shape textures, so Particle_Init is needed before
// shapes can be drawn again.
void ParticleSystem_ClearAll() {
  for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
    if (!ParticleSystem_Exists(i)) continue;
    ParticleSystem_ClearParticles(i);
    ParticleEmitter_DestroyAll(i);
  }
  ParticleType_FreeAll();
  ParticleSystem_FreeAll();
  Particle_DestroyShapeTextures();
}
