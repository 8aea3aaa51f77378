#pragma once
// One particle emitter of the magic effects, made by createParticle and set
// up by its setter scripts in the setters' fixed order; a setter left out
// is not called.
#include <optional>

#include "Characters/Chars_Common.h"

namespace magic {

using namespace cvx;

struct Pair {
  double a, b;
};
struct Quad {
  double a, b, c, d;
};

struct Emitter {
  double x, y, sprite, count, lifeMin, lifeMax;
  std::optional<Quad> speed;      // setParticleSpeedAndDirection
  std::optional<Quad> scale;      // setParticleScale
  std::optional<Pair> scaleDiff;  // setParticleScaleDiff
  std::optional<Pair> rotate;     // setParticleRotate
  std::optional<Quad> blend;      // setParticleBlend (from, to, mode; d unused)
  std::optional<Pair> anim;       // setParticleAnimeSpeed
  std::optional<Pair> alpha;      // setParticleAlpha
  std::optional<double> gravity;  // setParticleGravity
  std::optional<double> depth;    // the emitter's depth
};

// Makes the emitter with self as the calling instance; its id.
double Emit(CObjInstance** self, CObjInstance** other, const Emitter& e);

}  // namespace magic
