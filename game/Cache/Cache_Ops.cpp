// The game's name-to-resource caches: a ds_list of keys, least recently
// used first, beside a ds_map from key to value. The rig data cache keeps
// instances in one; the stage's map cache keeps sprites and backgrounds.
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

namespace {

void Trace(CObjInstance** self, CObjInstance** other, const Local& text) {
  Call(cvx_Script_outputDebugMessage, self, other, text);
}

// Elements of the stage drawn with a sprite that is about to go take the
// "not found" picture instead, so that nothing draws a deleted sprite.
void Rebind(CObjInstance** self, CObjInstance** other, double sprite) {
  for (With w(self, other, object::objBlockBase); w; w.Next()) {
    if (Eq(Var(*self, vxv_sprite_index), sprite)) Var(*self, vxv_sprite_index) = sprite::sprNotFound;
    if (Eq(Var(*self, vxv_mask_index), sprite)) Var(*self, vxv_mask_index) = sprite::sprNotFound;
  }
}

}  // namespace

// getFromCache(keyList, map, key): the cached value, moved to the back of
// the use order, or noone.
CVX_SCRIPT(getFromCache) {
  const ScriptValue& list = Argument(argc, args, 0);
  const ScriptValue& map = Argument(argc, args, 1);
  const ScriptValue& key = Argument(argc, args, 2);
  Local value = Builtin(self, other, vxf_ds_map_find_value, map, key);
  if (value.Value().Kind() == VALUE_UNDEFINED) {
    Trace(self, other, Add("NotFound:", key));
    return Return(res, -4);
  }
  Local at = Builtin(self, other, vxf_ds_list_find_index, list, key);
  Builtin(self, other, vxf_ds_list_delete, list, at);
  Builtin(self, other, vxf_ds_list_add, list, key);
  Trace(self, other, Add("CacheHit:", key));
  return Return(res, std::move(value));
}

// pushToCache(keyList, map, key, value): the key becomes the most recently
// used; gives the value.
CVX_SCRIPT(pushToCache) {
  const ScriptValue& list = Argument(argc, args, 0);
  const ScriptValue& map = Argument(argc, args, 1);
  Builtin(self, other, vxf_ds_list_add, list, Argument(argc, args, 2));
  Builtin(self, other, vxf_ds_map_set, map, Argument(argc, args, 2), Argument(argc, args, 3));
  return Return(res, Argument(argc, args, 3));
}

// cleanCache(keyList, map, bound, kind): evicts the least recently used
// entries until at most bound remain, freeing each value by its kind (1 an
// instance, 2 a sprite).
CVX_SCRIPT(cleanCache) {
  const ScriptValue& list = Argument(argc, args, 0);
  const ScriptValue& map = Argument(argc, args, 1);
  const double bound = Num(Argument(argc, args, 2));
  const double kind = Num(Argument(argc, args, 3));
  while (Num(Builtin(self, other, vxf_ds_list_size, list)) > bound) {
    Local key = Builtin(self, other, vxf_ds_list_find_value, list, 0);
    Local value = Builtin(self, other, vxf_ds_map_find_value, map, key);
    Trace(self, other, Add("CacheDelete:", key));
    Builtin(self, other, vxf_ds_list_delete, list, 0);
    Builtin(self, other, vxf_ds_map_delete, map, key);
    bool freed = false;
    if (Eq(kind, 1) && value.Value().Kind() != VALUE_UNDEFINED && Exists(self, other, Tgt(value))) {
      for (With w(self, other, Tgt(value)); w; w.Next()) Destroy(self);
      freed = true;
    } else if (Eq(kind, 2) && Truth(Builtin(self, other, vxf_sprite_exists, value))) {
      Rebind(self, other, Num(value));
      Builtin(self, other, vxf_sprite_delete, value);
      freed = true;
    }
    if (!freed) {
      Builtin(self, other, vxf_show_error, "failed cache operation.", 1);
      return res;
    }
  }
  return res;
}
