// The rigs the game's code drives by name, with the motion fields each
// controller numbers on its rig, in the order of the rig's motion list.
#include "Files/Files_GameRigs.h"

#include "Game_Names.h"

namespace chars {

using namespace game;

// An entry's index is its motion number: _RUN is 4, _DASHATTACK 15. An entry removed without
// lowering the count still compiles and leaves a zero at the end.
const int32_t kNemMotions[kNemMotionCount] = {
    instance::_STAND0,     instance::_STAND1,     instance::_STAND2,        instance::_STAND3,
    instance::_RUN,        instance::_JUMPUP,     instance::_JUMPDOWN,      instance::_DASH,
    instance::_DASHJUMPUP, instance::_DASHJUMPDOWN, instance::_ATTACK0,     instance::_ATTACK1,
    instance::_ATTACK2,    instance::_ATTACK3,    instance::_ATTACK4,       instance::_DASHATTACK,
    instance::_DAMAGE_SMALL_FRONT, instance::_DAMAGE_SMALL_BACK, instance::_DOWN_FRONT, instance::_DOWN_BACK,
    instance::_BINDED_PRESSED, instance::_BINDED_ZUTUKI};

// Without _DASHATTACK, the entries after _ATTACK4 sit one lower than in kNemMotions:
// _DAMAGE_SMALL_FRONT is 15 here, 16 there.
const int32_t kDiruvadMotions[kDiruvadMotionCount] = {
    instance::_STAND0,     instance::_STAND1,       instance::_STAND2,  instance::_STAND3,  instance::_RUN,
    instance::_JUMPUP,     instance::_JUMPDOWN,     instance::_DASH,    instance::_DASHJUMPUP,
    instance::_DASHJUMPDOWN, instance::_ATTACK0,    instance::_ATTACK1, instance::_ATTACK2, instance::_ATTACK3,
    instance::_ATTACK4,    instance::_DAMAGE_SMALL_FRONT, instance::_DAMAGE_SMALL_BACK, instance::_DOWN_FRONT,
    instance::_DOWN_BACK,  instance::_BINDED_PRESSED, instance::_BINDED_ZUTUKI};

// CheckPlayedMotions compares lengths only: a list of 6 motions is refused, with entries 6 and 7,
// _PRESS and _ZUTUKI, reported missing.
const int32_t kEnemyMotions[kEnemyMotionCount] = {instance::_WAIT, instance::_WALK,   instance::_TURN,  instance::_DAMAGE,
                                                  instance::_DEAD, instance::_ATTACK, instance::_PRESS, instance::_ZUTUKI};

const DrivenRig* DrivenRigNamed(const std::string& name) {
  // Static because the caller gets a pointer into this table, which must outlive the call.
  static const DrivenRig kRigs[] = {
      {kFirstRigName, kNemMotions, kNemMotionCount},
      {kSecondRigName, kDiruvadMotions, kDiruvadMotionCount},
      {kEnemyRigName, kEnemyMotions, kEnemyMotionCount},
  };
  // Compares characters, case included. The reference matters: with a copy, &r would point at a
  // loop local.
  for (const DrivenRig& r : kRigs)
    if (name == r.name) return &r;
  // On null, CheckPlayedMotions skips its length check.
  return nullptr;
}

}  // namespace chars
