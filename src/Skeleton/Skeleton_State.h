#pragma once
// Animations applied to a pose, and the animation state: tracks that each
// play one animation, looping or not, with a timed cross-fade (mix) from
// the animation a track played before.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Skeleton/Skeleton_Data.h"
#include "Skeleton/Skeleton_Pose.h"

namespace skel {

// Poses the skeleton at time t of the animation (wrapped when looping),
// blending each keyed value with the current one by alpha (1: the keyed
// value). Keys that hold a choice (attachments, flips, bend directions,
// draw orders) apply whatever the alpha; event keys change nothing.
void Animation_Apply(const Animation& animation, Skeleton* skeleton, float time, bool loop, float alpha);

// An event key reached while a track plays.
struct Event {
  const EventData* data = nullptr;
  int track = 0;
  float time = 0;  // the key's time in its animation
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};
using EventListener = void (*)(const Event& event, void* owner);

// Mix durations between pairs of animations, by name.
class AnimationStateData {
 public:
  explicit AnimationStateData(const SkeletonData* data) : data(data) {}
  const SkeletonData* data;
  float defaultMix = 0;
  std::map<std::pair<std::string, std::string>, float> mixes;

  // False when either animation does not exist.
  bool SetMix(const std::string& from, const std::string& to, float seconds);
  float GetMix(const Animation* from, const Animation* to) const;
};

struct TrackEntry {
  const Animation* animation = nullptr;
  float time = 0;
  bool loop = true;
  // The entry this one fades in from, with the fade's progress.
  const Animation* previous = nullptr;
  float previousTime = 0;
  bool previousLoop = true;
  float mixTime = 0, mixDuration = 0;
};

class AnimationState {
 public:
  explicit AnimationState(const AnimationStateData* data) : data(data) {}
  const AnimationStateData* data;
  std::vector<TrackEntry> tracks;  // an entry without animation is an empty track
  // Told of every event key a track's time passes while updating (a key at
  // the time a track starts from included); owner is handed on.
  EventListener listener = nullptr;
  void* owner = nullptr;

  // Starts the animation on a track (made when missing); an animation
  // already playing there fades out over the mix duration.
  void SetAnimation(int track, const Animation* animation, bool loop);
  void ClearTrack(int track);
  const Animation* Current(int track) const;
  void Update(float seconds);
  // Bones, IK constraints, draw order and deforms go to the setup pose,
  // then every track applies in order.
  void Apply(Skeleton* skeleton) const;
};

}  // namespace skel
