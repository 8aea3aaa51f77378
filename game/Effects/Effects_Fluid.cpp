// A droplet that flies under the runner's motion until the point it is about
// to reach lies in a stage block; there it stops, flattens into a splat,
// waits, fades and is gone.
#include "Effects/Effects_Common.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objFluid, Create, 0) {
  Slot(*self, instance::IsHit) = 0;
  Slot(*self, instance::DelCount) = 0;
  Slot(*self, instance::DelCountStart) = 30;
  Slot(*self, instance::DelCountMinus) = 0.1;
  Var(*self, vxv_image_angle) = Builtin(self, other, vxf_random, 360);
}

CVX_EVENT(objFluid, Step, 1) {
  CObjInstance* me = *self;
  if (Truth(Slot(me, instance::IsHit))) {
    AddAssign(Slot(me, instance::DelCount), 1);
    if (Gt(Slot(me, instance::DelCount), Slot(me, instance::DelCountStart)))
      SubAssign(Var(me, vxv_image_alpha), Num(Slot(me, instance::DelCountMinus)));
    if (Lt(Var(me, vxv_image_alpha), 0)) Destroy(self);
    return;
  }
  const double ax = Num(Var(me, vxv_x)) + Num(Var(me, vxv_hspeed));
  const double ay = Num(Var(me, vxv_y)) + Num(Var(me, vxv_vspeed));
  if (Num(Builtin(self, other, vxf_collision_point, ax, ay, object::objBlock, 1, 1)) < 0) return;
  Builtin(self, other, vxf_move_contact_solid, Var(me, vxv_direction), -1);
  Var(me, vxv_gravity) = 0;
  Var(me, vxv_speed) = 0;
  Var(me, vxv_image_angle) = -1;
  Var(me, vxv_image_yscale) = Num(Var(me, vxv_image_yscale)) * 0.2;
  Var(me, vxv_image_xscale) = Num(Var(me, vxv_image_xscale)) * 1.2;
  Slot(me, instance::IsHit) = 1;
}
