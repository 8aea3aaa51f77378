// What the stage editor's controller draws and asks on its own: the overlay
// over the stage (selection outlines, the first element's cross and
// handles, the zoom label, the scroll limits), the help picture while
// Shift and "/" are held, and the save question when the game ends.
#include "StageEditor/StageEditor.h"

using namespace cvx;
using namespace game;

namespace {

constexpr double kSlashKey = 191;  // the "/" key, which has no runner constant

void Line(CObjInstance** self, CObjInstance** other, double x1, double y1, double x2, double y2, double colour) {
  Builtin(self, other, vxf_draw_line_colour, x1, y1, x2, y2, colour, colour);
}

// A filled disc of the handle's colour with a black ring.
void Handle(CObjInstance** self, CObjInstance** other, double x, double y, double r, double colour) {
  Builtin(self, other, vxf_draw_circle_colour, x, y, r, colour, colour, 0);
  Builtin(self, other, vxf_draw_circle_colour, x, y, r, vxc_c_black, vxc_c_black, 1);
}

}  // namespace

CVX_EVENT(objMapEditor, Draw, 0) {
  CObjInstance* editor = *self;
  const double zoom = Num(Var(editor, vxv_view_wport, 0)) / Num(Var(editor, vxv_view_wview, 0));
  const double selection = vxc_c_red;
  // Outlines: the linked parent in green just before its child in red.
  const Local list = Slot(editor, instance::SelectedObject);
  for (double i = 0; i < stageeditor::ListSize(self, other, list); ++i) {
    const Local el = stageeditor::ListAt(self, other, list, i);
    for (With e(self, other, Tgt(el)); e; e.Next()) {
      for (With p(self, other, Slot(*self, instance::ParentBlock)); p; p.Next())
        Call(cvx_Script_draw_sprite_outline, self, other, vxc_c_lime, 1);
      Call(cvx_Script_draw_sprite_outline, self, other, selection, 2);
    }
  }
  // The first element's origin cross, rotation line and handles.
  const double first = stageeditor::FirstSelected(self, other);
  if (CObjInstance* el = stageeditor::Live(first)) {
    const double m = Num(Builtin(self, other, vxf_merge_colour, selection, vxc_c_white, 0.5));
    const double x = Num(Var(el, vxv_x)), y = Num(Var(el, vxv_y));
    const double rx = Num(Slot(editor, instance::RotateHandleX)), ry = Num(Slot(editor, instance::RotateHandleY));
    Line(self, other, x - 3, y - 3, x + 3, y + 3, m);
    Line(self, other, x + 3, y - 3, x - 3, y + 3, m);
    Line(self, other, x, y, rx, ry, m);
    Handle(self, other, rx, ry, 3 / zoom, vxc_c_lime);
    Handle(self, other, Num(Slot(editor, instance::ScaleHandleX)), Num(Slot(editor, instance::ScaleHandleY)), 3 / zoom,
           vxc_c_red);
  }
  // The zoom label in the view's corner, twice the font's size on screen.
  const Local label = Add(Add("拡大 : ", Str(Builtin(self, other, vxf_round, zoom * 100))), "%");
  Builtin(self, other, vxf_draw_text_ext_transformed, Var(editor, vxv_view_xview, 0), Var(editor, vxv_view_yview, 0),
          label, -1, -1, 2 / zoom, 2 / zoom, 0);
  // The scroll limits, whatever they hold, across the view.
  for (With d(self, other, object::objMapData); d; d.Next()) {
    CObjInstance* data = *self;
    auto vx = [&] { return Num(Var(data, vxv_view_xview, 0)); };
    auto vy = [&] { return Num(Var(data, vxv_view_yview, 0)); };
    for (int32_t s : {instance::ScrollLimitXMin, instance::ScrollLimitXMax}) {
      const double at = Num(Slot(data, s));
      Line(self, other, at, vy(), at, vy() + Num(Var(data, vxv_view_hview, 0)), vxc_c_red);
    }
    for (int32_t s : {instance::ScrollLimitYMin, instance::ScrollLimitYMax}) {
      const double at = Num(Slot(data, s));
      Line(self, other, vx(), at, vx() + Num(Var(data, vxv_view_wview, 0)), at, vxc_c_red);
    }
  }
}

CVX_EVENT(objMapEditor, Draw, 64) {
  if (!widgets::Held(self, other, vxc_vk_shift) || !widgets::Held(self, other, int(kSlashKey))) return;
  Builtin(self, other, vxf_draw_sprite, sprite::sprMapEditorHelp, 0, 32, 32);
}

// The game ends in the editor: unsaved changes are offered for saving.
CVX_EVENT(objMapEditor, Other, 3) {
  if (!(std::trunc(Num(Slot(*self, instance::SaveFlag))) > 0)) return;
  if (Gt(Builtin(self, other, vxf_show_question, "保存しますか？"), 0.5)) Call(cvx_Script_saveStageData, self, other);
}
