#include "Skeleton/Skeleton_Data.h"

#include <cmath>

namespace skel {

namespace {
constexpr float kDegRad = 3.14159265358979323846f / 180.0f;

// One coordinate of the cubic from 0 to 1 with control values c1 and c2.
float Bezier(float s, float c1, float c2) {
  const float t = 1 - s;
  return 3 * t * t * s * c1 + 3 * t * s * s * c2 + s * s * s;
}
}  // namespace

float Curve::Apply(float p) const {
  switch (kind) {
    case CURVE_STEPPED: return 0;
    case CURVE_LINEAR: return p;
    case CURVE_BEZIER: break;
  }
  if (p <= 0) return 0;
  if (p >= 1) return 1;
  // x(s) rises from 0 to 1 since both control x values lie in 0..1: find
  // the s where it meets p by halving, then take y there.
  float lo = 0, hi = 1;
  for (int i = 0; i < 24; ++i) {
    const float mid = (lo + hi) * 0.5f;
    if (Bezier(mid, cx1, cx2) < p) lo = mid;
    else hi = mid;
  }
  return Bezier((lo + hi) * 0.5f, cy1, cy2);
}

void Attachment::UpdateOffsets() {
  // The region's pixels fill its original size less the trimmed margins;
  // the attachment's width and height give that original size in bone
  // space.
  const float ow = regionOriginalWidth > 0 ? regionOriginalWidth : 1, oh = regionOriginalHeight > 0 ? regionOriginalHeight : 1;
  const float rsx = width / ow * scaleX, rsy = height / oh * scaleY;
  const float x1 = -width / 2 * scaleX + regionOffsetX * rsx, y1 = -height / 2 * scaleY + regionOffsetY * rsy;
  const float x2 = x1 + regionWidth * rsx, y2 = y1 + regionHeight * rsy;
  const float c = std::cos(rotation * kDegRad), s = std::sin(rotation * kDegRad);
  const float corners[4][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
  for (int i = 0; i < 4; ++i) {
    offsets[i * 2] = corners[i][0] * c - corners[i][1] * s + x;
    offsets[i * 2 + 1] = corners[i][0] * s + corners[i][1] * c + y;
  }
}

const Attachment* Skin::Find(int slot, const std::string& name) const {
  const auto it = attachments.find({slot, name});
  return it == attachments.end() ? nullptr : it->second.get();
}

int SkeletonData::FindBone(const std::string& name) const {
  const auto it = boneIndex.find(name);
  return it == boneIndex.end() ? -1 : it->second;
}

int SkeletonData::FindSlot(const std::string& name) const {
  const auto it = slotIndex.find(name);
  return it == slotIndex.end() ? -1 : it->second;
}

int SkeletonData::FindIk(const std::string& name) const {
  for (size_t i = 0; i < ikConstraints.size(); ++i)
    if (ikConstraints[i].name == name) return static_cast<int>(i);
  return -1;
}

int SkeletonData::FindEvent(const std::string& name) const {
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].name == name) return static_cast<int>(i);
  return -1;
}

const Skin* SkeletonData::FindSkin(const std::string& name) const {
  for (const auto& s : skins)
    if (s->name == name) return s.get();
  return nullptr;
}

const Animation* SkeletonData::FindAnimation(const std::string& name) const {
  for (const Animation& a : animations)
    if (a.name == name) return &a;
  return nullptr;
}

}  // namespace skel
