// The stage editor's mouse work on the stage: the rotation and scale
// handles of the first selected element, clicks that select or place
// elements, dragging the selection, and where the handles stand.
#include <algorithm>
#include <cmath>

#include "StageEditor/StageEditor.h"

using namespace cvx;
using namespace game;

namespace {

constexpr double kLimit = 65535, kHandleRadius = 6, kRotateDistance = 128;
using widgets::Held;

bool LeftPressed(CObjInstance** self, CObjInstance** other) {
  return Truth(Builtin(self, other, vxf_mouse_check_button_pressed, vxc_mb_left));
}
bool LeftHeld(CObjInstance** self, CObjInstance** other) {
  return Truth(Builtin(self, other, vxf_mouse_check_button, vxc_mb_left));
}

// A press within the handle's circle takes it for first; a release (in a
// step without a press) drops it.
void TakeOrDrop(CObjInstance** self, CObjInstance** other, double first, int32_t xSlot, int32_t ySlot,
                int32_t heldSlot) {
  // Saved before the loop, where self becomes the element while the handle slots stay on the
  // editor.
  CObjInstance* editor = *self;
  if (!stageeditor::Live(first)) return;
  const bool pressed = LeftPressed(self, other);
  for (With f(self, other, first); f; f.Next()) {
    if (pressed) {
      // Tests the mouse object against a circle around the position PlaceHandles last stored. The
      // two closing ones ask for precise collision and leave out the calling element.
      const Local hit = Builtin(self, other, vxf_collision_circle, Slot(editor, xSlot), Slot(editor, ySlot),
                                kHandleRadius, Global(global::MouseObject), 1, 1);
      if (Ne(hit, noone)) Slot(editor, heldSlot) = first;
    } else if (Truth(Builtin(self, other, vxf_mouse_check_button_released, vxc_mb_left))) {
      Slot(editor, heldSlot) = noone;
    }
  }
}

// The held rotation handle points the element's x axis at the mouse
// (relative to its parent's drawn angle).
void Turn(CObjInstance** self, CObjInstance** other) {
  // Nothing happens unless the slot holds a live element, so Handles can call this in every step.
  CObjInstance* el = stageeditor::Live(Slot(*self, instance::RotateHandleObj));
  if (!el) return;
  const Tgt mouse = Global(global::MouseObject);
  Slot(el, instance::Angle) = Builtin(self, other, vxf_point_direction, Var(el, vxv_x), Var(el, vxv_y),
                                      VarOf(mouse, vxv_x), VarOf(mouse, vxv_y));
  // Angle is stored relative to the parent: with the mouse at 100 degrees and the parent drawn at
  // 30, it becomes 70. The result is not wrapped, so 10 and 30 give -20.
  if (CObjInstance* parent = stageeditor::Live(Slot(el, instance::ParentBlock)))
    Slot(el, instance::Angle) = Num(Slot(el, instance::Angle)) - Num(Var(parent, vxv_image_angle));
}

// The held scale handle stretches the element by the mouse movement along
// its own axes; scales stay on hundredths.
void Stretch(CObjInstance** self, CObjInstance** other) {
  CObjInstance* el = stageeditor::Live(Slot(*self, instance::ScaleHandleObj));
  if (!el) return;
  const Tgt mouse = Global(global::MouseObject);
  const double dx = Num(SlotOf(mouse, instance::relative_move_x));
  const double dy = Num(SlotOf(mouse, instance::relative_move_y));
  const Local sprite = Var(el, vxv_sprite_index);
  const double xo = Num(Builtin(self, other, vxf_sprite_get_xoffset, sprite));
  const double yo = Num(Builtin(self, other, vxf_sprite_get_yoffset, sprite));
  // The distances from the sprite's origin to its right and lower edges, unscaled. They are what
  // one unit of scale is worth in mouse movement.
  double w = Num(Builtin(self, other, vxf_sprite_get_width, sprite)) - xo;
  double h = Num(Builtin(self, other, vxf_sprite_get_height, sprite)) - yo;
  const double a = Num(Var(el, vxv_image_angle)) * M_PI / 180;
  // An origin on the far edge leaves a distance of zero, so the offset on the other side is used.
  // If that is zero too, the division below is skipped.
  if (w == 0) w = xo;
  if (h == 0) h = yo;
  double xs = Num(Var(el, vxv_image_xscale)), ys = Num(Var(el, vxv_image_yscale));
  if (w != 0 && h != 0) {
    // Turns the mouse movement into the element's own axes; the signs suit angles that run
    // counterclockwise on a screen whose y points down. With w = 32, moving 16 to the right at
    // angle 0 adds 0.5 to the x scale, and so does moving 16 up at angle 90.
    xs += std::cos(a) * dx / w - std::sin(a) * dy / w;
    ys += std::sin(a) * dx / h + std::cos(a) * dy / h;
  }
  Var(el, vxv_image_xscale) = Num(Builtin(self, other, vxf_round, xs * 100)) / 100;
  Var(el, vxv_image_yscale) = Num(Builtin(self, other, vxf_round, ys * 100)) / 100;
}

// A new element of the chosen image at the mouse; nothing when the image
// list is in background mode or has no such image (said in a message on
// the press).
double Place(CObjInstance** self, CObjInstance** other) {
  CObjInstance* editor = *self;
  const Tgt mouse = Global(global::MouseObject);
  const double mx = Num(VarOf(mouse, vxv_x)), my = Num(VarOf(mouse, vxv_y));
  CObjInstance* panel = stageeditor::Live(Slot(editor, instance::MapSpriteList));
  CObjInstance* data = stageeditor::Live(Slot(editor, instance::EditTarget));
  if (!panel || !data) return noone;
  // The panel's mode decides both what is created and which list the image comes from. Background
  // mode matches neither case and leaves kind at -1.
  int32_t kind = -1, listSlot = 0;
  if (Eq(Slot(panel, instance::Mode), Slot(panel, instance::MASK_SPRITE))) {
    kind = object::objBlock, listSlot = instance::MaskSpriteData;
  } else if (Eq(Slot(panel, instance::Mode), Slot(panel, instance::TILE_SPRITE))) {
    kind = object::objTile, listSlot = instance::TileSpriteData;
  }
  if (kind < 0) return noone;
  const Local list = Slot(data, listSlot);
  const double at = Num(Slot(panel, instance::SelectedIndex));
  // The list is checked before its size or entries are read; the 2 is the type number of a list.
  // An index outside it yields -1 as the image, which fails the next test.
  const bool listed = Truth(Builtin(self, other, vxf_ds_exists, list, 2)) && at >= 0 &&
                      at < stageeditor::ListSize(self, other, list);
  const Local image = listed ? stageeditor::ListAt(self, other, list, at) : Local(-1.0);
  if (image.Value().Kind() != VALUE_REAL || !Truth(Builtin(self, other, vxf_sprite_exists, image))) {
    // Click also calls this in every step while the button is held with Shift and Control, so
    // without the test for a press the message would come back again and again.
    if (LeftPressed(self, other)) Builtin(self, other, vxf_show_message, "画像の読み込みに失敗しました");
    return noone;
  }
  CObjInstance* el = stageeditor::Live(Create(mx, my, kind));
  if (!el) return noone;
  Var(el, vxv_sprite_index) = image;
  // Both are set to the same image because deletion finds blocks by their mask, while a reload
  // finds elements by their sprite.
  Var(el, vxv_mask_index) = image;
  // The depth is derived from layer 1, the same layer stored below; the two have to agree.
  Var(el, vxv_depth) = Call(cvx_Script_layer_to_depth, self, other, 1);
  Slot(el, instance::Layer) = 1;
  return el->id;
}

}  // namespace

double stageeditor::FirstSelected(CObjInstance** self, CObjInstance** other) {
  const Local list = Slot(*self, instance::SelectedObject);
  if (ListSize(self, other, list) <= 0) return noone;
  return Num(ListAt(self, other, list, 0));
}

void stageeditor::Handles(CObjInstance** self, CObjInstance** other, double first) {
  // The handle is taken before it is applied, so a press already turns or stretches in the same
  // step.
  TakeOrDrop(self, other, first, instance::RotateHandleX, instance::RotateHandleY, instance::RotateHandleObj);
  Turn(self, other);
  TakeOrDrop(self, other, first, instance::ScaleHandleX, instance::ScaleHandleY, instance::ScaleHandleObj);
  Stretch(self, other);
}

void stageeditor::Click(CObjInstance** self, CObjInstance** other, double under, double first) {
  CObjInstance* editor = *self;
  const bool shift = Held(self, other, vxc_vk_shift);
  // Acts once per press, or in every step while the button, Shift and Control are all held, which
  // places or selects along the mouse's path.
  if (!LeftPressed(self, other) && !(LeftHeld(self, other) && shift && Held(self, other, vxc_vk_control))) return;
  const Local list = Slot(editor, instance::SelectedObject);
  const bool none = std::abs(under - noone) < 1e-10;
  // Placing needs both empty ground and an empty selection. With something selected, a plain click
  // on empty ground just clears the selection, and the next one can place.
  if (none && std::abs(first - noone) < 1e-10) {
    const double placed = Place(self, other);
    if (Live(placed)) Call(cvx_Script_selectBlock, self, other, placed);
  } else if (Ne(Slot(editor, instance::RotateHandleObj), noone) ||
             Ne(Slot(editor, instance::ScaleHandleObj), noone)) {
    // A handle was taken by this press: the selection stays.
  } else if (none) {
    if (!shift) {
      Builtin(self, other, vxf_ds_list_clear, list);
      Slot(editor, instance::OverlapIndex) = 0;
    }
  } else {
    // An element that is already selected leaves the list as it is, so a group can be pressed and
    // dragged without falling apart. Otherwise Shift adds to the selection, Shift with Alt goes
    // through the child script, and a plain click replaces it.
    if (Num(Builtin(self, other, vxf_ds_list_find_index, list, under)) < 0) {
      if (shift && Held(self, other, vxc_vk_alt)) {
        Call(cvx_Script_selectAllChildBlock, self, other, under);
      } else {
        if (!shift) Builtin(self, other, vxf_ds_list_clear, list);
        Call(cvx_Script_selectBlock, self, other, under);
      }
    }
    // Counts up while clicks on elements follow one another without the mouse having moved; the
    // flag is reset below for the next click.
    if (!Gt(Slot(editor, instance::MouseMovedAfterClick), 0.5)) AddAssign(Slot(editor, instance::OverlapIndex), 1);
  }
  Slot(editor, instance::MouseMovedAfterClick) = 0;
}

void stageeditor::Drag(CObjInstance** self, CObjInstance** other) {
  CObjInstance* editor = *self;
  // A held handle or Shift rules out dragging, so turning, stretching and adding to the selection
  // do not move the elements as well.
  if (Ne(Slot(editor, instance::RotateHandleObj), noone) ||
      Ne(Slot(editor, instance::ScaleHandleObj), noone) || !LeftHeld(self, other) ||
      Held(self, other, vxc_vk_shift))
    return;
  const Tgt mouse = Global(global::MouseObject);
  const double dx = Num(SlotOf(mouse, instance::relative_move_x));
  const double dy = Num(SlotOf(mouse, instance::relative_move_y));
  const Local list = Slot(editor, instance::SelectedObject);
  for (double i = 0; i < ListSize(self, other, list); ++i) {
    CObjInstance* el = Live(ListAt(self, other, list, i));
    if (!el) continue;
    // Every element is clamped on its own: with x positions 10 and 50 and a movement of -20 they
    // end at 0 and 30, closer together than before.
    Slot(el, instance::PosX) = std::clamp(Num(Slot(el, instance::PosX)) + dx, 0.0, kLimit);
    Slot(el, instance::PosY) = std::clamp(Num(Slot(el, instance::PosY)) + dy, 0.0, kLimit);
  }
}

void stageeditor::PlaceHandles(CObjInstance** self, CObjInstance** other, double first) {
  CObjInstance* editor = *self;
  CObjInstance* el = Live(first);
  if (!el) return;
  const double x = Num(Var(el, vxv_x)), y = Num(Var(el, vxv_y));
  const double a = Num(Var(el, vxv_image_angle));
  auto ldx = [&](double len, double dir) { return Num(Builtin(self, other, vxf_lengthdir_x, len, dir)); };
  auto ldy = [&](double len, double dir) { return Num(Builtin(self, other, vxf_lengthdir_y, len, dir)); };
  // At angle 0 the handle stands 128 to the right of the element's origin, at angle 90 the same
  // distance above it.
  Slot(editor, instance::RotateHandleX) = x + ldx(kRotateDistance, a);
  Slot(editor, instance::RotateHandleY) = y + ldy(kRotateDistance, a);
  const Local sprite = Var(el, vxv_sprite_index);
  // Measured from the origin to the far edge and scaled, so the handle follows the element as it
  // is stretched.
  const double w = (Num(Builtin(self, other, vxf_sprite_get_width, sprite)) -
                    Num(Builtin(self, other, vxf_sprite_get_xoffset, sprite))) *
                   Num(Var(el, vxv_image_xscale));
  const double h = (Num(Builtin(self, other, vxf_sprite_get_height, sprite)) -
                    Num(Builtin(self, other, vxf_sprite_get_yoffset, sprite))) *
                   Num(Var(el, vxv_image_yscale));
  // Direction a - 90 is the element's own downward axis, so the sum reaches its lower right
  // corner. A 64 by 32 sprite with a centred origin and scale 2 gives w = 64 and h = 32, which at
  // angle 0 is (x + 64, y + 32).
  Slot(editor, instance::ScaleHandleX) = x + (ldx(w, a) + ldx(h, a - 90));
  Slot(editor, instance::ScaleHandleY) = y + (ldy(w, a) + ldy(h, a - 90));
}
