#include "Skeleton/Skeleton_Json.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skel {

namespace {

// Bounds that keep a hostile text from making the reader allocate without
// end; real skeletons stay far below them.
constexpr size_t kMaxItems = 1 << 16;
constexpr int kMaxBonesPerVertex = 64;

using Obj = json_object;

class Reader {
 public:
  Reader(const Atlas& atlas, std::string* error, std::vector<std::string>* ignored)
      : m_atlas(atlas), m_error(error), m_ignored(ignored) {}

  bool Read(Obj* root, SkeletonData* d);

 private:
  bool Fail(const std::string& what) {
    if (m_error->empty()) *m_error = what;
    return false;
  }
  void Ignore(const std::string& what) {
    if (m_ignored && std::find(m_ignored->begin(), m_ignored->end(), what) == m_ignored->end())
      m_ignored->push_back(what);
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
  bool Str(Obj* o, const char* key, std::string* out, bool* present, const std::string& where) {
    Obj* v = Get(o, key);
    if (present) *present = v && !json_object_is_type(v, json_type_null);
    if (!v || json_object_is_type(v, json_type_null)) return true;
    if (!json_object_is_type(v, json_type_string)) return Fail(where + " \"" + key + "\" is not a string");
    *out = json_object_get_string(v);
    return true;
  }
  bool Colour(Obj* o, const char* key, skel::Colour* out, const std::string& where);
  bool Bones(Obj* list, SkeletonData* d);
  bool Slots(Obj* list, SkeletonData* d);
  bool Skins(Obj* skins, SkeletonData* d);
  bool Skin(const std::string& name, Obj* slots, SkeletonData* d);
  bool AttachmentOf(Obj* o, const std::string& key, const SkeletonData& d, std::unique_ptr<Attachment>* out);
  bool Vertices(Obj* o, int vertexCount, const SkeletonData& d, Attachment* a, const std::string& where);
  bool AnimationOf(const std::string& name, Obj* o, SkeletonData* d);
  bool Keys(Obj* list, TimelineKind kind, Timeline* t, const std::string& where);
  bool CurveOf(Obj* key, Curve* c, const std::string& where);

  const Atlas& m_atlas;
  std::string* m_error;
  std::vector<std::string>* m_ignored;
};

bool Reader::Colour(Obj* o, const char* key, skel::Colour* out, const std::string& where) {
  std::string text;
  bool present = false;
  if (!Str(o, key, &text, &present, where)) return false;
  if (!present) return true;
  if ((text.size() != 8 && text.size() != 6) || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return Fail(where + " colour \"" + text + "\" is not RRGGBBAA");
  float* ch[4] = {&out->r, &out->g, &out->b, &out->a};
  for (size_t i = 0; i < 4; ++i)
    *ch[i] = i * 2 < text.size() ? static_cast<float>(std::stoi(text.substr(i * 2, 2), nullptr, 16)) / 255.0f : 1.0f;
  return true;
}

bool Reader::Bones(Obj* list, SkeletonData* d) {
  if (!IsArray(list) || json_object_array_length(list) == 0) return Fail("the skeleton has no bones");
  const size_t n = json_object_array_length(list);
  if (n > kMaxItems) return Fail("too many bones");
  std::vector<std::string> parents(n);
  for (size_t i = 0; i < n; ++i) {
    Obj* b = json_object_array_get_idx(list, i);
    if (!IsObject(b)) return Fail("bone " + std::to_string(i) + " is not an object");
    BoneData bd;
    bool hasName = false, hasParent = false;
    if (!Str(b, "name", &bd.name, &hasName, "bone")) return false;
    if (!hasName) return Fail("bone " + std::to_string(i) + " has no name");
    const std::string w = "bone \"" + bd.name + "\"";
    if (d->FindBone(bd.name) >= 0) return Fail(w + " is named twice");
    if (!Str(b, "parent", &parents[i], &hasParent, w) || !Num(b, "length", 0, &bd.length, w) ||
        !Num(b, "x", 0, &bd.x, w) || !Num(b, "y", 0, &bd.y, w) || !Num(b, "rotation", 0, &bd.rotation, w) ||
        !Num(b, "scaleX", 1, &bd.scaleX, w) || !Num(b, "scaleY", 1, &bd.scaleY, w) ||
        !Num(b, "shearX", 0, &bd.shearX, w) || !Num(b, "shearY", 0, &bd.shearY, w))
      return false;
    std::string mode;
    if (!Str(b, "transform", &mode, nullptr, w)) return false;
    if (!mode.empty() && mode != "normal") Ignore("bone inherit modes");
    if (Obj* v = Get(b, "inheritScale"); v && !json_object_get_boolean(v)) Ignore("bone inherit modes");
    if (Obj* v = Get(b, "inheritRotation"); v && !json_object_get_boolean(v)) Ignore("bone inherit modes");
    if (!hasParent) parents[i].clear();
    d->boneIndex[bd.name] = static_cast<int>(d->bones.size());
    d->bones.push_back(bd);
  }
  for (size_t i = 0; i < n; ++i) {
    if (parents[i].empty()) continue;
    const int p = d->FindBone(parents[i]);
    if (p < 0) return Fail("bone \"" + d->bones[i].name + "\" has an unknown parent \"" + parents[i] + "\"");
    d->bones[i].parent = p;
  }
  if (d->bones[0].parent >= 0) return Fail("the first bone \"" + d->bones[0].name + "\" has a parent");
  // Depths, each bone's found once: meeting a bone whose depth is being
  // found is a cycle.
  std::vector<int> depth(n, -1);
  std::vector<int> chain;
  for (size_t i = 0; i < n; ++i) {
    int b = static_cast<int>(i);
    chain.clear();
    while (b >= 0 && depth[static_cast<size_t>(b)] == -1) {
      depth[static_cast<size_t>(b)] = -2;  // being found
      chain.push_back(b);
      b = d->bones[static_cast<size_t>(b)].parent;
    }
    if (b >= 0 && depth[static_cast<size_t>(b)] == -2)
      return Fail("bone \"" + d->bones[static_cast<size_t>(b)].name + "\" is its own ancestor");
    int base = b >= 0 ? depth[static_cast<size_t>(b)] : -1;
    for (size_t c = chain.size(); c-- > 0;) depth[static_cast<size_t>(chain[c])] = ++base;
  }
  d->updateOrder.resize(n);
  for (size_t i = 0; i < n; ++i) d->updateOrder[i] = static_cast<int>(i);
  std::stable_sort(d->updateOrder.begin(), d->updateOrder.end(),
                   [&](int a, int b) { return depth[static_cast<size_t>(a)] < depth[static_cast<size_t>(b)]; });
  return true;
}

bool Reader::Slots(Obj* list, SkeletonData* d) {
  if (!list) return true;
  if (!IsArray(list)) return Fail("\"slots\" is not a list");
  const size_t n = json_object_array_length(list);
  if (n > kMaxItems) return Fail("too many slots");
  for (size_t i = 0; i < n; ++i) {
    Obj* s = json_object_array_get_idx(list, i);
    if (!IsObject(s)) return Fail("slot " + std::to_string(i) + " is not an object");
    SlotData sd;
    bool hasName = false;
    std::string bone, blend;
    if (!Str(s, "name", &sd.name, &hasName, "slot")) return false;
    if (!hasName) return Fail("slot " + std::to_string(i) + " has no name");
    const std::string w = "slot \"" + sd.name + "\"";
    if (d->FindSlot(sd.name) >= 0) return Fail(w + " is named twice");
    if (!Str(s, "bone", &bone, nullptr, w) || !Colour(s, "color", &sd.colour, w) ||
        !Str(s, "attachment", &sd.attachment, &sd.hasAttachment, w) || !Str(s, "blend", &blend, nullptr, w))
      return false;
    sd.bone = d->FindBone(bone);
    if (sd.bone < 0) return Fail(w + " has an unknown bone \"" + bone + "\"");
    if (!blend.empty() && blend != "normal") Ignore("slot blend modes");
    if (Get(s, "dark")) Ignore("two-colour tinting");
    d->slotIndex[sd.name] = static_cast<int>(d->slots.size());
    d->slots.push_back(sd);
  }
  return true;
}

bool Reader::Skins(Obj* skins, SkeletonData* d) {
  if (!skins) return true;
  if (IsArray(skins)) {  // [{"name": ..., "attachments": {slot: {name: attachment}}}]
    const size_t n = json_object_array_length(skins);
    if (n > kMaxItems) return Fail("too many skins");
    for (size_t i = 0; i < n; ++i) {
      Obj* s = json_object_array_get_idx(skins, i);
      std::string name;
      bool hasName = false;
      if (!IsObject(s) || !Str(s, "name", &name, &hasName, "skin")) return Fail("skin " + std::to_string(i) + " is not an object");
      if (!hasName) return Fail("skin " + std::to_string(i) + " has no name");
      for (const char* k : {"bones", "ik", "transform", "path"})
        if (Get(s, k)) Ignore("skin constraints");
      if (!Skin(name, Get(s, "attachments"), d)) return false;
    }
    return true;
  }
  if (!IsObject(skins)) return Fail("\"skins\" is neither a list nor an object");
  json_object_object_foreach(skins, name, slots) {
    if (!Skin(name, slots, d)) return false;
  }
  return true;
}

bool Reader::Skin(const std::string& name, Obj* slots, SkeletonData* d) {
  if (d->FindSkin(name)) return Fail("skin \"" + name + "\" is named twice");
  if (d->skins.size() >= 4096) return Fail("too many skins");
  auto skin = std::make_unique<skel::Skin>();
  skin->name = name;
  if (slots && !IsObject(slots)) return Fail("skin \"" + name + "\" is not an object");
  if (slots) {
    json_object_object_foreach(slots, slotName, entries) {
      const int slot = d->FindSlot(slotName);
      if (slot < 0) return Fail("skin \"" + name + "\" names an unknown slot \"" + std::string(slotName) + "\"");
      if (!IsObject(entries)) return Fail("skin \"" + name + "\" slot \"" + slotName + "\" is not an object");
      json_object_object_foreach(entries, key, value) {
        std::unique_ptr<Attachment> a;
        if (!AttachmentOf(value, key, *d, &a)) return false;
        if (!a) continue;
        if (skin->attachments.size() >= kMaxItems) return Fail("too many attachments");
        skin->attachments[{slot, key}] = std::move(a);
      }
    }
  }
  d->skins.push_back(std::move(skin));
  return true;
}

bool Reader::Vertices(Obj* o, int vertexCount, const SkeletonData& d, Attachment* a, const std::string& where) {
  Obj* list = Get(o, "vertices");
  if (!IsArray(list)) return Fail(where + " has no vertices");
  const size_t n = json_object_array_length(list);
  if (n > kMaxItems * 8) return Fail(where + " has too many vertices");
  a->vertices.resize(n);
  for (size_t i = 0; i < n; ++i)
    if (!NumValue(json_object_array_get_idx(list, i), &a->vertices[i], where + " vertex")) return false;
  a->vertexCount = vertexCount;
  if (n == static_cast<size_t>(vertexCount) * 2) return true;
  // Weighted: per vertex a bone count, then (bone, x, y, weight) per bone.
  size_t at = 0;
  for (int v = 0; v < vertexCount; ++v) {
    if (at >= n) return Fail(where + " has fewer weighted vertices than it needs");
    const float count = a->vertices[at++];
    if (count != std::floor(count) || count < 1 || count > kMaxBonesPerVertex || at + 4 * size_t(count) > n)
      return Fail(where + " has a bad bone count in its weighted vertices");
    for (int b = 0; b < static_cast<int>(count); ++b, at += 4) {
      const float bone = a->vertices[at];
      if (bone != std::floor(bone) || bone < 0 || bone >= static_cast<float>(d.bones.size()))
        return Fail(where + " names a bone out of range");
    }
  }
  if (at != n) return Fail(where + " has more vertex values than vertices");
  if (a->kind == ATTACHMENT_MESH) a->kind = ATTACHMENT_WEIGHTED_MESH;
  return true;
}

bool Reader::AttachmentOf(Obj* o, const std::string& key, const SkeletonData& d, std::unique_ptr<Attachment>* out) {
  const std::string where = "attachment \"" + key + "\"";
  if (!IsObject(o)) return Fail(where + " is not an object");
  std::string type = "region", name = key, path;
  bool hasPath = false;
  if (!Str(o, "type", &type, nullptr, where) || !Str(o, "name", &name, nullptr, where) ||
      !Str(o, "path", &path, &hasPath, where))
    return false;
  const std::string regionName = hasPath ? path : name;
  auto a = std::make_unique<Attachment>();
  a->name = key;
  if (type == "boundingbox") {
    a->kind = ATTACHMENT_BOUNDING_BOX;
    float count = 0;
    if (!Num(o, "vertexCount", 0, &count, where)) return false;
    if (count != std::floor(count) || count < 3 || count > 65535) return Fail(where + " has a bad vertex count");
    if (!Vertices(o, static_cast<int>(count), d, a.get(), where)) return false;
    *out = std::move(a);
    return true;
  }
  const bool mesh = type == "mesh" || type == "skinnedmesh" || type == "weightedmesh";
  if (type != "region" && !mesh) {
    Ignore(type + " attachments");
    return true;
  }
  const AtlasRegion* r = m_atlas.Find(regionName);
  if (!r) return Fail(where + ": the atlas has no region \"" + regionName + "\"");
  a->texture = m_atlas.pages[static_cast<size_t>(r->page)].texture;
  if (!Colour(o, "color", &a->colour, where)) return false;
  if (!mesh) {
    a->kind = ATTACHMENT_REGION;
    if (!Num(o, "x", 0, &a->x, where) || !Num(o, "y", 0, &a->y, where) || !Num(o, "scaleX", 1, &a->scaleX, where) ||
        !Num(o, "scaleY", 1, &a->scaleY, where) || !Num(o, "rotation", 0, &a->rotation, where) ||
        !Num(o, "width", 32, &a->width, where) || !Num(o, "height", 32, &a->height, where))
      return false;
    a->regionWidth = static_cast<float>(r->width);
    a->regionHeight = static_cast<float>(r->height);
    a->regionOriginalWidth = static_cast<float>(r->originalWidth);
    a->regionOriginalHeight = static_cast<float>(r->originalHeight);
    a->regionOffsetX = static_cast<float>(r->offsetX);
    a->regionOffsetY = static_cast<float>(r->offsetY);
    // Corners bottom-left, top-left, top-right, bottom-right of the image;
    // v grows downward on the page.
    const float flat[8] = {r->u, r->v2, r->u, r->v, r->u2, r->v, r->u2, r->v2};
    const float turned[8] = {r->u, r->v, r->u2, r->v, r->u2, r->v2, r->u, r->v2};
    std::memcpy(a->uvs, r->rotate ? turned : flat, sizeof a->uvs);
    a->UpdateOffsets();
    *out = std::move(a);
    return true;
  }
  a->kind = ATTACHMENT_MESH;
  Obj* uvs = Get(o, "uvs");
  if (!IsArray(uvs)) return Fail(where + " has no uvs");
  const size_t n = json_object_array_length(uvs);
  if (n % 2 || n < 6 || n / 2 > 65535) return Fail(where + " has a bad uv count");
  a->meshUvs.resize(n);
  const float w = r->u2 - r->u, h = r->v2 - r->v;
  for (size_t i = 0; i < n; i += 2) {
    float u = 0, v = 0;
    if (!NumValue(json_object_array_get_idx(uvs, i), &u, where + " uv") ||
        !NumValue(json_object_array_get_idx(uvs, i + 1), &v, where + " uv"))
      return false;
    if (r->rotate) {  // the image's right is the page's down, its down the page's left
      a->meshUvs[i] = r->u + (1.0f - v) * w;
      a->meshUvs[i + 1] = r->v + u * h;
    } else {
      a->meshUvs[i] = r->u + u * w;
      a->meshUvs[i + 1] = r->v + v * h;
    }
  }
  const int vertexCount = static_cast<int>(n / 2);
  Obj* tris = Get(o, "triangles");
  if (!IsArray(tris) || json_object_array_length(tris) % 3 || json_object_array_length(tris) > kMaxItems * 3)
    return Fail(where + " has a bad triangle list");
  for (size_t i = 0; i < json_object_array_length(tris); ++i) {
    Obj* t = json_object_array_get_idx(tris, i);
    if (!json_object_is_type(t, json_type_int)) return Fail(where + " has a triangle index that is not a whole number");
    const int64_t index = json_object_get_int64(t);
    if (index < 0 || index >= vertexCount) return Fail(where + " has a triangle index out of range");
    a->triangles.push_back(static_cast<uint16_t>(index));
  }
  if (!Vertices(o, vertexCount, d, a.get(), where)) return false;
  *out = std::move(a);
  return true;
}

bool Reader::CurveOf(Obj* key, Curve* c, const std::string& where) {
  Obj* v = Get(key, "curve");
  if (!v) return true;
  if (json_object_is_type(v, json_type_string)) {
    const std::string s = json_object_get_string(v);
    if (s == "stepped") c->kind = CURVE_STEPPED;
    else if (s != "linear") return Fail(where + " has an unknown curve \"" + s + "\"");
    return true;
  }
  float p[4] = {0, 0, 1, 1};
  if (IsArray(v)) {  // [cx1, cy1, cx2, cy2, ...]: the first curve
    if (json_object_array_length(v) < 4) return Fail(where + " has a short curve");
    for (size_t i = 0; i < 4; ++i)
      if (!NumValue(json_object_array_get_idx(v, i), &p[i], where + " curve")) return false;
  } else {  // cx1 here, cy1, cx2 and cy2 as c2, c3, c4
    if (!NumValue(v, &p[0], where + " curve") || !Num(key, "c2", 0, &p[1], where) || !Num(key, "c3", 1, &p[2], where) ||
        !Num(key, "c4", 1, &p[3], where))
      return false;
  }
  c->kind = CURVE_BEZIER;
  c->cx1 = std::clamp(p[0], 0.0f, 1.0f);
  c->cy1 = p[1];
  c->cx2 = std::clamp(p[2], 0.0f, 1.0f);
  c->cy2 = p[3];
  return true;
}

bool Reader::Keys(Obj* list, TimelineKind kind, Timeline* t, const std::string& where) {
  if (!IsArray(list)) return Fail(where + " is not a list");
  const size_t n = json_object_array_length(list);
  if (n > kMaxItems) return Fail(where + " has too many keys");
  t->kind = kind;
  float last = 0;
  for (size_t i = 0; i < n; ++i) {
    Obj* k = json_object_array_get_idx(list, i);
    if (!IsObject(k)) return Fail(where + " key " + std::to_string(i) + " is not an object");
    Key key;
    if (!Num(k, "time", 0, &key.time, where)) return false;
    if (key.time < 0 || (i && key.time < last)) return Fail(where + " keys are not in time order");
    last = key.time;
    bool ok = true;
    switch (kind) {
      case TIMELINE_ROTATE: {
        Obj* angle = Get(k, "angle") ? Get(k, "angle") : Get(k, "value");
        ok = !angle || NumValue(angle, &key.v[0], where + " angle");
        break;
      }
      case TIMELINE_TRANSLATE:
      case TIMELINE_SHEAR: ok = Num(k, "x", 0, &key.v[0], where) && Num(k, "y", 0, &key.v[1], where); break;
      case TIMELINE_SCALE: ok = Num(k, "x", 1, &key.v[0], where) && Num(k, "y", 1, &key.v[1], where); break;
      case TIMELINE_ATTACHMENT: ok = Str(k, "name", &key.name, &key.hasName, where); break;
      case TIMELINE_COLOUR: {
        skel::Colour c;
        ok = Colour(k, "color", &c, where);
        key.v[0] = c.r, key.v[1] = c.g, key.v[2] = c.b, key.v[3] = c.a;
        break;
      }
    }
    if (!ok || !CurveOf(k, &key.curve, where)) return false;
    t->keys.push_back(key);
  }
  return true;
}

bool Reader::AnimationOf(const std::string& name, Obj* o, SkeletonData* d) {
  const std::string where = "animation \"" + name + "\"";
  if (!IsObject(o)) return Fail(where + " is not an object");
  Animation anim;
  anim.name = name;
  json_object_object_foreach(o, part, value) {
    const std::string p = part;
    if (p == "bones" || p == "slots") {
      if (!IsObject(value)) return Fail(where + " \"" + p + "\" is not an object");
      json_object_object_foreach(value, targetName, timelines) {
        const int target = p == "bones" ? d->FindBone(targetName) : d->FindSlot(targetName);
        const std::string tw = where + " " + (p == "bones" ? "bone" : "slot") + " \"" + targetName + "\"";
        if (target < 0) return Fail(tw + " does not exist");
        if (!IsObject(timelines)) return Fail(tw + " is not an object");
        json_object_object_foreach(timelines, kindName, keys) {
          const std::string k = kindName;
          TimelineKind kind;
          if (p == "bones" && k == "rotate") kind = TIMELINE_ROTATE;
          else if (p == "bones" && k == "translate") kind = TIMELINE_TRANSLATE;
          else if (p == "bones" && k == "scale") kind = TIMELINE_SCALE;
          else if (p == "bones" && k == "shear") kind = TIMELINE_SHEAR;
          else if (p == "slots" && k == "attachment") kind = TIMELINE_ATTACHMENT;
          else if (p == "slots" && (k == "color" || k == "rgba")) kind = TIMELINE_COLOUR;
          else {
            Ignore(k + " timelines");
            continue;
          }
          Timeline t;
          t.target = target;
          if (!Keys(keys, kind, &t, tw + " " + k)) return false;
          for (const Key& key : t.keys) anim.duration = std::max(anim.duration, key.time);
          anim.timelines.push_back(std::move(t));
        }
      }
    } else {
      Ignore(p + " timelines");  // ik, transform, path, deform, drawOrder, events
    }
  }
  d->animations.push_back(std::move(anim));
  return true;
}

bool Reader::Read(Obj* root, SkeletonData* d) {
  if (!IsObject(root)) return Fail("the skeleton text is not a JSON object");
  if (Obj* s = Get(root, "skeleton")) {
    if (!Num(s, "width", 0, &d->width, "skeleton") || !Num(s, "height", 0, &d->height, "skeleton")) return false;
  }
  if (!Bones(Get(root, "bones"), d) || !Slots(Get(root, "slots"), d)) return false;
  for (const char* k : {"ik", "transform", "path"})
    if (Get(root, k)) Ignore(std::string(k) + " constraints");
  if (Get(root, "events")) Ignore("events");
  if (!Skins(Get(root, "skins"), d)) return false;
  d->defaultSkin = d->FindSkin("default");
  Obj* anims = Get(root, "animations");
  if (anims && !IsObject(anims)) return Fail("\"animations\" is not an object");
  if (anims) {
    json_object_object_foreach(anims, name, anim) {
      if (d->animations.size() >= kMaxItems) return Fail("too many animations");
      if (!AnimationOf(name, anim, d)) return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<SkeletonData> Json_ReadSkeleton(const char* text, size_t length, const Atlas& atlas,
                                                std::string* error, std::vector<std::string>* ignored) {
  std::string ignoredError;
  if (!error) error = &ignoredError;
  error->clear();
  if (!text || length > 0x7FFFFFFF) return *error = "no skeleton text", nullptr;
  json_tokener* tok = json_tokener_new();
  if (!tok) return *error = "out of memory", nullptr;
  json_object* root = json_tokener_parse_ex(tok, text, static_cast<int>(length));
  const json_tokener_error e = json_tokener_get_error(tok);
  if (!root || e != json_tokener_success) {
    *error = std::string("the skeleton text is not JSON: ") + json_tokener_error_desc(e);
    json_tokener_free(tok);
    if (root) json_object_put(root);
    return nullptr;
  }
  json_tokener_free(tok);
  auto data = std::make_unique<SkeletonData>();
  Reader reader(atlas, error, ignored);
  const bool ok = reader.Read(root, data.get());
  json_object_put(root);
  if (!ok) return nullptr;
  return data;
}

}  // namespace skel
