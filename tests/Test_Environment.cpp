// The devices every test runs on, set before any test starts: offscreen SDL
// windows over Mesa, OpenAL Soft's null output, SDL's dummy audio. This is
// their one place: ctest, scripts/test and a test program run by hand all
// get them here, and the programs a test starts inherit them. A value
// already in the environment wins (a wave capture's child, a developer
// watching on a real display).
#include <stdlib.h>

namespace {

struct TestDevices {
  TestDevices() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
} const s_testDevices;

}  // namespace
