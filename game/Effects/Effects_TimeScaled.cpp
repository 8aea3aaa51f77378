// Effects that move and animate with the runner's motion yet follow the
// game's slow motion: objEffect takes back, at every end of step, the share
// of the step's movement and animation beyond TimeSpeed. objSmoke is a puff
// that plays its animation once.
#include "Effects/Effects_Common.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objEffect, Create, 0) { Slot(*self, instance::gravityBase) = 0; }

CVX_EVENT(objEffect, Step, 2) {
  CObjInstance* me = *self;
  const double t = Num(Global(global::TimeSpeed));
  Var(me, vxv_gravity) = Slot(me, instance::gravityBase);
  SubAssign(Var(me, vxv_x), (1 - t) * Num(Var(me, vxv_hspeed)));
  SubAssign(Var(me, vxv_y), (1 - t) * Num(Var(me, vxv_vspeed)));
  Var(me, vxv_gravity) = Num(Var(me, vxv_gravity)) * t;
  SubAssign(Var(me, vxv_image_index), (1 - t) * Num(Var(me, vxv_image_speed)));
}

// Animation end: the puff is gone.
CVX_EVENT(objSmoke, Other, 7) { Destroy(self); }
