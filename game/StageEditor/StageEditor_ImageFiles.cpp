// The image list panel's file actions: adding an image from under the
// stage folder (a PNG is scrambled into its ".spr" first), reloading the
// stage's images from its list files, and writing the scrambled images of
// the mode shown anew from their PNG sources.
#include "Files/Files_Common.h"
#include "StageEditor/StageEditor_ImageList.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_exists);

namespace {

bool Yes(CObjInstance** self, CObjInstance** other, const char* question) {
  return Gt(Builtin(self, other, vxf_show_question, question), 0.5);
}

}  // namespace

void stageeditor::AddImage(CObjInstance** self, CObjInstance** other) {
  CObjInstance* panel = *self;
  CObjInstance* data = EditedStage(self, other);
  if (!data) return;
  const Local folder = Builtin(self, other, vxf_string_replace_all, Add(Global(global::rootDir), "/data/Map/"), "\\", "/");
  Local path = Builtin(self, other, vxf_get_open_filename, "Sprite Image|*.spr;*.png", "");
  if (Eq(path, "")) return;
  path = Builtin(self, other, vxf_string_replace_all, path, "\\", "/");
  {
    CObjInstance* s = data;
    CObjInstance* o = panel;
    Call(cvx_Script_outputDebugMessage, &s, &o, path);
  }
  // Only a file below the stage folder has a name the lists can store.
  Local name = files::BelowFolder(files::Text(path), files::Text(folder)).c_str();
  if (Eq(name, "")) {
    Builtin(self, other, vxf_show_message, "/data/Map/以下から選択してください。");
    return;
  }
  if (Eq(Builtin(self, other, vxf_filename_ext, name), ".png")) {
    const Local scrambled = Builtin(self, other, vxf_filename_change_ext, name, ".spr");
    bool convert = true;
    if (Gt(Ext(self, other, vxe_FS_file_exists, Add(folder, scrambled)), 0.5) &&
        !Yes(self, other, "overwrite crypted image?"))
      convert = false;
    if (convert) Call(cvx_Script_crypt_sprite, self, other, Add(folder, name));
    name = scrambled;
  }
  const double mode = Num(Slot(panel, instance::Mode));
  const int32_t kind = KindOf(panel, mode);
  if (kind < 0) return;
  // The image, loaded before anything is listed: a file the loader cannot
  // read is said and nothing is added.
  Local image, thumb;
  if (kind == instance::MASK_SPRITE) image = Call(cvx_Script_createMaskSprite, self, other, name);
  else if (kind == instance::TILE_SPRITE) image = Call(cvx_Script_createTileSprite, self, other, name, 1);
  else image = Call(cvx_Script_createBackSprite, self, other, name);
  const bool loaded = kind == instance::BACK_SPRITE ? Truth(Builtin(self, other, vxf_background_exists, image))
                                : Truth(Builtin(self, other, vxf_sprite_exists, image)) && Ne(image, sprite::sprNotFound);
  if (!loaded) {
    Builtin(self, other, vxf_show_message, Add("画像を読み込めませんでした: ", name));
    return;
  }
  thumb = image;
  if (kind == instance::TILE_SPRITE) {
    AddPreciseMask(self, other, panel, image);
  } else if (kind == instance::BACK_SPRITE) {
    thumb = Call(cvx_Script_sprite_create_from_background, self, other, image, 128);
    Builtin(self, other, vxf_ds_list_add, Slot(panel, instance::BackgroundAsSpriteList), thumb);
  }
  const ModeLists l = ListsOf(panel, mode);
  Builtin(self, other, vxf_ds_list_add, Slot(data, l.images), image);
  Builtin(self, other, vxf_ds_list_add, Slot(data, l.names), name);
  const double row = Num(Call(cvx_Script_createMapSpriteInfoButton, self, other, RowsOf(panel, mode), panel->id));
  const Local thumbWidget = SlotOf(row, instance::Image);
  Call(cvx_Script_setImageThumb, self, other, thumbWidget, thumb, 32);
  VarOf(Tgt(thumbWidget), vxv_image_speed) = 0;
  Slot(panel, instance::IsChangeImageList) = 1;
}

// A reload reads the list files beside the loaded stage, so with added or
// deleted images the stage must first be saved over that file.
void stageeditor::ReloadImages(CObjInstance** self, CObjInstance** other) {
  CObjInstance* panel = *self;
  if (!Yes(self, other, "画像を再読込しますか？")) return;
  if (Gt(Slot(panel, instance::IsChangeImageList), 0.5)) {
    if (!Yes(self, other, "再読込するにはステージデータの保存が必要です。保存しますか？")) return;
    for (With e(self, other, object::objMapEditor); e; e.Next()) Call(cvx_Script_saveStageData, self, other);
    if (Gt(Slot(panel, instance::IsChangeImageList), 0.5)) {
      Builtin(self, other, vxf_show_message,
              "読み込んだステージファイルに保存されていないため、再読込をやめました。");
      return;
    }
  }
  if (Gt(SlotOf(Tgt(Slot(panel, instance::AllReloadSpriteButton)), instance::isClicked), 0.5)) {
    Call(cvx_Script_reloadMaskSprite, self, other);
    Call(cvx_Script_reloadTileSprite, self, other);
  } else if (Eq(Slot(panel, instance::Mode), Slot(panel, instance::MASK_SPRITE))) {
    Call(cvx_Script_reloadMaskSprite, self, other);
  } else if (Eq(Slot(panel, instance::Mode), Slot(panel, instance::TILE_SPRITE))) {
    Call(cvx_Script_reloadTileSprite, self, other);
  }
}

void stageeditor::ExportImages(CObjInstance** self, CObjInstance** other, const ScriptValue& names) {
  if (!Yes(self, other, "暗号化画像を出力しますか？")) return;
  const Local list = names;
  const Local folder = Add(Global(global::rootDir), "/data/Map/");
  for (double i = 0; i < ListSize(self, other, list); ++i) {
    const Local name = ListAt(self, other, list, i);
    // A stored name comes from a list file: one that leaves the stage
    // folder is not written through.
    if (!files::RelativeInside(files::Text(name))) {
      Call(cvx_Script_outputDebugMessage, self, other, Add("refused image name: ", name));
      continue;
    }
    const Local source = Add(folder, Builtin(self, other, vxf_filename_change_ext, name, ".png"));
    if (Gt(Ext(self, other, vxe_FS_file_exists, source), 0.5)) Call(cvx_Script_crypt_sprite, self, other, source);
  }
}
