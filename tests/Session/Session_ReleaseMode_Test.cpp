/*
 * Registers a binder, then flips the checking flag both ways; g_bound starts at -1, so a binder
 * never called passes for neither value.
 */
#include <gtest/gtest.h>

#include "Session/Session_ReleaseMode.h"

namespace {
int g_bound = -1;
void Bind(bool checking) { g_bound = checking ? 1 : 0; }
}  // namespace

TEST(ReleaseMode, EveryBinderFollowsTheCheckingFlag) {
  EXPECT_TRUE(Run_ArgumentChecking());
  Run_AddReleaseModeBinder(Bind);
  Run_AddReleaseModeBinder(Bind);  // once only
  Run_SetReleaseMode(false);
  EXPECT_EQ(g_bound, 0);
  EXPECT_FALSE(Run_ArgumentChecking());
  Run_SetReleaseMode(true);
  EXPECT_EQ(g_bound, 1);
}
