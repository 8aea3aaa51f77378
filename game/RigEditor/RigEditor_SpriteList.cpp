// The image list panel (objDollSpriteList): one row per image of the edited
// rig, built by createSpriteInfoButton; the add button loads a picture from
// under the rig's folder, and the origin boxes move an image's origin. The
// row of the selected part's image is kept within reach on the screen.
#include "Files/Files_Common.h"
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;
using namespace rigeditor;

namespace {

// A row for an image, its thumbnail fitted and its file name shown.
void AddRow(CObjInstance** self, CObjInstance** other, CObjInstance* panel, const Local& sprite, const Local& name) {
  Local row = Call(cvx_Script_createSpriteInfoButton, self, other, Local(Slot(panel, instance::SpriteInfoButton)),
                   static_cast<double>(panel->id));
  Tgt r = row;
  Call(cvx_Script_setImageThumb, self, other, Local(SlotOf(r, instance::Image)), sprite, 48);
  SlotOf(Tgt(SlotOf(r, instance::FileNameLabel)), instance::Text) = name;
}

}  // namespace

// createSpriteInfoButton(rows, parent), as the panel: a row appended to rows.
CVX_SCRIPT(createSpriteInfoButton) {
  CObjInstance* panel = *self;
  Local rows = Argument(argc, args, 0);
  const double parent = Num(Argument(argc, args, 1));
  const double n = ListSize(self, other, rows);
  const double row = Make(self, other, object::objButton, parent, 0, 56 * n + 20, Num(Slot(panel, instance::Width)), 52);
  const double frame = Make(self, other, object::objButton, row, 2, 2, 48, 48);
  SlotOf(row, instance::ImageButton) = frame;
  const double image = Make(self, other, object::objImage, frame, 0, 0);
  SlotOf(row, instance::Image) = image;
  const double centre = Make(self, other, object::objImage, image, 0, 0);
  SlotOf(centre, instance::Sprite) = sprite::sprRotateCenter;
  SlotOf(row, instance::ImageCenter) = centre;
  double cursor = 2;
  SlotOf(row, instance::NumberLabel) = widgets::CreateLabel(self, other, row, 55, cursor, "No. --");
  SlotOf(row, instance::FileNameLabel) = widgets::CreateLabel(self, other, row, 96, cursor, "--");
  cursor += 16;
  widgets::CreateLabel(self, other, row, 55, cursor, "回転中心:");
  SlotOf(row, instance::RotateOrigXBox) = Make(self, other, object::objInputBox, row, 110, cursor, 32);
  SlotOf(row, instance::RotateOrigYBox) = Make(self, other, object::objInputBox, row, 150, cursor, 32);
  const double set = Make(self, other, object::objButton, row, 186, cursor, 60);
  SlotOf(set, instance::Value) = " クリック指定";
  SlotOf(row, instance::SetOriginButton) = set;
  cursor += 16;
  widgets::CreateLabel(self, other, row, 55, cursor, "コマ数:");
  SlotOf(row, instance::SpriteIndexBox) = Make(self, other, object::objInputBox, row, 110, cursor, 32);
  Builtin(self, other, vxf_ds_list_add, rows, row);
  return Return(res, row);
}

CVX_EVENT(objDollSpriteList, Create, 0) {
  Slot(*self, instance::PreSelectedImage) = -1;
  ListPanelCreate(self, other, instance::SpriteAddButton, instance::SpriteInfoButton);
  Var(*self, vxv_x) = 0;  // until the first layout
  Var(*self, vxv_y) = 0;
}

// User event 14: one row per image of the edited rig.
CVX_EVENT(objDollSpriteList, Other, 24) {
  CObjInstance* me = *self;
  CObjInstance* data = EditedData(Editor(self, other));
  if (!data) return;
  for (double i = 0; i < ListSize(self, other, Slot(data, instance::SpriteData)); ++i)
    AddRow(self, other, me, ListAt(self, other, Slot(data, instance::SpriteData), i),
           ListAt(self, other, Slot(data, instance::SpriteFileNameData), i));
}

// User event 15: every row destroyed.
CVX_EVENT(objDollSpriteList, Other, 25) { ListPanelRelease(self, other, instance::SpriteInfoButton); }

namespace {

// The add button: a PNG from under the rig's folder joins the image lists.
void AddImage(CObjInstance** self, CObjInstance** other, CObjInstance* panel, CObjInstance* data) {
  Local path = Builtin(self, other, vxf_get_open_filename, "Sprite Image|*.png", "");
  if (Eq(path, "")) return;
  path = Builtin(self, other, vxf_string_replace_all, path, "\\", "/");
  Local rel = "";
  for (With d(self, other, static_cast<double>(data->id)); d; d.Next()) {
    Call(cvx_Script_outputDebugMessage, self, other, path);
    Call(cvx_Script_outputDebugMessage, self, other, Local(Slot(*self, instance::DollDirectory)));
    // Below the rig's folder ("Hero2/x.png" is not below "Hero", nor is
    // "Hero/../x.png"), stored with its leading "/", as the image list's
    // reader takes it, and with the scrambled file's ending: the save
    // scrambles the PNG into it and a game without the PNG reads that.
    const std::string below = files::BelowFolder(files::Text(path), files::Text(Slot(*self, instance::DollDirectory)));
    if (files::NameInside(below, false))
      rel = Builtin(self, other, vxf_filename_change_ext, Local(("/" + below).c_str()), ".spr");
  }
  if (Eq(rel, "")) {
    files::ShowMessage(self, other, "chrbase.datのあるディレクトリ以下から選択してください。");
    return;
  }
  Local sprite = Builtin(self, other, vxf_sprite_add, path, 1, 1, 0, 0, 0);
  Builtin(self, other, vxf_ds_list_add, Local(Slot(data, instance::SpriteData)), sprite);
  Builtin(self, other, vxf_ds_list_add, Local(Slot(data, instance::SpriteFileNameData)), rel);
  AddRow(self, other, panel, sprite, rel);
}

// One origin box: a committed number moves the origin (x or y), the box
// shows the origin while it has no focus.
void OriginBox(CObjInstance** self, CObjInstance** other, Tgt box, const Local& sprite, const Local& image, bool xAxis) {
  if (Gt(SlotOf(box, instance::Decide), 0.5) && !Eq(SlotOf(box, instance::Value), "--") && Gt(sprite, 0.5)) {
    const double v = Num(Builtin(self, other, vxf_real, Local(SlotOf(box, instance::Value))));
    const double ox = xAxis ? v : Num(Builtin(self, other, vxf_sprite_get_xoffset, sprite));
    const double oy = xAxis ? Num(Builtin(self, other, vxf_sprite_get_yoffset, sprite)) : v;
    Builtin(self, other, vxf_sprite_set_offset, sprite, ox, oy);
    Call(cvx_Script_setImageThumb, self, other, image, sprite, 48);
  }
  if (!Gt(SlotOf(box, instance::isFocus), 0.5))
    SlotOf(box, instance::Value) =
        Gt(sprite, 0.5) ? Str(Builtin(self, other, xAxis ? vxf_sprite_get_xoffset : vxf_sprite_get_yoffset, sprite)) : Local("--");
}

}  // namespace

CVX_EVENT(objDollSpriteList, Step, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  CObjInstance* editor = Editor(self, other);
  CObjInstance* data = EditedData(editor);
  const double rowsBefore = ListSize(self, other, Slot(me, instance::SpriteInfoButton));
  if (data && Gt(SlotOf(Tgt(Slot(me, instance::SpriteAddButton)), instance::isClicked), 0.5)) AddImage(self, other, me, data);
  Local rows = Slot(me, instance::SpriteInfoButton);
  if (data) {
    Local sprites = Slot(data, instance::SpriteData);
    for (double i = 0; i < ListSize(self, other, sprites) && i < ListSize(self, other, rows); ++i) {
      Local sprite = ListAt(self, other, sprites, i);
      Tgt row = ListAt(self, other, rows, i);
      Local image = SlotOf(row, instance::Image);
      SlotOf(Tgt(SlotOf(row, instance::NumberLabel)), instance::Text) = Add(Literal("No. "), Str(i));
      OriginBox(self, other, Tgt(SlotOf(row, instance::RotateOrigXBox)), sprite, image, true);
      OriginBox(self, other, Tgt(SlotOf(row, instance::RotateOrigYBox)), sprite, image, false);
      Tgt frames = SlotOf(row, instance::SpriteIndexBox);
      if (!Gt(SlotOf(frames, instance::isFocus), 0.5))
        SlotOf(frames, instance::Value) = Gt(sprite, 0.5) ? Str(Builtin(self, other, vxf_sprite_get_number, sprite)) : Local("--");
    }
  }
  const double n = ListSize(self, other, rows);
  for (double i = 0; i < n; ++i) SlotOf(Tgt(ListAt(self, other, rows, i)), instance::Width) = Num(Slot(me, instance::Width)) - 10;
  SlotOf(Tgt(Slot(me, instance::Parent)), instance::Height) = n * 56 + 68;
  // The row of an image just added, or of the image the selected part draws
  // when that changes (another part selected, another image given to it),
  // is brought onto the screen.
  double selected = -1;
  if (data) {
    const double part = Num(ElemOr(Slot(editor, instance::EditPartNum), Num(Slot(editor, instance::EditTargetIndex)), -1));
    if (CObjInstance* holder = part >= 0 ? PartHolder(self, other, data, part) : nullptr)
      selected = Num(Builtin(self, other, vxf_ds_list_find_index, Local(Slot(data, instance::SpriteData)),
                             Local(Slot(holder, instance::Sprite))));
  }
  ListPanelFollow(self, other, instance::SpriteInfoButton, rowsBefore, selected, instance::PreSelectedImage);
}
