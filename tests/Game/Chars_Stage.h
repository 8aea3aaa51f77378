#pragma once
// The game itself on its own stage, played from an input recording: started
// with "-playback" of an input script kept in tests/Game/data, the title
// passed with a key, the character question answered; the play room then
// holds the player's rig and controller, the first test enemies, the trap
// and the generators as the game makes them. The test body names the keys
// it means (Press, Release, Tap) and reads what it needs by name; while the
// recording plays those calls only count, since the game takes its input
// from the recording. With VX_WRITE_GOLDEN=1 the test plays live instead
// and writes the script of its keys anew, with its dumps and pictures.
#include <array>
#include <string>
#include <vector>

#include "Game/Game_TitleStart.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

class CharsStageTest : public GameTitleStartTest {
 protected:
  void TearDown() override;
  // Starts the game with the recording of tests/Game/data/<script>,
  // answers the character question (the first character when first),
  // seeds the random numbers and passes the title; true once the play room
  // runs with the player's rig and its controller.
  bool Enter(const char* script, bool first, double seed);
  // The draw events on or off (off, a step costs a fraction: for the
  // stretches no picture is taken of; the game's state does not depend on
  // its drawing).
  void Drawing(bool on);
  // Runs steps, logging the player's motions; false (with a failure) once
  // the run stopped.
  bool Run(int steps = 1);
  // A key goes down or up before the next step; a key down for one step,
  // then up for after steps.
  void Press(int32_t key);
  void Release(int32_t key);
  void Tap(int32_t key, int after = 0);
  // The player's rig put at (x, y), everything woken and the view on it:
  // the game's Home key, beyond the pointer's reach.
  void Travel(double x, double y);
  // The instances of an object made since Enter (each counted once).
  int Made(int32_t object);
  // The screen around the player's rig against a golden image in
  // tests/Game/data; a failure line on a difference.
  void Shot(const char* name);
  // The text against tests/Game/data/<name> (VX_WRITE_GOLDEN=1 writes it).
  void ExpectDump(const char* name, const std::string& text);
  double N(CObjInstance* inst, int32_t slot) { return cvx::Num(cvx::Slot(inst, slot)); }
  // An instance by id, also a deactivated one; null once it is gone.
  static CObjInstance* Alive(double id);
  std::string Motions() const;

  CObjInstance* player = nullptr;  // the player's rig
  CObjInstance* ctrl = nullptr;    // its controller
  std::vector<std::string> failures;

 private:
  void Key(int32_t key, bool down);
  bool m_live = false;    // playing live and writing the script
  std::string m_script;   // its path, and the lines written so far
  std::string m_lines;
  int m_frame = 0;        // steps run since the start
  std::array<bool, 256> m_down{};  // the keys down
  std::vector<int> m_motions;
  std::vector<std::pair<int32_t, int32_t>> m_seen;  // (object, id)
};
