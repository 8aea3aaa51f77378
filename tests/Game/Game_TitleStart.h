#pragma once
// The game started on its title from an input recording kept in
// tests/Game/data, as the road and character tests start it: the input
// script made into a recording in the test's folder and played back (or,
// live, no recording), the character question answered, the game pointed at
// the built game's folder and the random numbers seeded on the title, before
// the play room draws its enemies' sizes.
#include <string>

#include "Game/Game_RunFixture.h"

class GameTitleStartTest : public GameRunTest {
 protected:
  // False, with a failure naming the reason, when the script cannot be made
  // into a recording or the game does not reach its title.
  bool StartOnTitle(const std::string& scriptPath, bool live, const std::string& answer, double seed);
  // A rig put at (x, y) with its parts, standing still, everything woken and
  // the view on it (the game's Home key does the same at the pointer). The
  // parts go along, or the camera would switch them off where they were.
  void Travel(CObjInstance* rig, double x, double y);
};
