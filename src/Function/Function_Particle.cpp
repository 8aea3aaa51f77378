// The particle built-ins: each converts its arguments and calls one
// operation of the particle core or the effects. Arguments are read as
// reals; a missing one reads as 0. Indices that name nothing are ignored by
// the core without a message.
#include "Function/Function_Particle.h"

#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Particle/Particle_Core.h"
#include "Particle/Particle_Effect.h"

namespace {

// A view of one call's arguments that copies only the count and the pointer, so it must not
// outlive the call. The conversions all go through Real, which keeps the handling of missing
// arguments in one place.
struct Args {
  int argc;
  const ScriptValue* args;
  // The position is compared with the count before the array is touched, so reading past the last
  // argument gives 0.0 instead of going out of bounds.
  double Real(int n) const { return n < argc ? Arg_GetReal(args, n) : 0.0; }
  // Rounds where the network built-ins truncate: 2.7 becomes 3.
  int32_t I(int n) const { return Real_RoundToInt32(Real(n)); }
  // Goes through the signed conversion first, so -1 arrives as 4294967295, with all 32 bits set.
  uint32_t C(int n) const { return static_cast<uint32_t>(I(n)); }
  float R(int n) const { return static_cast<float>(Real(n)); }
  // Exactly 0.5 counts as true, and a missing argument is false.
  bool B(int n) const { return Real(n) >= 0.5; }
};
// Works only where argc and args are in scope, as in a BUILTIN body. Each use builds a new
// temporary, so the longer bodies keep one in a local named a. It is undefined again after the
// last built-in, because so short a macro name would clash elsewhere.
#define A Args{argc, args}

// Takes a double so that the core's integer answers and the 1 or 0 of the exists built-ins go out
// as reals alike.
void Set(ScriptValue* result, double v) { Value_SetReal(result, v); }

// --- Types ---
BUILTIN(F_TypeCreate) { Set(result, ParticleType_Create()); }
BUILTIN(F_TypeDestroy) { ParticleType_Destroy(A.I(0)); }
BUILTIN(F_TypeExists) { Set(result, ParticleType_Exists(A.I(0)) ? 1 : 0); }
BUILTIN(F_TypeClear) { ParticleType_Reset(A.I(0)); }
BUILTIN(F_TypeShape) { ParticleType_Shape(A.I(0), A.I(1)); }
BUILTIN(F_TypeSprite) {
  const Args a = A;
  // Two whole-number indices, then three separate switches, each on from 0.5 upwards.
  ParticleType_Sprite(a.I(0), a.I(1), a.B(2), a.B(3), a.B(4));
}
BUILTIN(F_TypeSize) {
  const Args a = A;
  ParticleType_Size(a.I(0), a.R(1), a.R(2), a.R(3), a.R(4));
}
BUILTIN(F_TypeScale) { ParticleType_Scale(A.I(0), A.R(1), A.R(2)); }
// Both limits are rounded to whole numbers before the core sees them, so 10.4 and 20.6 arrive as
// 10 and 21.
BUILTIN(F_TypeLife) { ParticleType_Life(A.I(0), A.I(1), A.I(2)); }
BUILTIN(F_TypeStep) { ParticleType_Step(A.I(0), A.I(1), A.I(2)); }
BUILTIN(F_TypeDeath) { ParticleType_Death(A.I(0), A.I(1), A.I(2)); }
BUILTIN(F_TypeSpeed) {
  const Args a = A;
  ParticleType_Speed(a.I(0), a.R(1), a.R(2), a.R(3), a.R(4));
}
BUILTIN(F_TypeDirection) {
  const Args a = A;
  ParticleType_Direction(a.I(0), a.R(1), a.R(2), a.R(3), a.R(4));
}
BUILTIN(F_TypeOrientation) {
  const Args a = A;
  // The sixth argument is a switch, unlike the four floats before it; left out, it is off.
  ParticleType_Orientation(a.I(0), a.R(1), a.R(2), a.R(3), a.R(4), a.B(5));
}
BUILTIN(F_TypeGravity) { ParticleType_Gravity(A.I(0), A.R(1), A.R(2)); }
BUILTIN(F_TypeColourMix) { ParticleType_ColourMix(A.I(0), A.C(1), A.C(2)); }
BUILTIN(F_TypeColourRGB) {
  const Args a = A;
  // The six components are passed at full width. Nothing is cut to a byte here, so 300 reaches the
  // core as 300.
  ParticleType_ColourRGB(a.I(0), a.C(1), a.C(2), a.C(3), a.C(4), a.C(5), a.C(6));
}
BUILTIN(F_TypeColourHSV) {
  const Args a = A;
  ParticleType_ColourHSV(a.I(0), a.C(1), a.C(2), a.C(3), a.C(4), a.C(5), a.C(6));
}
BUILTIN(F_TypeColour1) { ParticleType_Colour1(A.I(0), A.C(1)); }
BUILTIN(F_TypeColour2) { ParticleType_Colour2(A.I(0), A.C(1), A.C(2)); }
BUILTIN(F_TypeColour3) {
  const Args a = A;
  ParticleType_Colour3(a.I(0), a.C(1), a.C(2), a.C(3));
}
BUILTIN(F_TypeAlpha1) { ParticleType_Alpha1(A.I(0), A.R(1)); }
BUILTIN(F_TypeAlpha2) { ParticleType_Alpha2(A.I(0), A.R(1), A.R(2)); }
BUILTIN(F_TypeAlpha3) {
  const Args a = A;
  // Alpha values are narrowed to float but not limited to the range 0 to 1 here.
  ParticleType_Alpha3(a.I(0), a.R(1), a.R(2), a.R(3));
}
BUILTIN(F_TypeBlend) { ParticleType_Blend(A.I(0), A.B(1)); }

// --- Systems ---
BUILTIN(F_SystemCreate) { Set(result, ParticleSystem_Create()); }
BUILTIN(F_SystemDestroy) { ParticleSystem_Destroy(A.I(0)); }
BUILTIN(F_SystemExists) { Set(result, ParticleSystem_Exists(A.I(0)) ? 1 : 0); }
BUILTIN(F_SystemClear) { ParticleSystem_Clear(A.I(0)); }
// The order is a switch, not a rank: 1 and 2 mean the same.
BUILTIN(F_SystemDrawOrder) { ParticleSystem_DrawOrder(A.I(0), A.B(1)); }
// Depth is narrowed to single precision, which holds whole numbers exactly only up to 16777216;
// 16777217 arrives as 16777216.
BUILTIN(F_SystemDepth) { ParticleSystem_Depth(A.I(0), A.R(1)); }
BUILTIN(F_SystemPosition) { ParticleSystem_Position(A.I(0), A.R(1), A.R(2)); }
BUILTIN(F_SystemAutomaticUpdate) { ParticleSystem_AutomaticUpdate(A.I(0), A.B(1)); }
BUILTIN(F_SystemAutomaticDraw) { ParticleSystem_AutomaticDraw(A.I(0), A.B(1)); }
// The automatic-update setting is not consulted here: a script's call goes to the core either way.
BUILTIN(F_SystemUpdate) { ParticleSystem_Update(A.I(0)); }
BUILTIN(F_SystemDrawIt) { ParticleSystem_Draw(A.I(0)); }

// --- Particles ---
BUILTIN(F_ParticlesCreate) {
  const Args a = A;
  ParticleSystem_CreateParticles(a.I(0), a.R(1), a.R(2), a.I(3), a.I(4));
}
BUILTIN(F_ParticlesCreateColour) {
  const Args a = A;
  // The colour takes position 4 and pushes the last whole number to position 5; in the plain form
  // that number is at 4. Mixing up the two layouts would read a colour as a count.
  ParticleSystem_CreateParticlesColour(a.I(0), a.R(1), a.R(2), a.I(3), a.C(4), a.I(5));
}
BUILTIN(F_ParticlesClear) { ParticleSystem_ClearParticles(A.I(0)); }
BUILTIN(F_ParticlesCount) { Set(result, ParticleSystem_Count(A.I(0))); }

// --- Emitters ---
BUILTIN(F_EmitterCreate) { Set(result, ParticleEmitter_Create(A.I(0))); }
BUILTIN(F_EmitterDestroy) { ParticleEmitter_Destroy(A.I(0), A.I(1)); }
BUILTIN(F_EmitterDestroyAll) { ParticleEmitter_DestroyAll(A.I(0)); }
BUILTIN(F_EmitterExists) { Set(result, ParticleEmitter_Exists(A.I(0), A.I(1)) ? 1 : 0); }
BUILTIN(F_EmitterClear) { ParticleEmitter_Clear(A.I(0), A.I(1)); }
BUILTIN(F_EmitterRegion) {
  const Args a = A;
  // The order is two indices, four floats, then two whole numbers. A short call fills the missing
  // tail with zeros.
  ParticleEmitter_Region(a.I(0), a.I(1), a.R(2), a.R(3), a.R(4), a.R(5), a.I(6), a.I(7));
}
BUILTIN(F_EmitterBurst) {
  const Args a = A;
  ParticleEmitter_Burst(a.I(0), a.I(1), a.I(2), a.I(3));
}
BUILTIN(F_EmitterStream) {
  const Args a = A;
  // Takes the same four whole numbers as the burst; only the core operation differs.
  ParticleEmitter_Stream(a.I(0), a.I(1), a.I(2), a.I(3));
}

// --- Effects ---
BUILTIN(F_EffectCreateBelow) {
  const Args a = A;
  // The first argument is the only difference between the two effect built-ins: true for below,
  // false for above.
  Effect_Create(true, a.I(0), a.R(1), a.R(2), a.I(3), a.C(4));
}
BUILTIN(F_EffectCreateAbove) {
  const Args a = A;
  Effect_Create(false, a.I(0), a.R(1), a.R(2), a.I(3), a.C(4));
}
BUILTIN(F_EffectClear) { Effect_Clear(); }

#undef A

}  // namespace

void Function_Particle_Register() {
  // Both spellings of colour share one function, and the forms without a number are the
  // three-value ones: part_type_color and part_type_colour3 both reach F_TypeColour3. Each count
  // is one more than the highest position the function reads, as with part_emitter_region, which
  // reads 0 to 7 and is listed with 8. Keep the two in step when adding an argument.
  static const BuiltinEntry entries[] = {
      {"part_type_create", F_TypeCreate, 0},
      {"part_type_destroy", F_TypeDestroy, 1},
      {"part_type_exists", F_TypeExists, 1},
      {"part_type_clear", F_TypeClear, 1},
      {"part_type_shape", F_TypeShape, 2},
      {"part_type_sprite", F_TypeSprite, 5},
      {"part_type_size", F_TypeSize, 5},
      {"part_type_scale", F_TypeScale, 3},
      {"part_type_life", F_TypeLife, 3},
      {"part_type_step", F_TypeStep, 3},
      {"part_type_death", F_TypeDeath, 3},
      {"part_type_speed", F_TypeSpeed, 5},
      {"part_type_direction", F_TypeDirection, 5},
      {"part_type_orientation", F_TypeOrientation, 6},
      {"part_type_gravity", F_TypeGravity, 3},
      {"part_type_color_mix", F_TypeColourMix, 3},
      {"part_type_color_rgb", F_TypeColourRGB, 7},
      {"part_type_color_hsv", F_TypeColourHSV, 7},
      {"part_type_color1", F_TypeColour1, 2},
      {"part_type_color2", F_TypeColour2, 3},
      {"part_type_color3", F_TypeColour3, 4},
      {"part_type_color", F_TypeColour3, 4},
      {"part_type_colour_mix", F_TypeColourMix, 3},
      {"part_type_colour_rgb", F_TypeColourRGB, 7},
      {"part_type_colour_hsv", F_TypeColourHSV, 7},
      {"part_type_colour1", F_TypeColour1, 2},
      {"part_type_colour2", F_TypeColour2, 3},
      {"part_type_colour3", F_TypeColour3, 4},
      {"part_type_colour", F_TypeColour3, 4},
      {"part_type_alpha1", F_TypeAlpha1, 2},
      {"part_type_alpha2", F_TypeAlpha2, 3},
      {"part_type_alpha3", F_TypeAlpha3, 4},
      {"part_type_alpha", F_TypeAlpha3, 4},
      {"part_type_blend", F_TypeBlend, 2},
      {"part_system_create", F_SystemCreate, 0},
      {"part_system_destroy", F_SystemDestroy, 1},
      {"part_system_exists", F_SystemExists, 1},
      {"part_system_clear", F_SystemClear, 1},
      {"part_system_draw_order", F_SystemDrawOrder, 2},
      {"part_system_depth", F_SystemDepth, 2},
      {"part_system_position", F_SystemPosition, 3},
      {"part_system_automatic_update", F_SystemAutomaticUpdate, 2},
      {"part_system_automatic_draw", F_SystemAutomaticDraw, 2},
      {"part_system_update", F_SystemUpdate, 1},
      {"part_system_drawit", F_SystemDrawIt, 1},
      {"part_particles_create", F_ParticlesCreate, 5},
      {"part_particles_create_color", F_ParticlesCreateColour, 6},
      {"part_particles_create_colour", F_ParticlesCreateColour, 6},
      {"part_particles_clear", F_ParticlesClear, 1},
      {"part_particles_count", F_ParticlesCount, 1},
      {"part_emitter_create", F_EmitterCreate, 1},
      {"part_emitter_destroy", F_EmitterDestroy, 2},
      {"part_emitter_destroy_all", F_EmitterDestroyAll, 1},
      {"part_emitter_exists", F_EmitterExists, 2},
      {"part_emitter_clear", F_EmitterClear, 2},
      {"part_emitter_region", F_EmitterRegion, 8},
      {"part_emitter_burst", F_EmitterBurst, 4},
      {"part_emitter_stream", F_EmitterStream, 4},
      {"effect_create_below", F_EffectCreateBelow, 5},
      {"effect_create_above", F_EffectCreateAbove, 5},
      {"effect_clear", F_EffectClear, 0},
  };
  Code_Function_AddAll(entries);
}
