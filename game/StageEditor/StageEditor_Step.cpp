// The stage editor's step: the sections that run first in every step
// (changes flag, save, move all, start marker, mouse facts, picking with
// cycling through overlapping elements, show flags, zoom) and panning.
#include "StageEditor/StageEditor.h"

using namespace cvx;
using namespace game;

namespace {

using widgets::Held;
using widgets::Pressed;

// Control+M with the left button: every block (mask mode) or every tile
// (tile mode) follows the view-relative mouse movement.
void MoveAll(CObjInstance** self, CObjInstance** other) {
  Tgt mouse = Global(global::MouseObject);
  const double dx = Num(SlotOf(mouse, instance::relative_move_x));
  const double dy = Num(SlotOf(mouse, instance::relative_move_y));
  for (With p(self, other, Slot(*self, instance::MapSpriteList)); p; p.Next()) {
    int32_t kind = -1;
    if (Eq(Slot(*self, instance::Mode), Slot(*self, instance::MASK_SPRITE))) kind = object::objBlock;
    else if (Eq(Slot(*self, instance::Mode), Slot(*self, instance::TILE_SPRITE))) kind = object::objTile;
    if (kind < 0) continue;
    for (With e(self, other, kind); e; e.Next()) {
      AddAssign(Slot(*self, instance::PosX), dx);
      AddAssign(Slot(*self, instance::PosY), dy);
      if (kind == object::objBlock) Call(cvx_Script_outputDebugMessage, self, other, Slot(*self, instance::PosX));
    }
  }
}

// The element of the edited kind under the mouse: the elements under the
// point front-most first, the OverlapIndex-th of them (wrapped to 0).
double Pick(CObjInstance** self, CObjInstance** other) {
  CObjInstance* editor = *self;
  Tgt mouse = Global(global::MouseObject);
  const double mx = Num(VarOf(mouse, vxv_x)), my = Num(VarOf(mouse, vxv_y));
  double under = noone;
  // Tiles whose image is in the stage's tile list are tested with that
  // image's precise mask, placed at the image's origin.
  Local tileImages = SlotOf(Tgt(Slot(editor, instance::EditTarget)), instance::TileSpriteData);
  Local masks = SlotOf(Tgt(Slot(editor, instance::MapSpriteList)), instance::TileSpritePrecMaskList);
  const bool haveLists = Truth(Builtin(self, other, vxf_ds_exists, tileImages, 2)) &&
                         Truth(Builtin(self, other, vxf_ds_exists, masks, 2));
  for (With t(self, other, object::objTile); t; t.Next()) {
    Var(*self, vxv_image_blend) = vxc_c_white;
    if (!haveLists) continue;
    Local sprite = Var(*self, vxv_sprite_index);
    const double idx = Num(Builtin(self, other, vxf_ds_list_find_index, tileImages, sprite));
    if (idx == -1 || idx >= Num(Builtin(self, other, vxf_ds_list_size, masks))) continue;
    Local m = Builtin(self, other, vxf_ds_list_find_value, masks, idx);
    Builtin(self, other, vxf_sprite_set_offset, m, Builtin(self, other, vxf_sprite_get_xoffset, sprite),
            Builtin(self, other, vxf_sprite_get_yoffset, sprite));
    Var(*self, vxv_mask_index) = m;
  }
  for (With p(self, other, Slot(editor, instance::MapSpriteList)); p; p.Next()) {
    if (Eq(Slot(*self, instance::Mode), Slot(*self, instance::BACK_SPRITE))) continue;
    const int32_t kind =
        Eq(Slot(*self, instance::Mode), Slot(*self, instance::MASK_SPRITE)) ? object::objBlock : object::objTile;
    Local list = Builtin(self, other, vxf_ds_list_create);
    for (;;) {
      Local inst = Builtin(self, other, vxf_collision_point, mx, my, kind, 1, 1);
      if (Eq(inst, noone)) break;
      Builtin(self, other, vxf_ds_list_add, list, inst);
      Builtin(self, other, vxf_instance_deactivate_object, inst);
    }
    const double n = Num(Builtin(self, other, vxf_ds_list_size, list));
    for (double i = 0; i < n; ++i)
      Builtin(self, other, vxf_instance_activate_object, Builtin(self, other, vxf_ds_list_find_value, list, i));
    Call(cvx_Script_ds_list_sort_draworder, self, other, list);
    Call(cvx_Script_ds_list_reverse, self, other, list);
    if (!Lt(Slot(editor, instance::OverlapIndex), n)) Slot(editor, instance::OverlapIndex) = 0;
    const double at = Num(Slot(editor, instance::OverlapIndex));
    if (at >= 0 && at < n) under = Num(Builtin(self, other, vxf_ds_list_find_value, list, at));
    Builtin(self, other, vxf_ds_list_destroy, list);
  }
  for (With u(self, other, under); u; u.Next()) Var(*self, vxv_image_blend) = vxc_c_red;
  for (With t(self, other, object::objTile); t; t.Next()) Var(*self, vxv_mask_index) = Var(*self, vxv_sprite_index);
  return under;
}

void ShowFlags(CObjInstance** self, CObjInstance** other) {
  const double blockAlpha = Gt(Slot(*self, instance::IsShowBlock), 0.5) ? 0.5 : 0;
  const double tileAlpha = Gt(Slot(*self, instance::IsShowTile), 0.5) ? 1 : 0;
  for (With b(self, other, object::objBlock); b; b.Next()) {
    Var(*self, vxv_visible) = 1;
    Var(*self, vxv_image_alpha) = blockAlpha;
  }
  for (With t(self, other, object::objTile); t; t.Next()) Var(*self, vxv_image_alpha) = tileAlpha;
}

// Wheel down shows more of the room, wheel up less, the middle button
// returns to 1; the mouse tracker stays where it is on the screen.
void Zoom(CObjInstance** self, CObjInstance** other) {
  const bool down = Truth(Builtin(self, other, vxf_mouse_wheel_down));
  const bool up = Truth(Builtin(self, other, vxf_mouse_wheel_up));
  const bool reset = Truth(Builtin(self, other, vxf_mouse_check_button_pressed, vxc_mb_middle));
  auto zoomTo = [&](double step, bool absolute) {
    for (With c(self, other, object::objCamera); c; c.Next())
      Call(cvx_Script_ChangeZoom, self, other, absolute ? step : Num(Slot(*self, instance::Zoom)) + step,
           Global(global::MouseObject));
  };
  if (down) zoomTo(0.1, false);
  if (up) zoomTo(-0.1, false);
  if (reset) zoomTo(1, true);
}

}  // namespace

bool stageeditor::TypesNumber(double key) {
  return (key >= Ord('0') && key <= Ord('9')) || (key >= vxc_vk_numpad0 && key <= vxc_vk_numpad9) ||
         key == vxc_vk_subtract || key == vxc_vk_decimal || key == 189 || key == 190;
}

bool stageeditor::StepFirstSections(CObjInstance** self, CObjInstance** other, StepFacts* facts) {
  CObjInstance* me = *self;
  // 1. Anything held that may change the stage: a mouse button, or a key
  // that types into a number box.
  if (Truth(Builtin(self, other, vxf_mouse_check_button, vxc_mb_any))) Slot(me, instance::SaveFlag) = 1;
  if (Held(self, other, vxc_vk_anykey) && TypesNumber(Num(Var(me, vxv_keyboard_key)))) Slot(me, instance::SaveFlag) = 1;
  // 2. Control+S: saveStageData clears the flag once the files are written.
  if (Held(self, other, vxc_vk_control) && Pressed(self, other, Ord('S'))) Call(cvx_Script_saveStageData, self, other);
  // 3.
  if (Held(self, other, vxc_vk_control) && Held(self, other, Ord('M')) &&
      Truth(Builtin(self, other, vxf_mouse_check_button, vxc_mb_left))) {
    MoveAll(self, other);
    return false;
  }
  // 4-5. The start marker: always shown; Control+H puts it at the mouse.
  for (With s(self, other, object::objStartPosition); s; s.Next()) Var(*self, vxv_visible) = 1;
  if (Held(self, other, vxc_vk_control) && Pressed(self, other, Ord('H'))) {
    const double px = Num(VarOf(object::objMouse, vxv_x)), py = Num(VarOf(object::objMouse, vxv_y));
    if (Exists(self, other, object::objStartPosition)) {
      for (With s(self, other, object::objStartPosition); s; s.Next()) {
        Var(*self, vxv_x) = px;
        Var(*self, vxv_y) = py;
      }
    } else {
      Create(px, py, object::objStartPosition);
    }
  }
  // 6.
  facts->overWidget = false;
  for (With w(self, other, object::objUIElement); w; w.Next())
    if (Gt(Slot(*self, instance::isMouseOver), 0.5)) facts->overWidget = true;
  // 7. Only 3 or more units right or down count as a move.
  Tgt mouse = Global(global::MouseObject);
  if (Num(SlotOf(mouse, instance::move_x)) >= 3 || Num(SlotOf(mouse, instance::move_y)) >= 3)
    Slot(me, instance::MouseMovedAfterClick) = 1;
  // 8-10.
  facts->under = Pick(self, other);
  ShowFlags(self, other);
  Zoom(self, other);
  return true;
}

bool stageeditor::Pan(CObjInstance** self, CObjInstance** other) {
  if (!Held(self, other, vxc_vk_space)) return false;
  if (Truth(Builtin(self, other, vxf_mouse_check_button, vxc_mb_left))) {
    Tgt mouse = Global(global::MouseObject);
    const double dx = Num(SlotOf(mouse, instance::relative_move_x));
    const double dy = Num(SlotOf(mouse, instance::relative_move_y));
    for (With c(self, other, object::objCamera); c; c.Next()) {
      SubAssign(Slot(*self, instance::my_view_xview), dx);
      SubAssign(Slot(*self, instance::my_view_yview), dy);
    }
  }
  return true;
}

CVX_EVENT(objMapEditor, Step, 0) {
  using namespace stageeditor;
  StepFacts facts;
  if (!StepFirstSections(self, other, &facts)) return;
  // Over a widget the element commands, panning, selection, dragging and
  // handles wait for a step with the mouse on the stage.
  if (!facts.overWidget) {
    Commands(self, other, facts.under);
    if (!Pan(self, other)) {
      const double first = FirstSelected(self, other);
      Handles(self, other, first);
      Click(self, other, facts.under, first);
      Drag(self, other);
      PlaceHandles(self, other, first);
    }
  }
  Launcher(self, other);
}
