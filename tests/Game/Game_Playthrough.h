#pragma once
// The game played end to end as a level designer plays it: on a copy of
// the game's data root in the test's folder, started with "-playback" of an
// input script (keys by number: the key-name constants are not loaded
// before the game starts), first in develop mode for an editor, then anew
// for play. A run ends in a state dump and a picture around the player's
// rig, both kept in tests/Game/data (VX_WRITE_GOLDEN=1 writes them anew).
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Game_RunFixture.h"

class PlaythroughTest : public GameRunTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The game started with the script's recording playing (kept as
  // <name>.rec in the folder), over the copy of the data root, develop mode
  // as asked, the random numbers seeded; false with a failure otherwise.
  bool Play(const std::string& script, const char* name, bool develop);
  // The draw events on or off (the game's state does not depend on its
  // drawing; a step without it costs a fraction); the frame-time meter,
  // which shows this machine's timing, hidden.
  void Drawing(bool on);
  // The screen around (x, y) of the room, 320 x 240, against
  // tests/Game/data/<name> (the frame drawn last).
  void ExpectPicture(const char* name, double x, double y);
  // The text against tests/Game/data/<name>.
  void ExpectDump(const char* name, const std::string& text);
  static std::vector<uint8_t> Bytes(const std::string& path);
  // The live instance of an id, or null.
  static CObjInstance* Live(const ScriptValue& id);
};
