#pragma once
// The rigs the game's code drives by name, and the motions it plays from
// each: the motion-number fields its controller numbers from 0, in the
// order of the rig's motion list. The rig loader holds a rig's list against
// them, so a rig that lacks a motion the game plays is refused at its load.
#include <cstdint>
#include <string>

namespace chars {

constexpr const char* kFirstRigName = "Dov";       // the first playable character
constexpr const char* kSecondRigName = "Diruvad";  // the second
constexpr const char* kEnemyRigName = "TestEnemy";  // the test enemy and the trap

struct DrivenRig {
  const char* name;
  const int32_t* motions;  // the rig's motion-number fields, motion 0 first
  int count;
};

// The rig of that name the game's code drives; null for any other (a rig
// only the rig editor opens).
const DrivenRig* DrivenRigNamed(const std::string& name);

}  // namespace chars
