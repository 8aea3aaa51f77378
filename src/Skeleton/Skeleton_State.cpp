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
  if (keys.empty() || t < keys[0].time) return -1;
  const auto after = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const int i = static_cast<int>(after - keys.begin()) - 1;
  if (static_cast<size_t>(i) + 1 < keys.size()) {
    const Key& k = keys[static_cast<size_t>(i)];
    const float span = keys[static_cast<size_t>(i) + 1].time - k.time;
    *fraction = span > 0 ? k.curve.Apply((t - k.time) / span) : 0;
  }
  return i;
}

float Mix(const std::vector<Key>& keys, int i, float f, int channel) {
  const float a = keys[static_cast<size_t>(i)].v[channel];
  if (static_cast<size_t>(i) + 1 >= keys.size()) return a;
  return a + (keys[static_cast<size_t>(i) + 1].v[channel] - a) * f;
}

void ApplyTimeline(const Timeline& tl, Skeleton* sk, float t, float alpha) {
  float f = 0;
  const int i = Locate(tl.keys, t, &f);
  if (i < 0) return;
  if (tl.kind == TIMELINE_ATTACHMENT) {
    const Key& k = tl.keys[static_cast<size_t>(i)];
    Slot& slot = sk->slots[static_cast<size_t>(tl.target)];
    slot.attachment = k.hasName ? sk->GetAttachment(tl.target, k.name) : nullptr;
    return;
  }
  if (tl.kind == TIMELINE_COLOUR) {
    Slot& slot = sk->slots[static_cast<size_t>(tl.target)];
    float* ch[4] = {&slot.colour.r, &slot.colour.g, &slot.colour.b, &slot.colour.a};
    for (int c = 0; c < 4; ++c) *ch[c] += (std::clamp(Mix(tl.keys, i, f, c), 0.0f, 1.0f) - *ch[c]) * alpha;
    return;
  }
  Bone& bone = sk->bones[static_cast<size_t>(tl.target)];
  const BoneData& setup = *bone.data;
  switch (tl.kind) {
    case TIMELINE_ROTATE: {
      const Key& k = tl.keys[static_cast<size_t>(i)];
      float angle = k.v[0];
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

void AnimationState::Update(float seconds) {
  for (TrackEntry& e : tracks) {
    if (!e.animation) continue;
    e.time += seconds;
    if (e.previous) {
      e.previousTime += seconds;
      e.mixTime += seconds;
      if (e.mixTime >= e.mixDuration) e.previous = nullptr;
    }
  }
}

void AnimationState::Apply(Skeleton* skeleton) const {
  skeleton->SetBonesToSetupPose();
  for (const TrackEntry& e : tracks) {
    if (!e.animation) continue;
    if (e.previous) {
      Animation_Apply(*e.previous, skeleton, e.previousTime, e.previousLoop, 1);
      Animation_Apply(*e.animation, skeleton, e.time, e.loop, std::min(1.0f, e.mixTime / e.mixDuration));
    } else {
      Animation_Apply(*e.animation, skeleton, e.time, e.loop, 1);
    }
  }
}

}  // namespace skel
