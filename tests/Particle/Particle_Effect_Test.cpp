// The ready-made effects: systems and types made once, counts per kind and
// size, the size factor, and what happens without a room.
#include <cmath>

#include "Particle_TestSupport.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Loop.h"
#include "Session/Session_State.h"

namespace {

// Checks the ready-made effects through what they leave in the particle tables: counts, depths,
// type fields and particle values. The fixture installs a 640 x 720 room of speed 30 after the
// base set-up has emptied the tables, since the size factor reads the room's speed, and rain and
// snow read its size. Most tests make effects below and read them back through Effect_BelowSystem.
// Run_Room and the frame rate are global, so both are saved first and put back at the end.
class ParticleEffect : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    savedRoom = Run_Room;
    savedFps = Run_Fps;
    room = new CGameRoom();
    room->m_width = 640;
    room->m_height = 720;
    room->m_speed = 30;
    Run_SetRoom(room);
  }
  // Run_Room is put back before the delete, so the global does not point at a freed room while the
  // base fixture takes itself down.
  void TearDown() override {
    Run_SetRoom(savedRoom);
    Run_SetFps(savedFps);
    delete room;
    ParticleTest::TearDown();
  }
  int32_t Below() { return ParticleSystem_Count(Effect_BelowSystem()); }
  CGameRoom* room = nullptr;
  CGameRoom* savedRoom = nullptr;
  int32_t savedFps = 0;
};

TEST_F(ParticleEffect, EachKindMakesItsCountInEachSize) {
  struct Case {
    int kind;
    int32_t counts[3];  // small, medium, large
  };
  // An explosion stays at 21 in every size because size picks its types, not its count: 20
  // coloured particles and a centre. Fireworks, smoke, rain and snow change in number instead.
  const Case cases[] = {
      {EF_EXPLOSION, {21, 21, 21}}, {EF_RING, {1, 1, 1}},  {EF_ELLIPSE, {1, 1, 1}}, {EF_FIREWORK, {75, 150, 250}},
      {EF_SMOKE, {6, 11, 16}},      {EF_SMOKEUP, {6, 11, 16}}, {EF_STAR, {1, 1, 1}},  {EF_SPARK, {1, 1, 1}},
      {EF_FLARE, {1, 1, 1}},        {EF_CLOUD, {1, 1, 1}},  {EF_RAIN, {2, 5, 9}},    {EF_SNOW, {1, 3, 7}},
  };
  for (const Case& c : cases)
    for (int size = 0; size < 3; ++size) {
      // Without this the particles of the case before would still be counted, and ring after
      // explosion would give 22 instead of 1.
      Effect_Clear();
      Effect_Create(true, c.kind, 100, 100, size, 0x00FF00);
      EXPECT_EQ(Below(), c.counts[size]) << "kind " << c.kind << " size " << size;
    }
  // Any other size is medium; a kind outside 0-11 makes nothing.
  Effect_Clear();
  Effect_Create(true, EF_FIREWORK, 0, 0, 7, 0);
  EXPECT_EQ(Below(), 150);
  Effect_Clear();
  Effect_Create(true, 12, 0, 0, 1, 0);
  Effect_Create(true, -1, 0, 0, 1, 0);
  EXPECT_EQ(Below(), 0);
}

TEST_F(ParticleEffect, SystemsAndTypesAreMadeOnceAtTheirDepths) {
  Effect_Create(false, 12, 0, 0, 1, 0);  // nothing made, but the set-up runs
  EXPECT_EQ(Effect_BelowSystem(), 0);
  EXPECT_EQ(Effect_AboveSystem(), 1);
  // A larger depth draws earlier, so 100000 puts the lower system behind ordinary instances and
  // -100000 puts the upper one in front.
  EXPECT_EQ(Sys(0)->depth, 100000.0f);
  EXPECT_EQ(Sys(1)->depth, -100000.0f);
  // A new type takes the lowest empty slot, so 35 proves that the effects fill slots 0 to 34. The
  // probe keeps slot 35, which is why the next one below gets 36.
  EXPECT_EQ(ParticleType_Create(), 35);
  Effect_Create(false, EF_STAR, 5, 5, 0, 0);
  EXPECT_EQ(ParticleSystem_Count(1), 1);
  EXPECT_EQ(ParticleSystem_TableLength(), 2);
  EXPECT_EQ(ParticleType_Create(), 36);
  // A destroyed effect system is made again; freed types are made again.
  ParticleSystem_Destroy(0);
  ParticleType_FreeAll();
  Effect_Create(true, EF_RING, 0, 0, 0, 0);
  EXPECT_EQ(Below(), 1);
  EXPECT_EQ(Sys(Effect_BelowSystem())->depth, 100000.0f);
  EXPECT_EQ(ParticleType_Create(), 35);
}

TEST_F(ParticleEffect, AnExplosionHasABlackCentreAndTheFactorScalesIt) {
  Effect_Create(true, EF_EXPLOSION, 50, 60, 0, 0x00FFFF);
  const ParticleSystem* ps = Sys(Effect_BelowSystem());
  ASSERT_EQ(ps->particleCount, 21);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(ps->particles[i].colour, 0x00FFFFu);
    EXPECT_FLOAT_EQ(ps->particles[i].speed, 2.0f);
    EXPECT_GE(ps->particles[i].life, 10);
    EXPECT_LT(ps->particles[i].life, 15);
  }
  // The last particle is black although the call asked for 0x00FFFF.
  EXPECT_EQ(ps->particles[20].colour, 0u);
  EXPECT_EQ(ParticleType_Get(0)->speedIncrement, -0.1f);

  // Room speed 60 at 60 frames a second halves speeds and doubles lives.
  room->m_speed = 60;
  Run_SetFps(60);
  Effect_Clear();
  // The types exist already, so the numbers below also show that their speeds and lives follow a
  // factor that changed after they were made: life 10 to 15 over 0.5 is 20 to 30.
  Effect_Create(true, EF_EXPLOSION, 50, 60, 0, 0);
  EXPECT_FLOAT_EQ(Sys(Effect_BelowSystem())->particles[0].speed, 1.0f);
  EXPECT_EQ(ParticleType_Get(0)->lifeMin, 20);
  EXPECT_EQ(ParticleType_Get(0)->lifeMax, 30);
}

TEST_F(ParticleEffect, TheSizeFactorFollowsRoomSpeedAndFrameRate) {
  struct Case {
    int32_t speed, fps;
    float factor;
  };
  // At 45 frames the factor is 30 / 45, but 50, 55 and 60 all give 0.5, where 30 / 55 would be
  // 0.545. Speeds 40 and 120 agree at 31 frames: above 30, the room speed no longer matters.
  const Case cases[] = {{30, 60, 1}, {60, 0, 1},   {60, 60, 0.5f},          {60, 50, 0.5f},
                        {60, 55, 0.5f}, {60, 45, 30.0f / 45}, {40, 31, 30.0f / 31}, {120, 31, 30.0f / 31}};
  for (const Case& c : cases) {
    room->m_speed = c.speed;
    Run_SetFps(c.fps);
    EXPECT_FLOAT_EQ(Effect_SizeFactor(), c.factor) << c.speed << " at " << c.fps;
  }
  room->m_speed = 60;
  Run_SetFps(45);
  Effect_Create(true, EF_EXPLOSION, 0, 0, 0, 0);
  // The factor is 30 / 45, so lives grow by 1.5: 10 becomes 15, and 15 becomes 22.5, kept as the
  // whole number 22.
  EXPECT_EQ(ParticleType_Get(0)->lifeMin, 15);
  EXPECT_EQ(ParticleType_Get(0)->lifeMax, 22);
}

TEST_F(ParticleEffect, RainAndSnowFallFromAboveTheRoom) {
  // The point (5000, 5000) lies far outside the room, so positions near its top edge show that
  // rain and snow ignore the point given.
  Effect_Create(true, EF_RAIN, 5000, 5000, 0, 0xFFFFFF);
  Effect_Create(true, EF_SNOW, 5000, 5000, 2, 0xFFFFFF);
  const ParticleSystem* ps = Sys(Effect_BelowSystem());
  ASSERT_EQ(ps->particleCount, 9);
  for (int i = 0; i < 9; ++i) {
    const Particle& p = ps->particles[i];
    EXPECT_GE(p.y, -30.0f);
    EXPECT_LT(p.y, -10.0f);
    EXPECT_LT(p.x, 1.2f * 640);
  }
  EXPECT_EQ(ps->particles[0].life, 144);  // 0.2 x 720
  EXPECT_FLOAT_EQ(ps->particles[0].speed, 7.0f);
  EXPECT_FLOAT_EQ(ps->particles[0].direction, 260.0f);
  // Small rain made particles 0 and 1, so index 2 is the first snowflake, whose life is 0.5 x 720.
  EXPECT_EQ(ps->particles[2].life, 360);
}

TEST_F(ParticleEffect, WithoutARoomTheFactorIsOneAndRainAndSnowMakeNothing) {
  Run_SetRoom(nullptr);
  EXPECT_EQ(Effect_SizeFactor(), 1.0f);
  Effect_Create(true, EF_RAIN, 0, 0, 2, 0);
  Effect_Create(true, EF_SNOW, 0, 0, 2, 0);
  EXPECT_EQ(Below(), 0);
  Effect_Create(true, EF_FIREWORK, 0, 0, 0, 0);
  EXPECT_EQ(Below(), 75);
}

TEST_F(ParticleEffect, ClearingRemovesOnlyEffectParticles) {
  Effect_Clear();  // nothing made yet: nothing happens
  const int32_t own = ParticleSystem_Create(), t = ParticleType_Create();
  ParticleSystem_CreateParticles(own, 0, 0, t, 4);
  Effect_Create(true, EF_SMOKE, 0, 0, 1, 0);
  Effect_Create(false, EF_SMOKE, 0, 0, 1, 0);
  Effect_Clear();
  EXPECT_EQ(ParticleSystem_Count(Effect_BelowSystem()), 0);
  EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 0);
  EXPECT_EQ(ParticleSystem_Count(own), 4);
}

TEST_F(ParticleEffect, ADestroyedEffectTypeReportsOncePerCreation) {
  Effect_Create(true, EF_RING, 0, 0, 1, 0);
  ParticleType_Destroy(7);  // the medium ring
  debugLog.clear();
  // One destroyed type is not made again, unlike after ParticleType_FreeAll, so this ring makes
  // nothing and reports once.
  Effect_Create(true, EF_RING, 0, 0, 1, 0);
  Effect_Create(true, EF_SMOKE, 0, 0, 0, 0);
  ParticleType_Destroy(15);  // the small smoke
  Effect_Create(true, EF_SMOKE, 0, 0, 0, 0);
  // The ring reports once and the small smoke once for each of its 6 particles; the smoke made
  // before type 15 was destroyed adds nothing.
  EXPECT_EQ(Occurrences(debugLog, "particle type does not exist!"), 1u + 6u);
}

}  // namespace
