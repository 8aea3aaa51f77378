// The game loop's services: the message pump of modal work keeps the run
// going while no quit arrives, and joysticks are absent while the joystick
// subsystem is not started.
#include <gtest/gtest.h>

#include "Run/Run_Loop.h"
#include "IO/IO_Services.h"
#include "Session/Session_State.h"

TEST(RunServices, PumpAndJoysticksWithoutAWindow) {
  Run_SetRunning(true);
  ProcessMessages();
  EXPECT_TRUE(Run_Running);
  Run_SetRunning(false);
  Joystick_CheckConnected();
  EXPECT_FALSE(Joystick_Connected(1));
  EXPECT_FALSE(Joystick_Connected(2));
  EXPECT_FALSE(Joystick_Connected(3));
}
