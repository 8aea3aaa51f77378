// The stage editor's element commands: Y resets every tile's wind motion,
// Control+E links the selection to the tile under the mouse, Control+C and
// Control+V copy and paste the selection around the mouse, and the right
// button deletes the element under the mouse.
#include <cmath>
#include <set>
#include <vector>

#include "StageEditor/StageEditor.h"

using namespace cvx;
using namespace game;

namespace {

using widgets::Held;
using widgets::Pressed;

// A field of the game's own as a number, 0 where the instance never set it
// (a block has no wind fields).
double NumOr0(CObjInstance* inst, int32_t slot) {
  const ScriptValue& v = Slot(inst, slot);
  return v.Kind() == VALUE_UNDEFINED ? 0 : Num(v);
}

void ResetWind(CObjInstance** self, CObjInstance** other) {
  for (With t(self, other, object::objTile); t; t.Next()) {
    CObjInstance* tile = *self;
    for (int i = 0; i < 4; ++i) {
      Elem(Slot(tile, instance::CornerPosX), i) = Var(tile, vxv_x);
      Elem(Slot(tile, instance::CornerPosY), i) = Var(tile, vxv_y);
      Elem(Slot(tile, instance::WindTransAnimOffsetX), i) = 0;
      Elem(Slot(tile, instance::WindTransAnimOffsetY), i) = 0;
      Elem(Slot(tile, instance::WindTransAnimSpdX), i) = 0;
      Elem(Slot(tile, instance::WindTransAnimSpdY), i) = 0;
    }
    Slot(tile, instance::WindRotAnimOffset) = 0;
    Slot(tile, instance::WindRotAnimSpd) = 0;
  }
}

// Every selected element becomes a child of target (noone: no parent),
// measured from target's drawn place; one that would close a cycle is
// refused with a message.
void Link(CObjInstance** self, CObjInstance** other, double target) {
  const Local list = Slot(*self, instance::SelectedObject);
  for (double i = 0; i < stageeditor::ListSize(self, other, list); ++i) {
    const double v = Num(stageeditor::ListAt(self, other, list, i));
    if (std::abs(v - target) < 1e-10) continue;
    for (With t(self, other, target); t; t.Next()) EventUser(self, other, 0);
    CObjInstance* el = stageeditor::Live(v);
    if (!el) continue;
    if (!stageeditor::LinkKeepsTree(v, target)) {
      Builtin(self, other, vxf_show_message, "Infinity-Loop Detected.");
      continue;
    }
    Slot(el, instance::ParentBlock) = target;
    CObjInstance* parent = stageeditor::Live(target);
    if (!parent) continue;
    const double base = Num(Var(parent, vxv_image_angle)) - NumOr0(parent, instance::WindRotAnimOffset);
    const double px = Num(Var(parent, vxv_x)), py = Num(Var(parent, vxv_y));
    const double ex = Num(Var(el, vxv_x)), ey = Num(Var(el, vxv_y));
    Slot(el, instance::ParentBlockDir) = Num(Builtin(self, other, vxf_point_direction, px, py, ex, ey)) - base;
    Slot(el, instance::ParentBlockDis) = Num(Builtin(self, other, vxf_point_distance, px, py, ex, ey));
    Slot(el, instance::Angle) = Num(Slot(el, instance::Angle)) - base;
  }
}

// The selection's elements into the copy buffer, with their offsets from
// the centre of those copied: an element of the selection that no longer
// exists is left out, of the buffer and of the centre.
void Copy(CObjInstance** self, CObjInstance** other) {
  CObjInstance* editor = *self;
  const Local sel = Slot(editor, instance::SelectedObject);
  const Local buffer = Slot(editor, instance::CopyBuffer);
  const Local offX = Slot(editor, instance::CopyOffsetX), offY = Slot(editor, instance::CopyOffsetY);
  for (const Local* l : {&buffer, &offX, &offY}) Builtin(self, other, vxf_ds_list_clear, *l);
  std::vector<CObjInstance*> copied;
  double sx = 0, sy = 0;
  const double n = stageeditor::ListSize(self, other, sel);
  for (double i = 0; i < n; ++i) {
    CObjInstance* el = stageeditor::Live(stageeditor::ListAt(self, other, sel, i));
    if (!el) continue;
    copied.push_back(el);
    Builtin(self, other, vxf_ds_list_add, buffer, el->id);
    sx += Num(Var(el, vxv_x));
    sy += Num(Var(el, vxv_y));
  }
  if (!copied.empty()) sx /= double(copied.size()), sy /= double(copied.size());
  for (CObjInstance* el : copied) {
    Builtin(self, other, vxf_ds_list_add, offX, Num(Var(el, vxv_x)) - sx);
    Builtin(self, other, vxf_ds_list_add, offY, Num(Var(el, vxv_y)) - sy);
  }
}

// New copies of the buffer's elements, centred on the mouse, become the
// selection; a copied child follows the copy of its copied parent.
void Paste(CObjInstance** self, CObjInstance** other) {
  CObjInstance* editor = *self;
  const Local buffer = Slot(editor, instance::CopyBuffer);
  const double n = stageeditor::ListSize(self, other, buffer);
  if (n <= 0) return;
  Builtin(self, other, vxf_ds_list_clear, Slot(editor, instance::SelectedObject));
  const Tgt mouse = Global(global::MouseObject);
  const double mx = Num(VarOf(mouse, vxv_x)), my = Num(VarOf(mouse, vxv_y));
  std::vector<double> copies(size_t(n), noone);
  for (double i = 0; i < n; ++i) {
    const Local source = stageeditor::ListAt(self, other, buffer, i);
    if (!stageeditor::Live(source)) continue;
    CObjInstance* p = stageeditor::Live(Num(Call(cvx_Script_copyMapElement, self, other, source)));
    if (!p) continue;
    copies[size_t(i)] = p->id;
    const double x = mx + Num(stageeditor::ListAt(self, other, Slot(editor, instance::CopyOffsetX), i));
    const double y = my + Num(stageeditor::ListAt(self, other, Slot(editor, instance::CopyOffsetY), i));
    Var(p, vxv_x) = x, Slot(p, instance::PosX) = x;
    Var(p, vxv_y) = y, Slot(p, instance::PosY) = y;
    Call(cvx_Script_selectBlock, self, other, p->id);
  }
  for (double i = 0; i < n; ++i) {
    CObjInstance* p = stageeditor::Live(copies[size_t(i)]);
    CObjInstance* s = stageeditor::Live(stageeditor::ListAt(self, other, buffer, i));
    if (!p || !s) continue;
    const double parent = Num(Slot(s, instance::ParentBlock));
    const double k = Num(Builtin(self, other, vxf_ds_list_find_index, buffer, parent));
    if (k >= 0 && stageeditor::Live(copies[size_t(k)])) {
      Slot(p, instance::ParentBlock) = copies[size_t(k)];
    } else if (CObjInstance* live = stageeditor::Live(parent)) {
      // The parent stays behind: the copy stands alone at the angle its
      // source is drawn at.
      Slot(p, instance::ParentBlock) = noone;
      Slot(p, instance::Angle) = Num(Slot(p, instance::Angle)) + Num(Var(live, vxv_image_angle));
    }
  }
}

// The element under the mouse goes; its child tiles keep their drawn angle.
void Delete(CObjInstance** self, CObjInstance** other, double under) {
  Builtin(self, other, vxf_ds_list_clear, Slot(*self, instance::SelectedObject));
  CObjInstance* target = stageeditor::Live(under);
  if (!target) return;
  const double angle = Num(Var(target, vxv_image_angle));
  for (With t(self, other, object::objTile); t; t.Next())
    if (Eq(Slot(*self, instance::ParentBlock), under)) AddAssign(Slot(*self, instance::Angle), angle);
  for (With t(self, other, under); t; t.Next()) Destroy(self);
}

}  // namespace

bool stageeditor::LinkKeepsTree(double element, double parent) {
  std::set<double> seen;
  double at = parent;
  while (at > 0.5) {
    if (std::abs(at - element) < 1e-10) return false;
    CObjInstance* up = Live(at);
    if (!up || !seen.insert(at).second) return true;
    at = Num(Slot(up, instance::ParentBlock));
  }
  return true;
}

void stageeditor::Commands(CObjInstance** self, CObjInstance** other, double under) {
  CObjInstance* editor = *self;
  if (Held(self, other, Ord('Y'))) ResetWind(self, other);
  const bool control = Held(self, other, vxc_vk_control);
  if (control && Pressed(self, other, Ord('E'))) {
    bool tiles = false;
    for (With p(self, other, Slot(editor, instance::MapSpriteList)); p; p.Next())
      tiles = Eq(Slot(*self, instance::Mode), Slot(*self, instance::TILE_SPRITE));
    if (tiles) Link(self, other, under);
  }
  if (control && Pressed(self, other, Ord('C'))) Copy(self, other);
  if (control && Pressed(self, other, Ord('V'))) Paste(self, other);
  if (Truth(Builtin(self, other, vxf_mouse_check_button_pressed, vxc_mb_right)) ||
      (Truth(Builtin(self, other, vxf_mouse_check_button, vxc_mb_right)) && Held(self, other, vxc_vk_shift) && control))
    Delete(self, other, under);
}
