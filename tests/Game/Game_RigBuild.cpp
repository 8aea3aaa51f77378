/*
 * Builds rig records directly as instances of the running game, so that a test can create a rig by
 * name without rig files. The global DollCacheObject must name a live cache before RigBuild_Make
 * runs, which RigBuild_Globals ensures. The rig and its parts are records of the same object type,
 * joined by the id list in PartsList, through which RigBuild_SetKey later reaches a part.
 */
#include "Game/Game_RigBuild.h"

#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

namespace {

// The keyed arrays and the value of a new key.
const std::pair<int32_t, double> kKeyDefaults[] = {
    {instance::mot_posx, 0},           {instance::mot_posy, 0},
    {instance::mot_angle, 0},          {instance::mot_order, 0},
    {instance::mot_scaleX1, 1},        {instance::mot_scaleY1, 1},
    {instance::mot_scaleX2, 1},        {instance::mot_scaleY2, 1},
    {instance::mot_scaleX3, 1},        {instance::mot_scaleY3, 1},
    {instance::mot_scaleX4, 1},        {instance::mot_scaleY4, 1},
    {instance::mot_scaleAccuracy, 1},  {instance::mot_animInd, 0},
    {instance::mot_animSpd, 0},        {instance::mot_blur, 0},
    {instance::mot_isRagDoll, 0},      {instance::mot_ragDollAngMin, -20},
    {instance::mot_ragDollAngMax, 20}, {instance::mot_ragDollAngMinHard, -1000},
    {instance::mot_ragDollAngMaxHard, 1000}, {instance::mot_ragDollDump, 0.05},
    {instance::mot_ragDollFric, 0.8},  {instance::mot_ragDollNormal, -90},
    {instance::mot_ragDollGrav, 0.98}, {instance::mot_ragDollLen, 32},
    {instance::mot_isApplyTemplate, 1},
};

template <class... A>
Local Fn(CObjInstance* any, int builtin, A&&... args) {
  // Builtin takes the addresses of the self and other pointers, so each call gets its own copies,
  // both starting as the same instance.
  CObjInstance* s = any;
  CObjInstance* o = any;
  return Builtin(&s, &o, builtin, std::forward<A>(args)...);
}

}  // namespace

void RigBuild_Globals() {
  Global(global::TimeSpeed) = 1;
  Global(global::DollIdSize) = 0;
  Elem(Global(global::DollId), 0) = -4;
  // A cache that is still live is kept; an id that finds nothing, or an instance of another
  // object, is replaced by a new cache.
  CObjInstance* cache = Instance_Find(ToInt(Global(global::DollCacheObject)));
  if (!cache || cache->objectIndex != object::objDollCache)
    Global(global::DollCacheObject) = Instance_Create(0, 0, object::objDollCache);
}

CObjInstance* RigBuild_Make(CObjInstance* any, const std::string& name, const std::vector<RigPartDef>& parts,
                            const std::vector<std::vector<double>>& keyTimes) {
  CObjInstance* data = Instance_Find(Instance_Create(0, 0, object::objDollData));
  Slot(data, instance::HPMax) = 100;
  Slot(data, instance::MaskSprite) = sprite::sprMask;
  Slot(data, instance::DollScale) = 1;
  Slot(data, instance::DrawInterpolation) = 1;
  Slot(data, instance::PartsList) = Fn(any, vxf_ds_list_create);
  // Key times {{0, 4}, {0, 4, 9}} give mot_step[0][1] = 4 and mot_step[1][2] = 9; a motion without
  // times writes nothing.
  for (size_t m = 0; m < keyTimes.size(); ++m)
    for (size_t k = 0; k < keyTimes[m].size(); ++k) {
      Elem(Slot(data, instance::mot_step), double(m), double(k)) = keyTimes[m][k];
      Elem(Slot(data, instance::mot_skip), double(m), double(k)) = 1;
    }
  for (const RigPartDef& p : parts) {
    CObjInstance* rec = Instance_Find(Instance_Create(0, 0, object::objDollData));
    Slot(rec, instance::Sprite) = p.sprite;
    Slot(rec, instance::Parent) = p.parent;
    Slot(rec, instance::ParentOffsetRate) = p.offsetRate;
    Slot(rec, instance::IsApplyParentScale) = p.applyParentScale;
    // Each part gets a value in every keyed array for each key in mot_step, so these loops must
    // cover the same motions and keys as the one above.
    for (size_t m = 0; m < keyTimes.size(); ++m)
      for (size_t k = 0; k < keyTimes[m].size(); ++k)
        for (auto [slot, value] : kKeyDefaults) Elem(Slot(rec, slot), double(m), double(k)) = value;
    // Appending in the order of parts makes a part's index there the number RigBuild_SetKey takes.
    Fn(any, vxf_ds_list_add, Slot(data, instance::PartsList), rec->id);
  }
  Tgt cache = Global(global::DollCacheObject);
  Local keys = SlotOf(cache, instance::DollKey), map = SlotOf(cache, instance::DollCache);
  CObjInstance* s = any;
  CObjInstance* o = any;
  Call(cvx_Script_pushToCache, &s, &o, keys, map, name.c_str(), data->id);
  return data;
}

void RigBuild_SetKey(CObjInstance* any, CObjInstance* data, int part, int motion, int key,
                     const std::map<int32_t, double>& values) {
  CObjInstance* rec = Instance_Find(ToInt(Fn(any, vxf_ds_list_find_value, Slot(data, instance::PartsList), part)));
  if (!rec) return;
  // The key is not checked against mot_step: with key times {0, 4} only keys 0 and 1 have a time.
  for (auto [slot, value] : values) Elem(Slot(rec, slot), motion, key) = value;
}
