#pragma once
// The started game with a plain caller instance for the effect scripts: the
// room's own instances are put to sleep so that only what a test makes
// steps and draws; the random generator starts from a fixed seed.
#include <cstdint>
#include <vector>

#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

class EffectsTest : public GameRunTest {
 protected:
  // Starts the game, deactivates the first room's instances, sets TimeSpeed
  // to 1, makes the caller (at 100, 100) and runs one frame.
  void StartGame();

  // A script of the game run by the caller.
  template <class... A>
  cvx::Local Run(ScriptFunction fn, A&&... args) {
    CObjInstance* self = caller;
    CObjInstance* other = caller;
    return cvx::Call(fn, &self, &other, std::forward<A>(args)...);
  }
  // A group's per-particle value.
  double Particle(double group, const char* name, int i);

  // Draws into a width x height surface cleared to the stage's colour and
  // gives its pixels (rows top-down, alpha/red/green/blue words).
  template <class F>
  std::vector<uint32_t> Snapshot(int width, int height, F draw) {
    BeginSnapshot(width, height);
    draw();
    return EndSnapshot(width, height);
  }

  CObjInstance* caller = nullptr;

 private:
  void BeginSnapshot(int width, int height);
  std::vector<uint32_t> EndSnapshot(int width, int height);
  int m_surface = -1;
};

// The stage's room colour (script colour).
constexpr uint32_t kStageColour = 5000268;
