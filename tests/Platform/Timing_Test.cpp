/*
 * Checks that Timing_Time does not decrease between calls and that Timing_Sleep(2000) advances it
 * by at least 2000.
 */
#include "Platform/Timing.h"

#include <gtest/gtest.h>

TEST(Timing, NeverGoesBackAndCountsSleptTime) {
  int64_t last = Timing_Time();
  for (int i = 0; i < 1000; ++i) {
    int64_t now = Timing_Time();
    ASSERT_GE(now, last);
    last = now;
  }
  int64_t before = Timing_Time();
  Timing_Sleep(2000);
  EXPECT_GE(Timing_Time() - before, 2000);
}
