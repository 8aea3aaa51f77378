// The part commands of the rig editor: adding a part at the end of a rig's
// part order and moving a part one place up or down with every parent link
// kept.
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;
using namespace rigeditor;

// addParts(rig): [new part instance, new part holder], [-4, -4] for a rig
// without data, undefined when the argument names no instance.
CVX_SCRIPT(addParts) {
  Local result;
  for (With r(self, other, Argument(argc, args, 0)); r; r.Next()) {
    CObjInstance* doll = *self;
    Elem(result, 0) = noone;
    Elem(result, 1) = noone;
    if (!Exists(self, other, Slot(doll, instance::Data))) return Return(res, std::move(result));
    const double part = Create(Num(Var(doll, vxv_x)), Num(Var(doll, vxv_y)), object::objParts);
    Builtin(self, other, vxf_ds_list_add, Local(Slot(doll, instance::PartsList)), part);
    Elem(result, 0) = part;
    for (With d(self, other, Slot(doll, instance::Data)); d; d.Next()) {
      CObjInstance* data = *self;
      const double holder = Create(Num(Var(data, vxv_x)), Num(Var(data, vxv_y)), object::objDollData);
      for (With h(self, other, holder); h; h.Next()) Call(cvx_Script_setDefPartDataValue, self, other);
      Builtin(self, other, vxf_ds_list_add, Local(Slot(data, instance::PartsList)), holder);
      Elem(result, 1) = holder;
      const double n = ListSize(self, other, Slot(data, instance::PartsList));
      for (double m = 0; m < Num(Builtin(self, other, vxf_array_height_2d, Local(Slot(data, instance::mot_step)))); ++m)
        for (double k = 0; k < Num(Builtin(self, other, vxf_array_length_2d, Local(Slot(data, instance::mot_step)), m)); ++k)
          for (With h(self, other, holder); h; h.Next()) Call(cvx_Script_setDefPartMotionDataValue, self, other, m, k, n);
      Slot(data, instance::PartsNum) = ListSize(self, other, Slot(data, instance::PartsList));
    }
  }
  return Return(res, std::move(result));
}

namespace {

void TraceAs(CObjInstance** self, CObjInstance** other, CObjInstance* as, const Local& text) {
  CObjInstance* s = as;
  CObjInstance* o = *self;
  (void)other;
  Call(cvx_Script_outputDebugMessage, &s, &o, text);
}

// The parent of each part instance refreshed from the holder at its place.
void RelinkParts(CObjInstance** self, CObjInstance** other, CObjInstance* doll, CObjInstance* data) {
  Local parts = Slot(doll, instance::PartsList);
  for (double i = 0; i < ListSize(self, other, parts); ++i) {
    CObjInstance* p = Live(ListAt(self, other, parts, i));
    if (!p) continue;
    TraceAs(self, other, doll, Add(Add(Add(Literal("["), Str(i)), "]"), Str(Slot(p, instance::Parent))));
    CObjInstance* holder = PartHolder(self, other, data, i);
    if (holder) Slot(p, instance::Parent) = Slot(holder, instance::Parent);
    TraceAs(self, other, doll, Add(Literal("->"), Str(Slot(p, instance::Parent))));
    Slot(p, instance::ParentInstance) = ListAt(self, other, parts, Num(Slot(p, instance::Parent)));
  }
}

}  // namespace

// replacePartsList(index, down): 1 when the part at index changed places with
// its neighbour (or the editor has no live rig), 0 when the move would leave
// the part order, the rig has no data or there is no editor.
CVX_SCRIPT(replacePartsList) {
  const double index = Num(Argument(argc, args, 0));
  const double step = Num(Argument(argc, args, 1)) > 0.5 ? 1 : -1;
  CObjInstance* editor = Editor(self, other);
  if (!editor) return Return(res, 0);
  CObjInstance* doll = EditedRig(editor);
  if (!doll) return Return(res, 1);
  CObjInstance* data = Live(Slot(doll, instance::Data));
  if (!data) return Return(res, 0);
  const double count = Num(Slot(data, instance::PartsNum));
  const double target = index + step;
  if (index < 0 || index > count - 1 || target < 0 || target > count - 1) return Return(res, 0);
  TraceAs(self, other, doll, Str(index));
  TraceAs(self, other, doll, Str(step));
  TraceAs(self, other, doll, Str(target));
  // The two part instances stay at their places and exchange the settings
  // that follow the holders: the image, the offset rate and the scale flag,
  // and the editor's visibility tick of the part.
  Local dollParts = Slot(doll, instance::PartsList);
  CObjInstance* a = Live(ListAt(self, other, dollParts, index));
  CObjInstance* b = Live(ListAt(self, other, dollParts, target));
  if (a && b) {
    for (int32_t field : {instance::Sprite, instance::ParentOffsetRate, instance::IsApplyParentScale}) {
      Local kept = Slot(a, field);
      Slot(a, field) = Slot(b, field);
      Slot(b, field) = kept;
    }
    Local visible = Var(a, vxv_visible);
    Var(a, vxv_visible) = Var(b, vxv_visible);
    Var(b, vxv_visible) = visible;
  }
  // The motion files number parts by position: the rig's save writes every
  // motion again.
  Slot(data, instance::PartOrderChanged) = 1;
  // The delete marks follow their parts: the rows stay, their marks change places.
  for (With w(self, other, object::objPartsList); w; w.Next()) {
    Local rows = Slot(*self, instance::PartInfoButton);
    CObjInstance* rowA = Live(ListAt(self, other, rows, index));
    CObjInstance* rowB = Live(ListAt(self, other, rows, target));
    CObjInstance* delA = rowA ? Live(Slot(rowA, instance::DeleteButton)) : nullptr;
    CObjInstance* delB = rowB ? Live(Slot(rowB, instance::DeleteButton)) : nullptr;
    if (!delA || !delB) continue;
    Local mark = Slot(delA, instance::BorderColor);
    Slot(delA, instance::BorderColor) = Slot(delB, instance::BorderColor);
    Slot(delB, instance::BorderColor) = mark;
  }
  // The children of either are renumbered before the holders change places.
  Local holders = Slot(data, instance::PartsList);
  Local childrenA = Builtin(self, other, vxf_ds_list_create), childrenB = Builtin(self, other, vxf_ds_list_create);
  const double dataId = data->id;
  Call(cvx_Script_getChildPartsIndex, self, other, childrenA, dataId, index, 0);
  Call(cvx_Script_getChildPartsIndex, self, other, childrenB, dataId, target, 0);
  for (double c = 0; c < ListSize(self, other, childrenA); ++c)
    if (CObjInstance* h = PartHolder(self, other, data, Num(ListAt(self, other, childrenA, c)))) Slot(h, instance::Parent) = target;
  for (double c = 0; c < ListSize(self, other, childrenB); ++c)
    if (CObjInstance* h = PartHolder(self, other, data, Num(ListAt(self, other, childrenB, c)))) Slot(h, instance::Parent) = index;
  Builtin(self, other, vxf_ds_list_destroy, childrenA);
  Builtin(self, other, vxf_ds_list_destroy, childrenB);
  Local dA = ListAt(self, other, holders, index), dB = ListAt(self, other, holders, target);
  Builtin(self, other, vxf_ds_list_replace, holders, target, dA);
  Builtin(self, other, vxf_ds_list_replace, holders, index, dB);
  RelinkParts(self, other, doll, data);
  RebuildProcessOrder(self, other, doll);
  Local order = Slot(doll, instance::ProcessOrderList);
  if (ListSize(self, other, order) != ListSize(self, other, dollParts)) {
    TraceAs(self, other, doll, Literal("---------[PartsList]----------"));
    for (double i = 0; i < ListSize(self, other, dollParts); ++i) TraceAs(self, other, doll, Str(ListAt(self, other, dollParts, i)));
    TraceAs(self, other, doll, Literal("----------[ProcessOrderList]----------"));
    for (double i = 0; i < ListSize(self, other, order); ++i) TraceAs(self, other, doll, Str(ListAt(self, other, order, i)));
    TraceAs(self, other, doll, Literal("--------------------"));
    Builtin(self, other, vxf_show_error, "failed create ProcessOrderList.", 1);
  }
  return Return(res, 1);
}
