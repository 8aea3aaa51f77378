// Making particles: the random draws, the colour rules, filling a record from
// its type, adding particles at a point and bursts over an emitter's region.
// The order of the random draws is part of the behaviour: with the generator
// seeded the same way, the same calls give the same particles.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Base/Base_Random.h"
#include "Image/Image_Colour.h"
#include "Particle/Particle_Core.h"
#include "Platform/Console.h"

namespace {
// Arithmetic is done in double and rounded to float once, at the point where this is called.
// Moving the call can change the last bits of a result.
inline float F(double d) { return static_cast<float>(d); }
inline double R() { return Random_Real(1.0); }

// A float truncated toward zero into 32 bits, saturating (NaN gives 0).
int32_t TruncInt(float v) {
  // NaN is the one value unequal to itself. It is handled first because both range tests would be
  // false for it, and casting it to an integer is undefined.
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31, so from there up the result is INT32_MAX and the
  // cast below stays in range.
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A bell-shaped draw of x in [-3, 3): two draws a pass.
float BellX() {
  // Rejection sampling: x is drawn evenly and kept with chance exp(-x*x/2), about 0.135 at x = 2.
  // The number of passes varies, so a call uses an unpredictable, though for a given seed
  // repeatable, number of draws.
  for (;;) {
    const float x = F((R() - 0.5) * 6.0);
    const float e = F(std::exp(static_cast<double>(F(static_cast<double>(x) * x * -0.5))));
    if (e > R()) return x;
  }
}
constexpr float kSixth = 1.0f / 6.0f;

// Particles a call may still add to a system.
int32_t Room(const ParticleSystem* ps, int64_t number) {
  // Two caps apply in turn: the call's, then the space left in the system. A request for 300000
  // becomes 262144 if there is space. A negative number passes through unchanged, and the callers'
  // loops then make nothing.
  if (number > PARTICLE_CALL_MAX) number = PARTICLE_CALL_MAX;
  const int64_t room = static_cast<int64_t>(PARTICLE_SYSTEM_MAX) - ps->particleCount;
  return static_cast<int32_t>(number < room ? number : (room > 0 ? room : 0));
}

void AddParticles(int32_t system, float x, float y, int32_t type, int32_t number, const uint32_t* colour) {
  ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps) {
    dbg_csol.Output("part_particles_create :: particle system does not exist!\n");
    return;
  }
  if (!ParticleType_Exists(type)) {
    dbg_csol.Output("part_particles_create :: particle type does not exist!\n");
    return;
  }
  number = Room(ps, number);
  for (int32_t i = 0; i < number; ++i) {
    // Grows by 100 past the count when full. Reserving may move the array, so the record's address
    // is taken afterwards.
    if (ps->particleCount >= ps->particleCapacity)
      ParticleSystem_Reserve(ps, static_cast<int64_t>(ps->particleCount) + 100);
    Particle* p = &ps->particles[ps->particleCount++];
    // Records are reused, and Particle_Create does not set all fields: stepCos and stepSin, for
    // example, or the colour when the mode is unknown. Clearing keeps a dead particle's values
    // out.
    std::memset(p, 0, sizeof *p);
    Particle_Create(x, y, type, p);
    // Replaces the colour after creation, so the type's own colour draws have still been used and
    // the random sequence matches that of an uncoloured call.
    if (colour) p->colour = *colour;
  }
}
}  // namespace

float Particle_RandomRange(float min, float max, int32_t distribution) {
  const float range = F(static_cast<double>(max) - min);
  // Written as a negation so that a NaN range also returns min. No draw is used here, so giving a
  // type a real range instead of a fixed value shifts the random numbers that follow.
  if (!(range > 0.0f)) return min;
  double t;
  if (distribution == PS_DISTR_GAUSSIAN) {
    const float x = BellX();
    // Moves the bell from [-3, 3) to [0, 1) with its peak in the middle: x = 0 gives 0.5, which is
    // 15 in a range from 10 to 20.
    t = (static_cast<double>(x) + 3.0) * kSixth;
  } else if (distribution == PS_DISTR_INVGAUSSIAN) {
    float x = BellX();
    // Moves the negative half above the positive one, which puts the peak at both ends: x = 1
    // gives 1/6, while x = -1 becomes 5 and gives 5/6.
    if (x < 0.0f) x = F(static_cast<double>(x) + 6.0);
    t = static_cast<double>(x) * kSixth;
  } else {
    t = R();
  }
  return F(min + t * range);
}

void Particle_ComputeColour(Particle* p) {
  const ParticleType* type = ParticleType_Get(p->type);
  if (!type) return;
  const uint32_t* w = type->colour;
  // Past birth only the two- and three-colour modes change. In the others a particle keeps the
  // colour it has.
  if (p->age > 0 && p->life > 0) {
    if (type->colourMode == PT_COLOUR_TWO) {
      float t = F(static_cast<double>(static_cast<float>(p->age)) / static_cast<float>(p->life));
      if (t > 1.0f) t = 1.0f;
      p->colour = Colour_Merge(w[0], w[1], t);
    } else if (type->colourMode == PT_COLOUR_THREE) {
      // Age is scaled to 0-2, one unit for each blend. At age 75 of 100, t is 1.5, halfway from
      // the second colour to the third.
      float t = F(static_cast<double>(static_cast<float>(p->age) * 2.0f) / static_cast<float>(p->life));
      if (t > 2.0f) t = 2.0f;
      p->colour = t < 1.0f ? Colour_Merge(w[0], w[1], t) : Colour_Merge(w[1], w[2], t - 1.0f);
    }
    return;
  }
  // Draws between words k and k + 1, cuts off the fraction and keeps the low 8 bits, so a fixed
  // 300 gives 44. Equal bounds use no draw.
  auto channel = [&](int k) {
    return static_cast<uint32_t>(
               TruncInt(Particle_RandomRange(static_cast<float>(w[k]), static_cast<float>(w[k + 1]), PS_DISTR_LINEAR))) &
           0xFFu;
  };
  switch (type->colourMode) {
    case PT_COLOUR_ONE:
    case PT_COLOUR_TWO:
    case PT_COLOUR_THREE:
      p->colour = w[0];
      break;
    case PT_COLOUR_RGB: {
      // Separate declarators are evaluated left to right, which fixes the draw order as red,
      // green, blue. As arguments of one call their order would be open. Red 255, green 128 and
      // blue 0 pack to 0x0080FF.
      const uint32_t r = channel(0), g = channel(2), b = channel(4);
      p->colour = r | (g << 8) | (b << 16);
      break;
    }
    case PT_COLOUR_HSV: {
      const uint32_t h = channel(0), s = channel(2), v = channel(4);
      p->colour = Colour_FromHSV(static_cast<int>(h), static_cast<int>(s), static_cast<int>(v));
      break;
    }
    case PT_COLOUR_MIX:
      // Uses one draw even if both colours are the same.
      p->colour = Colour_Merge(w[0], w[1], F(R()));
      break;
    default:
      break;
  }
}

// Fills the record in a fixed order of draws: speed, direction, orientation, life, colour, size,
// start frame, seed. Reordering these lines changes the particles a seeded generator gives. For a
// missing type the record is left untouched.
void Particle_Create(float x, float y, int32_t type, Particle* p) {
  const ParticleType* t = ParticleType_Get(type);
  if (!t) return;
  p->alive = 1;
  p->type = type;
  p->x = x;
  p->y = y;
  p->speed = Particle_RandomRange(t->speedMin, t->speedMax, PS_DISTR_LINEAR);
  p->direction = Particle_RandomRange(t->directionMin, t->directionMax, PS_DISTR_LINEAR);
  p->orientation = Particle_RandomRange(t->orientationMin, t->orientationMax, PS_DISTR_LINEAR);
  // The fraction is cut off, so a life from 10 to 11 comes out as 10 for nearly all draws.
  p->life = TruncInt(
      Particle_RandomRange(static_cast<float>(t->lifeMin), static_cast<float>(t->lifeMax), PS_DISTR_LINEAR));
  // Type, life and age must be set before the colour is computed: the type supplies the colours,
  // and age 0 selects the birth rules.
  p->age = 0;
  Particle_ComputeColour(p);
  p->alpha = t->alphaStart;
  p->size = Particle_RandomRange(t->sizeMin, t->sizeMax, PS_DISTR_LINEAR);
  // The draw is skipped when the type does not ask for a random frame, so this flag also affects
  // the seed below.
  p->startFrame = t->randomFrame ? Random_Int(10000) : 0;
  p->seed = Random_Int(100000);
  p->stepDirection = NAN;
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number) {
  AddParticles(system, x, y, type, number, nullptr);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number) {
  AddParticles(system, x, y, type, number, &colour);
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number) {
  ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps || emitter < 0 || emitter >= ps->emitterCount || !ps->emitters[emitter].inUse) return;
  if (number < 0) {
    // Negated in 64 bits because -INT32_MIN does not fit in 32. With number -4 a particle is made
    // when Random_Int(4) gives 0, one time in four.
    const int64_t k = -static_cast<int64_t>(number);
    if (Random_Int(static_cast<int32_t>(k > INT32_MAX ? INT32_MAX : k)) != 0) return;
    number = 1;
  }
  // Summed in 64 bits and capped, so that a huge number neither wraps nor
  // asks for a giant array.
  number = Room(ps, number);
  const int64_t total = static_cast<int64_t>(ps->particleCount) + number;
  // Makes room for the whole burst at once, so the single creations below need not grow the array
  // in steps.
  if (ps->particleCapacity <= total) ParticleSystem_Reserve(ps, total);
  if (number == 0) return;
  const ParticleEmitter e = ps->emitters[emitter];  // the stream may not move it, but a copy costs nothing
  for (int32_t made = 0; made < number;) {
    // Picks a point in the unit square, which is stretched to the region further down. Both draws
    // are made for a line too, though it uses just xr.
    float xr = Particle_RandomRange(0.0f, 1.0f, e.distribution);
    float yr = Particle_RandomRange(0.0f, 1.0f, e.distribution);
    // With both coordinates crowding the ends, particles would gather in the corners. Redrawing
    // one of them evenly, chosen by a coin toss, spreads them along the edges.
    if (e.distribution == PS_DISTR_INVGAUSSIAN && e.shape != PS_SHAPE_LINE) {
      if (R() < 0.5)
        xr = F(R());
      else
        yr = F(R());
    }
    if (e.shape == PS_SHAPE_ELLIPSE) {
      const double dx = static_cast<double>(xr) - 0.5, dy = static_cast<double>(yr) - 0.5;
      // Points outside the circle of radius 0.5 are drawn again without counting as made: (0.9,
      // 0.9) gives 0.32, above 0.25. Shape thus changes how many draws a burst uses, but not how
      // many particles it makes.
      if (dx * dx + dy * dy > 0.25) continue;
    } else if (e.shape == PS_SHAPE_DIAMOND) {
      const float ax = std::fabs(xr - 0.5f), ay = std::fabs(yr - 0.5f);
      // The diamond keeps points whose distances from the centre along both axes add up to at most
      // 0.5, so (0.8, 0.8) with 0.6 is redrawn.
      if (static_cast<double>(ax) + ay > 0.5) continue;
    }
    const double xmin = e.xMin, ymin = e.yMin;
    const float px = F(xmin + (static_cast<double>(e.xMax) - xmin) * xr);
    // A line uses xr for both axes, which keeps the point on the segment from (xMin, yMin) to
    // (xMax, yMax). From (0, 0) to (100, 50), xr = 0.25 gives (25, 12.5).
    const float py = F(ymin + (static_cast<double>(e.yMax) - ymin) * (e.shape == PS_SHAPE_LINE ? xr : yr));
    const int32_t before = ps->particleCount;
    ParticleSystem_CreateParticles(system, px, py, type, 1);
    // A missing type makes nothing (and says so for every particle); a full
    // system makes nothing more: either way the burst is over at the count.
    if (ps->particleCount == before && !ParticleType_Exists(type)) {
      ++made;
      continue;
    }
    if (ps->particleCount == before) break;
    ++made;
  }
}
