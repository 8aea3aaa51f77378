// The devices every test runs on, set before any test starts: offscreen SDL
// windows over Mesa, OpenAL Soft's null output, SDL's dummy audio. CTest
// hands them in too, but a test run by hand would otherwise reach for a
// real display or sound card; a value already in the environment wins.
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
