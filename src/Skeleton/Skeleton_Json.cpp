/*
 * Builds a SkeletonData from skeleton JSON, turning names into indices and checking them on the
 * way. Json_ReadSkeleton parses the text with json-c and hands the tree to Reader::Read, which
 * goes through the sections in a fixed order: bones come before the slots and IK constraints that
 * name them, and slots before the skins that do. The atlas must be read beforehand, since region
 * and mesh attachments take their texture and texture coordinates from it. Each method gives false
 * at its first problem, which passes straight up, and the half-filled data is then dropped, so a
 * caller gets a whole skeleton or null.
 */
#include "Skeleton/Skeleton_Json.h"

#include "Skeleton/Skeleton_JsonReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace skel {

namespace json {

bool Reader::Int(Obj* o, const char* key, int def, int* out, const std::string& where) {
  float v = static_cast<float>(def);
  if (!Num(o, key, v, &v, where)) return false;
  // 2147483520 is the largest float below 2^31, so the cast to int cannot overflow. NaN fails the
  // first test, as it is unequal to itself, and infinity fails the second.
  if (v != std::floor(v) || std::fabs(v) > 2147483520.0f) return Fail(where + " \"" + key + "\" is not a whole number");
  *out = static_cast<int>(v);
  return true;
}

bool Reader::Bool(Obj* o, const char* key, bool def, bool* out, const std::string& where) {
  Obj* v = Get(o, key);
  if (!v) return *out = def, true;
  // Strict about the type: a 1 or the string "true" is refused, not converted.
  if (!json_object_is_type(v, json_type_boolean)) return Fail(where + " \"" + key + "\" is not true or false");
  *out = json_object_get_boolean(v);
  return true;
}

bool Reader::Colour(Obj* o, const char* key, skel::Colour* out, const std::string& where) {
  std::string text;
  bool present = false;
  if (!Str(o, key, &text, &present, where)) return false;
  // Without the key *out stays untouched, so the caller's starting colour stands.
  if (!present) return true;
  // Checking the digits first means std::stoi below cannot throw.
  if ((text.size() != 8 && text.size() != 6) || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return Fail(where + " colour \"" + text + "\" is not RRGGBBAA");
  float* ch[4] = {&out->r, &out->g, &out->b, &out->a};
  // "FF8000" gives r 1, g 128/255 (about 0.5) and b 0; with only six digits the fourth channel has
  // no text and a becomes 1.
  for (size_t i = 0; i < 4; ++i)
    *ch[i] = i * 2 < text.size() ? static_cast<float>(std::stoi(text.substr(i * 2, 2), nullptr, 16)) / 255.0f : 1.0f;
  return true;
}

// Works in two passes, because a bone may name a parent that comes later in the list: the first
// stores the bones and their parents' names, the second looks the names up. Depths are then found
// to refuse cycles and to order the updates.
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
    // Catches duplicates because boneIndex is filled as the loop goes, so it already holds the
    // bones before this one.
    if (d->FindBone(bd.name) >= 0) return Fail(w + " is named twice");
    if (!Str(b, "parent", &parents[i], &hasParent, w) || !Num(b, "length", 0, &bd.length, w) ||
        !Num(b, "x", 0, &bd.x, w) || !Num(b, "y", 0, &bd.y, w) || !Num(b, "rotation", 0, &bd.rotation, w) ||
        !Num(b, "scaleX", 1, &bd.scaleX, w) || !Num(b, "scaleY", 1, &bd.scaleY, w) ||
        !Num(b, "shearX", 0, &bd.shearX, w) || !Num(b, "shearY", 0, &bd.shearY, w))
      return false;
    std::string mode;
    if (!Str(b, "transform", &mode, nullptr, w) || !Bool(b, "inheritScale", true, &bd.inheritScale, w) ||
        !Bool(b, "inheritRotation", true, &bd.inheritRotation, w) || !Bool(b, "flipX", false, &bd.flipX, w) ||
        !Bool(b, "flipY", false, &bd.flipY, w))
      return false;
    if (!mode.empty() && mode != "normal") return Refuse("bone inherit modes such as \"" + mode + "\"");
    if (!hasParent) parents[i].clear();
    // The index is taken before the push, so it is the place the bone is about to get.
    d->boneIndex[bd.name] = static_cast<int>(d->bones.size());
    d->bones.push_back(bd);
  }
  for (size_t i = 0; i < n; ++i) {
    if (parents[i].empty()) continue;
    const int p = d->FindBone(parents[i]);
    if (p < 0) return Fail("bone \"" + d->bones[i].name + "\" has an unknown parent \"" + parents[i] + "\"");
    d->bones[i].parent = p;
  }
  // Bone 0 must be a root; other bones may be roots as well.
  if (d->bones[0].parent >= 0) return Fail("the first bone \"" + d->bones[0].name + "\" has a parent");
  // Depths, each bone's found once: meeting a bone whose depth is being
  // found is a cycle.
  std::vector<int> depth(n, -1);
  std::vector<int> chain;
  for (size_t i = 0; i < n; ++i) {
    int b = static_cast<int>(i);
    chain.clear();
    // Climbs from bone i until it passes a root or meets a bone already marked. A depth of -1 is
    // not yet looked at, -2 lies on the chain now being climbed, and 0 or more is final.
    while (b >= 0 && depth[static_cast<size_t>(b)] == -1) {
      depth[static_cast<size_t>(b)] = -2;  // being found
      chain.push_back(b);
      b = d->bones[static_cast<size_t>(b)].parent;
    }
    // Each earlier chain was given its final depths before the next began, so a -2 can only belong
    // to this chain: the climb has come back to itself.
    if (b >= 0 && depth[static_cast<size_t>(b)] == -2)
      return Fail("bone \"" + d->bones[static_cast<size_t>(b)].name + "\" is its own ancestor");
    // Numbers the chain from its top down. If bone 3 hangs on 2 and 2 on 0, whose depth is 0, the
    // chain is 3, 2 and the base 0: bone 2 gets 1 and bone 3 gets 2. A climb past a root starts
    // from -1, which gives the root 0.
    int base = b >= 0 ? depth[static_cast<size_t>(b)] : -1;
    for (size_t c = chain.size(); c-- > 0;) depth[static_cast<size_t>(chain[c])] = ++base;
  }
  d->updateOrder.resize(n);
  for (size_t i = 0; i < n; ++i) d->updateOrder[i] = static_cast<int>(i);
  // A parent's depth is one less than its child's, so sorting by depth puts parents first. The
  // stable sort keeps bones of equal depth in the order of the list.
  std::stable_sort(d->updateOrder.begin(), d->updateOrder.end(),
                   [&](int a, int b) { return depth[static_cast<size_t>(a)] < depth[static_cast<size_t>(b)]; });
  return true;
}

// A slot's index is its place in the list, which skins use as part of their keys. The section may
// be absent, but each slot in it must sit on a known bone.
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
        !Str(s, "attachment", &sd.attachment, &sd.hasAttachment, w) || !Str(s, "blend", &blend, nullptr, w) ||
        !Bool(s, "additive", false, &sd.additive, w))
      return false;
    // Needs boneIndex to be complete, so Bones must have run before.
    sd.bone = d->FindBone(bone);
    if (sd.bone < 0) return Fail(w + " has an unknown bone \"" + bone + "\"");
    // "additive": true, or the blend key of the same meaning.
    if (blend == "additive") sd.additive = true;
    else if (!blend.empty() && blend != "normal") return Refuse("slot blend modes such as \"" + blend + "\"");
    // Refused by its mere presence, whatever its value.
    if (Get(s, "dark")) return Refuse("two-colour tints");
    d->slotIndex[sd.name] = static_cast<int>(d->slots.size());
    d->slots.push_back(sd);
  }
  return true;
}

bool Reader::Skins(Obj* skins, SkeletonData* d) {
  if (!skins) return true;
  // Skins given as a list (each with its own constraints) belong to a
  // later format, whose curves and timelines read differently.
  if (IsArray(skins)) return Refuse("skins given as a list");
  if (!IsObject(skins)) return Fail("\"skins\" is neither a list nor an object");
  // json-c's macro declares name and slots itself, as the key and value of each entry.
  json_object_object_foreach(skins, name, slots) {
    if (!Skin(name, slots, d)) return false;
  }
  return true;
}

// Adds one skin: an object of slot names, each holding an object of attachments by key. A null
// value gives a skin without attachments, which is still stored and can be found by name.
bool Reader::Skin(const std::string& name, Obj* slots, SkeletonData* d) {
  if (d->FindSkin(name)) return Fail("skin \"" + name + "\" is named twice");
  if (d->skins.size() >= 4096) return Fail("too many skins");
  auto skin = std::make_unique<skel::Skin>();
  skin->name = name;
  if (slots && !IsObject(slots)) return Fail("skin \"" + name + "\" is not an object");
  if (slots) {
    json_object_object_foreach(slots, slotName, entries) {
      // Resolved here once, so that the attachments are stored by slot index and not by name.
      const int slot = d->FindSlot(slotName);
      if (slot < 0) return Fail("skin \"" + name + "\" names an unknown slot \"" + std::string(slotName) + "\"");
      if (!IsObject(entries)) return Fail("skin \"" + name + "\" slot \"" + slotName + "\" is not an object");
      json_object_object_foreach(entries, key, value) {
        std::unique_ptr<Attachment> a;
        if (!AttachmentOf(value, key, *d, &a)) return false;
        if (!a) continue;
        if (skin->attachments.size() >= kMaxItems) return Fail("too many attachments");
        // The same key may appear under several slots, since the slot is part of the map's key.
        // The skin owns the attachment from here on.
        skin->attachments[{slot, key}] = std::move(a);
      }
    }
  }
  // The list holds pointers to skins, so a skin's address stays the same while the list grows;
  // defaultSkin relies on that.
  d->skins.push_back(std::move(skin));
  return true;
}

// Reads the vertex list of a mesh or bounding box and tells from its length alone whether it is
// weighted. vertexCount comes from the caller: half the uv values for a mesh, the stated or
// derived count for a bounding box.
bool Reader::Vertices(Obj* o, int vertexCount, const SkeletonData& d, Attachment* a, const std::string& where) {
  Obj* list = Get(o, "vertices");
  if (!IsArray(list)) return Fail(where + " has no vertices");
  const size_t n = json_object_array_length(list);
  if (n > kMaxItems * 8) return Fail(where + " has too many vertices");
  a->vertices.resize(n);
  for (size_t i = 0; i < n; ++i)
    if (!NumValue(json_object_array_get_idx(list, i), &a->vertices[i], where + " vertex")) return false;
  a->vertexCount = vertexCount;
  a->deformCount = vertexCount * 2;
  // Exactly two values per vertex means plain x, y pairs. A weighted list cannot have that length,
  // as each of its vertices takes at least five values: a count of 1 and one entry of four.
  if (n == static_cast<size_t>(vertexCount) * 2) return true;
  // Weighted: per vertex a bone count, then (bone, x, y, weight) per bone.
  size_t at = 0;
  for (int v = 0; v < vertexCount; ++v) {
    if (at >= n) return Fail(where + " has fewer weighted vertices than it needs");
    const float count = a->vertices[at++];
    // The order counts: the number is known to be whole and in range before it is converted, and
    // the last test makes sure that all its entries lie inside the list, so the loop below needs
    // no bounds check.
    if (count != std::floor(count) || count < 1 || count > kMaxBonesPerVertex || at + 4 * size_t(count) > n)
      return Fail(where + " has a bad bone count in its weighted vertices");
    for (int b = 0; b < static_cast<int>(count); ++b, at += 4) {
      // Indices are kept as floats in the list, so they must be whole numbers below the bone count
      // before a pose uses them.
      const float bone = a->vertices[at];
      if (bone != std::floor(bone) || bone < 0 || bone >= static_cast<float>(d.bones.size()))
        return Fail(where + " names a bone out of range");
    }
  }
  // Values left over mean the list and the vertex count disagree.
  if (at != n) return Fail(where + " has more vertex values than vertices");
  // Only a mesh changes its kind; a bounding box with weights stays a bounding box.
  if (a->kind == ATTACHMENT_MESH) a->kind = ATTACHMENT_WEIGHTED_MESH;
  a->deformCount = 0;
  // Hops from count to count, which the checks above have made valid. Two vertices with 2 and 1
  // bones take 9 + 5 = 14 values and give a deformCount of 4 + 2 = 6.
  for (size_t i = 0; i < n; i += 1 + 4 * static_cast<size_t>(a->vertices[i])) a->deformCount += 2 * static_cast<int>(a->vertices[i]);
  return true;
}

// Builds one attachment from its JSON object. Bounding boxes are finished early, as they need no
// atlas region; regions and meshes look theirs up, and then either place four corners or read uvs,
// triangles and vertices. *out is set only once the attachment is complete.
bool Reader::AttachmentOf(Obj* o, const std::string& key, const SkeletonData& d, std::unique_ptr<Attachment>* out) {
  const std::string where = "attachment \"" + key + "\"";
  if (!IsObject(o)) return Fail(where + " is not an object");
  std::string type = "region", name = key, path;
  bool hasPath = false;
  if (!Str(o, "type", &type, nullptr, where) || !Str(o, "name", &name, nullptr, where) ||
      !Str(o, "path", &path, &hasPath, where))
    return false;
  // The atlas is searched by path if there is one, otherwise by name; the attachment itself keeps
  // the key it has in the skin.
  const std::string regionName = hasPath ? path : name;
  auto a = std::make_unique<Attachment>();
  a->name = key;
  if (type == "boundingbox") {
    a->kind = ATTACHMENT_BOUNDING_BOX;
    // Without a vertex count the list holds x, y per vertex.
    Obj* list = Get(o, "vertices");
    // Eight values give 4 vertices. An odd number gives a fraction and a missing list gives 0, and
    // both are refused below.
    const float listed = IsArray(list) ? static_cast<float>(json_object_array_length(list)) / 2 : 0;
    float count = 0;
    if (!Num(o, "vertexCount", listed, &count, where)) return false;
    if (count != std::floor(count) || count < 3 || count > 65535) return Fail(where + " has a bad vertex count");
    if (!Vertices(o, static_cast<int>(count), d, a.get(), where)) return false;
    *out = std::move(a);
    return true;
  }
  // The three names are read alike: whether a mesh is weighted is decided by Vertices, not by its
  // type.
  const bool mesh = type == "mesh" || type == "skinnedmesh" || type == "weightedmesh";
  if (type == "linkedmesh") return Refuse("linked-mesh attachments");
  if (type == "path" || type == "point" || type == "clipping") return Refuse(type + " attachments");
  if (type != "region" && !mesh) return Fail(where + " is of an unknown type \"" + type + "\"");
  const AtlasRegion* r = m_atlas.Find(regionName);
  if (!r) return Fail(where + ": the atlas has no region \"" + regionName + "\"");
  // A page that got no texture passes on its -1.
  a->texture = m_atlas.pages[static_cast<size_t>(r->page)].texture;
  if (!Colour(o, "color", &a->colour, where)) return false;
  if (!mesh) {
    a->kind = ATTACHMENT_REGION;
    if (!Num(o, "x", 0, &a->x, where) || !Num(o, "y", 0, &a->y, where) || !Num(o, "scaleX", 1, &a->scaleX, where) ||
        !Num(o, "scaleY", 1, &a->scaleY, where) || !Num(o, "rotation", 0, &a->rotation, where) ||
        !Num(o, "width", 32, &a->width, where) || !Num(o, "height", 32, &a->height, where))
      return false;
    // The region's sizes are in atlas pixels and unrotated, while width and height above are in
    // bone space; UpdateOffsets scales one to the other.
    a->regionWidth = static_cast<float>(r->width);
    a->regionHeight = static_cast<float>(r->height);
    a->regionOriginalWidth = static_cast<float>(r->originalWidth);
    a->regionOriginalHeight = static_cast<float>(r->originalHeight);
    a->regionOffsetX = static_cast<float>(r->offsetX);
    a->regionOffsetY = static_cast<float>(r->offsetY);
    // Corners bottom-left, top-left, top-right, bottom-right of the image;
    // v grows downward on the page.
    const float flat[8] = {r->u, r->v2, r->u, r->v, r->u2, r->v, r->u2, r->v2};
    // The image lies a quarter clockwise on the page, so its bottom-left corner is at the page
    // rectangle's top-left (u, v), its top-left at the top-right, and so on round.
    const float turned[8] = {r->u, r->v, r->u2, r->v, r->u2, r->v2, r->u, r->v2};
    std::memcpy(a->uvs, r->rotate ? turned : flat, sizeof a->uvs);
    // Must come after the placement and region sizes are set, as the corners are worked out from
    // both.
    a->UpdateOffsets();
    *out = std::move(a);
    return true;
  }
  // A starting value: Vertices turns it into the weighted kind when the list has that form.
  a->kind = ATTACHMENT_MESH;
  Obj* uvs = Get(o, "uvs");
  if (!IsArray(uvs)) return Fail(where + " has no uvs");
  const size_t n = json_object_array_length(uvs);
  // At least three u, v pairs, and few enough that a vertex index fits the uint16_t of the
  // triangle list.
  if (n % 2 || n < 6 || n / 2 > 65535) return Fail(where + " has a bad uv count");
  a->meshUvs.resize(n);
  // The rectangle as it lies on the page, so for a turned region w spans the image's height and h
  // its width.
  const float w = r->u2 - r->u, h = r->v2 - r->v;
  for (size_t i = 0; i < n; i += 2) {
    float u = 0, v = 0;
    if (!NumValue(json_object_array_get_idx(uvs, i), &u, where + " uv") ||
        !NumValue(json_object_array_get_idx(uvs, i + 1), &v, where + " uv"))
      return false;
    if (r->rotate) {  // the image's right is the page's down, its down the page's left
      // The image's top-left, uv (0, 0), lands at the rectangle's top-right, (u2, v); its
      // bottom-left, uv (0, 1), at (u, v).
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
    // A number written as 1.0 is a double to json-c and is refused too.
    if (!json_object_is_type(t, json_type_int)) return Fail(where + " has a triangle index that is not a whole number");
    // Compared at 64 bits before it is narrowed, so a large index is refused and does not wrap
    // round to a valid one.
    const int64_t index = json_object_get_int64(t);
    if (index < 0 || index >= vertexCount) return Fail(where + " has a triangle index out of range");
    a->triangles.push_back(static_cast<uint16_t>(index));
  }
  if (!Vertices(o, vertexCount, d, a.get(), where)) return false;
  *out = std::move(a);
  return true;
}

bool Reader::Version(Obj* skeleton) {
  // "spine": "2.1.27" and the like; later majors are a later format. No
  // version is read as this format.
  std::string version;
  bool present = false;
  if (!Str(skeleton, "spine", &version, &present, "skeleton")) return false;
  if (!present) return true;
  // atoi stops at the first character that is not a digit, so "2.1.27" gives 2; text without a
  // leading number gives 0 and is accepted.
  const int major = std::atoi(version.c_str());
  if (major >= 3) return Fail("format " + version + " is later than the skeleton format this runner reads (2.1)");
  return true;
}

// Constraints keep the order of the list, which is the order they are applied in. Bones must be
// read first, as the target, the turned bones and their parentage are all checked against them.
bool Reader::Iks(Obj* list, SkeletonData* d) {
  if (!list) return true;
  if (!IsArray(list)) return Fail("\"ik\" is not a list");
  const size_t n = json_object_array_length(list);
  if (n > kMaxItems) return Fail("too many IK constraints");
  for (size_t i = 0; i < n; ++i) {
    Obj* c = json_object_array_get_idx(list, i);
    if (!IsObject(c)) return Fail("IK constraint " + std::to_string(i) + " is not an object");
    IkConstraintData ik;
    bool hasName = false;
    if (!Str(c, "name", &ik.name, &hasName, "IK constraint")) return false;
    if (!hasName) return Fail("IK constraint " + std::to_string(i) + " has no name");
    const std::string w = "IK constraint \"" + ik.name + "\"";
    if (d->FindIk(ik.name) >= 0) return Fail(w + " is named twice");
    std::string target;
    if (!Str(c, "target", &target, nullptr, w) || !Num(c, "mix", 1, &ik.mix, w) ||
        !Bool(c, "bendPositive", true, &ik.bendPositive, w))
      return false;
    ik.target = d->FindBone(target);
    if (ik.target < 0) return Fail(w + " has an unknown target \"" + target + "\"");
    Obj* bones = Get(c, "bones");
    // Anything but a list counts as 0 bones and so fails the same test as an empty one.
    const size_t count = IsArray(bones) ? json_object_array_length(bones) : 0;
    if (count < 1 || count > 2) return Fail(w + " must name one or two bones");
    for (size_t b = 0; b < count; ++b) {
      Obj* name = json_object_array_get_idx(bones, b);
      // The type is tested first because json-c would turn a number into text, and a 5 could then
      // match a bone named "5".
      const int bone = json_object_is_type(name, json_type_string) ? d->FindBone(json_object_get_string(name)) : -1;
      if (bone < 0) return Fail(w + " names an unknown bone");
      // Turning the target would move the very point the bone is aimed at.
      if (bone == ik.target) return Fail(w + " turns its own target");
      ik.bones.push_back(bone);
    }
    // The two must be directly linked: the solver takes the child's local x and y as the distance
    // from one joint to the next. A grandchild is refused.
    if (count == 2 && d->bones[static_cast<size_t>(ik.bones[1])].parent != ik.bones[0])
      return Fail(w + ": its second bone is not a child of its first");
    d->ikConstraints.push_back(ik);
  }
  return true;
}

// Stores each event with the values its keys fall back on. An event's place in the list is the
// index that animation keys refer to.
bool Reader::Events(Obj* events, SkeletonData* d) {
  if (!events) return true;
  if (!IsObject(events)) return Fail("\"events\" is not an object");
  json_object_object_foreach(events, name, values) {
    if (d->events.size() >= kMaxItems) return Fail("too many events");
    const std::string w = "event \"" + std::string(name) + "\"";
    if (!IsObject(values)) return Fail(w + " is not an object");
    EventData e;
    e.name = name;
    if (!Int(values, "int", 0, &e.intValue, w) || !Num(values, "float", 0, &e.floatValue, w) ||
        !Str(values, "string", &e.stringValue, nullptr, w))
      return false;
    d->events.push_back(e);
  }
  return true;
}

// Runs the sections in the order they depend on one another. The "skeleton" section may be
// missing, and width and height then stay 0.
bool Reader::Read(Obj* root, SkeletonData* d) {
  if (!IsObject(root)) return Fail("the skeleton text is not a JSON object");
  if (Obj* s = Get(root, "skeleton")) {
    if (!Version(s) || !Num(s, "width", 0, &d->width, "skeleton") || !Num(s, "height", 0, &d->height, "skeleton"))
      return false;
  }
  // Tested before anything is loaded, so a skeleton that needs these is turned away at once.
  if (Get(root, "path")) return Refuse("path constraints");
  if (Get(root, "transform")) return Refuse("transform constraints");
  // The || chain stops at the first section that fails, so a later one does not run on incomplete
  // tables.
  if (!Bones(Get(root, "bones"), d) || !Slots(Get(root, "slots"), d) || !Iks(Get(root, "ik"), d) ||
      !Events(Get(root, "events"), d) || !Skins(Get(root, "skins"), d))
    return false;
  // Null when no skin has that name. The skin stays owned by the list.
  d->defaultSkin = d->FindSkin("default");
  Obj* anims = Get(root, "animations");
  if (anims && !IsObject(anims)) return Fail("\"animations\" is not an object");
  // Animations come last, when the bones, slots, constraints, events and skins they can refer to
  // are in place.
  if (anims) {
    json_object_object_foreach(anims, name, anim) {
      if (d->animations.size() >= kMaxItems) return Fail("too many animations");
      if (!AnimationOf(name, anim, d)) return false;
    }
  }
  return true;
}

}  // namespace json

// The one entry point for skeleton text. It owns the parser and the JSON tree for the length of
// the call, and the caller owns the result.
std::unique_ptr<SkeletonData> Json_ReadSkeleton(const char* text, size_t length, const Atlas& atlas,
                                                std::string* error) {
  std::string ignoredError;
  if (!error) error = &ignoredError;
  error->clear();
  // json-c takes the length as an int, so a longer text is refused before the cast below could
  // change it.
  if (!text || length > 0x7FFFFFFF) return *error = "no skeleton text", nullptr;
  json_tokener* tok = json_tokener_new();
  if (!tok) return *error = "out of memory", nullptr;
  json_object* root = json_tokener_parse_ex(tok, text, static_cast<int>(length));
  // Fetched while the tokener still exists, as it is freed on both paths below.
  const json_tokener_error e = json_tokener_get_error(tok);
  // Text that ends in the middle of a value is caught here too, since json-c then reports that it
  // wants more. A bare null parses well but gives no object, so the first test is needed as well.
  if (!root || e != json_tokener_success) {
    *error = std::string("the skeleton text is not JSON: ") + json_tokener_error_desc(e);
    json_tokener_free(tok);
    if (root) json_object_put(root);
    return nullptr;
  }
  // The tree does not depend on the tokener and lives on until json_object_put.
  json_tokener_free(tok);
  auto data = std::make_unique<SkeletonData>();
  json::Reader reader(atlas, error);
  const bool ok = reader.Read(root, data.get());
  // Released before the result is looked at, so that success and failure both free the tree.
  json_object_put(root);
  if (!ok) return nullptr;
  return data;
}

}  // namespace skel
