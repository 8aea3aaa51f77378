#pragma once
// The ready-made effects: twelve kinds in three sizes, made of two ordinary
// particle systems (one drawn at depth 100000 below everything, one at
// -100000 above) and 35 ordinary particle types, all made on first use.
// Speeds, lives and growth scale by Effect_SizeFactor so that an effect
// lasts about as long in seconds at any room speed.
#include <cstdint>

enum EffectKind : int32_t {
  EF_EXPLOSION = 0,
  EF_RING = 1,
  EF_ELLIPSE = 2,
  EF_FIREWORK = 3,
  EF_SMOKE = 4,
  EF_SMOKEUP = 5,
  EF_STAR = 6,
  EF_SPARK = 7,
  EF_FLARE = 8,
  EF_CLOUD = 9,
  EF_RAIN = 10,
  EF_SNOW = 11,
};

// An effect of the kind at (x, y), size 0 small, 2 large, anything else
// medium, in the colour (a script colour); below: drawn behind the
// instances. A kind outside 0-11 makes nothing (the systems and types are
// made all the same).
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Removes the particles of both effect systems; they and the types stay.
void Effect_Clear();
// 1 at 30 steps a second or less; else 30 over the room speed or over the
// measured frame rate. 1 without a room.
float Effect_SizeFactor();
// The system indices (-1 before the first effect).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
// Called when all particle types are freed: the next effect makes them again.
void Effect_ForgetTypes();
// Tests: the effects' types are as a new process has them (the systems'
// numbers outlive a restart).
bool Effect_IsFresh();
// Forgets the systems and types (the tables are being emptied).
void Effect_Reset();
