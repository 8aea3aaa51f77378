#pragma once
// The character tests with the game's own rigs: the rig files the content
// tool makes (Dov, TestEnemy), a block floor along y 500, and the first
// character bound to its controller as the stage start binds it.
#include <algorithm>
#include <string>

#include "Game/Chars_TestSupport.h"

class CharsPlayTest : public CharsTest {
 protected:
  static constexpr double kFloor = 500;
  // Begin, the rig globals, the rig files' folder, and the floor.
  void BeginWithRigs();
  // A TestEnemy rig standing at x on the floor's line, of a team.
  CObjInstance* Rig(double x, double team, const char* name = "TestEnemy");
  // The player: Dov at x with an operated objNemController, set up (or the
  // rig and controller named).
  CObjInstance* Player(double x, const char* rig = "Dov", int32_t controller = game::object::objNemController);
 public:
  std::vector<CObjInstance*> All(int32_t object) { return Instances(object); }
};
