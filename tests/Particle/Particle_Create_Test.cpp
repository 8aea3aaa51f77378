// Making particles: random ranges and distributions, colour modes, filling
// records, adding at a point and bursts over emitter regions.
#include <cmath>
#include <vector>

#include "Image/Image_Colour.h"
#include "Particle_TestSupport.h"

namespace {

using ParticleCreate = ParticleTest;

// A maximum at or below the minimum returns the minimum, so (5, 3) gives 5 just as (5, 5) does,
// whichever distribution is passed. An unchanged generator index proves that no number was drawn.
// The draw count in the same-seed test below relies on this for its fixed ranges.
TEST_F(ParticleCreate, AnEmptyRangeGivesItsMinimumWithoutDrawing) {
  for (int d : {0, 1, 2, 9}) {
    const RandomState before = Random_GetState();
    EXPECT_EQ(Particle_RandomRange(5, 5, d), 5.0f);
    EXPECT_EQ(Particle_RandomRange(5, 3, d), 5.0f);
    const RandomState after = Random_GetState();
    EXPECT_EQ(before.index, after.index) << d;
  }
}

TEST_F(ParticleCreate, TheThreeDistributionsHaveTheirShapes) {
  struct Case {
    int distribution;
    double mean, low, high;  // share of draws below 0.1 and at 0.9 or above
  };
  const Case cases[] = {
      {PS_DISTR_LINEAR, 0.5, 0.1, 0.1},
      {PS_DISTR_GAUSSIAN, 0.5, 0.008, 0.008},
      {PS_DISTR_INVGAUSSIAN, 0.5, 0.226, 0.226},
  };
  for (const Case& c : cases) {
    const int n = 20000;
    double sum = 0;
    int low = 0, high = 0;
    for (int i = 0; i < n; ++i) {
      const float v = Particle_RandomRange(0, 1, c.distribution);
      ASSERT_GE(v, 0.0f);
      ASSERT_LT(v, 1.0f);
      sum += v;
      low += v < 0.1f;
      high += v >= 0.9f;
    }
    // With 20000 draws the tolerances are several times the random spread. The accepted shares
    // still stay apart: up to 0.038 for the gaussian, 0.07 to 0.13 for the linear and 0.196 to
    // 0.256 for the inverse one, so swapping two distributions fails.
    EXPECT_NEAR(sum / n, c.mean, 0.02) << c.distribution;
    EXPECT_NEAR(double(low) / n, c.low, 0.03) << c.distribution;
    EXPECT_NEAR(double(high) / n, c.high, 0.03) << c.distribution;
  }
}

TEST_F(ParticleCreate, ColourModesAtBirthAndOverLife) {
  const int32_t t = ParticleType_Create();
  // This particle belongs to no system. The colour is computed from its type, age and life alone,
  // and each setter below switches the same type to another mode. The life of 10 set for the
  // two-colour case stays in force for the later ones.
  Particle p{};
  p.type = t;
  // 0: one colour.
  ParticleType_Colour1(t, 0x123456);
  Particle_ComputeColour(&p);
  EXPECT_EQ(p.colour, 0x123456u);
  // 1: two colours blend by age over life.
  ParticleType_Colour2(t, 0x000000, 0x0000FF);
  p.age = 0, p.life = 10;
  Particle_ComputeColour(&p);
  EXPECT_EQ(p.colour, 0u);
  p.age = 5;
  Particle_ComputeColour(&p);
  EXPECT_EQ(p.colour, 0x80u);  // 127.5 rounds to even
  p.age = 20;
  Particle_ComputeColour(&p);
  EXPECT_EQ(p.colour, 0xFFu);  // t is at most 1
  // 2: three colours, the middle at half the life.
  ParticleType_Colour3(t, 0x0000FF, 0x00FF00, 0xFF0000);
  p.age = 5;
  Particle_ComputeColour(&p);
  EXPECT_EQ(p.colour, 0x00FF00u);
  p.age = 10;
  Particle_ComputeColour(&p);
  EXPECT_EQ(p.colour, 0xFF0000u);
  // 3: RGB ranges keep their birth colour; the top of a range is never met;
  // a channel past 255 keeps its low byte.
  ParticleType_ColourRGB(t, 0, 255, 300, 300, 7, 7);
  // The equal bounds fix two channels: green is 300, and 300 - 256 leaves 44 in its byte without
  // carrying into blue, which stays 7. Only red varies. The age goes back to 0 each turn so that a
  // new colour is picked.
  for (int i = 0; i < 500; ++i) {
    p.age = 0;
    Particle_ComputeColour(&p);
    ASSERT_LT(p.colour & 0xFF, 255u);
    ASSERT_EQ((p.colour >> 8) & 0xFF, 44u);
    ASSERT_EQ(p.colour >> 16, 7u);
  }
  const uint32_t born = p.colour;
  p.age = 3;
  Particle_ComputeColour(&p);
  EXPECT_EQ(p.colour, born);
  // 4: HSV ranges through the HSV conversion.
  ParticleType_ColourHSV(t, 85, 85, 255, 255, 255, 255);
  // Age 0 is needed for a new pick, since the step before left it at 3. Equal bounds fix hue,
  // saturation and value, so the result can be compared exactly.
  p.age = 0;
  Particle_ComputeColour(&p);
  EXPECT_EQ(p.colour, Colour_FromHSV(85, 255, 255));
  // 5: a mix between two colours.
  ParticleType_ColourMix(t, 0x000000, 0x0000FF);
  // The two colours differ only in their low byte, so any mix of them must leave the upper two
  // bytes zero.
  for (int i = 0; i < 100; ++i) {
    Particle_ComputeColour(&p);
    ASSERT_EQ(p.colour & 0xFFFF00u, 0u);
  }
}

TEST_F(ParticleCreate, ParticlesComeFromTheirTypeAndTheSameSeedGivesTheSameParticles) {
  const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
  ParticleType_Speed(t, 2, 2, 0, 0);
  ParticleType_Direction(t, 0, 360, 0, 0);
  ParticleType_Life(t, 30, 60);
  ParticleType_Alpha3(t, 0.25f, 1, 1);
  Random_Seed(7);
  ParticleSystem_CreateParticles(s, 3, 4, t, 1);
  // Taking the next number right after the creation marks where the generator stands. The replay
  // below skips three draws from the same seed and must meet this number, so one draw more or less
  // in the creation fails the test.
  const uint32_t next = Random_NextU32();
  const Particle& p = At(s, 0);
  EXPECT_EQ(p.alive, 1);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 4.0f);
  EXPECT_EQ(p.speed, 2.0f);
  EXPECT_GE(p.life, 30);
  EXPECT_LT(p.life, 60);
  EXPECT_EQ(p.alpha, 0.25f);
  EXPECT_EQ(p.colour, 0xFFFFFFu);
  EXPECT_EQ(p.age, 0);
  // Draws: direction, life, seed; the fixed speed, orientation and size draw nothing.
  Random_Seed(7);
  for (int i = 0; i < 3; ++i) Random_NextU32();
  EXPECT_EQ(Random_NextU32(), next);

  Random_Seed(99);
  ParticleSystem_CreateParticles(s, 0, 0, t, 50);
  Random_Seed(99);
  ParticleSystem_CreateParticles(s, 0, 0, t, 50);
  // Index 0 holds the single particle made earlier, so the two equally seeded groups lie at 1 to
  // 50 and 51 to 100.
  for (int i = 1; i <= 50; ++i) {
    EXPECT_EQ(At(s, i).direction, At(s, i + 50).direction);
    EXPECT_EQ(At(s, i).seed, At(s, i + 50).seed);
  }
}

TEST_F(ParticleCreate, MissingSystemsAndTypesAreReportedOnTheDebugConsole) {
  const int32_t s = ParticleSystem_Create();
  // No type exists in this test, so type 0 is missing here as well. The type message is still
  // counted only once after both calls, which shows that a missing system ends the call before the
  // type is looked at.
  ParticleSystem_CreateParticles(5, 0, 0, 0, 3);
  EXPECT_EQ(Occurrences(debugLog, "part_particles_create :: particle system does not exist!"), 1u);
  ParticleSystem_CreateParticlesColour(s, 0, 0, 4, 0, 3);
  EXPECT_EQ(Occurrences(debugLog, "part_particles_create :: particle type does not exist!"), 1u);
  EXPECT_EQ(ParticleSystem_Count(s), 0);
}

TEST_F(ParticleCreate, SingleAdditionsGrowByAHundredAndABurstToItsSize) {
  const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
  // The first 100 additions fit one step of growth and the 101st takes the capacity to 200. The
  // burst of 150 into an empty system gets exactly 150, not the next hundred.
  for (int i = 0; i < 101; ++i) ParticleSystem_CreateParticles(s, 0, 0, t, 1);
  EXPECT_EQ(Sys(s)->particleCapacity, 200);
  const int32_t s2 = ParticleSystem_Create();
  const int32_t e = ParticleEmitter_Create(s2);
  ParticleEmitter_Burst(s2, e, t, 150);
  EXPECT_EQ(Sys(s2)->particleCapacity, 150);
  EXPECT_EQ(ParticleSystem_Count(s2), 150);
}

TEST_F(ParticleCreate, AHugeBurstIsCappedAndCountsDoNotWrap) {
  const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
  ParticleType_Life(t, 1, 1);
  const int32_t e = ParticleEmitter_Create(s);
  ParticleSystem_CreateParticles(s, 0, 0, t, 10);
  // 10 + INT32_MAX would wrap in 32 bits; the burst stops at the cap.
  ParticleEmitter_Burst(s, e, t, INT32_MAX);
  EXPECT_EQ(ParticleSystem_Count(s), 10 + PARTICLE_CALL_MAX);
  EXPECT_EQ(Sys(s)->particleCapacity, 10 + PARTICLE_CALL_MAX);
  ParticleEmitter_Burst(s, e, t, INT32_MIN);  // -(-2^31) must not overflow
  // A negative count makes one particle by chance, here 1 in 2^31, so the test can only give an
  // upper bound: one more than before.
  EXPECT_LE(ParticleSystem_Count(s), 11 + PARTICLE_CALL_MAX);
}

TEST_F(ParticleCreate, BurstRegionShapesKeepTheirPoints) {
  const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
  const int32_t e = ParticleEmitter_Create(s);
  struct Case {
    int shape, distribution;
  };
  const Case cases[] = {{PS_SHAPE_ELLIPSE, PS_DISTR_LINEAR},  {PS_SHAPE_DIAMOND, PS_DISTR_LINEAR},
                        {PS_SHAPE_LINE, PS_DISTR_LINEAR},     {PS_SHAPE_RECTANGLE, PS_DISTR_GAUSSIAN},
                        {PS_SHAPE_ELLIPSE, PS_DISTR_INVGAUSSIAN}, {PS_SHAPE_LINE, PS_DISTR_INVGAUSSIAN}};
  for (const Case& c : cases) {
    // Clearing first makes indices 0 to 199 the particles of the current case.
    ParticleSystem_ClearParticles(s);
    ParticleEmitter_Region(s, e, 100, 200, 10, 50, c.shape, c.distribution);
    ParticleEmitter_Burst(s, e, t, 200);
    ASSERT_EQ(ParticleSystem_Count(s), 200);
    for (int i = 0; i < 200; ++i) {
      // The region spans 100 to 200 across and 10 to 50 down, so u and v are the position as a
      // share of its width and height. In these units the ellipse is a circle of radius 0.5 around
      // (0.5, 0.5), hence 0.25 as the squared limit, and the line runs corner to corner with u
      // equal to v.
      const double u = (At(s, i).x - 100.0) / 100.0, v = (At(s, i).y - 10.0) / 40.0;
      ASSERT_GE(u, 0.0);
      ASSERT_LT(u, 1.0);
      if (c.shape == PS_SHAPE_ELLIPSE) { ASSERT_LE((u - .5) * (u - .5) + (v - .5) * (v - .5), 0.25 + 1e-6); }
      if (c.shape == PS_SHAPE_DIAMOND) { ASSERT_LE(std::fabs(u - .5) + std::fabs(v - .5), 0.5 + 1e-6); }
      if (c.shape == PS_SHAPE_LINE) { ASSERT_NEAR(u, v, 1e-5); }
    }
  }
  // On a line the inverse gaussian gathers points near both ends.
  int ends = 0;
  // The system still holds the last case of the table, so the inverse gaussian line must stay last
  // there. Evenly spread points would put about 80 of 200 in these two outer fifths, well short of
  // 120.
  for (int i = 0; i < 200; ++i) {
    const double u = (At(s, i).x - 100.0) / 100.0;
    ends += u < 0.2 || u >= 0.8;
  }
  EXPECT_GT(ends, 120);
}

TEST_F(ParticleCreate, ANegativeBurstMakesOneWithItsChanceAndTheGivenTypeIsUsed) {
  const int32_t s = ParticleSystem_Create(), t = ParticleType_Create(), u = ParticleType_Create();
  const int32_t e = ParticleEmitter_Create(s);
  // The emitter streams t while the bursts ask for u, so the type check below shows that the
  // burst's own argument decides.
  ParticleEmitter_Stream(s, e, t, 0);
  int made = 0;
  for (int i = 0; i < 4000; ++i) {
    const int32_t before = ParticleSystem_Count(s);
    ParticleEmitter_Burst(s, e, u, -4);
    ASSERT_LE(ParticleSystem_Count(s) - before, 1);
    made += ParticleSystem_Count(s) - before;
  }
  // A count of -4 makes one particle in one call out of four, so 4000 calls give about 1000. The
  // spread is about 27, which leaves the tolerance of 120 more than four times as wide.
  EXPECT_NEAR(made, 1000, 120);
  EXPECT_EQ(At(s, 0).type, u);
  ParticleEmitter_Destroy(s, e);
  ParticleEmitter_Burst(s, e, u, 5);
  EXPECT_EQ(ParticleSystem_Count(s), made);
}

TEST_F(ParticleCreate, AGivenColourStaysInModeZeroAndYieldsToTheBlendInModeOne) {
  const int32_t s = ParticleSystem_Create(), t = ParticleType_Create(), u = ParticleType_Create();
  ParticleType_Colour2(u, 0x000000, 0x0000FF);
  ParticleType_Life(u, 10, 10);
  ParticleSystem_CreateParticlesColour(s, 0, 0, t, 0x00FF00, 1);
  ParticleSystem_CreateParticlesColour(s, 0, 0, u, 0x00FF00, 1);
  EXPECT_EQ(At(s, 0).colour, 0x00FF00u);
  EXPECT_EQ(At(s, 1).colour, 0x00FF00u);
  ParticleSystem_Update(s);
  EXPECT_EQ(At(s, 0).colour, 0x00FF00u);
  // The update brings the age to 1 of a life fixed at 10, so the blend stands at 0.1 and replaces
  // the given green.
  EXPECT_EQ(At(s, 1).colour, Colour_Merge(0, 0xFF, 0.1f));
}

}  // namespace
