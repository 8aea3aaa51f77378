// libFuzzer target: the atlas and skeleton JSON readers. An input is an
// atlas text, a zero byte and a skeleton JSON text; without a zero byte the
// whole input is tried as an atlas and as JSON on the test skeleton's atlas.
// Whatever reads is posed: every animation applied through the state with
// a mix, world transforms, bounds and the world vertices of every
// attachment. Any crash, leak, hang or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Console.h"
#include "Skeleton/Skeleton_Atlas.h"
#include "Skeleton/Skeleton_Json.h"
#include "Skeleton/Skeleton_Pose.h"
#include "Skeleton/Skeleton_State.h"

namespace {

const char kAtlas[] =
    "\nstickman.png\nsize: 64,32\nbody\n  xy: 0, 0\n  size: 16, 24\nhead\n  xy: 16, 0\n  size: 12, 12\n"
    "head-blue\n  xy: 28, 0\n  size: 12, 12\narm\n  xy: 40, 0\n  size: 16, 8\n";

void Exercise(const skel::SkeletonData& d) {
  skel::Skeleton k(&d);
  skel::AnimationStateData mixes(&d);
  skel::AnimationState state(&mixes);
  state.listener = [](const skel::Event& e, void*) {
    if (!e.data) __builtin_trap();
  };
  for (const auto& skin : d.skins) k.SetSkin(skin.get());
  k.SetSlotsToSetupPose();
  if (d.animations.size() > 1) mixes.SetMix(d.animations[0].name, d.animations[1].name, 0.25f);
  for (const skel::Animation& a : d.animations) {
    state.SetAnimation(0, &a, true);
    state.Update(0.1f);
    state.Apply(&k);
  }
  k.x = 10, k.flipX = true;
  k.UpdateWorldTransform(true);
  skel::Bounds b;
  b.Update(k);
  b.ContainsPoint(0, 0);
  b.IntersectsSegment(-100, -100, 100, 100);
  std::vector<float> v;
  for (const auto& skin : d.skins)
    for (const auto& [key, a] : skin->attachments) {
      if (key.first < 0 || static_cast<size_t>(key.first) >= k.slots.size()) __builtin_trap();
      skel::Attachment_WorldVertices(*a, k, k.slots[static_cast<size_t>(key.first)], &v);
      for (uint16_t t : a->triangles)
        if (static_cast<size_t>(t) * 2 + 1 >= v.size()) __builtin_trap();
    }
}

void ReadJson(const std::string& json, const skel::Atlas& atlas) {
  std::string error;
  auto d = skel::Json_ReadSkeleton(json.data(), json.size(), atlas, &error);
  if (d) Exercise(*d);
  else if (error.empty()) __builtin_trap();  // a refusal always says why
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  skel::Atlas fixed;
  std::string error;
  if (!skel::Atlas_Read(kAtlas, sizeof kAtlas - 1, &fixed, &error, nullptr, nullptr)) __builtin_trap();
  const size_t cut = in.find('\0');
  if (cut == std::string::npos) {
    skel::Atlas atlas;
    skel::Atlas_Read(in.data(), in.size(), &atlas, &error, nullptr, nullptr);
    ReadJson(in, fixed);
    return 0;
  }
  skel::Atlas atlas;
  if (skel::Atlas_Read(in.data(), cut, &atlas, &error, nullptr, nullptr)) ReadJson(in.substr(cut + 1), atlas);
  else ReadJson(in.substr(cut + 1), fixed);
  return 0;
}
