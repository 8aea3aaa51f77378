// The parts list panel (objPartsList): one row per part of the edited rig,
// built by createPartsInfoButton, kept in step with the part every step and
// writing edits back to the part holder and the part instance; its add
// button and the Up and Down keys that move the selected part (its rows'
// text boxes settled into their parts first).
#include "Files/Files_Rig.h"
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;
using namespace rigeditor;

// createPartsInfoButton(parent), as the panel: a row under parent at the
// offset of the next row of PartInfoButton (the caller appends it).
CVX_SCRIPT(createPartsInfoButton) {
  CObjInstance* panel = *self;
  const double parent = Num(Argument(argc, args, 0));
  const double n = ListSize(self, other, Slot(panel, instance::PartInfoButton));
  const double row = Make(self, other, object::objButton, parent, 0, 56 * n + 20, Num(Slot(panel, instance::Width)), 52);
  double cursor = 2;
  const double del = Make(self, other, object::objButton, row, 222, cursor, 12, 12);
  SlotOf(row, instance::DeleteButton) = del;
  SlotOf(row, instance::DeleteLabel) = widgets::CreateLabel(self, other, del, 3, 1, "x");
  const double frame = Make(self, other, object::objButton, row, 2, cursor, 48, 48);
  SlotOf(row, instance::ImageButton) = frame;
  SlotOf(row, instance::Image) = Make(self, other, object::objImage, frame, 0, 0);
  SlotOf(row, instance::NumberLabel) = widgets::CreateLabel(self, other, row, 55, cursor, "No. --");
  widgets::CreateLabel(self, other, row, 100, cursor, "相対レート:");
  SlotOf(row, instance::OffsetRateBox) = Make(self, other, object::objInputBox, row, 160, cursor, 50);
  widgets::SetRange(Num(SlotOf(row, instance::OffsetRateBox)), files::kOffsetRateRange.lo, files::kOffsetRateRange.hi);
  cursor += 16;
  widgets::CreateLabel(self, other, row, 55, cursor, "親No. :");
  SlotOf(row, instance::ParentNumBox) = Make(self, other, object::objInputBox, row, 100, cursor, 20);
  widgets::CreateLabel(self, other, row, 130, cursor, "表示:");
  SlotOf(row, instance::IsVisibleBox) = Make(self, other, object::objCheckBox, row, 160, cursor);
  widgets::CreateLabel(self, other, row, 178, cursor, "スケール:");
  SlotOf(row, instance::IsApplyParentScaleBox) = Make(self, other, object::objCheckBox, row, 220, cursor);
  cursor += 16;
  widgets::CreateLabel(self, other, row, 55, cursor, "画像No. :");
  SlotOf(row, instance::SpriteNumBox) = Make(self, other, object::objInputBox, row, 100, cursor, 20);
  widgets::CreateLabel(self, other, row, 130, cursor, "素体:");
  SlotOf(row, instance::IsBaseDollBox) = Make(self, other, object::objCheckBox, row, 160, cursor);
  return Return(res, row);
}

CVX_EVENT(objPartsList, Create, 0) {
  Slot(*self, instance::PreSelectedPart) = -1;
  ListPanelCreate(self, other, instance::PartsAddButton, instance::PartInfoButton);
}

// User event 14: one row per part of the edited rig.
CVX_EVENT(objPartsList, Other, 24) {
  CObjInstance* me = *self;
  CObjInstance* data = EditedData(Editor(self, other));
  if (!data) return;
  const double n = ListSize(self, other, Slot(data, instance::PartsList));
  for (double i = 0; i < n; ++i) {
    Local row = Call(cvx_Script_createPartsInfoButton, self, other, static_cast<double>(me->id));
    Builtin(self, other, vxf_ds_list_add, Local(Slot(me, instance::PartInfoButton)), row);
  }
}

// User event 15: every row (with its widgets) destroyed.
CVX_EVENT(objPartsList, Other, 25) { ListPanelRelease(self, other, instance::PartInfoButton); }

namespace {

// A tick box's click, seen in the step after the press, before the box
// toggles itself; the state it toggles to.
bool TickClicked(Tgt box) { return Num(SlotOf(box, instance::isClicked)) >= 1; }
double TickedByClick(Tgt box) { return Gt(SlotOf(box, instance::Value), 0.5) ? 0 : 1; }

// The text of a row's parent box taken as part i's parent: as the part
// list's look-up takes it (0.6 is part 1), and stored so; a part number that
// names no part (a negative one stands for none) or one that closes a cycle
// is refused. "--" changes nothing.
void CommitParent(CObjInstance** self, CObjInstance** other, CObjInstance* doll, CObjInstance* data, double i,
                  CObjInstance* holder, CObjInstance* part, Tgt box) {
  if (Eq(SlotOf(box, instance::Value), "--")) return;
  const double v = ParentIndex(Num(Builtin(self, other, vxf_real, Local(SlotOf(box, instance::Value)))));
  if (v >= ListSize(self, other, Slot(data, instance::PartsList))) {
    files::ShowMessage(self, other, "親No.の指定に該当するパーツがないため、変更しませんでした。");
  } else if (ParentKeepsTree(self, other, data, i, v)) {
    Slot(holder, instance::Parent) = v;
    Slot(part, instance::Parent) = v;
    RebuildProcessOrder(self, other, doll);
  } else {
    files::ShowMessage(self, other, "親No.の指定が親子関係を循環させるため、変更しませんでした。");
  }
}

// The text of a row's image box taken as the part's image: only a position
// of the image list. "--" changes nothing.
void CommitImage(CObjInstance** self, CObjInstance** other, CObjInstance* data, CObjInstance* holder, CObjInstance* part,
                 Tgt box) {
  if (Eq(SlotOf(box, instance::Value), "--")) return;
  Local sprites = Slot(data, instance::SpriteData);
  const double k = Num(Builtin(self, other, vxf_real, Local(SlotOf(box, instance::Value))));
  if (k >= 0 && k < ListSize(self, other, sprites)) {
    Local sprite = ListAt(self, other, sprites, k);
    Slot(holder, instance::Sprite) = sprite;
    Slot(part, instance::Sprite) = sprite;
  } else {
    files::ShowMessage(self, other, "画像No.の指定に該当する画像がないため、変更しませんでした。");
  }
}

// The relative rate typed in a focused box, written into the part and its
// holder; the box shows the holder's rate while it has no focus.
void BindRate(CObjInstance** self, CObjInstance** other, CObjInstance* holder, CObjInstance* part, Tgt box) {
  double rate;
  if (widgets::BindNumberBox(self, other, box.id, Num(Slot(holder, instance::ParentOffsetRate)), 4, &rate)) {
    Slot(part, instance::ParentOffsetRate) = rate;
    Slot(holder, instance::ParentOffsetRate) = rate;
  }
}

// Row i kept in step with part i; edits go to the holder and the part.
// Gives the group visibility a Shift-click on the visibility box asks for.
void RowPass(CObjInstance** self, CObjInstance** other, CObjInstance* panel, CObjInstance* editor, double* groupVisible,
             Local* groupBody) {
  CObjInstance* doll = EditedRig(editor);
  CObjInstance* data = EditedData(editor);
  if (!doll || !data) return;
  Local rows = Slot(panel, instance::PartInfoButton);
  Local parts = Slot(doll, instance::PartsList);
  for (double i = 0; i < ListSize(self, other, parts) && i < ListSize(self, other, rows); ++i) {
    CObjInstance* part = Live(ListAt(self, other, parts, i));
    CObjInstance* holder = PartHolder(self, other, data, i);
    Tgt row = ListAt(self, other, rows, i);
    if (!part || !holder) continue;
    // Thumbnail; sprNULL for a part without an image.
    const double s = Num(Slot(holder, instance::Sprite));
    Call(cvx_Script_setImageThumb, self, other, Local(SlotOf(row, instance::Image)), s >= 0 ? s : 0, 48);
    // A click on the row selects its part.
    if (Gt(SlotOf(row, instance::isClicked), 0.5)) {
      Elem(Slot(editor, instance::EditPartNum), Num(Slot(editor, instance::EditTargetIndex))) = i;
      for (With d(self, other, static_cast<double>(data->id)); d; d.Next()) Call(cvx_Script_outputDebugMessage, self, other, i);
    }
    SlotOf(Tgt(SlotOf(row, instance::NumberLabel)), instance::Text) = Add(Literal("No. "), Str(i));
    // Parent number: a committed number.
    Tgt box = SlotOf(row, instance::ParentNumBox);
    if (Gt(SlotOf(box, instance::Decide), 0.5)) CommitParent(self, other, doll, data, i, holder, part, box);
    if (!Gt(SlotOf(box, instance::isFocus), 0.5))
      SlotOf(box, instance::Value) = Lt(Slot(holder, instance::Parent), 0) ? Local("--") : Str(Slot(holder, instance::Parent));
    // Image number: a committed position of the image list.
    Local sprites = Slot(data, instance::SpriteData);
    box = SlotOf(row, instance::SpriteNumBox);
    if (Gt(SlotOf(box, instance::Decide), 0.5)) CommitImage(self, other, data, holder, part, box);
    if (!Gt(SlotOf(box, instance::isFocus), 0.5)) {
      const double k = Num(Builtin(self, other, vxf_ds_list_find_index, sprites, Local(Slot(holder, instance::Sprite))));
      SlotOf(box, instance::Value) = k < 0 ? Local("--") : Str(k);
    }
    // Base body, relative rate, apply-parent-scale, visibility. A tick box
    // writes its part only in the step its own click is seen, with the state
    // the click gives it (the box toggles later in this step); otherwise it
    // shows its part's flag. A box that kept the focus would write into
    // whatever part a reorder brings into its row.
    box = SlotOf(row, instance::IsBaseDollBox);
    if (TickClicked(box)) Slot(holder, instance::IsBaseDoll) = TickedByClick(box);
    else SlotOf(box, instance::Value) = Slot(holder, instance::IsBaseDoll);
    BindRate(self, other, holder, part, Tgt(SlotOf(row, instance::OffsetRateBox)));
    box = SlotOf(row, instance::IsApplyParentScaleBox);
    if (TickClicked(box)) {
      Slot(part, instance::IsApplyParentScale) = TickedByClick(box);
      Slot(holder, instance::IsApplyParentScale) = TickedByClick(box);
    } else {
      SlotOf(box, instance::Value) = Slot(holder, instance::IsApplyParentScale);
    }
    box = SlotOf(row, instance::IsVisibleBox);
    if (TickClicked(box)) Var(part, vxv_visible) = TickedByClick(box);
    else SlotOf(box, instance::Value) = Var(part, vxv_visible);
    if (Num(SlotOf(box, instance::isClicked)) >= 1 && Held(self, other, vxc_vk_shift)) {
      *groupVisible = TickedByClick(box);
      *groupBody = SlotOf(Tgt(SlotOf(row, instance::IsBaseDollBox)), instance::Value);
    }
    // The delete mark: a click turns it red, another white again.
    Tgt del = SlotOf(row, instance::DeleteButton);
    if (Gt(SlotOf(del, instance::isClicked), 0.5))
      SlotOf(del, instance::BorderColor) = Eq(SlotOf(del, instance::BorderColor), vxc_c_white) ? vxc_c_red : vxc_c_white;
  }
}

}  // namespace

CVX_EVENT(objPartsList, Step, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  CObjInstance* editor = Editor(self, other);
  // The add button: a part, its row and its root; the process order again.
  // A part more than the rig files hold is refused (a save could not keep it).
  CObjInstance* edited = EditedData(editor);
  const double rowsBefore = ListSize(self, other, Slot(me, instance::PartInfoButton));
  const bool full = edited && ListSize(self, other, Slot(edited, instance::PartsList)) >= files::kMostParts;
  if (Gt(SlotOf(Tgt(Slot(me, instance::PartsAddButton)), instance::isClicked), 0.5) && editor && full) {
    files::ShowMessage(self, other, "パーツは255個までのため、追加しませんでした。");
  } else if (Gt(SlotOf(Tgt(Slot(me, instance::PartsAddButton)), instance::isClicked), 0.5) && editor) {
    Local result = Call(cvx_Script_addParts, self, other, Local(Slot(editor, instance::EditTarget)));
    if (Gt(ElemOr(result, 0, -1), 0.5)) {
      Local row = Call(cvx_Script_createPartsInfoButton, self, other, static_cast<double>(me->id));
      Builtin(self, other, vxf_ds_list_add, Local(Slot(me, instance::PartInfoButton)), row);
      SlotOf(Tgt(ElemOr(result, 0, -1)), instance::Root) = Slot(editor, instance::EditTarget);
    }
    RebuildProcessOrder(self, other, EditedRig(editor));
  }
  double groupVisible = -1;
  Local groupBody = 0;
  if (editor) RowPass(self, other, me, editor, &groupVisible, &groupBody);
  if (groupVisible != -1) {
    CObjInstance* doll = EditedRig(editor);
    CObjInstance* data = EditedData(editor);
    for (double j = 0; doll && data && j < ListSize(self, other, Slot(doll, instance::PartsList)); ++j) {
      CObjInstance* holder = PartHolder(self, other, data, j);
      CObjInstance* part = Live(ListAt(self, other, Slot(doll, instance::PartsList), j));
      if (holder && part && Eq(Slot(holder, instance::IsBaseDoll), groupBody)) Var(part, vxv_visible) = groupVisible;
    }
  }
  // Layout: rows 10 narrower than the panel, the window around the rows.
  Local rows = Slot(me, instance::PartInfoButton);
  const double n = ListSize(self, other, rows);
  for (double i = 0; i < n; ++i) SlotOf(Tgt(ListAt(self, other, rows, i)), instance::Width) = Num(Slot(me, instance::Width)) - 10;
  SlotOf(Tgt(Slot(me, instance::Parent)), instance::Height) = n * 56 + 20 + 48;
  // The row of a part just selected (Z, X, Up, Down, a click) or just added
  // is brought onto the screen.
  const double selected =
      editor ? Num(ElemOr(Slot(editor, instance::EditPartNum), Num(Slot(editor, instance::EditTargetIndex)), -1)) : -1;
  ListPanelFollow(self, other, instance::PartInfoButton, rowsBefore, selected, instance::PreSelectedPart);
}

namespace {

// Before a reorder: what the rows' text boxes hold goes into the parts they
// show now, and the boxes lose the focus without a commit of their own. A
// box that kept the focus through the move would show the part moved into
// its row, and its typed text (written while typed, or committed by Enter
// or by the focus leaving) would land there; a parent number is taken in
// the numbering it was typed in, which the move then renumbers.
void SettleRows(CObjInstance** self, CObjInstance** other, CObjInstance* panel, CObjInstance* editor) {
  CObjInstance* doll = EditedRig(editor);
  CObjInstance* data = EditedData(editor);
  if (!doll || !data) return;
  Local rows = Slot(panel, instance::PartInfoButton);
  Local parts = Slot(doll, instance::PartsList);
  for (double i = 0; i < ListSize(self, other, parts) && i < ListSize(self, other, rows); ++i) {
    CObjInstance* part = Live(ListAt(self, other, parts, i));
    CObjInstance* holder = PartHolder(self, other, data, i);
    CObjInstance* row = Live(ListAt(self, other, rows, i));
    if (!part || !holder || !row) continue;
    for (int32_t field : {instance::ParentNumBox, instance::SpriteNumBox, instance::OffsetRateBox}) {
      CObjInstance* box = Live(Slot(row, field));
      if (!box) continue;
      const bool focus = Gt(Slot(box, instance::isFocus), 0.5);
      // A commit not yet taken, or an edit not yet committed (Enter's text
      // is not committed again, as the box itself does not).
      const bool commit = Gt(Slot(box, instance::Decide), 0.5) ||
                          (focus && Truth(Slot(box, instance::Edited)) && !Truth(Slot(box, instance::Committed)));
      if (!focus && !commit) continue;
      if (field == instance::OffsetRateBox) {
        if (focus) BindRate(self, other, holder, part, Tgt(box->id));
      } else if (commit) {
        if (field == instance::ParentNumBox) CommitParent(self, other, doll, data, i, holder, part, Tgt(box->id));
        else CommitImage(self, other, data, holder, part, Tgt(box->id));
      }
      Slot(box, instance::isFocus) = 0;
      Slot(box, instance::preFocus) = 0;  // its end step would commit the focus leaving
      Slot(box, instance::Decide) = 0;
    }
  }
}

void MoveSelectedPart(CObjInstance** self, CObjInstance** other, double down) {
  CObjInstance* editor = Editor(self, other);
  if (!editor) return;
  const double i = Num(Slot(editor, instance::EditTargetIndex));
  const double k = Num(ElemOr(Slot(editor, instance::EditPartNum), i, -1));
  if (k < 0) return;
  const double target = k + (down > 0.5 ? 1 : -1);
  // Only a move that happens settles the boxes (replacePartsList's bounds).
  CObjInstance* data = EditedData(editor);
  const double count = data ? Num(Slot(data, instance::PartsNum)) : 0;
  if (k <= count - 1 && target >= 0 && target <= count - 1) SettleRows(self, other, *self, editor);
  if (Gt(Call(cvx_Script_replacePartsList, self, other, k, down), 0.5)) Elem(Slot(editor, instance::EditPartNum), i) = target;
}

}  // namespace

CVX_EVENT(objPartsList, KeyPress, 38) { MoveSelectedPart(self, other, 0); }
CVX_EVENT(objPartsList, KeyPress, 40) { MoveSelectedPart(self, other, 1); }
