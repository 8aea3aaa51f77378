// The ready-made effects, built from the particle core alone.
#include "Particle/Particle_Effect.h"

#include <cmath>

#include "Base/Base_Random.h"
#include "Particle/Particle_Core.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Session/Session_State.h"

namespace {
// The particle types of the effects, made on first use and made again after
// the types' table was emptied.
struct State {
  bool typesMade = false;
  int32_t types[35] = {};
  bool operator==(const State&) const = default;
};
State s;
// The effects' two systems, below and above the instances. A restart keeps
// their numbers: each use makes the system again when it no longer exists.
struct Kept {
  int32_t below = -1;
  int32_t above = -1;
};
Kept kept;

// The first type index of each kind's group; explosion has two a size.
constexpr int kRing = 6, kEllipse = 9, kFirework = 12, kSmoke = 15, kSmokeUp = 18, kStar = 21, kSpark = 24,
              kFlare = 27, kCloud = 30, kRain = 33, kSnow = 34;

inline float F(double d) { return static_cast<float>(d); }
// v rounded to the nearest whole number, halves to even.
int32_t Rn(double v) {
  const double r = std::nearbyint(v);
  // The test is negated so that a value that is not a number ends up here too. Clamping both ends
  // matters because casting a double outside the range of int32_t is undefined.
  if (!(r > -2147483648.0)) return INT32_MIN;
  return r < 2147483647.0 ? static_cast<int32_t>(r) : INT32_MAX;
}
int SizeIndex(int32_t size) { return size == 0 ? 0 : size == 2 ? 2 : 1; }

// Runs before each effect. The systems are checked by number every time because they can be
// destroyed like others in the table, and a new one needs its depth set again.
void MakeSystems() {
  if (!ParticleSystem_Exists(kept.below)) {
    kept.below = ParticleSystem_Create();
    ParticleSystem_Depth(kept.below, 100000.0f);
  }
  if (!ParticleSystem_Exists(kept.above)) {
    kept.above = ParticleSystem_Create();
    ParticleSystem_Depth(kept.above, -100000.0f);
  }
  // The flag stands for all 35 types together and is cleared by Effect_ForgetTypes and
  // Effect_Reset. The numbers are stored one by one because the type table hands out freed slots
  // first, so they need not be consecutive.
  if (!s.typesMade) {
    s.typesMade = true;
    for (int32_t& t : s.types) t = ParticleType_Create();
  }
}

struct Call {
  int32_t system;
  float x, y;
  int s;  // size index
  uint32_t colour;
  // Above 0 and at most 1, so the effects can divide lives by it.
  float f;  // the size factor
};

void Explosion(const Call& c) {
  static constexpr double sz[3] = {0.1, 0.3, 0.4}, g1[3] = {0.05, 0.1, 0.2}, v[3] = {2, 4, 7};
  static constexpr double d[3] = {0.1, 0.18, 0.2}, l1[3] = {10, 12, 15}, l2[3] = {15, 17, 20};
  static constexpr double g2[3] = {0.1, 0.2, 0.4};
  const int i = c.s;
  // The sizes use the pairs 0-1, 2-3 and 4-5, which is why the rings start at 6.
  const int32_t fly = s.types[2 * i], centre = s.types[2 * i + 1];
  ParticleType_Shape(fly, PT_SHAPE_EXPLOSION);
  ParticleType_Size(fly, F(sz[i]), F(sz[i]), F(g1[i] * c.f), 0);
  ParticleType_Orientation(fly, 0, 360, 0, 0, false);
  ParticleType_Direction(fly, 0, 360, 0, 0);
  ParticleType_Speed(fly, F(v[i] * c.f), F(v[i] * c.f), F(-d[i] * c.f), 0);
  ParticleType_Alpha2(fly, 0.6f, 0);
  ParticleType_Life(fly, Rn(l1[i] / c.f), Rn(l2[i] / c.f));
  ParticleSystem_CreateParticlesColour(c.system, c.x, c.y, fly, c.colour, 20);
  ParticleType_Shape(centre, PT_SHAPE_EXPLOSION);
  ParticleType_Size(centre, F(sz[i]), F(sz[i]), F(g2[i] * c.f), 0);
  ParticleType_Orientation(centre, 0, 360, 0, 0, false);
  ParticleType_Alpha2(centre, 0.8f, 0);
  ParticleType_Life(centre, Rn(l2[i] / c.f), Rn(l2[i] / c.f));
  // The centre is given colour 0, not the caller's colour.
  ParticleSystem_CreateParticlesColour(c.system, c.x, c.y, centre, 0, 1);
}

// A single ring particle starts at size 0, grows and fades out. Growth and life scale in opposite
// directions, so the final size holds: a medium ring grows 0.25 a step for 13 to 15 steps at
// factor 1, and 0.125 a step for 26 to 30 at factor 0.5.
void RingOrEllipse(const Call& c, bool ellipse) {
  static constexpr double ring[3] = {0.15, 0.25, 0.4}, oval[3] = {0.2, 0.35, 0.6};
  static constexpr double l1[3] = {10, 13, 18}, l2[3] = {12, 15, 20};
  const int i = c.s;
  const int32_t t = s.types[(ellipse ? kEllipse : kRing) + i];
  ParticleType_Shape(t, PT_SHAPE_RING);
  ParticleType_Alpha2(t, 1, 0);
  ParticleType_Size(t, 0, 0, F((ellipse ? oval : ring)[i] * c.f), 0);
  // Rings and ellipses have types of their own, so this flattening does not carry over to the
  // rings.
  if (ellipse) ParticleType_Scale(t, 1, 0.5f);
  ParticleType_Life(t, Rn(l1[i] / c.f), Rn(l2[i] / c.f));
  ParticleSystem_CreateParticlesColour(c.system, c.x, c.y, t, c.colour, 1);
}

void Firework(const Call& c) {
  static constexpr double m[3] = {3, 6, 8}, l1[3] = {15, 20, 30}, l2[3] = {25, 30, 40}, a[3] = {0.1, 0.15, 0.17};
  static constexpr int32_t n[3] = {75, 150, 250};
  const int i = c.s;
  const int32_t t = s.types[kFirework + i];
  ParticleType_Shape(t, PT_SHAPE_FLARE);
  ParticleType_Size(t, 0.1f, 0.2f, 0, 0);
  // The wide range of speeds fills the burst; with one speed the particles would form a ring.
  ParticleType_Speed(t, F(0.5 * c.f), F(m[i] * c.f), 0, 0);
  ParticleType_Direction(t, 0, 360, 0, 0);
  ParticleType_Alpha2(t, 1, 0.4f);
  ParticleType_Life(t, Rn(l1[i] / c.f), Rn(l2[i] / c.f));
  // Direction 270 is down the screen, so the sparks sink as they spread.
  ParticleType_Gravity(t, F(a[i] * c.f), 270);
  ParticleSystem_CreateParticlesColour(c.system, c.x, c.y, t, c.colour, n[i]);
}

void Smoke(const Call& c, bool up) {
  static constexpr float s1[3] = {0.2f, 0.4f, 0.4f}, s2[3] = {0.4f, 0.7f, 1.0f};
  static constexpr double l[3] = {25, 30, 50}, u1[3] = {3, 5, 6}, u2[3] = {4, 6, 7};
  static constexpr int32_t n[3] = {6, 11, 16}, h[3] = {5, 15, 30};
  const int i = c.s;
  const int32_t t = s.types[(up ? kSmokeUp : kSmoke) + i];
  ParticleType_Shape(t, PT_SHAPE_EXPLOSION);
  // The growth is negative, so the puffs shrink while they fade.
  ParticleType_Size(t, s1[i], s2[i], F(-0.01 * c.f), 0);
  ParticleType_Alpha2(t, 0.4f, 0);
  if (up) {
    ParticleType_Speed(t, F(u1[i] * c.f), F(u2[i] * c.f), 0, 0);
    // Equal bounds leave no spread: the smoke rises straight up.
    ParticleType_Direction(t, 90, 90, 0, 0);
  }
  ParticleType_Life(t, Rn(l[i] / c.f), Rn(l[i] / c.f));
  for (int32_t k = 0; k < n[i]; ++k) {
    // The vertical offset is drawn before the horizontal one. Swapping the two would give other
    // positions for the same random sequence. Taking off h below centres the square on the point:
    // at small size an offset of 5 lands on the point itself.
    const int32_t dy = Random_Int(2 * h[i]);
    const int32_t dx = Random_Int(2 * h[i]);
    ParticleSystem_CreateParticlesColour(c.system, F(static_cast<double>(c.x) - h[i] + dx),
                                         F(static_cast<double>(c.y) - h[i] + dy), t, c.colour, 1);
  }
}

// Star, spark and flare differ in their shape and type group, where group is the first type index
// of the kind. The shrinking is matched to the life: a medium one starts at 0.75 and loses 0.03 a
// step, which reaches 0 after its 25 steps.
void Glint(const Call& c, int group, int32_t shape) {
  static constexpr float starMin[3] = {0.4f, 0.75f, 1.2f}, starMax[3] = {0.3f, 0.75f, 1.2f};
  static constexpr float other[3] = {0.4f, 0.75f, 1.2f};
  static constexpr double k[3] = {0.02, 0.03, 0.04}, l[3] = {20, 25, 30};
  const int i = c.s;
  const int32_t t = s.types[group + i];
  ParticleType_Shape(t, shape);
  if (group == kStar)
    ParticleType_Size(t, starMin[i], starMax[i], F(-k[i] * c.f), 0);
  else
    ParticleType_Size(t, other[i], other[i], F(-k[i] * c.f), 0);
  ParticleType_Orientation(t, 0, 360, 0, 0, false);
  ParticleType_Life(t, Rn(l[i] / c.f), Rn(l[i] / c.f));
  ParticleSystem_CreateParticlesColour(c.system, c.x, c.y, t, c.colour, 1);
}

void Cloud(const Call& c) {
  static constexpr float sz[3] = {2, 4, 8};
  const int32_t t = s.types[kCloud + c.s];
  ParticleType_Shape(t, PT_SHAPE_EXPLOSION);
  ParticleType_Size(t, sz[c.s], sz[c.s], 0, 0);
  ParticleType_Scale(t, 1, 0.5f);
  // The cloud fades in from nothing to 0.3 and out again, so it neither pops up nor vanishes
  // abruptly.
  ParticleType_Alpha3(t, 0, 0.3f, 0);
  ParticleType_Life(t, Rn(100 / c.f), Rn(100 / c.f));
  ParticleSystem_CreateParticlesColour(c.system, c.x, c.y, t, c.colour, 1);
}

// Rain and snow fall over the room: without one they make nothing.
void Rain(const Call& c) {
  if (!Run_Room) return;
  static constexpr int32_t n[3] = {2, 5, 9};
  const double W = Run_Room->m_width, H = Run_Room->m_height;
  const int32_t t = s.types[kRain];
  ParticleType_Shape(t, PT_SHAPE_LINE);
  ParticleType_Size(t, 0.2f, 0.3f, 0, 0);
  // Relative with an angle of 0, so the line shape lies along the direction it falls in.
  ParticleType_Orientation(t, 0, 0, 0, 0, true);
  ParticleType_Speed(t, F(7 * c.f), F(7 * c.f), 0, 0);
  ParticleType_Direction(t, 260, 260, 0, 0);
  ParticleType_Alpha1(t, 0.4f);
  // At speed 7 a life of 0.2 room heights covers 1.4 heights, so a drop starting just above the
  // room gets past the bottom: a room 480 high gives 96 steps and 672 units. The factor cancels
  // out of the distance.
  ParticleType_Life(t, Rn(0.2 * H / c.f), Rn(0.2 * H / c.f));
  for (int32_t k = 0; k < n[c.s]; ++k) {
    const double y = Random_Real(20) - 30;
    // Direction 260 leans a little to the left, so the start range runs past the right edge to
    // keep that side covered: 0 to 768 for a room 640 wide.
    const double x = Random_Real(1) * 1.2 * W;
    ParticleSystem_CreateParticlesColour(c.system, F(x), F(y), t, c.colour, 1);
  }
}

void Snow(const Call& c) {
  if (!Run_Room) return;
  static constexpr int32_t n[3] = {1, 3, 7};
  const double W = Run_Room->m_width, H = Run_Room->m_height;
  const int32_t t = s.types[kSnow];
  ParticleType_Shape(t, PT_SHAPE_SNOW);
  ParticleType_Size(t, 0.1f, 0.25f, 0, 0);
  ParticleType_Alpha1(t, 0.6f);
  ParticleType_Orientation(t, 0, 360, 0, 0, false);
  ParticleType_Speed(t, F(2.5 * c.f), F(3 * c.f), 0, 0);
  // Flakes drift up to 30 degrees to either side of straight down, and the wiggle makes them sway.
  ParticleType_Direction(t, 240, 300, 0, 20);
  ParticleType_Life(t, Rn(0.5 * H / c.f), Rn(0.5 * H / c.f));
  for (int32_t k = 0; k < n[c.s]; ++k) {
    const double y = Random_Real(20) - 30;
    // Shifted left by 60 because flakes drift both ways: a room 640 wide gets starts from -60 to
    // 708.
    const double x = Random_Real(1) * 1.2 * W - 60;
    ParticleSystem_CreateParticlesColour(c.system, F(x), F(y), t, c.colour, 1);
  }
}
}  // namespace

float Effect_SizeFactor() {
  if (!Run_Room) return 1.0f;
  const int32_t S = Run_Room->m_speed, P = Run_Fps;
  if (S <= 30 || P <= 30) return 1.0f;
  // When the measured rate keeps up, the room speed is used, which is steadier: speed 60 at 58
  // frames gives 0.5. When it falls behind by a fifth or more, the measured rate counts: speed 60
  // at 40 frames gives 0.75. Both are above 30 here, so the result stays below 1.
  if (static_cast<double>(static_cast<float>(S)) / static_cast<float>(P) < static_cast<double>(1.2f))
    return F(30.0 / S);
  return F(30.0 / P);
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour) {
  // Has to come first: the call below copies the system number, and the effects read the type
  // numbers.
  MakeSystems();
  const Call c{below ? kept.below : kept.above, x, y, SizeIndex(size), colour, Effect_SizeFactor()};
  switch (kind) {
    case EF_EXPLOSION: Explosion(c); break;
    case EF_RING: RingOrEllipse(c, false); break;
    case EF_ELLIPSE: RingOrEllipse(c, true); break;
    case EF_FIREWORK: Firework(c); break;
    case EF_SMOKE: Smoke(c, false); break;
    case EF_SMOKEUP: Smoke(c, true); break;
    case EF_STAR: Glint(c, kStar, PT_SHAPE_STAR); break;
    case EF_SPARK: Glint(c, kSpark, PT_SHAPE_SPARK); break;
    case EF_FLARE: Glint(c, kFlare, PT_SHAPE_FLARE); break;
    case EF_CLOUD: Cloud(c); break;
    case EF_RAIN: Rain(c); break;
    case EF_SNOW: Snow(c); break;
    default: break;
  }
}

void Effect_Clear() {
  // Before the first effect the numbers are -1, which the particle system table ignores.
  ParticleSystem_ClearParticles(kept.below);
  ParticleSystem_ClearParticles(kept.above);
}

int32_t Effect_BelowSystem() { return kept.below; }
int32_t Effect_AboveSystem() { return kept.above; }
// Old numbers could later belong to types made by others, and the next effect would then overwrite
// their settings. The systems' numbers are left alone.
void Effect_ForgetTypes() { s = {}; }
bool Effect_IsFresh() { return s == State{}; }
void Effect_Reset() {
  s = {};
  kept = {};
}
