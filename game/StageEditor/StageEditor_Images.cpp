// The image list's rows (a button framing a thumbnail on a backdrop),
// square sprites made from backgrounds for them, and reloading the stage's
// mask or tile images from its own list file with every element and row
// rebound to the image at the same list position.
#include <algorithm>

#include "StageEditor/StageEditor_ImageList.h"

using namespace cvx;
using namespace game;

namespace {

// What differs between reloading the mask and the tile images.
struct ImageKind {
  int32_t elements, sprites, names, cacheKeys, cache;
  const char* listEnding;
  ScriptFunction reader;
  bool setsMask;
  int32_t rowsIndex;  // the panel's constant naming the kind's row list
};

void Reload(CObjInstance** self, CObjInstance** other, const ImageKind& k) {
  CObjInstance* panel = *self;
  CObjInstance* data = stageeditor::Live(SlotOf(object::objMapEditor, instance::EditTarget));
  if (!data) return;
  // Each element's position in the list, before the sprites go.
  for (With e(self, other, k.elements); e; e.Next())
    Slot(*self, instance::SpriteId) = Builtin(self, other, vxf_ds_list_find_index, Slot(data, k.sprites),
                                              Var(*self, vxv_sprite_index));
  Builtin(self, other, vxf_ds_list_clear, Slot(data, k.sprites));
  Builtin(self, other, vxf_ds_list_clear, Slot(data, k.names));
  for (With c(self, other, object::objMapCache); c; c.Next())
    Call(cvx_Script_cleanCache, self, other, Slot(*self, k.cacheKeys), Slot(*self, k.cache), 0, 2);
  {
    CObjInstance* s = data;
    CObjInstance* o = data;
    Call(k.reader, &s, &o, Add(Add(Add(Slot(data, instance::FileDir), "/"), Slot(data, instance::BaseName)), k.listEnding));
  }
  // Picking tests tiles with the new pictures' shapes.
  if (k.sprites == instance::TileSpriteData) stageeditor::RebuildPreciseMasks(self, other, panel, data);
  // An element or row whose position the list no longer has shows the
  // "not found" picture.
  const Local sprites = Slot(data, k.sprites);
  auto at = [&](double i) -> double {
    if (!(i >= 0) || i >= stageeditor::ListSize(self, other, sprites)) return sprite::sprNotFound;
    return Num(stageeditor::ListAt(self, other, sprites, i));
  };
  for (With e(self, other, k.elements); e; e.Next()) {
    CObjInstance* el = *self;
    Call(cvx_Script_outputDebugMessage, self, other, Slot(el, instance::SpriteId));
    Var(el, vxv_sprite_index) = at(Num(Slot(el, instance::SpriteId)));
    if (k.setsMask) Var(el, vxv_mask_index) = Var(el, vxv_sprite_index);
  }
  const Local rowLists = Slot(panel, instance::SpriteInfoButton);
  if (rowLists.Value().Kind() != VALUE_ARRAY) return;
  const Local rows = Read(rowLists, Num(Slot(panel, k.rowsIndex)));
  for (double i = 0; i < stageeditor::ListSize(self, other, rows); ++i) {
    const Local row = stageeditor::ListAt(self, other, rows, i);
    Call(cvx_Script_outputDebugMessage, self, other, row);
    Call(cvx_Script_setImageThumb, self, other, SlotOf(Tgt(row), instance::Image), at(i), 32);
  }
}

}  // namespace

// (list, parent): a new row button at (2, 2) in parent, appended to list.
CVX_SCRIPT(createMapSpriteInfoButton) {
  const Local list = Argument(argc, args, 0);
  const double button = Create(2, 2, object::objButton);
  SlotOf(button, instance::Parent) = Argument(argc, args, 1);
  SlotOf(button, instance::Width) = 32;
  SlotOf(button, instance::Height) = 32;
  const double back = Create(0, 0, object::objImage);
  SlotOf(back, instance::Sprite) = sprite::sprMapSpriteBack;
  SlotOf(back, instance::Parent) = button;
  const double thumb = Create(0, 0, object::objImage);
  SlotOf(button, instance::Image) = thumb;
  SlotOf(thumb, instance::Parent) = back;
  Builtin(self, other, vxf_ds_list_add, list, button);
  return Return(res, button);
}

// (background, size): a new size x size sprite with the whole background
// fitted into its top-left corner; a background without area gives a
// transparent square.
CVX_SCRIPT(sprite_create_from_background) {
  const Local back = Argument(argc, args, 0);
  const double size = Num(Argument(argc, args, 1));
  const Local surface = Builtin(self, other, vxf_surface_create, size, size);
  Builtin(self, other, vxf_surface_set_target, surface);
  Builtin(self, other, vxf_draw_clear_alpha, vxc_c_white, 0);
  const double w = Num(Builtin(self, other, vxf_background_get_width, back));
  const double h = Num(Builtin(self, other, vxf_background_get_height, back));
  if (w > 0 && h > 0) {
    const double scale = std::min(size / w, size / h);
    Builtin(self, other, vxf_draw_background_ext, back, 0, 0, scale, scale, 0, vxc_c_white, 1);
  }
  Builtin(self, other, vxf_surface_reset_target);
  const Local result = Builtin(self, other, vxf_sprite_create_from_surface, surface, 0, 0, size, size, 0, 0, 0, 0);
  Builtin(self, other, vxf_surface_free, surface);
  return Return(res, result);
}

CVX_SCRIPT(reloadMaskSprite) {
  Reload(self, other,
         {object::objBlock, instance::MaskSpriteData, instance::MaskSpriteFileNameData, instance::MaskSpriteKey,
          instance::MaskSpriteCache, "_mask.sprlist", cvx_Script_setupMapMaskSpriteList, true, instance::MASK_SPRITE});
  return res;
}

CVX_SCRIPT(reloadTileSprite) {
  Reload(self, other,
         {object::objTile, instance::TileSpriteData, instance::TileSpriteFileNameData, instance::TileSpriteKey,
          instance::TileSpriteCache, "_tile.sprlist", cvx_Script_setupMapTileSpriteList, false, instance::TILE_SPRITE});
  return res;
}
