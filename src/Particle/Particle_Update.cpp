// The step update of particle systems: ageing, dying and spawning, then
// motion, then size, colour and alpha, then the emitters' streams.
#include <cmath>
#include <cstdint>

#include "Base/Base_Random.h"
#include "Value/Value_Error.h"
#include "Base/Base_Profile.h"
#include "Particle/Particle_Core.h"

namespace {
inline float F(double d) { return static_cast<float>(d); }
constexpr double kPi = 3.1415927410125732;
inline float Radians(float degrees) { return F(degrees * kPi / 180.0); }

// How many particles a spawn number makes: k, or for -k one with chance
// 1 in k.
int32_t SpawnCount(int32_t k) {
  if (k > 0) return k;
  if (k == 0) return 0;
  return static_cast<int64_t>(Random_Real(1.0) * -static_cast<double>(k)) == 0 ? 1 : 0;
}

// A triangle wave from -1 through 1 and back: period steps, phase from the
// particle's seed.
float Wiggle(int64_t phase, int32_t period, double divisor) {
  int64_t m = phase % period;
  if (m < 0) m += period;
  const float w = F(static_cast<double>(m) / divisor);
  return (w > 2.0f ? 4.0f - w : w) - 1.0f;
}
}  // namespace

void ParticleSystem_UpdateAll() {
  Profiler_BeginSection(PROFILER_PARTICLE_UPDATE_ALL);
  for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
    const ParticleSystem* ps = ParticleSystem_Get(i);
    if (ps && ps->automaticUpdate) ParticleSystem_Update(i);
  }
  Profiler_EndSection();
}

void ParticleSystem_Update(int32_t system) {
  if (!ParticleSystem_Exists(system)) return;
  ParticleSystem_AgeParticles(system);
  ParticleSystem_Move(system);
  ParticleSystem_UpdateAppearance(system);
  // Streams. A burst grows the particle array but never the emitter array;
  // the emitter is read afresh for each slot all the same.
  for (int32_t e = 0;; ++e) {
    const ParticleSystem* ps = ParticleSystem_Get(system);
    if (!ps || e >= ps->emitterCount) break;
    const ParticleEmitter& em = ps->emitters[e];
    if (em.inUse && em.number != 0) ParticleEmitter_Burst(system, e, em.type, em.number);
  }
}

// Only the particles alive when the pass begins are aged and spawn: the
// particles they make start ageing in the next update. With at most
// PARTICLE_SPAWN_MAX_PER_UPDATE made per pass, a type whose death type is
// itself, or types that spawn each other, grow step by step within bounds
// instead of looping for ever inside one pass.
void ParticleSystem_AgeParticles(int32_t system) {
  ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps) return;
  const int32_t visit = ps->particleCount;
  int64_t budget = PARTICLE_SPAWN_MAX_PER_UPDATE;
  auto spawn = [&](float x, float y, int32_t type, int32_t n) {
    if (n > budget) n = static_cast<int32_t>(budget);
    if (n <= 0) return;
    budget -= n;
    ParticleSystem_CreateParticles(system, x, y, type, n);
  };
  for (int32_t i = 0; i < visit; ++i) {
    Particle* p = &ps->particles[i];
    if (p->age < INT32_MAX) ++p->age;
    const ParticleType* t = ParticleType_Get(p->type);
    if (!t) {  // its type was destroyed: it goes without a trace
      p->alive = 0;
      continue;
    }
    const float x = p->x, y = p->y;
    if (p->age >= p->life) {
      p->alive = 0;
      spawn(x, y, t->deathType, SpawnCount(t->deathNumber));
      continue;
    }
    const int32_t n = SpawnCount(t->stepNumber);
    if (n <= 0) continue;
    if (t->stepType == p->type) {
      Code_Error_Report("Error: a particle cannot spawn another of the same type", false);
      continue;
    }
    spawn(x, y, t->stepType, n);
  }
  // Compaction keeps the order of the living; the records of the dead stay
  // past the count for reuse.
  int32_t kept = 0;
  for (int32_t i = 0; i < ps->particleCount; ++i) {
    if (!ps->particles[i].alive) continue;
    if (i != kept) ps->particles[kept] = ps->particles[i];
    ++kept;
  }
  ps->particleCount = kept;
}

void Particle_VectorToDirectionSpeed(float dx, float dy, float* direction, float* speed) {
  float d = *direction;
  if (dx != 0.0f) {
    const float c = F(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / kPi);
    d = c > 0.0f ? 360.0f - c : -c;
  } else if (dy > 0.0f) {
    d = 270.0f;
  } else if (dy < 0.0f) {
    d = 90.0f;
  }
  d = F(d - 360.0 * std::floor(static_cast<double>(F(d / 360.0))));
  if (d == 360.0f) d = 0.0f;
  *direction = d;
  *speed = F(std::sqrt(static_cast<double>(F(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy))));
}

void ParticleSystem_Move(int32_t system) {
  ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps) return;
  const int32_t count = ps->particleCount;
  Particle* particles = ps->particles;
  // Particles of one type usually come in runs: one lookup a run.
  int32_t lastType = -1;
  const ParticleType* t = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    Particle* p = &particles[i];
    if (p->type != lastType) {
      lastType = p->type;
      t = ParticleType_Get(p->type);
    }
    if (!t) continue;
    float speed = F(static_cast<double>(p->speed) + t->speedIncrement);
    if (speed < 0.0f) speed = 0.0f;
    p->speed = speed;
    p->direction = F(static_cast<double>(p->direction) + t->directionIncrement);
    p->orientation = F(static_cast<double>(p->orientation) + t->orientationIncrement);
    if (t->gravityAmount != 0.0f) {
      const double g = t->gravityAmount, s = p->speed;
      const double f = Radians(t->gravityDirection), c = Radians(p->direction);
      const float dx = F(static_cast<double>(F(g * F(std::cos(f)))) + F(s * F(std::cos(c))));
      const float dy = F(-static_cast<double>(F(g * F(std::sin(f)))) - F(s * F(std::sin(c))));
      Particle_VectorToDirectionSpeed(dx, dy, &p->direction, &p->speed);
    }
    float d = p->direction, v = p->speed;
    if (t->directionWiggle != 0.0f || t->speedWiggle != 0.0f) {
      const int64_t a = p->age, e = p->seed;
      d = F(static_cast<double>(d) + static_cast<double>(t->directionWiggle) * Wiggle(a + 3 * e, 24, 6.0));
      v = F(static_cast<double>(v) + static_cast<double>(t->speedWiggle) * Wiggle(a + 4 * e, 20, 5.0));
    }
    if (v == 0.0f) continue;
    if (!(d == p->stepDirection)) {
      const double r = Radians(d);
      p->stepCos = F(std::cos(r));
      p->stepSin = F(std::sin(r));
      p->stepDirection = d;
    }
    p->x = F(static_cast<double>(p->x) + F(static_cast<double>(p->stepCos) * v));
    p->y = F(static_cast<double>(p->y) - F(static_cast<double>(p->stepSin) * v));
  }
}

void ParticleSystem_UpdateAppearance(int32_t system) {
  ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps) return;
  const int32_t count = ps->particleCount;
  int32_t lastType = -1;
  const ParticleType* t = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    Particle* p = &ps->particles[i];
    if (p->type != lastType) {
      lastType = p->type;
      t = ParticleType_Get(p->type);
    }
    if (!t) continue;
    float size = F(static_cast<double>(p->size) + t->sizeIncrement);
    p->size = size < 0.0f ? 0.0f : size;
    if (t->colourMode == PT_COLOUR_TWO || t->colourMode == PT_COLOUR_THREE) Particle_ComputeColour(p);
    if (p->life > 0) {
      const float tt = F(static_cast<double>(static_cast<float>(p->age) * 2.0f) / static_cast<float>(p->life));
      p->alpha = tt < 1.0f ? F((1.0 - tt) * t->alphaStart + static_cast<double>(tt) * t->alphaMiddle)
                           : F((2.0 - tt) * t->alphaMiddle + (static_cast<double>(tt) - 1.0) * t->alphaEnd);
    } else {
      p->alpha = t->alphaMiddle;
    }
  }
}
