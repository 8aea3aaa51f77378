// objMouse, the one mouse tracker: in its begin step it turns the runner's
// mouse position into the room position, the position relative to view 0
// and the movement of both since the previous step, which the widgets and
// the editors read. It also keeps the GUI layer at the size of view 0's
// port, so that the widgets (drawn in GUI units, hovered in view units)
// still meet the pointer in a scaled window. Holding W blows a test gust.
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objMouse, Create, 0) {
  CObjInstance* me = *self;
  for (int32_t n : {instance::move_x, instance::move_y, instance::relative_x, instance::relative_y,
                    instance::relative_move_x, instance::relative_move_y})
    Slot(me, n) = 0;
}

CVX_EVENT(objMouse, Step, 1) {
  CObjInstance* me = *self;
  const double mx = Num(Var(me, vxv_mouse_x)), my = Num(Var(me, vxv_mouse_y));
  const double rx = mx - Num(Var(me, vxv_view_xview, 0)), ry = my - Num(Var(me, vxv_view_yview, 0));
  Slot(me, instance::move_x) = mx - Num(Var(me, vxv_x));
  Slot(me, instance::move_y) = my - Num(Var(me, vxv_y));
  Var(me, vxv_x) = mx;
  Var(me, vxv_y) = my;
  Slot(me, instance::relative_move_x) = rx - Num(Slot(me, instance::relative_x));
  Slot(me, instance::relative_move_y) = ry - Num(Slot(me, instance::relative_y));
  Slot(me, instance::relative_x) = rx;
  Slot(me, instance::relative_y) = ry;
  // The GUI layer in view-port units (a room without a port keeps it as it is).
  const double pw = Num(Var(me, vxv_view_wport, 0)), ph = Num(Var(me, vxv_view_hport, 0));
  if (pw > 0 && ph > 0 &&
      (Ne(Builtin(self, other, vxf_display_get_gui_width), pw) || Ne(Builtin(self, other, vxf_display_get_gui_height), ph)))
    Builtin(self, other, vxf_display_set_gui_size, pw, ph);
  // Wind test: a gust along this step's mouse movement.
  if (Truth(Builtin(self, other, vxf_keyboard_check, Ord('W')))) {
    Tgt wind = Create(Num(Var(me, vxv_x)), Num(Var(me, vxv_y)), object::objWind);
    SlotOf(wind, instance::WindX) = Num(Slot(me, instance::move_x)) / 100;
    SlotOf(wind, instance::WindY) = Num(Slot(me, instance::move_y)) / 100;
    SlotOf(wind, instance::Radius) = 32;
  }
}
