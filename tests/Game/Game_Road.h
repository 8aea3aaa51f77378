#pragma once
// The whole road of the game, as a player plays it: started with the
// recording of an input script kept in tests/Game/data (keys by number),
// the character question answered, the random numbers seeded on the
// title; the test steps it and reads what it checks by name. With
// VX_RECORD_ROAD=1 in the environment the pilot (Game_RoadPilot.h) plays
// live instead and the keys it chose are written as the script anew.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "Game/Game_RoadPilot.h"
#include "Game/Game_TitleStart.h"

class RoadRunTest : public GameTitleStartTest {
 protected:
  void TearDown() override;
  // The game with the recording of tests/Game/data/<script> (or, recording,
  // live with the pilot of that style), the answer queued for the character
  // question; false with a failure when it does not start.
  bool Enter(const std::string& script, const char* answer, double seed, road::Style style);
  // One step, the pilot's keys first while recording; false (with a
  // failure) once the run stopped.
  bool Run();
  // The game as the pilot sees it.
  road::View Look();
  // The draw events on or off (the game's state does not depend on them);
  // the frame-time meter, which shows this machine's timing, hidden.
  void Drawing(bool on);
  // The screen around the player's rig, 480 x 320 (or the rectangle given,
  // in window pixels), against the golden image tests/Game/data/<name>: the
  // channels that differ, -1 when it is missing.
  int PictureOff(const char* name);
  int PictureOff(const char* name, int x0, int y0, int w, int h);
  // Live instances (switched off or not) by object index.
  static std::map<int32_t, int> Census();
  static CObjInstance* Alive(double id);

  CObjInstance* player = nullptr;
  int frame = 0;  // steps run
  bool recording = false;
  bool finished = false;  // the road ran to its end: a recording is kept

 private:
  std::unique_ptr<road::Pilot> m_pilot;
  std::string m_script, m_lines;
  std::array<bool, 256> m_down{};
};
