// The magic circle of the fifth attack: a flash when made, sparks every
// step, two additive images (one pulsing), four rings when destroyed.
#include "Magic/Magic_Common.h"

using namespace cvx;
using namespace game;
using namespace magic;

namespace {

// Draws a glowing circle and surrounds it with particles. Create zeroes Counter and sets Frip to
// 1, Step adds one to Counter, Draw turns Counter into the pulse, and Destroy uses Frip to place
// its two outer rings. A Frip for the other side has to be written after Create, which would
// overwrite it.
const double kCircle = sprite::sprNemMagicCircle;

Emitter Ring(double x, double y, double lmin, double lmax, double grow, double depth) {
  return {x, y, kCircle, 1, lmin, lmax, Quad{0, 0, 0, 0}, Quad{0.5, 0.5, 1, 1}, Pair{1, grow}, {},
          Quad{4235519, 255, vxc_bm_add, 0}, Pair{0.5, 0.5}, Pair{0.7, 0}, 0.0, depth};
}

}  // namespace

CVX_EVENT(objNemMagicCircle, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::Counter) = 0;
  Slot(me, instance::Frip) = 1;
  Var(me, vxv_image_speed) = 0.5;
  Emit(self, other, {me->x, me->y, kCircle, 1, 20, 20, Quad{0, 0, 0, 0}, Quad{0.5, 0.5, 1, 1}, Pair{1, 1.5}, {},
                     Quad{16776960, 16711680, vxc_bm_add, 0}, {}, Pair{1, 0}, 0.0, double(me->depth)});
}

CVX_EVENT(objNemMagicCircle, Step, 0) {
  CObjInstance* me = *self;
  Emit(self, other, {me->x, me->y, double(sprite::sprParticleLight), 5, 5, 10, Quad{5, 9, 0, 360},
                     Quad{0.06, 0.16, c_NULL, c_NULL}, {}, {}, Quad{16777215, 16711680, vxc_bm_add, 0}, {}, Pair{1, 0}, {}, {}});
  AddAssign(Slot(me, instance::Counter), 1);
}

CVX_EVENT(objNemMagicCircle, Draw, 0) {
  CObjInstance* me = *self;
  Builtin(self, other, vxf_draw_set_blend_mode, 1);
  Builtin(self, other, vxf_draw_sprite_ext, kCircle, -1, me->x, me->y, 0.5, 1, 0, 16777215, 1);
  // The sine repeats about every 63 steps: Counter 0 gives 0, 16 gives almost 1 and 47 almost -1.
  const double pulse = std::sin(Num(Slot(me, instance::Counter)) / 10);
  Builtin(self, other, vxf_draw_sprite_ext, kCircle, -1, me->x, me->y, 0.5, 1, 0, 16777215, pulse);
  // The blend mode is shared drawing state; left additive, it would carry over to whatever is
  // drawn next.
  Builtin(self, other, vxf_draw_set_blend_mode, 0);
}

CVX_EVENT(objNemMagicCircle, Destroy, 0) {
  CObjInstance* me = *self;
  const double f = Num(Slot(me, instance::Frip)), d = me->depth;
  Emit(self, other, Ring(me->x, me->y, 15, 20, 2, d));
  Emit(self, other, Ring(me->x, me->y, 10, 15, 2.5, d));
  // With x at 200, Frip 1 puts these two rings at 136 and 168, Frip -1 at 264 and 232.
  Emit(self, other, Ring(me->x - 64 * f, me->y, 15, 20, 1.5, d));
  Emit(self, other, Ring(me->x - 32 * f, me->y, 10, 15, 2, d));
}
