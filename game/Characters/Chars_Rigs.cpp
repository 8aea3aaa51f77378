// The rigs the game's code drives by name, with the motions each controller
// numbers on its rig.
#include "Characters/Chars_Rigs.h"

#include "Characters/Chars_Nem.h"

namespace chars {

const DrivenRig* DrivenRigNamed(const std::string& name) {
  static const DrivenRig kRigs[] = {
      {kFirstRigName, kNemMotions, kNemMotionCount},
      {kSecondRigName, kDiruvadMotions, kDiruvadMotionCount},
      {kEnemyRigName, kEnemyMotions, kEnemyMotionCount},
  };
  for (const DrivenRig& r : kRigs)
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace chars
