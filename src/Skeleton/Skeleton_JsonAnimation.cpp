// The skeleton JSON reader's animations: bone, slot, IK, deform, draw-order
// and event timelines with their keys and curves.
#include <algorithm>
#include <cmath>

#include "Skeleton/Skeleton_JsonReader.h"

namespace skel::json {

// Reads one key's curve in any of three shapes: a word ("linear" or "stepped"), a list of four
// numbers, or a single number with c2, c3 and c4 beside it in the key. With no curve, or with
// "linear", c stays as the caller made it, so the default of Curve decides.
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
  if (IsArray(v)) {  // [cx1, cy1, cx2, cy2]
    // Longer lists (a curve per value, in the key's own units) are a later
    // format's.
    if (json_object_array_length(v) > 4) return Refuse("curves of several values");
    // Length is tested from both sides so that exactly four numbers pass: eight are refused as a
    // later format's curve, three are reported as a short one.
    if (json_object_array_length(v) < 4) return Fail(where + " has a short curve");
    for (size_t i = 0; i < 4; ++i)
      if (!NumValue(json_object_array_get_idx(v, i), &p[i], where + " curve")) return false;
  } else {  // cx1 here, cy1, cx2 and cy2 as c2, c3, c4
    // Missing c2, c3 and c4 become 0, 1 and 1, so a key with only "curve": 0.25 gives the control
    // points (0.25, 0) and (1, 1).
    if (!NumValue(v, &p[0], where + " curve") || !Num(key, "c2", 0, &p[1], where) || !Num(key, "c3", 1, &p[2], where) ||
        !Num(key, "c4", 1, &p[3], where))
      return false;
  }
  c->kind = CURVE_BEZIER;
  // Only the x values are clamped. With both in 0..1 the Bezier's x never runs backwards, so each
  // moment has one value; y may leave that range, which lets a curve overshoot. An x of 1.2
  // becomes 1.
  c->cx1 = std::clamp(p[0], 0.0f, 1.0f);
  c->cy1 = p[1];
  c->cx2 = std::clamp(p[2], 0.0f, 1.0f);
  c->cy2 = p[3];
  return true;
}

// Resolves each bone or slot name to its index once, then hands each of its timelines to read. The
// first failure ends the walk. Nothing is reported here when read returns false, so read must have
// set the message itself through Fail or Refuse.
template <class F>
bool Reader::EachTimeline(Obj* group, bool bones, const SkeletonData& d, const std::string& where, F read) {
  const char* what = bones ? "bone" : "slot";
  if (!IsObject(group)) return Fail(where + " \"" + what + "s\" is not an object");
  json_object_object_foreach(group, name, timelines) {
    const int target = bones ? d.FindBone(name) : d.FindSlot(name);
    const std::string tw = where + " " + what + " \"" + name + "\"";
    if (target < 0) return Fail(tw + " does not exist");
    if (!IsObject(timelines)) return Fail(tw + " is not an object");
    json_object_object_foreach(timelines, kindName, keys) {
      if (!read(target, std::string(kindName), keys, tw + " " + kindName)) return false;
    }
  }
  return true;
}

// Each timeline is filled in a local and moved into anim only once all its keys have been read.
// The kind decides what the values in a key's v mean: an angle in v[0], x and y in v[0] and v[1],
// or a flip as 1 or 0 in v[0].
bool Reader::BoneTimelines(Obj* bones, const SkeletonData& d, Animation* anim, const std::string& where) {
  return EachTimeline(bones, true, d, where, [&](int target, const std::string& k, Obj* keys, const std::string& kw) {
    Timeline t;
    t.target = target;
    bool ok = true;
    if (k == "rotate") {
      t.kind = TIMELINE_ROTATE;
      ok = Keys(keys, &t, kw, true, [&](Obj* o, Key* key) {
        // "angle" wins over "value" when both are there. With neither, v[0] keeps the value a new
        // Key starts with.
        Obj* angle = Get(o, "angle") ? Get(o, "angle") : Get(o, "value");
        return !angle || NumValue(angle, &key->v[0], kw + " angle");
      });
    } else if (k == "translate" || k == "shear" || k == "scale") {
      t.kind = k == "translate" ? TIMELINE_TRANSLATE : k == "shear" ? TIMELINE_SHEAR : TIMELINE_SCALE;
      // A missing component must mean no change, which is 1 for a scale and 0 for the others: a
      // key with only "x": 2 reads as (2, 1) for scale but (2, 0) for translate.
      const float def = k == "scale" ? 1.0f : 0.0f;
      ok = Keys(keys, &t, kw, true, [&](Obj* o, Key* key) {
        return Num(o, "x", def, &key->v[0], kw) && Num(o, "y", def, &key->v[1], kw);
      });
    } else if (k == "flipX" || k == "flipY") {
      t.kind = k == "flipX" ? TIMELINE_FLIP_X : TIMELINE_FLIP_Y;
      // Flips are read without curves, since there is nothing between flipped and not flipped. The
      // field is "x" under flipX and "y" under flipY.
      ok = Keys(keys, &t, kw, false, [&](Obj* o, Key* key) {
        bool flip = false;
        if (!Bool(o, k == "flipX" ? "x" : "y", false, &flip, kw)) return false;
        key->v[0] = flip ? 1.0f : 0.0f;
        return true;
      });
    } else {
      return Refuse("bone \"" + k + "\" timelines");
    }
    if (!ok) return false;
    anim->timelines.push_back(std::move(t));
    return true;
  });
}

// Works as BoneTimelines does, for the two slot kinds: attachment changes, read without curves,
// and colours, read with them.
bool Reader::SlotTimelines(Obj* slots, const SkeletonData& d, Animation* anim, const std::string& where) {
  return EachTimeline(slots, false, d, where, [&](int target, const std::string& k, Obj* keys, const std::string& kw) {
    Timeline t;
    t.target = target;
    bool ok = true;
    if (k == "attachment") {
      t.kind = TIMELINE_ATTACHMENT;
      // A null or absent name is valid and leaves hasName false; that flag, not an empty name,
      // tells that the key names no attachment.
      ok = Keys(keys, &t, kw, false, [&](Obj* o, Key* key) { return Str(o, "name", &key->name, &key->hasName, kw); });
    } else if (k == "color") {
      t.kind = TIMELINE_COLOUR;
      ok = Keys(keys, &t, kw, true, [&](Obj* o, Key* key) {
        // The skel:: is needed because inside Reader the plain name Colour means the member
        // function called on the next line.
        skel::Colour c;
        if (!Colour(o, "color", &c, kw)) return false;
        key->v[0] = c.r, key->v[1] = c.g, key->v[2] = c.b, key->v[3] = c.a;
        return true;
      });
    } else if (k == "twoColor" || k == "rgba2" || k == "rgb2") {
      return Refuse("two-colour tints");
    } else {
      return Refuse("slot \"" + k + "\" timelines");
    }
    if (!ok) return false;
    anim->timelines.push_back(std::move(t));
    return true;
  });
}

// Makes one timeline per constraint, with the mix in v[0] and the bend direction in v[1] as 1 or
// -1, the same signs the skeleton's setup pose uses for bendDirection. Absent fields mean full mix
// and a positive bend.
bool Reader::IkTimelines(Obj* iks, const SkeletonData& d, Animation* anim, const std::string& where) {
  if (!IsObject(iks)) return Fail(where + " \"ik\" is not an object");
  json_object_object_foreach(iks, ikName, keys) {
    const int target = d.FindIk(ikName);
    const std::string kw = where + " IK constraint \"" + ikName + "\"";
    if (target < 0) return Fail(kw + " does not exist");
    Timeline t;
    t.kind = TIMELINE_IK;
    t.target = target;
    if (!Keys(keys, &t, kw, true, [&](Obj* o, Key* key) {
          bool positive = true;
          if (!Num(o, "mix", 1, &key->v[0], kw) || !Bool(o, "bendPositive", true, &positive, kw)) return false;
          key->v[1] = positive ? 1.0f : -1.0f;
          return true;
        }))
      return false;
    anim->timelines.push_back(std::move(t));
  }
  return true;
}

// Walks skin, slot and attachment names down to the keys and makes one timeline per mesh. The
// timeline keeps a bare pointer to the skin's attachment, so that attachment must stay at its
// address for as long as the animation is used.
bool Reader::DeformTimelines(Obj* skins, const SkeletonData& d, Animation* anim, const std::string& where) {
  if (!IsObject(skins)) return Fail(where + " deform is not an object");
  json_object_object_foreach(skins, skinName, slots) {
    const skel::Skin* skin = d.FindSkin(skinName);
    const std::string sw = where + " deform skin \"" + skinName + "\"";
    if (!skin) return Fail(sw + " does not exist");
    if (!IsObject(slots)) return Fail(sw + " is not an object");
    json_object_object_foreach(slots, slotName, attachments) {
      const int slot = d.FindSlot(slotName);
      const std::string tw = sw + " slot \"" + slotName + "\"";
      if (slot < 0) return Fail(tw + " does not exist");
      if (!IsObject(attachments)) return Fail(tw + " is not an object");
      json_object_object_foreach(attachments, attachmentName, keys) {
        const std::string kw = tw + " attachment \"" + attachmentName + "\"";
        // Only the named skin is searched; there is no falling back to the default skin as there
        // is when a skeleton looks up an attachment.
        const Attachment* a = skin->Find(slot, attachmentName);
        if (!a) return Fail(kw + " does not exist");
        if (a->kind != ATTACHMENT_MESH && a->kind != ATTACHMENT_WEIGHTED_MESH) return Fail(kw + " is not a mesh");
        Timeline t;
        t.kind = TIMELINE_DEFORM;
        t.target = slot;
        t.attachment = a;
        const int count = a->deformCount;
        if (!Keys(keys, &t, kw, true, [&](Obj* o, Key* key) {
              // The values start at "offset"; those before and after are 0.
              // A key without values leaves the setup shape.
              int offset = 0;
              if (!Int(o, "offset", 0, &offset, kw)) return false;
              Obj* values = Get(o, "vertices");
              if (!values) return true;
              if (!IsArray(values)) return Fail(kw + " vertices are not a list");
              const size_t n = json_object_array_length(values);
              // The sign is tested before the cast, as a negative offset would turn into a huge
              // size. With 8 values in the mesh, offset 6 and three numbers make 9 and fail. The
              // test also bounds the length of the list.
              if (offset < 0 || static_cast<size_t>(offset) + n > static_cast<size_t>(count))
                return Fail(kw + " has more vertex offsets than the mesh has values");
              // The list is filled out to the mesh's full count because posing ignores a deform of
              // any other size. With a count of 8, offset 2 and three numbers, entries 2 to 4 are
              // set and the other five stay 0.
              key->offsets.assign(static_cast<size_t>(count), 0.0f);
              for (size_t i = 0; i < n; ++i)
                if (!NumValue(json_object_array_get_idx(values, i), &key->offsets[static_cast<size_t>(offset) + i],
                              kw + " vertex"))
                  return false;
              return true;
            }))
          return false;
        anim->timelines.push_back(std::move(t));
      }
    }
  }
  return true;
}

// Turns each key's sparse slot moves into a full list in which order[i] is the slot drawn at place
// i. A key without "offsets" leaves the list empty, which stands for the setup order.
bool Reader::DrawOrderTimeline(Obj* list, const SkeletonData& d, Animation* anim, const std::string& where) {
  const std::string kw = where + " draw order";
  Timeline t;
  t.kind = TIMELINE_DRAW_ORDER;
  const int slots = static_cast<int>(d.slots.size());
  if (!Keys(list, &t, kw, false, [&](Obj* o, Key* key) {
        Obj* offsets = Get(o, "offsets");
        if (!offsets) return true;  // the setup order
        if (!IsArray(offsets)) return Fail(kw + " offsets are not a list");
        // Each named slot (in setup order) moves by its offset; the others
        // keep their order in the places left.
        std::vector<int> order(static_cast<size_t>(slots), -1), unchanged;
        // The first slot in setup order not dealt with yet. It only moves forward, so the entries
        // must come in setup order, and naming a slot twice fails the test against it.
        int next = 0;
        for (size_t i = 0; i < json_object_array_length(offsets); ++i) {
          Obj* entry = json_object_array_get_idx(offsets, i);
          std::string name;
          int offset = 0;
          if (!Str(entry, "slot", &name, nullptr, kw) || !Int(entry, "offset", 0, &offset, kw)) return false;
          const int slot = d.FindSlot(name);
          if (slot < 0) return Fail(kw + " names an unknown slot \"" + name + "\"");
          if (slot < next) return Fail(kw + " offsets are not in slot order");
          while (next < slot) unchanged.push_back(next++);
          // Added in 64 bits, because an offset near the limit of int would overflow before the
          // range test could catch it.
          const int64_t at = int64_t(slot) + offset;
          if (at < 0 || at >= slots || order[static_cast<size_t>(at)] >= 0)
            return Fail(kw + " moves slot \"" + name + "\" out of the order");
          // Here next equals slot, so this stores the slot at its new place and steps past it.
          order[static_cast<size_t>(at)] = next++;
        }
        while (next < slots) unchanged.push_back(next++);
        // Filling from the back while popping from the back keeps the unmoved slots in order. Each
        // slot is either placed or in unchanged, so the gaps and the leftovers match in number.
        // With four slots and slot 0 moved by 2, order starts as -1, -1, 0, -1, unchanged holds 1,
        // 2, 3, and the result is 1, 2, 0, 3.
        for (size_t i = order.size(); i-- > 0;)
          if (order[i] < 0) order[i] = unchanged.back(), unchanged.pop_back();
        key->order = std::move(order);
        return true;
      }))
    return false;
  anim->timelines.push_back(std::move(t));
  return true;
}

// Each key begins with the values the event was defined with, and the key's own "int", "float" and
// "string" replace them one by one.
bool Reader::EventTimeline(Obj* list, const SkeletonData& d, Animation* anim, const std::string& where) {
  const std::string kw = where + " events";
  Timeline t;
  t.kind = TIMELINE_EVENT;
  if (!Keys(list, &t, kw, false, [&](Obj* o, Key* key) {
        std::string name;
        if (!Str(o, "name", &name, nullptr, kw)) return false;
        key->event = d.FindEvent(name);
        if (key->event < 0) return Fail(kw + " names an unknown event \"" + name + "\"");
        const EventData& e = d.events[static_cast<size_t>(key->event)];
        // Copied beforehand because Str takes no default: it leaves its output alone when the
        // field is absent.
        key->stringValue = e.stringValue;
        return Int(o, "int", e.intValue, &key->intValue, kw) && Num(o, "float", e.floatValue, &key->floatValue, kw) &&
               Str(o, "string", &key->stringValue, nullptr, kw);
      }))
    return false;
  anim->timelines.push_back(std::move(t));
  return true;
}

// Names are resolved to indices and pointers at once, so the bones, slots, constraints, skins and
// events must already be in d. The animation is added to d only when all its parts have been read.
bool Reader::AnimationOf(const std::string& name, Obj* o, SkeletonData* d) {
  const std::string where = "animation \"" + name + "\"";
  if (!IsObject(o)) return Fail(where + " is not an object");
  Animation anim;
  anim.name = name;
  json_object_object_foreach(o, part, value) {
    const std::string p = part;
    bool ok = true;
    if (p == "bones") ok = BoneTimelines(value, *d, &anim, where);
    else if (p == "slots") ok = SlotTimelines(value, *d, &anim, where);
    else if (p == "ik") ok = IkTimelines(value, *d, &anim, where);
    else if (p == "ffd" || p == "deform") ok = DeformTimelines(value, *d, &anim, where);
    else if (p == "drawOrder" || p == "draworder") ok = DrawOrderTimeline(value, *d, &anim, where);
    else if (p == "events") ok = EventTimeline(value, *d, &anim, where);
    else if (p == "path") return Refuse("path constraint timelines");
    else if (p == "transform") return Refuse("transform constraint timelines");
    else return Fail(where + " has an unknown part \"" + p + "\"");
    if (!ok) return false;
  }
  // The duration is the latest key time over all timelines: if one ends at 0.8 and another at 1.2,
  // it is 1.2. Timelines without keys add nothing.
  for (const Timeline& t : anim.timelines)
    for (const Key& key : t.keys) anim.duration = std::max(anim.duration, key.time);
  d->animations.push_back(std::move(anim));
  return true;
}

}  // namespace skel::json
