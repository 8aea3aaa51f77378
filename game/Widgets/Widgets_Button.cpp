// objButton, a captioned button its owner polls (isClicked, isPressed), and
// objCheckBox, which toggles its Value at each click, one step after it.
#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;

namespace {

constexpr double kWhite = 16777215, kGrey = 4210752;

}  // namespace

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
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y));
  const double r = x + Num(Slot(me, instance::Width)), b = y + Num(Slot(me, instance::Height));
  Local border = Slot(me, instance::BorderColor);
  // The frame's bottom edge: the border colour half or three quarters of the
  // way to black.
  Local shade = Builtin(self, other, vxf_merge_colour, border, 0, Truth(Slot(me, instance::isMouseOver)) ? 0.5 : 0.75);
  if (Truth(Slot(me, instance::isPressed)))
    Builtin(self, other, vxf_draw_rectangle_color, x, y, r, b, 0, 0, kGrey, kGrey, 0);
  else
    Builtin(self, other, vxf_draw_rectangle_color, x, y, r, b, kGrey, kGrey, 0, 0, 0);
  Builtin(self, other, vxf_draw_rectangle_color, x, y, r, b, border, border, shade, shade, 1);
  Builtin(self, other, vxf_draw_text_color, x, y, Slot(me, instance::Value), kWhite, kWhite, kWhite, kWhite, 1);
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
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y));
  const double r = x + Num(Slot(me, instance::Width)), b = y + Num(Slot(me, instance::Height));
  Builtin(self, other, vxf_draw_rectangle_color, x, y, r, b, 0, 0, kGrey, kGrey, 0);
  Builtin(self, other, vxf_draw_rectangle_color, x, y, r, b, kWhite, kWhite, kWhite, kWhite, 1);
  // The tick as two strokes: the editor font has no glyph for U+2713.
  if (Gt(Slot(me, instance::Value), 0.5)) {
    Builtin(self, other, vxf_draw_line_color, x + 2, y + 6, x + 5, y + 9, kWhite, kWhite);
    Builtin(self, other, vxf_draw_line_color, x + 5, y + 9, x + 10, y + 3, kWhite, kWhite);
  }
}
