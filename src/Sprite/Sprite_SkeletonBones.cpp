// Bones to and from data-structure maps: the bone's setup values (shared by
// every pose of the skeleton) and its current state.
#include <cmath>

#include "Sprite/Sprite_Skeleton.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

void Put(CDS_Map* map, const char* key, double real) {
  ScriptValue k = Value_MakeUndefined(), v = Value_MakeReal(real);
  Value_SetString(&k, key);
  map->Set(&k, &v);
  ReleaseValue(&k);
}

void PutText(CDS_Map* map, const char* key, const char* text) {
  ScriptValue k = Value_MakeUndefined(), v = Value_MakeUndefined();
  Value_SetString(&k, key);
  Value_SetString(&v, text);
  map->Set(&k, &v);
  ReleaseValue(&k);
  ReleaseValue(&v);
}

// A number stored under the key; false when absent or not a number.
bool Take(const CDS_Map* map, const char* key, float* out) {
  ScriptValue k = Value_MakeUndefined();
  Value_SetString(&k, key);
  const DsMapEntry* e = map->Find(&k);
  ReleaseValue(&k);
  if (!e) return false;
  switch (e->value.Kind()) {
    case VALUE_REAL: *out = static_cast<float>(e->value.real); return true;
    case VALUE_INT32: *out = static_cast<float>(e->value.v32); return true;
    case VALUE_INT64: *out = static_cast<float>(e->value.v64); return true;
    default: return false;
  }
}

// The root bone has no parent: its "parent" is the empty string.
const char* ParentName(const skel::SkeletonData& d, int parent) {
  return parent < 0 ? "" : d.bones[static_cast<size_t>(parent)].name.c_str();
}

// The local transform a bone's setup and its pose share.
template <class B>
void PutLocal(CDS_Map* m, const B& b) {
  Put(m, "x", b.x);
  Put(m, "y", b.y);
  Put(m, "angle", b.rotation);
  Put(m, "xscale", b.scaleX);
  Put(m, "yscale", b.scaleY);
}
template <class B>
void TakeLocal(const CDS_Map* m, B* b) {
  Take(m, "x", &b->x);
  Take(m, "y", &b->y);
  Take(m, "angle", &b->rotation);
  Take(m, "xscale", &b->scaleX);
  Take(m, "yscale", &b->scaleY);
}

}  // namespace

bool CSkeletonInstance::GetBoneData(const char* bone, int32_t map) const {
  CDS_Map* m = DsMap_Get(map);
  const int i = Ok() && bone ? data->FindBone(bone) : -1;
  if (!m || i < 0) return false;
  const skel::BoneData& b = data->bones[static_cast<size_t>(i)];
  Put(m, "length", b.length);
  PutLocal(m, b);
  PutText(m, "parent", ParentName(*data, b.parent));
  return true;
}

bool CSkeletonInstance::SetBoneData(const char* bone, int32_t map) {
  const CDS_Map* m = DsMap_Get(map);
  const int i = Ok() && bone ? data->FindBone(bone) : -1;
  if (!m || i < 0) return false;
  skel::BoneData& b = data->bones[static_cast<size_t>(i)];
  Take(m, "length", &b.length);
  TakeLocal(m, &b);
  return true;
}

bool CSkeletonInstance::GetBoneState(const char* bone, int32_t map) const {
  CDS_Map* m = DsMap_Get(map);
  const int i = Ok() && bone ? data->FindBone(bone) : -1;
  if (!m || i < 0) return false;
  const skel::Bone& b = skeleton->bones[static_cast<size_t>(i)];
  PutLocal(m, b);
  Put(m, "worldX", b.worldX);
  Put(m, "worldY", b.worldY);
  // Poses are placed y down: the world angle is given as seen on screen,
  // counter-clockwise like image_angle.
  Put(m, "worldAngle", -b.WorldRotation());
  Put(m, "worldScaleX", b.WorldScaleX());
  Put(m, "worldScaleY", b.WorldScaleY());
  PutText(m, "parent", ParentName(*data, b.parent));
  return true;
}

bool CSkeletonInstance::SetBoneState(const char* bone, int32_t map) {
  const CDS_Map* m = DsMap_Get(map);
  const int i = Ok() && bone ? data->FindBone(bone) : -1;
  if (!m || i < 0) return false;
  skel::Bone& b = skeleton->bones[static_cast<size_t>(i)];
  TakeLocal(m, &b);
  return true;
}
