// A marker: the outline of the rectangle from the instance's position to
// (X2, Y2) in image_blend, for 30 steps.
#include "Effects/Effects_Common.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objRectDrawer, Create, 0) {
  Slot(*self, instance::X2) = 0;
  Slot(*self, instance::Y2) = 0;
  Var(*self, vxv_image_blend) = 255;
  Var(*self, vxv_alarm, 0) = 30;
}

CVX_EVENT(objRectDrawer, Alarm, 0) { Destroy(self); }

CVX_EVENT(objRectDrawer, Draw, 0) {
  CObjInstance* me = *self;
  const Local c = Var(me, vxv_image_blend);
  Builtin(self, other, vxf_draw_rectangle_colour, Var(me, vxv_x), Var(me, vxv_y), Slot(me, instance::X2),
          Slot(me, instance::Y2), c, c, c, c, 1);
}
