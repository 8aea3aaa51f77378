// The rig data cache: rig names to their loaded rig data records, kept in
// use order (least recently used first), and the generic cache operations
// that the stage sprite caches share.
#include "Files/Files_Rig.h"
#include "Rig/Rig_Common.h"

using namespace cvx;
using namespace game;

// A new cache: a new run, in which each refused rig is reported again.
CVX_EVENT(objDollCache, Create, 0) {
  files::ForgetReportedRefusals();
  Slot(*self, instance::DollKey) = Builtin(self, other, vxf_ds_list_create);
  Slot(*self, instance::DollCache) = Builtin(self, other, vxf_ds_map_create);
}

// The cached records stay: they are persistent and other rooms reuse them.
CVX_EVENT(objDollCache, Destroy, 0) {
  Builtin(self, other, vxf_ds_list_destroy, Slot(*self, instance::DollKey));
  Builtin(self, other, vxf_ds_map_destroy, Slot(*self, instance::DollCache));
}

CVX_EVENT(objDollData, Create, 0) { rig::Trace(self, other, "createData"); }

// getFromCache(keys, map, key): the cached value, the key moved to the back
// of the use order; noone when the key is not cached.
CVX_SCRIPT(getFromCache) {
  Local keys = Argument(argc, args, 0), map = Argument(argc, args, 1), key = Argument(argc, args, 2);
  Local value = Builtin(self, other, vxf_ds_map_find_value, map, key);
  if (value.Value().Kind() == VALUE_UNDEFINED) {
    rig::Trace(self, other, Add(Literal("NotFound:"), Str(key)));
    return Return(res, noone);
  }
  Local pos = Builtin(self, other, vxf_ds_list_find_index, keys, key);
  Builtin(self, other, vxf_ds_list_delete, keys, pos);
  Builtin(self, other, vxf_ds_list_add, keys, key);
  rig::Trace(self, other, Add(Literal("CacheHit:"), Str(key)));
  return Return(res, std::move(value));
}

// pushToCache(keys, map, key, value): the key appended as the most recently
// used; gives the value.
CVX_SCRIPT(pushToCache) {
  const ScriptValue& keys = Argument(argc, args, 0);
  const ScriptValue& map = Argument(argc, args, 1);
  const ScriptValue& key = Argument(argc, args, 2);
  const ScriptValue& value = Argument(argc, args, 3);
  Builtin(self, other, vxf_ds_list_add, keys, key);
  Builtin(self, other, vxf_ds_map_set, map, key, value);
  return Return(res, value);
}

// cleanCache(keys, map, bound, kind): evicts the least recently used keys
// until at most bound remain, freeing each value by kind (1 instance, 2
// sprite). A value that is already gone is a fatal error.
CVX_SCRIPT(cleanCache) {
  Local keys = Argument(argc, args, 0), map = Argument(argc, args, 1);
  const double bound = Num(Argument(argc, args, 2));
  const int32_t kind = ToInt(Argument(argc, args, 3));
  while (Gt(rig::ListSize(self, other, keys), bound)) {
    Local key = rig::ListAt(self, other, keys, 0);
    Local value = Builtin(self, other, vxf_ds_map_find_value, map, key);
    rig::Trace(self, other, Add(Literal("CacheDelete:"), Str(key)));
    Builtin(self, other, vxf_ds_list_delete, keys, 0);
    Builtin(self, other, vxf_ds_map_delete, map, key);
    bool freed = false;
    if (kind == 2 && Truth(Builtin(self, other, vxf_sprite_exists, value))) {
      // Stage elements still drawn with the sprite take the "not found"
      // picture first, so that none is left on a deleted sprite.
      for (With w(self, other, object::objBlockBase); w; w.Next()) {
        if (Eq(Var(*self, vxv_sprite_index), value)) Var(*self, vxv_sprite_index) = sprite::sprNotFound;
        if (Eq(Var(*self, vxv_mask_index), value)) Var(*self, vxv_mask_index) = sprite::sprNotFound;
      }
      Builtin(self, other, vxf_sprite_delete, value);
      freed = true;
    } else if (kind == 1 && Exists(self, other, value)) {
      for (With w(self, other, value); w; w.Next()) Destroy(self);
      freed = true;
    }
    if (!freed) {
      rig::Report(self, other, "failed cache operation.", true);
      return res;
    }
  }
  return res;
}

// getDollData(name): the rig-level record of a rig name, read from its files
// on the first request; noone when the rig cannot be loaded (nothing cached).
CVX_SCRIPT(getDollData) {
  Local name = Argument(argc, args, 0);
  Tgt cache = Global(global::DollCacheObject);
  Local keys = SlotOf(cache, instance::DollKey), map = SlotOf(cache, instance::DollCache);
  Local found = Call(cvx_Script_getFromCache, self, other, keys, map, name);
  if (Truth(found)) return Return(res, std::move(found));
  Local record = rig::CreateDollData(self, other, name);
  if (!Truth(record)) return Return(res, noone);
  return Return(res, Call(cvx_Script_pushToCache, self, other, keys, map, name, record));
}

// cleanDollCache(bound): trims the rig data cache; an evicted record is destroyed.
CVX_SCRIPT(cleanDollCache) {
  Tgt cache = Global(global::DollCacheObject);
  Local keys = SlotOf(cache, instance::DollKey), map = SlotOf(cache, instance::DollCache);
  Call(cvx_Script_cleanCache, self, other, keys, map, Argument(argc, args, 0), 1);
  return res;
}
