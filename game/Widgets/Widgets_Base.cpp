// objUIElement, the widget base every editor widget inherits: availability,
// hover with the front-most widget winning, the press, click and focus
// flags, the layout along the Parent chain, the subtree's teardown and the
// editor font. Owners poll the flags; nothing calls them back.
#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;

namespace {

// A flag field counts as set when its whole part is at least 1.
bool WholeSet(double v) { return v >= 1; }

}  // namespace

CVX_EVENT(objUIElement, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::Parent) = noone;
  Slot(me, instance::PosX) = Var(me, vxv_x);
  Slot(me, instance::PosY) = Var(me, vxv_y);
  Slot(me, instance::Width) = 64;
  Slot(me, instance::Height) = 12;
  Slot(me, instance::isFocus) = 0;
  Slot(me, instance::isClicked) = 0;
  Slot(me, instance::isPressed) = 0;
  Slot(me, instance::isMouseOver) = 0;
  Slot(me, instance::BorderColor) = 16777215;
  Slot(me, instance::CurrentAvailable) = 1;
  Slot(me, instance::Available) = 1;
  Slot(me, instance::ParentAvailable) = 1;
}

// Begin step: availability, then the hover test in view-port units (the
// view-relative mouse position divided by every camera's zoom).
CVX_EVENT(objUIElement, Step, 1) {
  CObjInstance* me = *self;
  const bool available =
      WholeSet(Num(Slot(me, instance::Available))) && WholeSet(Num(Slot(me, instance::ParentAvailable)));
  Slot(me, instance::CurrentAvailable) = available ? 1 : 0;
  Var(me, vxv_visible) = available ? 1 : 0;
  if (!available) {
    Slot(me, instance::isMouseOver) = 0;
    return;
  }
  Tgt mouse = Global(global::MouseObject);
  double mx = Num(SlotOf(mouse, instance::relative_x)), my = Num(SlotOf(mouse, instance::relative_y));
  for (With w(self, other, object::objCamera); w; w.Next()) {
    mx /= Num(Slot(*self, instance::Zoom));
    my /= Num(Slot(*self, instance::Zoom));
  }
  const bool over = widgets::Widget_Contains(Num(Var(me, vxv_x)), Num(Var(me, vxv_y)), Num(Slot(me, instance::Width)),
                                             Num(Slot(me, instance::Height)), mx, my);
  Slot(me, instance::isMouseOver) = over ? 1 : 0;
}

// Step: a hovered widget loses (-4) to any other hovered widget in front of
// it, or at the same depth and created earlier.
CVX_EVENT(objUIElement, Step, 0) {
  CObjInstance* me = *self;
  if (!Truth(Slot(me, instance::isMouseOver))) return;
  const double myDepth = Num(Var(me, vxv_depth)), myId = Num(Var(me, vxv_id));
  for (With w(self, other, object::objUIElement); w; w.Next()) {
    CObjInstance* it = *self;
    if (it == me || !Truth(Slot(it, instance::isMouseOver))) continue;
    const double d = Num(Var(it, vxv_depth));
    const bool loses = Eq(d, myDepth) ? Num(Var(it, vxv_id)) < myId : Lt(d, myDepth);
    if (loses) Slot(me, instance::isMouseOver) = noone;
  }
}

// End step: the flags from the left button, then the layout.
CVX_EVENT(objUIElement, Step, 2) {
  CObjInstance* me = *self;
  const bool available = Truth(Slot(me, instance::CurrentAvailable));
  Slot(me, instance::isClicked) = 0;
  Slot(me, instance::isPressed) = 0;
  if (available) {
    if (Truth(Builtin(self, other, vxf_mouse_check_button_pressed, vxc_mb_left))) {
      Slot(me, instance::isFocus) = Slot(me, instance::isMouseOver);
      Slot(me, instance::isClicked) = Slot(me, instance::isMouseOver);
    }
    if (Truth(Builtin(self, other, vxf_mouse_check_button, vxc_mb_left))) Slot(me, instance::isPressed) = Slot(me, instance::isMouseOver);
  } else {
    Slot(me, instance::isFocus) = 0;
  }
  EventUser(self, other, 0);
}

// User event 0: the layout, the ancestors first.
CVX_EVENT(objUIElement, Other, 10) {
  CObjInstance* me = *self;
  Var(me, vxv_x) = Slot(me, instance::PosX);
  Var(me, vxv_y) = Slot(me, instance::PosY);
  for (With w(self, other, Slot(me, instance::Parent)); w; w.Next()) {
    CObjInstance* parent = *self;
    EventUser(self, other, 0);
    Var(me, vxv_depth) = Num(Var(parent, vxv_depth)) - 1;
    Var(me, vxv_x) = Num(Var(parent, vxv_x)) + Num(Slot(me, instance::PosX));
    Var(me, vxv_y) = Num(Var(parent, vxv_y)) + Num(Slot(me, instance::PosY));
    Slot(me, instance::ParentAvailable) = Slot(parent, instance::CurrentAvailable);
  }
}

CVX_EVENT(objUIElement, Destroy, 0) { Call(cvx_Script_deleteChild, self, other); }

CVX_EVENT(objUIElement, Draw, 64) { Builtin(self, other, vxf_draw_set_font, font::EditorUI); }

double widgets::CreateUIElement(CObjInstance** self, CObjInstance** other, int32_t object, double parent, double x,
                                double y, double width, double height) {
  return Num(Call(cvx_Script_createUIElement, self, other, object, parent, x, y, width, height));
}

double widgets::CreateLabel(CObjInstance** self, CObjInstance** other, double parent, double x, double y,
                            const char* text, double width, double height) {
  const double label = CreateUIElement(self, other, object::objLabel, parent, x, y, width, height);
  SlotOf(label, instance::Text) = text;
  return label;
}

double widgets::CreateCaptioned(CObjInstance** self, CObjInstance** other, int32_t object, double parent, double x,
                                double y, double width, double height, const char* caption) {
  const double w = CreateUIElement(self, other, object, parent, x, y, width, height);
  SlotOf(w, instance::Value) = caption;
  return w;
}

void widgets::DrawFace(CObjInstance** self, CObjInstance** other, double top, double bottom, double height) {
  CObjInstance* me = *self;
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y));
  const double h = height < 0 ? Num(Slot(me, instance::Height)) : height;
  Builtin(self, other, vxf_draw_rectangle_color, x, y, x + Num(Slot(me, instance::Width)), y + h, top, top, bottom,
          bottom, 0);
}

void widgets::DrawFrame(CObjInstance** self, CObjInstance** other, double frameTop, double frameBottom,
                        const ScriptValue* caption) {
  CObjInstance* me = *self;
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y));
  Builtin(self, other, vxf_draw_rectangle_color, x, y, x + Num(Slot(me, instance::Width)),
          y + Num(Slot(me, instance::Height)), frameTop, frameTop, frameBottom, frameBottom, 1);
  if (caption) Builtin(self, other, vxf_draw_text_color, x, y, *caption, vxc_c_white, vxc_c_white, vxc_c_white, vxc_c_white, 1);
}
