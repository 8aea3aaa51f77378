// The game's own particle groups: one objParticleEmitter holds every particle
// of a burst as parallel per-particle arrays, made by createParticle and
// filled by the setter scripts; its step moves and ages them, its draw draws
// them, and it destroys itself in the first step that finds none alive.
#include "Effects/Effects_Common.h"

using namespace cvx;
using namespace game;

namespace {

// One element of a per-particle array of the instance.
ElemRef P(CObjInstance* inst, int32_t slot, int i) { return Elem(Slot(inst, slot), i); }
double PN(CObjInstance* inst, int32_t slot, int i) { return Num(Elem(Slot(inst, slot), i)); }

double Random(CObjInstance** self, CObjInstance** other, double range) {
  return Num(Builtin(self, other, vxf_random, range));
}

// for each particle of each group the target selects, in index order
template <class F>
void EachParticle(CObjInstance** self, CObjInstance** other, const ScriptValue& group, F f) {
  // Inside the With, *self is the group, so f gets the emitter and not the instance that called
  // the setter.
  for (With w(self, other, Tgt(group)); w; w.Next())
    for (int i = 0; Lt(i, Num(Slot(*self, instance::ParticleNum))); ++i) f(*self, i);
}

// (group, from, to): a value that runs from `from` at birth to `to` over the
// life; the current value starts at `from`.
void SetOverLife(CObjInstance** self, CObjInstance** other, int argc, ScriptValue** args, int32_t current,
                 int32_t start, int32_t change) {
  // The change is stored instead of the end value, so that the step needs only from + change *
  // rate. For a fade from 1 to 0 the change is -1, and at rate 0.25 the alpha is 0.75.
  const double from = Num(Argument(argc, args, 1)), diff = Num(Argument(argc, args, 2)) - from;
  EachParticle(self, other, Argument(argc, args, 0), [&](CObjInstance* g, int i) {
    P(g, current, i) = from;
    P(g, start, i) = from;
    P(g, change, i) = diff;
  });
}

}  // namespace

// A group whose count is still 0 destroys itself in its next step, so createParticle fills in the
// count within the same call that creates the instance.
CVX_EVENT(objParticleEmitter, Create, 0) {
  Slot(*self, instance::ParticleNum) = 0;
  Slot(*self, instance::Sprite) = 0;
}

// createParticle(x, y, sprite, count, lifeMin, lifeMax): the new group's id.
CVX_SCRIPT(createParticle) {
  const double x = Num(Argument(argc, args, 0)), y = Num(Argument(argc, args, 1));
  const double lifeMin = Num(Argument(argc, args, 4));
  double lifeMax = Num(Argument(argc, args, 5));
  // With c_NULL as the upper limit the range is 0 and every particle gets exactly lifeMin.
  if (Eq(lifeMax, c_NULL)) lifeMax = lifeMin;
  const double range = lifeMax - lifeMin;
  // The emitter stands at the caller's position, but that does not place the particles: each has
  // its own XPos and YPos in room coordinates, set from x and y below.
  const double id = Create(Num(Var(*self, vxv_x)), Num(Var(*self, vxv_y)), object::objParticleEmitter);
  for (With w(self, other, Tgt(id)); w; w.Next()) {
    CObjInstance* g = *self;
    Slot(g, instance::Sprite) = Argument(argc, args, 2);
    Slot(g, instance::ParticleNum) = Argument(argc, args, 3);
    Slot(g, instance::BlendMode) = 0;
    for (int i = 0; Lt(i, Num(Slot(g, instance::ParticleNum))); ++i) {
      P(g, instance::Active, i) = 1;
      // The life may be fractional and loses 1 a step until it is 0 or less, so 5.3 lasts six
      // steps. LifeMax keeps the starting value as the step's divisor.
      const double life = lifeMin + Random(self, other, range);
      P(g, instance::Life, i) = life;
      P(g, instance::LifeMax, i) = life;
      P(g, instance::XPos, i) = x;
      P(g, instance::YPos, i) = y;
      // These neutral values make every setter optional: no motion, no change over life, white
      // merged with white, and full alpha and size. A new per-particle array that the step or the
      // draw reads needs its start value here too.
      for (int32_t s : {instance::XSpeed, instance::YSpeed, instance::Rotate, instance::AlphaDiff, instance::Gravity,
                        instance::ScaleDiff, instance::AnimIndex, instance::AnimSpeed})
        P(g, s, i) = 0;
      for (int32_t s : {instance::Blend, instance::BlendFrom, instance::BlendTo}) P(g, s, i) = vxc_c_white;
      for (int32_t s : {instance::Alpha, instance::AlphaFrom, instance::XScale, instance::YScale, instance::Scale,
                        instance::ScaleFrom})
        P(g, s, i) = 1;
    }
  }
  return Return(res, id);
}

// Speed and direction are drawn separately for each particle and kept only as x and y parts, so a
// second call replaces the motion, including what gravity has added so far.
CVX_SCRIPT(setParticleSpeedAndDirection) {
  const double sMin = Num(Argument(argc, args, 1)), sRange = Num(Argument(argc, args, 2)) - sMin;
  const double dMin = Num(Argument(argc, args, 3)), dRange = Num(Argument(argc, args, 4)) - dMin;
  EachParticle(self, other, Argument(argc, args, 0), [&](CObjInstance* g, int i) {
    const double s = sMin + Random(self, other, sRange);
    const double d = dMin + Random(self, other, dRange);
    P(g, instance::XSpeed, i) = Builtin(self, other, vxf_lengthdir_x, s, d);
    P(g, instance::YSpeed, i) = Builtin(self, other, vxf_lengthdir_y, s, d);
  });
  return res;
}

CVX_SCRIPT(setParticleScale) {
  const double xMin = Num(Argument(argc, args, 1)), xRange = Num(Argument(argc, args, 2)) - xMin;
  const double yMin = Num(Argument(argc, args, 3)), yRange = Num(Argument(argc, args, 4)) - yMin;
  // Only yMin is tested for c_NULL. In that case yRange means nothing and is not used, and both
  // axes share one random value instead of drawing two.
  const bool one = Eq(yMin, c_NULL);
  EachParticle(self, other, Argument(argc, args, 0), [&](CObjInstance* g, int i) {
    const double xs = xMin + Random(self, other, xRange);
    P(g, instance::XScale, i) = xs;
    P(g, instance::YScale, i) = one ? xs : yMin + Random(self, other, yRange);
  });
  return res;
}

// This factor is kept apart from XScale and YScale and multiplied in when drawing, so the two
// scale setters can be called in either order.
CVX_SCRIPT(setParticleScaleDiff) {
  SetOverLife(self, other, argc, args, instance::Scale, instance::ScaleFrom, instance::ScaleDiff);
  return res;
}

// The angle is picked once per particle; the step leaves it alone, so the particles do not spin.
CVX_SCRIPT(setParticleRotate) {
  const double min = Num(Argument(argc, args, 1)), range = Num(Argument(argc, args, 2)) - min;
  EachParticle(self, other, Argument(argc, args, 0),
               [&](CObjInstance* g, int i) { P(g, instance::Rotate, i) = min + Random(self, other, range); });
  return res;
}

// Colours do not go through SetOverLife, because a packed colour cannot be interpolated as one
// number; both ends are stored and the step merges them. The blend mode belongs to the whole
// group, not to a particle.
CVX_SCRIPT(setParticleBlend) {
  for (With w(self, other, Tgt(Argument(argc, args, 0))); w; w.Next()) {
    Slot(*self, instance::BlendMode) = Argument(argc, args, 3);
    for (int i = 0; Lt(i, Num(Slot(*self, instance::ParticleNum))); ++i) {
      P(*self, instance::Blend, i) = Argument(argc, args, 1);
      P(*self, instance::BlendFrom, i) = Argument(argc, args, 1);
      P(*self, instance::BlendTo, i) = Argument(argc, args, 2);
    }
  }
  return res;
}

CVX_SCRIPT(setParticleAlpha) {
  SetOverLife(self, other, argc, args, instance::Alpha, instance::AlphaFrom, instance::AlphaDiff);
  return res;
}

// The value is added to YSpeed in each step, so a positive one pulls down the screen.
CVX_SCRIPT(setParticleGravity) {
  EachParticle(self, other, Argument(argc, args, 0),
               [&](CObjInstance* g, int i) { P(g, instance::Gravity, i) = Argument(argc, args, 1); });
  return res;
}

CVX_SCRIPT(setParticleAnimeSpeed) {
  const double min = Num(Argument(argc, args, 1)), range = Num(Argument(argc, args, 2)) - min;
  EachParticle(self, other, Argument(argc, args, 0),
               [&](CObjInstance* g, int i) { P(g, instance::AnimSpeed, i) = min + Random(self, other, range); });
  return res;
}

CVX_SCRIPT(setParticleAnimeIndex) {
  // irandom includes its upper limit, so 0 and 3 can give any of the frames 0, 1, 2 and 3.
  const double min = Num(Argument(argc, args, 1)), range = std::trunc(Num(Argument(argc, args, 2)) - min);
  EachParticle(self, other, Argument(argc, args, 0), [&](CObjInstance* g, int i) {
    P(g, instance::AnimIndex, i) = min + Num(Builtin(self, other, vxf_irandom, range));
  });
  return res;
}

CVX_EVENT(objParticleEmitter, Step, 0) {
  CObjInstance* g = *self;
  bool alive = false;
  for (int i = 0; Lt(i, Num(Slot(g, instance::ParticleNum))); ++i) {
    // Dead particles keep their place in the arrays and are skipped, so indices never shift.
    if (!Truth(Elem(Slot(g, instance::Active), i))) continue;
    alive = true;
    // Gravity changes the speed before the speed moves the particle, so it already counts in the
    // first step.
    AddAssign(P(g, instance::YSpeed, i), PN(g, instance::Gravity, i));
    AddAssign(P(g, instance::XPos, i), PN(g, instance::XSpeed, i));
    AddAssign(P(g, instance::YPos, i), PN(g, instance::YSpeed, i));
    AddAssign(P(g, instance::AnimIndex, i), PN(g, instance::AnimSpeed, i));
    const double lifeMax = PN(g, instance::LifeMax, i);
    // A life of 0 has no age fraction; its first step ends it, so what would
    // be computed from it is never drawn.
    if (lifeMax != 0) {
      // The rate uses the life before this step's subtraction. With a life of 10 the first step
      // gives 0 and the ninth 0.8; the tenth computes 0.9 but also ends the particle, so the end
      // value is approached and not drawn.
      const double rate = 1 - PN(g, instance::Life, i) / lifeMax;
      P(g, instance::Alpha, i) = PN(g, instance::AlphaFrom, i) + PN(g, instance::AlphaDiff, i) * rate;
      P(g, instance::Scale, i) = PN(g, instance::ScaleFrom, i) + PN(g, instance::ScaleDiff, i) * rate;
      P(g, instance::Blend, i) =
          Builtin(self, other, vxf_merge_colour, Elem(Slot(g, instance::BlendFrom), i), Elem(Slot(g, instance::BlendTo), i), rate);
    }
    SubAssign(P(g, instance::Life, i), 1);
    if (Le(Elem(Slot(g, instance::Life), i), 0)) P(g, instance::Active, i) = 0;
  }
  // alive was noted before the ageing above, so the group outlasts its last particle by one step.
  if (!alive) Destroy(self);
}

CVX_EVENT(objParticleEmitter, Draw, 0) {
  CObjInstance* g = *self;
  // The blend mode is global drawing state, so it is put back to 0 after the loop; otherwise
  // whatever is drawn next would inherit it.
  Builtin(self, other, vxf_draw_set_blend_mode, std::trunc(Num(Slot(g, instance::BlendMode))));
  for (int i = 0; Lt(i, Num(Slot(g, instance::ParticleNum))); ++i) {
    if (!Truth(Elem(Slot(g, instance::Active), i))) continue;
    const double scale = PN(g, instance::Scale, i);
    // Position, angle and alpha go in as they are, while frame and colour are cut to whole
    // numbers, since AnimIndex may advance by fractions. An XScale of 0.5 with a Scale of 1.5
    // draws at 0.75.
    Builtin(self, other, vxf_draw_sprite_ext, Slot(g, instance::Sprite), std::trunc(PN(g, instance::AnimIndex, i)),
            PN(g, instance::XPos, i), PN(g, instance::YPos, i), PN(g, instance::XScale, i) * scale,
            PN(g, instance::YScale, i) * scale, PN(g, instance::Rotate, i), std::trunc(PN(g, instance::Blend, i)),
            PN(g, instance::Alpha, i));
  }
  Builtin(self, other, vxf_draw_set_blend_mode, 0);
}
