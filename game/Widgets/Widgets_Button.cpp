// objButton, a captioned button its owner polls (isClicked, isPressed), and
// objCheckBox, which toggles its Value at each click, one step after it.
#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;

using namespace widgets;

CVX_EVENT(objButton, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Width) = 64;
  Slot(me, instance::Height) = 12;
  Slot(me, instance::Value) = "";
}

CVX_EVENT(objButton, Draw, 64) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Local border = Slot(me, instance::BorderColor);
  // The frame's bottom edge: the border colour half or three quarters of the
  // way to black.
  const double shade =
      Num(Builtin(self, other, vxf_merge_colour, border, 0, Truth(Slot(me, instance::isMouseOver)) ? 0.5 : 0.75));
  const bool pushed = Truth(Slot(me, instance::isPressed));
  Local caption = Slot(me, instance::Value);
  DrawFace(self, other, pushed ? vxc_c_black : kGrey, pushed ? kGrey : vxc_c_black);
  DrawFrame(self, other, Num(border), shade, &caption.Value());
}

CVX_EVENT(objCheckBox, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Width) = 12;
  Slot(me, instance::Height) = 12;
  Slot(me, instance::Value) = 0;
}

CVX_EVENT(objCheckBox, Step, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  if (Truth(Slot(me, instance::isClicked))) Slot(me, instance::Value) = Gt(Slot(me, instance::Value), 0.5) ? 0 : 1;
}

CVX_EVENT(objCheckBox, Draw, 64) {
  Inherited(self, other);
  CObjInstance* me = *self;
  DrawFace(self, other, vxc_c_black, kGrey);
  DrawFrame(self, other, vxc_c_white, vxc_c_white, nullptr);
  // The tick as two strokes: the editor font has no glyph for U+2713.
  if (Gt(Slot(me, instance::Value), 0.5)) {
    const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y));
    Builtin(self, other, vxf_draw_line_color, x + 2, y + 6, x + 5, y + 9, vxc_c_white, vxc_c_white);
    Builtin(self, other, vxf_draw_line_color, x + 5, y + 9, x + 10, y + 3, vxc_c_white, vxc_c_white);
  }
}
