#pragma once
// The skeleton JSON reader's inner workings, shared by the reading of the
// skeleton's parts (Skeleton_Json.cpp) and of its animations
// (Skeleton_JsonAnimation.cpp). Not for other users: Skeleton_Json.h is the
// reader's face.
#include <json-c/json.h>

#include <cmath>
#include <memory>
#include <string>

#include "Skeleton/Skeleton_Atlas.h"
#include "Skeleton/Skeleton_Data.h"

namespace skel::json {

// Bounds that keep a hostile text from making the reader allocate without
// end; real skeletons stay far below them.
constexpr size_t kMaxItems = 1 << 16;
constexpr int kMaxBonesPerVertex = 64;

using Obj = json_object;

class Reader {
 public:
  Reader(const Atlas& atlas, std::string* error) : m_atlas(atlas), m_error(error) {}

  bool Read(Obj* root, SkeletonData* d);

 private:
  bool Fail(const std::string& what) {
    if (m_error->empty()) *m_error = what;
    return false;
  }
  // A part of the format this reader's format never had (or a later
  // format's): the skeleton is refused, naming it.
  bool Refuse(const std::string& feature) {
    return Fail(feature + " are not part of the skeleton format this runner reads");
  }
  static Obj* Get(Obj* o, const char* key) {
    Obj* v = nullptr;
    return o && json_object_is_type(o, json_type_object) && json_object_object_get_ex(o, key, &v) ? v : nullptr;
  }
  static bool IsNumber(Obj* v) { return json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int); }
  static bool IsArray(Obj* v) { return v && json_object_is_type(v, json_type_array); }
  static bool IsObject(Obj* v) { return v && json_object_is_type(v, json_type_object); }
  // A number (absent: the default); false for another kind or a value that
  // is not finite.
  bool Num(Obj* o, const char* key, float def, float* out, const std::string& where) {
    Obj* v = Get(o, key);
    if (!v) return *out = def, true;
    return NumValue(v, out, where + " \"" + key + "\"");
  }
  bool NumValue(Obj* v, float* out, const std::string& where) {
    if (!IsNumber(v)) return Fail(where + " is not a number");
    const double d = json_object_get_double(v);
    if (!std::isfinite(d) || std::fabs(d) > 1e30) return Fail(where + " is out of range");
    *out = static_cast<float>(d);
    return true;
  }
  // A whole number in -2^31..2^31-1 (absent: the default).
  bool Int(Obj* o, const char* key, int def, int* out, const std::string& where);
  // A truth value (absent: the default); false for another kind.
  bool Bool(Obj* o, const char* key, bool def, bool* out, const std::string& where);
  bool Str(Obj* o, const char* key, std::string* out, bool* present, const std::string& where) {
    Obj* v = Get(o, key);
    if (present) *present = v && !json_object_is_type(v, json_type_null);
    if (!v || json_object_is_type(v, json_type_null)) return true;
    if (!json_object_is_type(v, json_type_string)) return Fail(where + " \"" + key + "\" is not a string");
    *out = json_object_get_string(v);
    return true;
  }
  bool Colour(Obj* o, const char* key, skel::Colour* out, const std::string& where);
  bool Version(Obj* skeleton);
  bool Bones(Obj* list, SkeletonData* d);
  bool Slots(Obj* list, SkeletonData* d);
  bool Iks(Obj* list, SkeletonData* d);
  bool Events(Obj* events, SkeletonData* d);
  bool Skins(Obj* skins, SkeletonData* d);
  bool Skin(const std::string& name, Obj* slots, SkeletonData* d);
  bool AttachmentOf(Obj* o, const std::string& key, const SkeletonData& d, std::unique_ptr<Attachment>* out);
  bool Vertices(Obj* o, int vertexCount, const SkeletonData& d, Attachment* a, const std::string& where);

  // Skeleton_JsonAnimation.cpp
  bool AnimationOf(const std::string& name, Obj* o, SkeletonData* d);
  // Calls read(target index, timeline name, keys, where) for every timeline
  // of every bone (or slot) the group names.
  template <class F>
  bool EachTimeline(Obj* group, bool bones, const SkeletonData& d, const std::string& where, F read);
  bool BoneTimelines(Obj* bones, const SkeletonData& d, Animation* anim, const std::string& where);
  bool SlotTimelines(Obj* slots, const SkeletonData& d, Animation* anim, const std::string& where);
  bool IkTimelines(Obj* iks, const SkeletonData& d, Animation* anim, const std::string& where);
  bool DeformTimelines(Obj* skins, const SkeletonData& d, Animation* anim, const std::string& where);
  bool DrawOrderTimeline(Obj* list, const SkeletonData& d, Animation* anim, const std::string& where);
  bool EventTimeline(Obj* list, const SkeletonData& d, Animation* anim, const std::string& where);
  // Reads the keys' times (in order) and curves; value reads the rest of
  // each key.
  template <class F>
  bool Keys(Obj* list, Timeline* t, const std::string& where, bool curved, F value);
  bool CurveOf(Obj* key, Curve* c, const std::string& where);

  const Atlas& m_atlas;
  std::string* m_error;
};

template <class F>
bool Reader::Keys(Obj* list, Timeline* t, const std::string& where, bool curved, F value) {
  if (!IsArray(list)) return Fail(where + " is not a list");
  const size_t n = json_object_array_length(list);
  if (n > kMaxItems) return Fail(where + " has too many keys");
  float last = 0;
  for (size_t i = 0; i < n; ++i) {
    Obj* k = json_object_array_get_idx(list, i);
    if (!IsObject(k)) return Fail(where + " key " + std::to_string(i) + " is not an object");
    Key key;
    if (!Num(k, "time", 0, &key.time, where)) return false;
    if (key.time < 0 || (i && key.time < last)) return Fail(where + " keys are not in time order");
    last = key.time;
    if (!value(k, &key) || (curved && !CurveOf(k, &key.curve, where))) return false;
    t->keys.push_back(std::move(key));
  }
  return true;
}

}  // namespace skel::json
