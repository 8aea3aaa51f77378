// The image list panel: its controls and rows (create event) and its step:
// background thumbnails, the mode buttons, the file actions, the display
// check boxes, the selected image and its name, the row grid and Delete.
#include "StageEditor/StageEditor_ImageList.h"

using namespace cvx;
using namespace game;

namespace {

constexpr int kDeleteKey = 46;
// The pitch is the row button's width of 32 plus a gap of 3. The grid starts below the name box,
// which the create event puts at 72 with a height of 16.
constexpr double kPitch = 35, kGridTop = 96;

using widgets::CreateLabel;
using widgets::CreateUIElement;
double Button(CObjInstance** self, CObjInstance** other, double parent, double x, double y, double w,
              const char* caption) {
  return widgets::CreateCaptioned(self, other, object::objButton, parent, x, y, w, 16, caption);
}

// A row for a sprite, its thumbnail on the first frame.
double Row(CObjInstance** self, CObjInstance** other, CObjInstance* panel, double mode, const ScriptValue& sprite) {
  // The script both makes the button and appends it to the mode's row list, so rows must be made
  // in the order of the images: row i stands for image i wherever the step, the deletion and the
  // reload look one up.
  const double row =
      Num(Call(cvx_Script_createMapSpriteInfoButton, self, other, stageeditor::RowsOf(panel, mode), panel->id));
  const Local thumb = SlotOf(row, instance::Image);
  Call(cvx_Script_setImageThumb, self, other, thumb, sprite, 32);
  VarOf(Tgt(thumb), vxv_image_speed) = 0;
  return row;
}

bool Clicked(const ScriptValue& widget) { return Gt(SlotOf(Tgt(widget), instance::isClicked), 0.5); }

// A check box bound to an editor flag: the box writes the flag while it has
// the focus, and shows it otherwise.
void Toggle(CObjInstance* panel, int32_t box, int32_t flag) {
  // With the focus, the box's value is brought to exactly 0 or 1 before it reaches the flag.
  // Without it, the flag is copied back in each step, so a change made elsewhere shows up in the
  // box.
  const Tgt b = Slot(panel, box);
  if (Gt(SlotOf(b, instance::isFocus), 0.5)) {
    SlotOf(object::objMapEditor, flag) = Num(SlotOf(b, instance::Value)) > 0.5 ? 1 : 0;
  } else {
    SlotOf(b, instance::Value) = SlotOf(object::objMapEditor, flag);
  }
}

// Delete: the selected image of the mode shown goes with its row, its list
// entries and every element that uses it.
void DeleteImage(CObjInstance** self, CObjInstance** other, CObjInstance* panel, CObjInstance* data) {
  // One index serves the row list, the stage's image and name lists and the panel's own copies or
  // thumbnails. The same position is taken out of each of them, as a list left out would pair
  // every later row with the wrong image.
  const Local rows = stageeditor::RowsOf(panel, Num(Slot(panel, instance::Mode)));
  const double i = Num(Slot(panel, instance::SelectedIndex));
  // Written as a negated comparison so that a NaN index is refused too. After deleting the last of
  // three images the index is still 2 while the list holds 2, so another Delete stops here until a
  // row is picked. An empty list stops here as well.
  if (!(i >= 0) || i >= stageeditor::ListSize(self, other, rows)) return;
  // The selection may hold elements that are destroyed below, so it is emptied first, whatever the
  // answer to the question is.
  Builtin(self, other, vxf_ds_list_clear, SlotOf(object::objMapEditor, instance::SelectedObject));
  if (!Gt(Builtin(self, other, vxf_show_question, "削除しますか？（選択中の画像が設定されているオブジェクトは削除されます）"),
          0.5))
    return;
  // The button is looked up through the list, so it has to go before its entry does. Inside the
  // loop self is the row, not the panel.
  for (With r(self, other, Tgt(stageeditor::ListAt(self, other, rows, i))); r; r.Next()) Destroy(self);
  Builtin(self, other, vxf_ds_list_delete, rows, i);
  const double mode = Num(Slot(panel, instance::Mode));
  // An unknown mode must not get further, since ListsOf would answer with the collision lists and
  // the wrong image would be removed.
  if (data && stageeditor::KindOf(panel, mode) >= 0) {
    const stageeditor::ModeLists l = stageeditor::ListsOf(panel, mode);
    // Read before the entry is deleted: afterwards position i holds the next image, and the loops
    // below would destroy that one's elements.
    const Local image = stageeditor::ListAt(self, other, Slot(data, l.images), i);
    Builtin(self, other, vxf_ds_list_delete, Slot(data, l.images), i);
    Builtin(self, other, vxf_ds_list_delete, Slot(data, l.names), i);
    if (Eq(Slot(panel, instance::Mode), Slot(panel, instance::MASK_SPRITE))) {
      // Blocks are matched by their collision mask, tiles below by the sprite they draw. Placing
      // an element sets both to the same image.
      for (With b(self, other, object::objBlock); b; b.Next())
        if (Eq(Var(*self, vxv_mask_index), image)) Destroy(self);
    } else if (Eq(Slot(panel, instance::Mode), Slot(panel, instance::TILE_SPRITE))) {
      for (With t(self, other, object::objTile); t; t.Next())
        if (Eq(Var(*self, vxv_sprite_index), image)) Destroy(self);
      const Local masks = Slot(panel, instance::TileSpritePrecMaskList);
      // The precise copy belongs to the panel, so its sprite is freed here, before the entry
      // holding its handle is dropped.
      const Local copy = stageeditor::ListAt(self, other, masks, i);
      if (Truth(Builtin(self, other, vxf_sprite_exists, copy))) Builtin(self, other, vxf_sprite_delete, copy);
      Builtin(self, other, vxf_ds_list_delete, masks, i);
    } else {
      // Keeps the thumbnails level with the stage's background list, because the step reads both
      // at the same position.
      Builtin(self, other, vxf_ds_list_delete, Slot(panel, instance::BackgroundAsSpriteList), i);
    }
  }
  // Makes ReloadImages ask for a save first; a reload from the old list files would bring the
  // deleted image back.
  Slot(panel, instance::IsChangeImageList) = 1;
}

}  // namespace

// The result is the slot id of the matching constant, not the mode number. With the values set by
// the create event, mode 1 gives instance::TILE_SPRITE and mode 3 gives -1.
int32_t stageeditor::KindOf(CObjInstance* panel, double mode) {
  for (int32_t kind : {instance::MASK_SPRITE, instance::TILE_SPRITE, instance::BACK_SPRITE})
    if (Eq(Local(mode), Slot(panel, kind))) return kind;
  return -1;
}

// Returns slot ids to be read from the stage data, not the lists themselves. Because an unknown
// mode falls through to the collision lists, a caller with an unchecked mode asks KindOf first.
stageeditor::ModeLists stageeditor::ListsOf(CObjInstance* panel, double mode) {
  const int32_t kind = KindOf(panel, mode);
  if (kind == instance::TILE_SPRITE) return {instance::TileSpriteData, instance::TileSpriteFileNameData};
  if (kind == instance::BACK_SPRITE) return {instance::BackSpriteData, instance::BackSpriteFileNameData};
  return {instance::MaskSpriteData, instance::MaskSpriteFileNameData};
}

void stageeditor::AddPreciseMask(CObjInstance** self, CObjInstance** other, CObjInstance* panel,
                                 const ScriptValue& image) {
  // The duplicate lets the picking shape be changed while the tile's own sprite keeps its
  // collision mask. The copy is appended, so calls must follow the order of TileSpriteData.
  const Local copy = Builtin(self, other, vxf_sprite_duplicate, image);
  Builtin(self, other, vxf_ds_list_add, Slot(panel, instance::TileSpritePrecMaskList), copy);
  // The zeros ask for one mask shared by all frames, an automatic bounding box, the precise kind
  // and no tolerance.
  Builtin(self, other, vxf_sprite_collision_mask, copy, 0, 0, 0, 0, 0, 0, 0, 0);
}

void stageeditor::RebuildPreciseMasks(CObjInstance** self, CObjInstance** other, CObjInstance* panel,
                                      CObjInstance* data) {
  // The old copies are deleted while the list still holds their handles, then the list is cleared
  // and refilled in image order. Entries whose sprite no longer exists are skipped. The data
  // pointer must not be null.
  const Local masks = Slot(panel, instance::TileSpritePrecMaskList);
  for (double i = 0; i < ListSize(self, other, masks); ++i) {
    const Local copy = ListAt(self, other, masks, i);
    if (Truth(Builtin(self, other, vxf_sprite_exists, copy))) Builtin(self, other, vxf_sprite_delete, copy);
  }
  Builtin(self, other, vxf_ds_list_clear, masks);
  const Local images = Slot(data, instance::TileSpriteData);
  for (double i = 0; i < ListSize(self, other, images); ++i) AddPreciseMask(self, other, panel, ListAt(self, other, images, i));
}

CObjInstance* stageeditor::EditedStage(CObjInstance** self, CObjInstance** other) {
  CObjInstance* data = nullptr;
  // Inside the loop self is the editor, so EditTarget is read from it and not from the panel. The
  // search ends at the first editor whose target is alive.
  for (With e(self, other, object::objMapEditor); e && !data; e.Next()) data = Live(Slot(*self, instance::EditTarget));
  return data;
}

Local stageeditor::RowsOf(CObjInstance* panel, double mode) {
  const ScriptValue& rows = Slot(panel, instance::SpriteInfoButton);
  // A missing array, a negative or NaN mode and a mode past the end all give -1 in place of a
  // list. The call needs a self and an other, and the panel stands in for both.
  if (rows.Kind() != VALUE_ARRAY || !(mode >= 0) || mode >= Num(Builtin(&panel, &panel, vxf_array_length_1d, rows)))
    return Local(-1.0);
  // A fractional mode is cut down to an index: with three lists, 2.5 passes the check above and
  // reads list 2.
  return Read(rows, std::trunc(mode));
}

CVX_EVENT(objMapSpriteList, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  const double id = me->id;
  Slot(me, instance::Width) = 0;
  Slot(me, instance::Height) = 0;
  Slot(me, instance::IsChangeImageList) = 0;
  const double add = Create(0, 0, object::objButton);
  SlotOf(add, instance::Parent) = id;
  SlotOf(add, instance::Width) = 32;
  SlotOf(add, instance::Value) = " 追加";
  Slot(me, instance::SpriteAddButton) = add;
  // These numbers are also the indexes into ModeSelectButton and SpriteInfoButton, so they have to
  // run from 0 without gaps. KindOf compares against these slots, which is why they are set before
  // any row is made.
  Slot(me, instance::MASK_SPRITE) = 0;
  Slot(me, instance::TILE_SPRITE) = 1;
  Slot(me, instance::BACK_SPRITE) = 2;
  Slot(me, instance::MODE_NUM) = 3;
  Slot(me, instance::Mode) = Slot(me, instance::MASK_SPRITE);
  static const char* const kModes[] = {"　衝突", "　タイル", "　背景"};
  // The buttons stand at 48, 80 and 112, each 28 wide with a gap of 4, so the last ends at 140,
  // short of the controls that start at 148.
  for (int m = 0; m < 3; ++m)
    Elem(Slot(me, instance::ModeSelectButton), m) = CreateUIElement(self, other, object::objButton, id, 48 + 32 * m, 0, 28, 16);
  for (int m = 0; m < 3; ++m) SlotOf(Read(Slot(me, instance::ModeSelectButton), m), instance::Value) = kModes[m];
  // The display controls form a chain of parents, each placed relative to the one before: label,
  // box, label, box. Moving the first label moves them all.
  const double blocks = CreateLabel(self, other, id, 152, 0, "衝突");
  Slot(me, instance::IsShowBlockBox) = CreateUIElement(self, other, object::objCheckBox, blocks, 32, 0);
  const double tiles = CreateLabel(self, other, Num(Slot(me, instance::IsShowBlockBox)), 24, 0, "タイル");
  Slot(me, instance::IsShowTileBox) = CreateUIElement(self, other, object::objCheckBox, tiles, 32, 0);
  Slot(me, instance::ReloadSpriteButton) = Button(self, other, id, 148, 24, 40, "再読込");
  Slot(me, instance::AllReloadSpriteButton) =
      Button(self, other, Num(Slot(me, instance::ReloadSpriteButton)), 45, 0, 64, "すべて再読込");
  Slot(me, instance::ExportCryptSpriteButton) = Button(self, other, id, 148, 48, 96, "暗号化画像の出力");
  Slot(me, instance::SpriteNameBox) = CreateUIElement(self, other, object::objInputBox, id, 16, 72, 240, 16);
  // One row list per mode, at the mode's number. They must exist before the first call to Row.
  for (int m = 0; m < 3; ++m) Elem(Slot(me, instance::SpriteInfoButton), m) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::SelectedIndex) = 0;
  Slot(me, instance::BackgroundAsSpriteList) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::TileSpritePrecMaskList) = Builtin(self, other, vxf_ds_list_create);
  if (CObjInstance* data = stageeditor::EditedStage(self, other)) {
    // Collision and tile images get their rows at once, as their sprites serve directly as
    // thumbnails. A background has to be turned into a sprite first, which is left to the step.
    for (const int32_t kind : {instance::MASK_SPRITE, instance::TILE_SPRITE}) {
      const double m = Num(Slot(me, kind));
      const Local images = Slot(data, stageeditor::ListsOf(me, m).images);
      for (double i = 0; i < stageeditor::ListSize(self, other, images); ++i)
        Row(self, other, me, m, stageeditor::ListAt(self, other, images, i));
    }
    // The noone entries mark backgrounds that still lack a thumbnail. The step looks for them and
    // makes the sprite and the row.
    const Local backs = Slot(data, instance::BackSpriteData);
    for (double i = 0; i < stageeditor::ListSize(self, other, backs); ++i)
      Builtin(self, other, vxf_ds_list_add, Slot(me, instance::BackgroundAsSpriteList), noone);
    stageeditor::RebuildPreciseMasks(self, other, me, data);
  }
  Var(me, vxv_x) = 0;
  Var(me, vxv_y) = 0;
}

CVX_EVENT(objMapSpriteList, Step, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  CObjInstance* data = stageeditor::EditedStage(self, other);
  // Background thumbnails and their rows, once per background.
  if (data) {
    const Local backs = Slot(data, instance::BackSpriteData);
    const Local thumbs = Slot(me, instance::BackgroundAsSpriteList);
    // An entry other than noone already has its sprite and row, as do images added through
    // AddImage, which lists the finished thumbnail itself.
    for (double i = 0; i < stageeditor::ListSize(self, other, backs); ++i) {
      if (i >= stageeditor::ListSize(self, other, thumbs) ||
          !Eq(stageeditor::ListAt(self, other, thumbs, i), noone))
        continue;
      const Local sprite = Call(cvx_Script_sprite_create_from_background, self, other,
                                stageeditor::ListAt(self, other, backs, i), 128);
      // Backgrounds are taken in list order, so the appended row lands at the background's
      // position. Storing the sprite over noone afterwards keeps the next step from making a
      // second row.
      Row(self, other, me, 2, sprite);
      Builtin(self, other, vxf_ds_list_set, thumbs, i, sprite);
    }
  }
  // Mode buttons: the current one framed red, only its rows available.
  for (double m = 0; Lt(Local(m), Slot(me, instance::MODE_NUM)); ++m) {
    const Tgt button = Read(Slot(me, instance::ModeSelectButton), m);
    if (Gt(SlotOf(button, instance::isClicked), 0.5)) {
      Slot(me, instance::Mode) = m;
      // An index chosen in one mode's list means nothing in another's, so the choice returns to
      // the first image.
      Slot(me, instance::SelectedIndex) = 0;
    }
    const bool current = Eq(Slot(me, instance::Mode), m);
    SlotOf(button, instance::BorderColor) = current ? vxc_c_red : vxc_c_white;
    const Local rows = stageeditor::RowsOf(me, m);
    for (double i = 0; i < stageeditor::ListSize(self, other, rows); ++i)
      SlotOf(Tgt(stageeditor::ListAt(self, other, rows, i)), instance::Available) = current ? 1 : 0;
  }
  // Runs after the mode buttons, so the image goes to the mode chosen in this very step. The lists
  // it extends are read further down.
  if (Clicked(Slot(me, instance::SpriteAddButton))) stageeditor::AddImage(self, other);
  Toggle(me, instance::IsShowTileBox, instance::IsShowTile);
  Toggle(me, instance::IsShowBlockBox, instance::IsShowBlock);
  const double mode = Num(Slot(me, instance::Mode));
  const bool known = stageeditor::KindOf(me, mode) >= 0;
  const Local rows = stageeditor::RowsOf(me, mode);
  // The check on the mode matters here too: without it an unknown mode would show and export the
  // collision names.
  const Local names = known && data ? Local(Slot(data, stageeditor::ListsOf(me, mode).names)) : Local(noone);
  const Tgt nameBox = Slot(me, instance::SpriteNameBox);
  // The placeholder stays when the loop below finds no image at the selected index, as with an
  // empty list.
  SlotOf(nameBox, instance::Value) = "--";
  // The selected image: a clicked row selects, the selected row is red and
  // its file name shows.
  if (known && data) {
    const Local images = Slot(data, stageeditor::ListsOf(me, mode).images);
    for (double i = 0; i < stageeditor::ListSize(self, other, images); ++i) {
      const Tgt row = stageeditor::ListAt(self, other, rows, i);
      // The click is taken before the comparison below, so a newly picked row turns red and shows
      // its name in the same step.
      if (Gt(SlotOf(row, instance::isClicked), 0.5)) Slot(me, instance::SelectedIndex) = i;
      if (Eq(Slot(me, instance::SelectedIndex), i)) {
        SlotOf(row, instance::BorderColor) = vxc_c_red;
        SlotOf(nameBox, instance::Value) = stageeditor::ListAt(self, other, names, i);
      } else {
        SlotOf(row, instance::BorderColor) = vxc_c_white;
      }
    }
  }
  // Both buttons lead to the same function, which checks for itself whether the one for all images
  // was clicked.
  if (Clicked(Slot(me, instance::ReloadSpriteButton)) || Clicked(Slot(me, instance::AllReloadSpriteButton)))
    stageeditor::ReloadImages(self, other);
  if (Clicked(Slot(me, instance::ExportCryptSpriteButton))) stageeditor::ExportImages(self, other, names);
  // The rows of the mode shown in a grid that wraps at the panel's width;
  // the window fits the grid.
  double x = 0, y = kGridTop;
  const double width = Num(Slot(me, instance::Width));
  // With a width of 240 six rows fit on a line: the sixth ends at 210, and a seventh would reach
  // 245, so it goes to (0, 131). A width below 35 wraps before every row, the first included.
  // Entries without a live button take up no cell.
  for (double i = 0; i < stageeditor::ListSize(self, other, rows); ++i) {
    CObjInstance* row = stageeditor::Live(stageeditor::ListAt(self, other, rows, i));
    if (!row) continue;
    if (x + kPitch > width) x = 0, y += kPitch;
    Slot(row, instance::PosX) = x;
    Slot(row, instance::PosY) = y;
    x += kPitch;
  }
  // Here y is the top of the last line of the grid. With no rows the height is 96 + 20 + 48 = 164.
  SlotOf(Tgt(Slot(me, instance::Parent)), instance::Height) = y + 20 + 48;
  // Deletion comes last because it destroys a row and shifts the lists, which the code above has
  // been walking by position.
  if (widgets::Pressed(self, other, kDeleteKey)) DeleteImage(self, other, me, data);
}
