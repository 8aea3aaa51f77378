// The laser: one hit in its first step on every rig of another team along
// the beam, then a pulse that thins out; gone in its nineteenth step.
#include "Magic/Magic_Common.h"

using namespace cvx;
using namespace game;
using namespace magic;

namespace {

// Runs a beam from its own position to Width pixels away, on the side given by Frip. Count drives
// everything: Step uses it for the single hit, the thickness and the end, and Draw for the
// flicker. Step leaves the thickness in image_yscale, where Draw picks it up. Create resets Width
// and Frip, so both must be set after creation and before the first Step, which uses them for the
// hit.
const double kLight = sprite::sprParticleLight;

// Gives the vertical scale for a step count, or -1 once the beam is over: 9 gives 1, 10 gives 0.5,
// 17 gives 0.01 and 18 gives -1.
double Thickness(double count) {
  if (Lt(count, 10)) return 1;
  if (Lt(count, 12)) return 0.5;
  if (Lt(count, 14)) return 0.1;
  if (Lt(count, 16)) return 0.05;
  if (Lt(count, 18)) return 0.01;
  return -1;
}

}  // namespace

CVX_EVENT(objNemLaser, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::Count) = 0;
  Slot(me, instance::Width) = 0;
  Slot(me, instance::Frip) = 1;
}

CVX_EVENT(objNemLaser, Step, 0) {
  CObjInstance* me = *self;
  const double count = Num(Slot(me, instance::Count)), f = Num(Slot(me, instance::Frip));
  const double width = Num(Slot(me, instance::Width));
  if (Eq(count, 0)) {
    Emit(self, other, {me->x, me->y, kLight, 5, 15, 20, Quad{0, 0, 0, 0}, Quad{2, 3, c_NULL, c_NULL}, Pair{1, 2}, {},
                       Quad{16776960, 16711680, vxc_bm_add, 0}, {}, Pair{0.1, 0}, 0.0, double(me->depth)});
    const double len = -f * width;
    CallTraced(VX_TRACED(NemMagicBurst), self, other, me->x + len, me->y);
    Emit(self, other, {me->x + len, me->y, kLight, 5, 15, 25, Quad{0, 0, 0, 0}, Quad{1, 2, c_NULL, c_NULL}, Pair{1, 2}, {},
                       Quad{16777215, 16711680, vxc_bm_add, 0}, {}, Pair{0.8, 0}, 0.0, double(me->depth)});
    // Set before the collision call, which runs with the laser as self; a Team given by the
    // creator is replaced here.
    Slot(me, instance::Team) = game::c_TEAM_PLAYER;
    // The x passed is the middle of the beam and len keeps its sign: x 500, Width 640 and Frip 1
    // give len -640 and a middle of 180.
    const double hit = Num(Call(cvx_Script_collision_attack_rect, self, other, me->x + len * 0.5, me->y, len, 64, 100,
                                -50 * f, 0));
    if (Gt(hit, 0)) CallTraced(VX_TRACED(HeavyPunchSound), self, other);
  }
  const double base = Thickness(count);
  if (base < 0) Destroy(self);
  else Var(me, vxv_image_yscale) = base;
  // The wobble stays within 5 percent and does not build up, because the line above sets the scale
  // afresh while the beam lasts.
  Var(me, vxv_image_yscale) = Num(Var(me, vxv_image_yscale)) * (1 + 0.05 * std::sin(count));
  // One emitter per 64 pixels: a Width of 200 gives four, at 0, 64, 128 and 192, and a Width of 0
  // gives none.
  for (double i = 0; Lt(i, width); i += 64)
    Emit(self, other, {me->x - f * i, me->y, kLight, 2, 5, 40, Quad{3, 6, 0, 360}, Quad{0.016, 0.06, c_NULL, c_NULL},
                       Pair{1, 0}, {}, Quad{16777215, 16711680, vxc_bm_add, 0}, {}, Pair{1, 0}, {}, {}});
  // Counted last, so the whole step works with one value and the first step sees 0.
  AddAssign(Slot(me, instance::Count), 1);
}

CVX_EVENT(objNemLaser, Draw, 0) {
  CObjInstance* me = *self;
  const double f = Num(Slot(me, instance::Frip)), ys = me->imageYscale;
  const double s = std::sin(Num(Slot(me, instance::Count)));
  const double spr = sprite::sprNemLaser;
  Builtin(self, other, vxf_draw_set_blend_mode, vxc_bm_add);
  for (double a : {1.0, s}) Builtin(self, other, vxf_draw_sprite_ext, spr, 0, me->x + 32 * f, me->y, -f, ys, 0, 16777215, a);
  // Stretches the picture to the beam's length, the sign choosing the side: Width 640 over a
  // picture 64 wide gives -10 for Frip 1.
  const double xs = (-f * Num(Slot(me, instance::Width))) / Num(Builtin(self, other, vxf_sprite_get_width, spr));
  // Smoothing is off only for the stretched body, whose pixels would otherwise blur into each
  // other; the setting is global, so it goes back on afterwards.
  Builtin(self, other, vxf_texture_set_interpolation, 0);
  for (double a : {1.0, s}) Builtin(self, other, vxf_draw_sprite_ext, spr, 1, me->x, me->y, xs, ys, 0, 16777215, a);
  Builtin(self, other, vxf_texture_set_interpolation, 1);
  Builtin(self, other, vxf_draw_set_blend_mode, 0);
}
