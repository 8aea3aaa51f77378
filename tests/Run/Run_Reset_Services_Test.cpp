// A game's restart (the table of area resets) gives the records of the
// service areas it resets back as fresh ones, each compared whole against a
// fresh one by the area's own check (the records are their files' own), and
// leaves what those areas keep for the process as it was.
#include <gtest/gtest.h>

#include "Networking/Networking_Main.h"
#include "Networking/Networking_Socket.h"
#include "Particle/Particle_Core.h"
#include "Particle/Particle_Effect.h"
#include "Run/Run_Reset.h"

namespace {

struct Fresh {
  bool particleSystems, particleTypes, effects;
};
Fresh Now() { return {ParticleSystem_IsFresh(), ParticleType_IsFresh(), Effect_IsFresh()}; }

TEST(ServiceResets, ARestartGivesEveryResetRecordBackWhole) {
  // A game played a little: systems, types and an effect made through the
  // areas' functions.
  const int32_t system = ParticleSystem_Create();
  ParticleType_Create();
  Effect_Create(true, EF_EXPLOSION, 10, 20, 1, 0xffffff);
  ASSERT_TRUE(ParticleSystem_Exists(system));
  const int32_t below = Effect_BelowSystem(), above = Effect_AboveSystem();
  ASSERT_GE(below, 0);
  const Fresh before = Now();
  EXPECT_FALSE(before.particleSystems || before.particleTypes || before.effects);

  Run_ResetAreas();
  const Fresh after = Now();
  EXPECT_TRUE(after.particleSystems);
  EXPECT_TRUE(after.particleTypes);
  EXPECT_TRUE(after.effects);
  // The effects' system numbers are kept: the next effect makes its systems
  // again where they no longer exist.
  EXPECT_EQ(Effect_BelowSystem(), below);
  EXPECT_EQ(Effect_AboveSystem(), above);
  Effect_Reset();
}

// The network settings are kept for the process; the area's own reset (the
// tests') gives them back whole.
TEST(ServiceResets, TheNetworkResetGivesTheSettingsBackWhole) {
  Net_SetConnectTimeout(2500);
  Net_SetNonBlockingConnect(true);
  Net_SetDebugDump(true);
  ASSERT_FALSE(*Net_Settings == NetSettings{});
  Network_Reset();
  EXPECT_TRUE(*Net_Settings == NetSettings{});
}

}  // namespace
