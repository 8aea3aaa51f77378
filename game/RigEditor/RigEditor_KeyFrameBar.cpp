// The key-frame bar (objKeyFrameBar): the current motion of the edited rig
// as a time line, one line per key frame and a play head; a press near a
// line selects its key frame, a drag moves it in time (within what the
// base file holds).
#include <algorithm>
#include <cmath>

#include "Files/Files_Rig.h"
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;
using namespace rigeditor;

namespace {

// The motion length: the largest key time of motion m, never below 0.
double Length(CObjInstance** self, CObjInstance** other, CObjInstance* data, double m, double* keys) {
  Local steps = Slot(data, instance::mot_step);
  *keys = m >= 0 ? Num(Builtin(self, other, vxf_array_length_2d, steps, m)) : 0;
  double length = 0;
  for (double k = 0; k < *keys; ++k) length = std::max(length, Num(ElemOr(steps, m, k, 0)));
  return length;
}

}  // namespace

CVX_EVENT(objKeyFrameBar, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Width) = 192;
  Slot(me, instance::Height) = 12;
  Slot(me, instance::isDrag) = 0;
  Slot(me, instance::DragStartPosX) = 0;
  Slot(me, instance::DraggedKeyFrame) = c_NULL;
}

CVX_EVENT(objKeyFrameBar, Step, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  CObjInstance* editor = Editor(self, other);
  CObjInstance* data = EditedData(editor);
  if (!data) return;
  const double index = Num(Slot(editor, instance::EditTargetIndex));
  const double m = Current(editor).motion;
  double keys = 0;
  const double length = Length(self, other, data, m, &keys);
  if (std::abs(length) <= 1e-10) return;
  const double width = Num(Slot(me, instance::Width)), bx = Num(Var(me, vxv_x));
  const double mouseX = Num(VarOf(object::objMouse, vxv_x));
  for (double k = 0; k < keys; ++k) {
    // Numpad "/": part 4's x offset moves into part 0 (rigs of five parts or more).
    if (Pressed(self, other, vxc_vk_divide)) {
      CObjInstance* p4 = PartHolder(self, other, data, 4);
      CObjInstance* p0 = PartHolder(self, other, data, 0);
      if (p4 && p0) {
        Local t = ElemOr(Slot(p4, instance::mot_posx), m, k, 0);
        Elem(Slot(p4, instance::mot_posx), m, k) = 0;
        Elem(Slot(p0, instance::mot_posx), m, k) = t;
      }
    }
    const double kx = Num(ElemOr(Slot(data, instance::mot_step), m, k, 0)) / length * width;
    if (Gt(Slot(me, instance::isPressed), 0.5)) {
      if (std::abs(bx + kx - mouseX) < 3) {
        Elem(Slot(editor, instance::EditKeyNum), index) = k;
        if (Gt(Slot(me, instance::isClicked), 0.5)) {
          Slot(me, instance::isDrag) = 0;
          Slot(me, instance::DragStartPosX) = mouseX;
          Slot(me, instance::DraggedKeyFrame) = k;
        }
      }
      if (Gt(Slot(me, instance::DraggedKeyFrame), 0.5)) {
        if (std::abs(Num(Slot(me, instance::DragStartPosX)) - mouseX) > 3) Slot(me, instance::isDrag) = 1;
        if (Truth(Slot(me, instance::isDrag)))
          // Left of the bar or far right of it, the key stops at the ends
          // of what the base file holds (never a negative time).
          Elem(Slot(data, instance::mot_step), m, Num(Slot(me, instance::DraggedKeyFrame))) = files::Within(
              Num(Builtin(self, other, vxf_round, (mouseX - bx) * (length / width))), files::kStepRange);
      }
    } else {
      Slot(me, instance::isDrag) = 0;
      Slot(me, instance::DraggedKeyFrame) = c_NULL;
    }
  }
}

CVX_EVENT(objKeyFrameBar, Draw, 64) {
  Inherited(self, other);
  CObjInstance* me = *self;
  const double x = Num(Var(me, vxv_x)), y = Num(Var(me, vxv_y));
  const double w = Num(Slot(me, instance::Width)), h = Num(Slot(me, instance::Height));
  Builtin(self, other, vxf_draw_rectangle_color, x, y, x + w, y + h, 0, 0, 4210752, 4210752, 0);
  Builtin(self, other, vxf_draw_rectangle_color, x, y, x + w, y + h, 16777215, 16777215, 16777215, 16777215, 1);
  CObjInstance* editor = Editor(self, other);
  CObjInstance* rig = EditedRig(editor);
  CObjInstance* data = EditedData(editor);
  if (!data) return;
  const double m = Current(editor).motion;
  double keys = 0;
  const double length = Length(self, other, data, m, &keys);
  if (std::abs(length) <= 1e-10) return;
  for (double k = 0; k < keys; ++k) {
    const double kx = x + Num(ElemOr(Slot(data, instance::mot_step), m, k, 0)) / length * w;
    const double c = Eq(Slot(me, instance::DraggedKeyFrame), k) ? 255 : 8421504;
    Builtin(self, other, vxf_draw_line_color, kx, y, kx, y + h, c, c);
  }
  const double p = x + Num(Slot(rig, instance::Step)) / length * w;
  Builtin(self, other, vxf_draw_triangle_color, p - 3, y - 2, p, y + 2, p + 3, y - 2, 255, 255, 255, 0);
}
