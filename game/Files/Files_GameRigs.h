#pragma once
// The rigs the game's code drives by name, and the motions it plays from
// each: the motion-number fields its controller numbers from 0, in the
// order of the rig's motion list. The controllers number them; the rig
// loader holds a rig's list against them, so a rig that lacks a motion the
// game plays is refused at its load. (Names of the character code's.)
#include <cstdint>
#include <string>

namespace chars {

constexpr const char* kFirstRigName = "Dov";       // the first playable character
constexpr const char* kSecondRigName = "Diruvad";  // the second
constexpr const char* kEnemyRigName = "TestEnemy";  // the test enemy and the trap

// The first character's motion fields.
constexpr int kNemMotionCount = 22;
extern const int32_t kNemMotions[kNemMotionCount];
// The second character's, which has no dash attack.
constexpr int kDiruvadMotionCount = 21;
extern const int32_t kDiruvadMotions[kDiruvadMotionCount];
// The enemies' rigs' (the test enemy's and the trap's).
constexpr int kEnemyMotionCount = 8;
extern const int32_t kEnemyMotions[kEnemyMotionCount];

struct DrivenRig {
  const char* name;
  const int32_t* motions;  // the rig's motion-number fields, motion 0 first
  int count;
};

// The rig of that name the game's code drives; null for any other (a rig
// only the rig editor opens).
const DrivenRig* DrivenRigNamed(const std::string& name);

}  // namespace chars
