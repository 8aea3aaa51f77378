// The first character's magic effects: a small glow, a slash line with
// sparks mirrored by the facing, and a large burst; each is a few particle
// emitters that then live by themselves.
#include "Magic/Magic_Common.h"

using namespace cvx;
using namespace game;
using namespace magic;

namespace magic {

// Builds particle effects out of Emitter records. Emit creates the emitter first, since each
// setter needs its id, then runs the setters for the fields that hold a value and returns the id.
// The scripts below take their position from the arguments, NemLineAndParticle as an offset from
// the caller, and base their depths on the caller's. They describe each layer of an effect as one
// Emit call and drop the id it returns.
double Emit(CObjInstance** self, CObjInstance** other, const Emitter& e) {
  const double id =
      Num(Call(cvx_Script_createParticle, self, other, e.x, e.y, e.sprite, e.count, e.lifeMin, e.lifeMax));
  // These tests ask whether a field is present, not whether it is zero: Quad{0, 0, 0, 0} still
  // calls the setter, {} skips it, and a c_NULL inside a Quad is passed on as a value.
  if (e.speed) Call(cvx_Script_setParticleSpeedAndDirection, self, other, id, e.speed->a, e.speed->b, e.speed->c, e.speed->d);
  if (e.scale) Call(cvx_Script_setParticleScale, self, other, id, e.scale->a, e.scale->b, e.scale->c, e.scale->d);
  if (e.scaleDiff) Call(cvx_Script_setParticleScaleDiff, self, other, id, e.scaleDiff->a, e.scaleDiff->b);
  if (e.rotate) Call(cvx_Script_setParticleRotate, self, other, id, e.rotate->a, e.rotate->b);
  if (e.blend) Call(cvx_Script_setParticleBlend, self, other, id, e.blend->a, e.blend->b, e.blend->c);
  if (e.anim) Call(cvx_Script_setParticleAnimeSpeed, self, other, id, e.anim->a, e.anim->b);
  if (e.alpha) Call(cvx_Script_setParticleAlpha, self, other, id, e.alpha->a, e.alpha->b);
  if (e.gravity) Call(cvx_Script_setParticleGravity, self, other, id, *e.gravity);
  // A depth of 0 is written too, as only presence counts. The id is looked up again because the
  // write needs a live instance.
  if (e.depth && Live(id)) VarOf(Tgt(id), vxv_depth) = *e.depth;
  return id;
}

}  // namespace magic

namespace {

const double kLight = sprite::sprParticleLight;

}  // namespace

CVX_SCRIPT(NemMagicBurstMini) {
  const double x = Num(Argument(argc, args, 0)), y = Num(Argument(argc, args, 1)), d = (*self)->depth;
  Emit(self, other, {x, y, kLight, 2, 5, 16, Quad{0, 0, 0, 0}, Quad{0.2, 0.4, c_NULL, c_NULL}, Pair{1, 2}, {},
                     Quad{4235519, 255, vxc_bm_add, 0}, {}, Pair{0.3, 0}, 0.0, d});
  Emit(self, other, {x, y, kLight, 5, 16, 24, Quad{0, 0, 0, 0}, Quad{0.2, 0.5, c_NULL, c_NULL}, Pair{1, 2}, {},
                     Quad{16777215, 16776960, vxc_bm_add, 0}, {}, Pair{0.3, 0}, 0.0, d});
  return res;
}

CVX_SCRIPT(NemLineAndParticle) {
  CObjInstance* me = *self;
  const double f = Num(Slot(me, instance::Frip));
  const double dx = Num(Argument(argc, args, 0)), dy = Num(Argument(argc, args, 1)), angle = Num(Argument(argc, args, 2));
  // dx is measured against the facing and dy is not mirrored: with x at 100 and dx at 30, Frip 1
  // gives 70 and Frip -1 gives 130.
  const double px = me->x - f * dx, py = me->y + dy, d = me->depth;
  // Smaller depths are drawn in front, so for a caller at -3000 the line goes to -13000, ahead of
  // the glow that stays at -3000.
  Emit(self, other, {px, py, double(sprite::sprNemMagicLine), 1, 4, c_NULL, {}, Quad{2 * f, 2 * f, -0.6, -1}, {},
                     Pair{f * angle, f * angle}, Quad{16777215, 65280, vxc_bm_add, 0}, Pair{1, 1}, {}, {}, d - 10000});
  // Negating both speed and direction mirrors a velocity left to right and keeps its vertical
  // part: speed 8 at 30 degrees is about 6.9 across and 4 up, -8 at -30 is -6.9 across and 4 up.
  Emit(self, other, {px, py, kLight, 20, 5, 10, Quad{-3 * f, 8 * f, (angle - 10) * f, (angle + 10) * f},
                     Quad{0.015, 0.08, c_NULL, c_NULL}, {}, {}, Quad{16777215, 16711680, vxc_bm_add, 0}, {}, Pair{1, 0}, {}, {}});
  Emit(self, other, {px, py, kLight, 20, 4, 8, Quad{3, 6, 0, 360}, Quad{0.015, 0.08, c_NULL, c_NULL}, {}, {},
                     Quad{16777215, 16776960, vxc_bm_add, 0}, {}, Pair{1, 0}, {}, {}});
  Emit(self, other, {px, py, kLight, 3, 10, 20, Quad{0, 0, 0, 0}, Quad{0.16, 0.3, c_NULL, c_NULL}, Pair{1, 2}, {},
                     Quad{16776960, 16711680, vxc_bm_add, 0}, {}, Pair{0.05, 0}, 0.0, d});
  return res;
}

CVX_SCRIPT(NemMagicBurst) {
  const double x = Num(Argument(argc, args, 0)), y = Num(Argument(argc, args, 1)), d = (*self)->depth;
  Emit(self, other, {x, y, kLight, 30, 10, 30, Quad{5, 10, 0, 360}, Quad{0.01, 0.1, c_NULL, c_NULL}, {}, {},
                     Quad{16777215, 255, vxc_bm_add, 0}, {}, Pair{1, 0}, {}, d});
  Emit(self, other, {x, y, kLight, 40, 10, 20, Quad{10, 12, 0, 360}, Quad{0.01, 0.1, c_NULL, c_NULL}, {}, {},
                     Quad{16711680, 65535, vxc_bm_add, 0}, {}, Pair{1, 0}, {}, d});
  // These last two layers have the counts and lifetimes of NemMagicBurstMini with larger scales,
  // up to 2 here against 0.4 there.
  Emit(self, other, {x, y, kLight, 2, 5, 16, Quad{0, 0, 0, 0}, Quad{0.5, 2, c_NULL, c_NULL}, Pair{1, 2}, {},
                     Quad{4235519, 255, vxc_bm_add, 0}, {}, Pair{0.3, 0}, 0.0, d});
  Emit(self, other, {x, y, kLight, 5, 16, 24, Quad{0, 0, 0, 0}, Quad{0.5, 1.5, c_NULL, c_NULL}, Pair{1, 2}, {},
                     Quad{16777215, 16776960, vxc_bm_add, 0}, {}, Pair{0.4, 0}, 0.0, d});
  return res;
}
