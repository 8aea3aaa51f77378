// The widget tree's scripts. The tree lives only in each widget's Parent
// field: createUIElement makes a widget under a parent, getChildElements
// lists a widget's direct children, deleteChild (every widget's destroy
// event) destroys them, so a destroyed widget takes its whole subtree, and
// setImageThumb fits a sprite into an image widget.
#include <algorithm>
#include <cmath>

#include "Value/Value_Error.h"
#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;

namespace {

bool IsNull(const ScriptValue& v) { return v.Kind() == VALUE_REAL && std::abs(v.real - c_NULL) <= 1e-10; }

}  // namespace

// (object, parent, x, y, width or NULL, height or NULL): the new widget's id.
CVX_SCRIPT(createUIElement) {
  Tgt made = Create(Num(Argument(argc, args, 2)), Num(Argument(argc, args, 3)), ToInt(Argument(argc, args, 0)));
  if (made.id < 0) return Return(res, -1);  // no such object: nothing to set
  if (!IsNull(Argument(argc, args, 4))) SlotOf(made, instance::Width) = Argument(argc, args, 4);
  if (!IsNull(Argument(argc, args, 5))) SlotOf(made, instance::Height) = Argument(argc, args, 5);
  SlotOf(made, instance::Parent) = Argument(argc, args, 1);
  return Return(res, static_cast<double>(made.id));
}

// (image, sprite, size or NULL): the sprite's longer side becomes size
// pixels and its top-left corner lands on the parent's corner. A sprite
// without pixels leaves the scale and the offsets as they are.
CVX_SCRIPT(setImageThumb) {
  Tgt image = Argument(argc, args, 0);
  Local sprite = Argument(argc, args, 1);
  double size = Num(Argument(argc, args, 2));
  if (IsNull(Argument(argc, args, 2)))
    size = std::min(Num(SlotOf(image, instance::Width)), Num(SlotOf(image, instance::Height)));
  const double side = std::max(Num(Builtin(self, other, vxf_sprite_get_width, sprite)),
                               Num(Builtin(self, other, vxf_sprite_get_height, sprite)));
  SlotOf(image, instance::Sprite) = sprite;
  if (side != 0) {
    const double scale = size / side;
    VarOf(image, vxv_image_xscale) = scale;
    VarOf(image, vxv_image_yscale) = scale;
    SlotOf(image, instance::PosX) = Num(Builtin(self, other, vxf_sprite_get_xoffset, sprite)) * scale;
    SlotOf(image, instance::PosY) = Num(Builtin(self, other, vxf_sprite_get_yoffset, sprite)) * scale;
  }
  if (!Truth(Builtin(self, other, vxf_sprite_exists, sprite))) {
    // As show_error with abort false: reported, and the game goes on.
    Local text = Add("Invalid Sprite :", Str(sprite));
    Code_Error_Report(text.Value().str ? text.Value().str : "", false);
  }
  return res;
}

// (parent): the ids of the widgets whose Parent is parent; [-4] for none.
CVX_SCRIPT(getChildElements) {
  Local parent = Argument(argc, args, 0);
  Local list;
  Elem(list, 0) = noone;
  int32_t n = 0;
  for (With w(self, other, object::objUIElement); w; w.Next())
    if (Eq(Slot(*self, instance::Parent), parent)) Elem(list, n++) = Var(*self, vxv_id);
  return Return(res, std::move(list));
}

// The calling widget's direct children, each announced and destroyed; each
// child's own destroy event takes its children first (depth-first).
CVX_SCRIPT(deleteChild) {
  for (With w(self, other, object::objUIElement); w; w.Next()) {
    if (!Eq(Slot(*self, instance::Parent), Var(*other, vxv_id))) continue;
    Call(cvx_Script_outputDebugMessage, self, other, "deleteChild");
    Destroy(self);
  }
  return res;
}
