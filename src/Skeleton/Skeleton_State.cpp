/*
 * Turns keyed timelines into bone, slot and IK values and runs tracks that cross-fade between
 * animations. AnimationState::Update moves the track times and fires event keys;
 * AnimationState::Apply then resets the pose and feeds each playing track through Animation_Apply,
 * which wraps the time and hands the timelines one by one to ApplyTimeline. Only local values
 * change here, so the skeleton's world transforms must be updated afterwards. Track times run on
 * unwrapped; they are brought into the animation's length only when a pose is made or events are
 * sought.
 */
#include "Skeleton/Skeleton_State.h"

#include <algorithm>
#include <cmath>

namespace skel {

namespace {

// The angle brought into -180..180.
float Wrap(float degrees) { return degrees - 360.0f * std::floor((degrees + 180.0f) / 360.0f); }

// The keys around t: the index of the last key at or before t (-1 before
// the first) and the eased fraction towards the next.
int Locate(const std::vector<Key>& keys, float t, float* fraction) {
  *fraction = 0;
  // Before its first key a timeline has no say: ApplyTimeline takes -1 as leave the pose alone.
  // The return also keeps the index below from going negative.
  if (keys.empty() || t < keys[0].time) return -1;
  // The keys must be sorted by time. With keys at 0, 1 and 3 and t = 2, the first later key is
  // number 2, so i is 1 and the curve is given (2 - 1) / 2 = 0.5. Of several keys at the same time
  // the last one wins.
  const auto after = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const int i = static_cast<int>(after - keys.begin()) - 1;
  if (static_cast<size_t>(i) + 1 < keys.size()) {
    const Key& k = keys[static_cast<size_t>(i)];
    const float span = keys[static_cast<size_t>(i) + 1].time - k.time;
    *fraction = span > 0 ? k.curve.Apply((t - k.time) / span) : 0;
  }
  return i;
}

// Needs i from Locate to be 0 or more. The easing is already in f, so the blend is linear: 10 to
// 20 at f = 0.25 gives 12.5. The last key holds its value.
float Mix(const std::vector<Key>& keys, int i, float f, int channel) {
  const float a = keys[static_cast<size_t>(i)].v[channel];
  if (static_cast<size_t>(i) + 1 >= keys.size()) return a;
  return a + (keys[static_cast<size_t>(i) + 1].v[channel] - a) * f;
}

// Deform offsets at the fraction f from key i to the next; a key without
// offsets stands for all zero.
void Deform(const Timeline& tl, int i, float f, Slot* slot, float alpha) {
  const size_t count = static_cast<size_t>(tl.attachment->deformCount);
  // Offsets left by another attachment mean nothing for this one's vertices, so the blend starts
  // from zero offsets instead. The resize also makes the writes below fit.
  if (slot->deformFor != tl.attachment || slot->deform.size() != count) {
    slot->deform.assign(count, 0.0f);
    slot->deformFor = tl.attachment;
  }
  const std::vector<float>& a = tl.keys[static_cast<size_t>(i)].offsets;
  const std::vector<float>* b = static_cast<size_t>(i) + 1 < tl.keys.size() ? &tl.keys[static_cast<size_t>(i) + 1].offsets : nullptr;
  for (size_t v = 0; v < count; ++v) {
    const float from = a.empty() ? 0 : a[v];
    const float to = b ? (b->empty() ? 0 : (*b)[v]) : from;
    slot->deform[v] += (from + (to - from) * f - slot->deform[v]) * alpha;
  }
}

// Timelines are applied in list order and see each other's results: a deform works only if its
// attachment is the one shown at that moment, so a change of attachment has to come earlier in the
// list to count in the same pass.
void ApplyTimeline(const Timeline& tl, Skeleton* sk, float t, float alpha) {
  if (tl.kind == TIMELINE_EVENT) return;
  float f = 0;
  const int i = Locate(tl.keys, t, &f);
  if (i < 0) return;
  switch (tl.kind) {
    case TIMELINE_DRAW_ORDER: {
      const std::vector<int>& order = tl.keys[static_cast<size_t>(i)].order;
      // A key without an order stands for the setup order, slot s at place s. Otherwise it must
      // list as many slots as the skeleton has.
      for (size_t s = 0; s < sk->drawOrder.size(); ++s) sk->drawOrder[s] = order.empty() ? static_cast<int>(s) : order[s];
      return;
    }
    case TIMELINE_IK: {
      IkConstraint& ik = sk->iks[static_cast<size_t>(tl.target)];
      ik.mix += (Mix(tl.keys, i, f, 0) - ik.mix) * alpha;
      ik.bendDirection = tl.keys[static_cast<size_t>(i)].v[1] < 0 ? -1 : 1;
      return;
    }
    case TIMELINE_DEFORM: {
      Slot& slot = sk->slots[static_cast<size_t>(tl.target)];
      if (slot.attachment == tl.attachment) Deform(tl, i, f, &slot, alpha);
      return;
    }
    case TIMELINE_FLIP_X:
    case TIMELINE_FLIP_Y: {
      Bone& bone = sk->bones[static_cast<size_t>(tl.target)];
      (tl.kind == TIMELINE_FLIP_X ? bone.flipX : bone.flipY) = tl.keys[static_cast<size_t>(i)].v[0] != 0;
      return;
    }
    default: break;
  }
  if (tl.kind == TIMELINE_ATTACHMENT) {
    const Key& k = tl.keys[static_cast<size_t>(i)];
    Slot& slot = sk->slots[static_cast<size_t>(tl.target)];
    // The name is looked up at each apply, so the same key shows whatever the current skin holds
    // under it. A key without a name empties the slot.
    slot.attachment = k.hasName ? sk->GetAttachment(tl.target, k.name) : nullptr;
    return;
  }
  if (tl.kind == TIMELINE_COLOUR) {
    Slot& slot = sk->slots[static_cast<size_t>(tl.target)];
    float* ch[4] = {&slot.colour.r, &slot.colour.g, &slot.colour.b, &slot.colour.a};
    for (int c = 0; c < 4; ++c) *ch[c] += (std::clamp(Mix(tl.keys, i, f, c), 0.0f, 1.0f) - *ch[c]) * alpha;
    return;
  }
  // Slot and IK timelines have returned by now, so the target is a bone index from here on. Bone
  // keys are relative to the setup pose: added for rotation, translation and shear, multiplied for
  // scale, where setup 2 and key 1.5 give 3.
  Bone& bone = sk->bones[static_cast<size_t>(tl.target)];
  const BoneData& setup = *bone.data;
  switch (tl.kind) {
    case TIMELINE_ROTATE: {
      const Key& k = tl.keys[static_cast<size_t>(i)];
      float angle = k.v[0];
      // Turns the short way round: from 170 to -170 the raw difference of -340 wraps to 20, so
      // halfway the angle is 180 and not 0.
      if (static_cast<size_t>(i) + 1 < tl.keys.size()) angle += Wrap(tl.keys[static_cast<size_t>(i) + 1].v[0] - angle) * f;
      bone.rotation += Wrap(setup.rotation + angle - bone.rotation) * alpha;
      break;
    }
    case TIMELINE_TRANSLATE:
      bone.x += (setup.x + Mix(tl.keys, i, f, 0) - bone.x) * alpha;
      bone.y += (setup.y + Mix(tl.keys, i, f, 1) - bone.y) * alpha;
      break;
    case TIMELINE_SCALE:
      bone.scaleX += (setup.scaleX * Mix(tl.keys, i, f, 0) - bone.scaleX) * alpha;
      bone.scaleY += (setup.scaleY * Mix(tl.keys, i, f, 1) - bone.scaleY) * alpha;
      break;
    case TIMELINE_SHEAR:
      bone.shearX += (setup.shearX + Mix(tl.keys, i, f, 0) - bone.shearX) * alpha;
      bone.shearY += (setup.shearY + Mix(tl.keys, i, f, 1) - bone.shearY) * alpha;
      break;
    default: break;
  }
}

float Wrapped(const Animation& a, float time, bool loop) {
  // An animation without length has just the pose at 0, and the division in fmod must not see a
  // zero. With duration 2, time 2.5 becomes 0.5 when looping and stays at 2 when not.
  if (a.duration <= 0) return 0;
  if (loop) return std::fmod(time, a.duration);
  return std::min(time, a.duration);
}

}  // namespace

void Animation_Apply(const Animation& animation, Skeleton* skeleton, float time, bool loop, float alpha) {
  const float t = Wrapped(animation, time, loop);
  for (const Timeline& tl : animation.timelines) ApplyTimeline(tl, skeleton, t, alpha);
}

bool AnimationStateData::SetMix(const std::string& from, const std::string& to, float seconds) {
  if (!data->FindAnimation(from) || !data->FindAnimation(to)) return false;
  // The pair is ordered: a mix from walk to run says nothing about run to walk.
  mixes[{from, to}] = seconds;
  return true;
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
  if (!from || !to) return defaultMix;
  const auto it = mixes.find({from->name, to->name});
  return it == mixes.end() ? defaultMix : it->second;
}

void AnimationState::SetAnimation(int track, const Animation* animation, bool loop) {
  if (track < 0 || track > 1000) return;
  if (static_cast<size_t>(track) >= tracks.size()) tracks.resize(static_cast<size_t>(track) + 1);
  TrackEntry& e = tracks[static_cast<size_t>(track)];
  // The new entry is built apart because the old one is still read for the fade. Only one older
  // animation is kept: replacing an entry in mid-fade drops the one it was fading from. A previous
  // animation is set only with a mix above 0, which AnimationState::Apply relies on when it
  // divides by mixDuration.
  TrackEntry next;
  next.animation = animation;
  next.loop = loop;
  const float mix = data->GetMix(e.animation, animation);
  if (e.animation && mix > 0) {
    next.previous = e.animation;
    next.previousTime = e.time;
    next.previousLoop = e.loop;
    next.mixDuration = mix;
  }
  e = next;
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks.size()) return;
  tracks[static_cast<size_t>(track)] = TrackEntry();
}

const Animation* AnimationState::Current(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks.size()) return nullptr;
  return tracks[static_cast<size_t>(track)].animation;
}

namespace {

// Tells the listener of the event keys in [from, to) of the animation's own
// time, every loop passed counted once (at most a few).
void FireEvents(const AnimationState& state, int track, const TrackEntry& e, float from, float to) {
  const Animation& a = *e.animation;
  if (!state.listener || !(to > from)) return;
  const float d = a.duration;
  auto fire = [&](float lo, float hi, bool last) {
    for (const Timeline& tl : a.timelines) {
      if (tl.kind != TIMELINE_EVENT) continue;
      for (const Key& k : tl.keys) {
        // With last set, the key at hi is left for the next update, which starts there; without
        // it, the end of the animation is included.
        if (k.time < lo || (last ? k.time >= hi : k.time > hi)) continue;
        Event ev;
        ev.data = &state.data->data->events[static_cast<size_t>(k.event)];
        ev.track = track, ev.time = k.time, ev.intValue = k.intValue, ev.floatValue = k.floatValue;
        ev.stringValue = k.stringValue;
        state.listener(ev, state.owner);
      }
    }
  };
  if (!e.loop || d <= 0) {
    // Once through: keys at the end fire when the end is reached.
    const float end = d > 0 ? d : 0;
    // Time keeps growing past the end, so later updates have from beyond it and fire nothing more.
    // The test for 0 lets an animation without length fire its keys at 0 once.
    if (from < end || from == 0) fire(from, std::min(to, end), to < end);
    return;
  }
  // With d = 1, from 0.9 to 1.2 passes one loop end: keys in 0.9 to 1 fire first, then those from
  // 0 up to but not including 0.2. After a long pause at most four loop ends are played out before
  // the last part.
  const double firstLoop = std::floor(from / d), lastLoop = std::floor(to / d);
  const double loops = std::min(lastLoop - firstLoop, 4.0);
  float lo = static_cast<float>(from - firstLoop * d);
  for (double l = 0; l < loops; ++l, lo = 0) fire(lo, d, false);  // a key at the end included
  fire(lo, static_cast<float>(to - lastLoop * d), true);
}

}  // namespace

void AnimationState::Update(float seconds) {
  for (size_t t = 0; t < tracks.size(); ++t) {
    TrackEntry& e = tracks[t];
    if (!e.animation) continue;
    // Events are sought before the time moves on, so consecutive updates join without gap or
    // overlap. An animation that is fading out still advances but fires no events.
    FireEvents(*this, static_cast<int>(t), e, e.time, e.time + seconds);
    e.time += seconds;
    if (e.previous) {
      e.previousTime += seconds;
      e.mixTime += seconds;
      if (e.mixTime >= e.mixDuration) e.previous = nullptr;
    }
  }
}

void AnimationState::Apply(Skeleton* skeleton) const {
  // Timelines touch only what they key, so without the reset, values from an earlier frame would
  // stay. Later tracks then write over earlier ones.
  skeleton->SetBonesToSetupPose();
  skeleton->SetKeyedSlotsToSetupPose();
  for (const TrackEntry& e : tracks) {
    if (!e.animation) continue;
    if (e.previous) {
      // The old animation is laid down in full and the new one blended over it: 0.1 s into a 0.4 s
      // mix alpha is 0.25, so a value keyed 10 before and 30 now comes out as 15.
      Animation_Apply(*e.previous, skeleton, e.previousTime, e.previousLoop, 1);
      Animation_Apply(*e.animation, skeleton, e.time, e.loop, std::min(1.0f, e.mixTime / e.mixDuration));
    } else {
      Animation_Apply(*e.animation, skeleton, e.time, e.loop, 1);
    }
  }
}

}  // namespace skel
