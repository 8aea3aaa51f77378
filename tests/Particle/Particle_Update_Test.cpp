// The step update: ageing and death, spawning, compaction, motion with
// gravity and wiggles, size and alpha over life, streams.
#include <cmath>
#include <vector>

#include "Particle_TestSupport.h"

namespace {

// Steps particles by hand and checks what each update leaves behind. The fixture supplies one
// empty system and one type with default values, whose life is 100. A test sets the type, creates
// particles, calls ParticleSystem_Update and reads them back by index through At. An update ages
// particles, removes the dead, spawns and moves, and lets emitters stream only at the end, so a
// particle made during an update still has age 0 after it.
class ParticleUpdate : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    s = ParticleSystem_Create();
    t = ParticleType_Create();
  }
  int32_t s = -1, t = -1;
};

TEST_F(ParticleUpdate, ShortLivesEndAtTheirFirstUpdate) {
  for (int life : {1, 0, -5}) {
    ParticleType_Life(t, life, life);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_Count(s), 0) << life;
  }
  // A life of n ends at the nth update: with 3, ages 1 and 2 are seen and the third update removes
  // the particle. Lives of 0 or less therefore behave like 1.
  ParticleType_Life(t, 3, 3);
  ParticleSystem_CreateParticles(s, 0, 0, t, 1);
  ParticleSystem_Update(s);
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 1);
  EXPECT_EQ(At(s, 0).age, 2);
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 0);
}

TEST_F(ParticleUpdate, DeathAndStepSpawning) {
  const int32_t child = ParticleType_Create();
  ParticleType_Life(t, 1, 1);
  ParticleType_Death(t, -1, child);  // -1: always exactly one
  ParticleSystem_CreateParticles(s, 5, 6, t, 3);
  ParticleSystem_Update(s);
  // Three die and each leaves one child, so the count stays at 3 while the type and age change.
  ASSERT_EQ(ParticleSystem_Count(s), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(At(s, i).type, child);
    EXPECT_EQ(At(s, i).x, 5.0f);
    EXPECT_EQ(At(s, i).age, 0);  // made during the pass: ageing starts next update
  }
  ParticleSystem_ClearParticles(s);
  ParticleType_Life(t, 100, 100);
  // A number of 0 turns death spawning off, so only the step spawning set next adds to the count.
  ParticleType_Death(t, 0, child);
  ParticleType_Step(t, -1, child);  // one every step
  ParticleSystem_CreateParticles(s, 0, 0, t, 2);
  for (int step = 1; step <= 3; ++step) {
    ParticleSystem_Update(s);
    // Only the 2 parents spawn, as the child type has no step type of its own: 4, then 6, then 8.
    EXPECT_EQ(ParticleSystem_Count(s), 2 + 2 * step);
  }
}

TEST_F(ParticleUpdate, ATypeCannotStepSpawnItself) {
  // Were this allowed, the first update alone would turn 3 particles into 3 + 3 x 2 = 9.
  ParticleType_Step(t, 2, t);
  ParticleSystem_CreateParticles(s, 0, 0, t, 3);
  ParticleSystem_Update(s);
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 3);
  EXPECT_EQ(Occurrences(log, "Error: a particle cannot spawn another of the same type"), 6u);
}

TEST_F(ParticleUpdate, SelfDeathAndSpawnCyclesStayBounded) {
  // Dies every step into two of itself: without a bound one pass never ends.
  ParticleType_Life(t, 1, 1);
  ParticleType_Death(t, 2, t);
  ParticleSystem_CreateParticles(s, 0, 0, t, 1);
  // Children made in a pass are not aged in that pass, so the count only doubles each time: 2, 4,
  // 8, 16, 32.
  for (int step = 1; step <= 5; ++step) {
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_Count(s), 1 << step);
  }
  // Two types that make each other every step: each update makes at most
  // the cap, however many would be made.
  const int32_t u = ParticleType_Create();
  ParticleType_Life(t, 1000, 1000);
  // Death spawning is switched off and the 32 leftovers are cleared below, so the totals are
  // exactly 2500 plus what the step spawning adds.
  ParticleType_Death(t, 0, 0);
  ParticleType_Step(t, 50, u);
  ParticleType_Step(u, 50, t);
  ParticleType_Life(u, 1000, 1000);
  ParticleSystem_ClearParticles(s);
  // 2500 particles asking for 50 each want 125000 in one update, more than the cap, so each update
  // adds exactly the cap.
  ParticleSystem_CreateParticles(s, 0, 0, t, 2500);
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 2500 + PARTICLE_SPAWN_MAX_PER_UPDATE);
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 2500 + 2 * PARTICLE_SPAWN_MAX_PER_UPDATE);
}

TEST_F(ParticleUpdate, CompactionKeepsTheOrderOfTheLiving) {
  const int32_t shortLived = ParticleType_Create();
  ParticleType_Life(shortLived, 1, 1);
  // The x position serves as a label: even ones live on and odd ones die at the first update, so
  // 0, 2 and 4 must remain in that order.
  for (int i = 0; i < 6; ++i) ParticleSystem_CreateParticles(s, float(i), 0, i % 2 ? shortLived : t, 1);
  ParticleSystem_Update(s);
  ASSERT_EQ(ParticleSystem_Count(s), 3);
  EXPECT_EQ(At(s, 0).x, 0.0f);
  EXPECT_EQ(At(s, 1).x, 2.0f);
  EXPECT_EQ(At(s, 2).x, 4.0f);
  EXPECT_EQ(Sys(s)->particleCapacity, 100);  // never reallocated
}

TEST_F(ParticleUpdate, GravityTurnsSpeedIntoMotion) {
  // Direction 270 points down the screen, where y grows. The particle starts at rest and yet moves
  // 0.5 in its first update, so gravity is added to the motion before the position changes.
  ParticleType_Gravity(t, 0.5f, 270);
  ParticleSystem_CreateParticles(s, 10, 10, t, 1);
  ParticleSystem_Update(s);
  const Particle& p = At(s, 0);
  EXPECT_NEAR(p.direction, 270.0f, 1e-3);
  EXPECT_FLOAT_EQ(p.speed, 0.5f);
  EXPECT_NEAR(p.x, 10.0f, 1e-5);
  EXPECT_NEAR(p.y, 10.5f, 1e-5);

}

TEST_F(ParticleUpdate, VectorsBecomeDirectionsCounterClockwiseWithYDown) {
  struct Case {
    float dx, dy, direction, speed;
  };
  // With y down, an upward vector has a negative dy: (3, -4) has length 5 and direction 53.13. The
  // last case points a hair below the x axis, just under 360 degrees, and has to come out as 0
  // instead of 360.
  const Case cases[] = {{1, 0, 0, 1}, {0, -2, 90, 2}, {-3, 0, 180, 3}, {0, 4, 270, 4}, {3, -4, 53.130104f, 5},
                        {1, 1e-9f, 0, 1}};
  for (const Case& c : cases) {
    // The start value 123 is not a right answer for any case, so a direction left unwritten would
    // show.
    float d = 123, v = 0;
    Particle_VectorToDirectionSpeed(c.dx, c.dy, &d, &v);
    EXPECT_NEAR(d, c.direction, 1e-4) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(v, c.speed);
  }
  float d = 123, v = 9;
  Particle_VectorToDirectionSpeed(0, 0, &d, &v);  // no motion: the direction stays
  EXPECT_EQ(d, 123.0f);
  EXPECT_EQ(v, 0.0f);
}

TEST_F(ParticleUpdate, IncrementsChangeSpeedDirectionAndSize) {
  ParticleType_Speed(t, 1, 1, -0.3f, 0);
  ParticleType_Direction(t, 350, 350, 10, 0);
  ParticleType_Size(t, 0.2f, 0.2f, -0.15f, 0);
  ParticleSystem_CreateParticles(s, 0, 0, t, 1);
  // The speed falls 0.3 a step from 1 and would reach -0.2 at the fourth, where it is held at 0.
  // Over the same 5 updates the direction adds up to 350 + 5 x 10 = 400, and the size, 0.2 less
  // 0.15 a step, is held at 0 from the second.
  const float speeds[] = {0.7f, 0.4f, 0.1f, 0, 0};
  for (float want : speeds) {
    ParticleSystem_Update(s);
    EXPECT_NEAR(At(s, 0).speed, want, 1e-6);
  }
  EXPECT_EQ(At(s, 0).direction, 400.0f);  // not wrapped without gravity
  EXPECT_EQ(At(s, 0).size, 0.0f);          // never below 0
}

TEST_F(ParticleUpdate, AlphaFollowsItsThreePointsOverLife) {
  ParticleType_Alpha3(t, 1, 1, 0);
  ParticleType_Life(t, 10, 10);
  ParticleSystem_CreateParticles(s, 0, 0, t, 1);
  // The middle point lies at half the life, age 5. Up to there alpha goes from 1 to 1; then it
  // falls by 1 / 5 a step, so age 6 gives 0.8. The loop stops at 9 because the tenth update
  // removes the particle.
  const float want[] = {1, 1, 1, 1, 1, 0.8f, 0.6f, 0.4f, 0.2f};
  for (int age = 1; age <= 9; ++age) {
    ParticleSystem_Update(s);
    EXPECT_NEAR(At(s, 0).alpha, want[age - 1], 1e-6) << age;
  }
}

TEST_F(ParticleUpdate, WigglesSwayTheStepButNotTheStoredMotion) {
  ParticleType_Speed(t, 2, 2, 0, 1);
  ParticleType_Direction(t, 0, 0, 0, 30);
  ParticleSystem_CreateParticles(s, 0, 0, t, 1);
  std::vector<float> ys;
  for (int i = 0; i < 24; ++i) {
    const float y0 = At(s, 0).y;
    ParticleSystem_Update(s);
    // The change in y per step is recorded, not y itself, because the sway shows only in the step.
    // The stored speed and direction must stay at 2 and 0, or each wiggle would build on the last
    // and the path would drift.
    ys.push_back(At(s, 0).y - y0);
    EXPECT_EQ(At(s, 0).speed, 2.0f);
    EXPECT_EQ(At(s, 0).direction, 0.0f);
  }
  // Over one period the direction wiggle sways the path both ways.
  float low = 0, high = 0;
  for (float dy : ys) low = std::min(low, dy), high = std::max(high, dy);
  // At speed 2 a turn of 30 degrees moves y by 2 x sin 30 = 1, so 0.5 each way needs a clear sway
  // to both sides.
  EXPECT_LT(low, -0.5f);
  EXPECT_GT(high, 0.5f);
}

TEST_F(ParticleUpdate, StreamsMakeTheirParticlesLast) {
  const int32_t e = ParticleEmitter_Create(s);
  ParticleEmitter_Region(s, e, 0, 10, 0, 10, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
  // A life of 1 makes the order visible: if the stream ran before ageing, its particles would die
  // in the same update and the count would be 0.
  ParticleType_Life(t, 1, 1);
  ParticleType_Speed(t, 3, 3, 0, 0);
  ParticleEmitter_Stream(s, e, t, 4);
  ParticleSystem_Update(s);
  ASSERT_EQ(ParticleSystem_Count(s), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(At(s, i).age, 0);  // birth values, drawn once at life 1
    EXPECT_LT(At(s, i).x, 10.0f);
  }
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 4);  // the first four died, four new
  // A number of 0 stops the stream, so the last four die with none to replace them.
  ParticleEmitter_Stream(s, e, t, 0);
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 0);
}

TEST_F(ParticleUpdate, UpdateAllSkipsSystemsWithoutAutomaticUpdate) {
  const int32_t manual = ParticleSystem_Create();
  // Both systems hold the same particle, so this flag alone explains the different ages.
  ParticleSystem_AutomaticUpdate(manual, false);
  ParticleSystem_CreateParticles(s, 0, 0, t, 1);
  ParticleSystem_CreateParticles(manual, 0, 0, t, 1);
  ParticleSystem_UpdateAll();
  EXPECT_EQ(At(s, 0).age, 1);
  EXPECT_EQ(At(manual, 0).age, 0);
}

TEST_F(ParticleUpdate, ParticlesOfADestroyedTypeGoAtTheNextUpdate) {
  ParticleSystem_CreateParticles(s, 0, 0, t, 2);
  // Destroying a type leaves its particles in the system until the next update, which drops them
  // although their life of 100 has barely begun.
  ParticleType_Destroy(t);
  ParticleSystem_Update(s);
  EXPECT_EQ(ParticleSystem_Count(s), 0);
}

}  // namespace
