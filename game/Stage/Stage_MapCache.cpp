// The map cache: one persistent instance that keeps every stage image by
// name for the whole run, so that the set-up room loads each image once and
// the play room and the editor find it loaded.
#include "Stage/Stage_Common.h"

using namespace cvx;
using namespace game;
using namespace stage;

CVX_EVENT(objMapCache, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::MaskSpriteKey) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::MaskSpriteCache) = Builtin(self, other, vxf_ds_map_create);
  Slot(me, instance::TileSpriteKey) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::TileSpriteCache) = Builtin(self, other, vxf_ds_map_create);
  Slot(me, instance::BackGroundSpriteKey) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::BackGroundSpriteCache) = Builtin(self, other, vxf_ds_map_create);
}

// The cached images stay; only the structures go.
CVX_EVENT(objMapCache, Destroy, 0) {
  CObjInstance* me = *self;
  Builtin(self, other, vxf_ds_list_destroy, Slot(me, instance::MaskSpriteKey));
  Builtin(self, other, vxf_ds_map_destroy, Slot(me, instance::MaskSpriteCache));
  Builtin(self, other, vxf_ds_list_destroy, Slot(me, instance::TileSpriteKey));
  Builtin(self, other, vxf_ds_map_destroy, Slot(me, instance::TileSpriteCache));
  Builtin(self, other, vxf_ds_list_destroy, Slot(me, instance::BackGroundSpriteKey));
  Builtin(self, other, vxf_ds_map_destroy, Slot(me, instance::BackGroundSpriteCache));
}

namespace {

// A cached get: the value under the name, else the loader's result, stored.
template <class Load>
Local Cached(CObjInstance** self, CObjInstance** other, int32_t keySlot, int32_t mapSlot, const ScriptValue& name,
             Load load) {
  Tgt cache = Global(global::MapCacheObject);
  Local keys = SlotOf(cache, keySlot);
  Local map = SlotOf(cache, mapSlot);
  Local value = Call(cvx_Script_getFromCache, self, other, keys, map, name);
  if (!Gt(value, 0.5)) {
    Local index = load();
    value = Call(cvx_Script_pushToCache, self, other, keys, map, name, index);
  }
  return value;
}

}  // namespace

// getMaskSprite(name)
CVX_SCRIPT(getMaskSprite) {
  const ScriptValue& name = Argument(argc, args, 0);
  return Return(res, Cached(self, other, instance::MaskSpriteKey, instance::MaskSpriteCache, name,
                            [&] { return Call(cvx_Script_createMaskSprite, self, other, name); }));
}

// getTileSprite(name, frames): the frame count counts only when the image
// is loaded.
CVX_SCRIPT(getTileSprite) {
  const ScriptValue& name = Argument(argc, args, 0);
  const ScriptValue& frames = Argument(argc, args, 1);
  return Return(res, Cached(self, other, instance::TileSpriteKey, instance::TileSpriteCache, name,
                            [&] { return Call(cvx_Script_createTileSprite, self, other, name, frames); }));
}

// getBackSprite(name)
CVX_SCRIPT(getBackSprite) {
  const ScriptValue& name = Argument(argc, args, 0);
  return Return(res, Cached(self, other, instance::BackGroundSpriteKey, instance::BackGroundSpriteCache, name,
                            [&] { return Call(cvx_Script_createBackSprite, self, other, name); }));
}

// createMaskSprite(name): one frame with a precise mask of its own.
CVX_SCRIPT(createMaskSprite) {
  const ScriptValue& name = Argument(argc, args, 0);
  Trace(self, other, Add(Add("createMaskSprite(", name), ")"));
  Local index = Call(cvx_Script_decrypt_sprite_add, self, other, Add("/data/Map/", name), 1, 0, 0, 0, 0);
  Builtin(self, other, vxf_sprite_collision_mask, index, 0, 0, 0, 0, 0, 0, 0, 0);
  return Return(res, std::move(index));
}

// createTileSprite(name, frames): a strip of that many frames.
CVX_SCRIPT(createTileSprite) {
  const ScriptValue& name = Argument(argc, args, 0);
  const ScriptValue& frames = Argument(argc, args, 1);
  Trace(self, other, Add(Add(Add(Add("createTileSprite(", name), ","), Str(frames)), ")"));
  return Return(res, Call(cvx_Script_decrypt_sprite_add, self, other, Add("/data/Map/", name), frames, 0, 0, 0, 0));
}

// createBackSprite(name): a background.
CVX_SCRIPT(createBackSprite) {
  const ScriptValue& name = Argument(argc, args, 0);
  Trace(self, other, Add(Add("createBackSprite(", name), ")"));
  return Return(res, Call(cvx_Script_decrypt_background_add, self, other, Add("/data/Map/", name), 0, 0));
}
