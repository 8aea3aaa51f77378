// objWindow: the movable frame of the editors' panels. A press on its own
// surface (not on a child) drags it from the next step on and brings it in
// front of the other windows; its children follow through the layout.
#include <cmath>

#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;

namespace {

double WindowCount(CObjInstance** self, CObjInstance** other) {
  return Num(Builtin(self, other, vxf_instance_number, object::objWindow));
}

}  // namespace

CVX_EVENT(objWindow, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Title) = "No title";
  Slot(me, instance::Width) = 240;
  Slot(me, instance::Height) = 160;
  Slot(me, instance::DragNow) = 0;
  Var(me, vxv_depth) = -100 * WindowCount(self, other) - 100000;
}

CVX_EVENT(objWindow, Step, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  if (Num(Slot(me, instance::isFocus)) >= 1 && Num(Slot(me, instance::isPressed)) >= 1) Slot(me, instance::DragNow) = 1;
  if (!Truth(Builtin(self, other, vxf_mouse_check_button, vxc_mb_left))) Slot(me, instance::DragNow) = 0;
  if (Truth(Slot(me, instance::DragNow))) {
    double dx = Num(SlotOf(object::objMouse, instance::relative_move_x));
    double dy = Num(SlotOf(object::objMouse, instance::relative_move_y));
    for (With w(self, other, object::objCamera); w; w.Next()) {
      dx /= Num(Slot(*self, instance::Zoom));
      dy /= Num(Slot(*self, instance::Zoom));
    }
    Slot(me, instance::PosX) = Num(Slot(me, instance::PosX)) + dx;
    Slot(me, instance::PosY) = Num(Slot(me, instance::PosY)) + dy;
  }
  Slot(me, instance::PosX) = Builtin(self, other, vxf_round, Slot(me, instance::PosX));
  Slot(me, instance::PosY) = Builtin(self, other, vxf_round, Slot(me, instance::PosY));
  // Brought to the front: this window before all, the others behind it in
  // the order instance_find gives them.
  if (Truth(Slot(me, instance::isClicked))) {
    Var(me, vxv_depth) = -1000 * WindowCount(self, other) - 100000;
    double k = 0;
    for (double i = 0; i < WindowCount(self, other); ++i) {
      Tgt w = Builtin(self, other, vxf_instance_find, object::objWindow, i);
      if (w.id == ToInt(Var(me, vxv_id))) continue;
      VarOf(w, vxv_depth) = -1000 * k - 100000;
      k += 1;
    }
  }
}

CVX_EVENT(objWindow, Draw, 64) {
  Inherited(self, other);
  using namespace widgets;
  const double frame = Truth(Slot(*self, instance::isFocus)) ? vxc_c_red : vxc_c_white;
  DrawFace(self, other, kGrey, vxc_c_black);      // the body
  DrawFace(self, other, kGrey, vxc_c_black, 12);  // the title strip
  Local title = Slot(*self, instance::Title);
  DrawFrame(self, other, frame, frame, &title.Value());
}
