#include "Base/Base_Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// The first draws after seeding with 0, each seeded word chaining from the
// 15 bits extracted for the word before it. These freeze the sequence every
// run of the game sees; a change here changes the game.
constexpr uint32_t kGolden[] = {0x27c5f82d, 0x15b1730f, 0xb48c6b74, 0x6de81c14, 0xa6e448cd,
                                0x23381ba2, 0xfd25a10e, 0x6938bb3d, 0x61c429b5, 0xfe1414db};

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { Random_Seed(0); }
};

}  // namespace

TEST_F(RandomTest, GoldenDrawsAfterSeedZero) {
  for (uint32_t want : kGolden) EXPECT_EQ(Random_NextU32(), want);
  // Reseeding restarts the same sequence.
  Random_Seed(0);
  EXPECT_EQ(Random_NextU32(), kGolden[0]);
}

TEST_F(RandomTest, IntIsUnsignedModuloOfMagnitudeAndZeroIsSafe) {
  EXPECT_EQ(Random_Int(0), 0);  // no division by zero, still one draw
  EXPECT_EQ(Random_Int(7), static_cast<int32_t>(kGolden[1] % 7));
  EXPECT_EQ(Random_Int(-7), static_cast<int32_t>(kGolden[2] % 7));
  EXPECT_EQ(Random_Int(INT_MIN), static_cast<int32_t>(kGolden[3] % 0x80000000u));
  EXPECT_EQ(Random_Int(1), 0);
  EXPECT_EQ(Random_NextU32(), kGolden[5]);
}

TEST_F(RandomTest, RealScalesOneDrawAndDrawsAlsoForZero) {
  EXPECT_EQ(Random_Real(1.0), kGolden[0] / 4294967296.0);
  EXPECT_EQ(Random_Real(0.0), 0.0);  // still takes kGolden[1]
  EXPECT_EQ(Random_Real(10.0), 10.0 * kGolden[2] / 4294967296.0);
  double neg = Random_Real(-2.0);
  EXPECT_EQ(neg, -2.0 * kGolden[3] / 4294967296.0);
  EXPECT_LE(neg, 0.0);
  EXPECT_GT(neg, -2.0);
  EXPECT_EQ(Random_NextU32(), kGolden[4]);
}

TEST_F(RandomTest, IRandomCombinesTwoDrawsInto63Bits) {
  uint64_t r0 = (uint64_t{kGolden[0] & 0x7FFFFFFFu} << 32) | kGolden[1];
  uint64_t r1 = (uint64_t{kGolden[2] & 0x7FFFFFFFu} << 32) | kGolden[3];
  EXPECT_EQ(Random_Next63(), r0);
  EXPECT_EQ(Random_IRandom(100), static_cast<int64_t>(r1 % 101));
  EXPECT_EQ(Random_IRandom(0), 0);
  EXPECT_EQ(Random_IRandom(-1), 0);  // n + 1 = 0: no division by zero
  uint64_t r4 = (uint64_t{kGolden[8] & 0x7FFFFFFFu} << 32) | kGolden[9];
  EXPECT_EQ(Random_IRandom(INT64_MAX), static_cast<int64_t>(r4));  // n + 1 does not overflow
  Random_Seed(0);
  for (int i = 0; i < 2000; ++i) {
    int64_t v = Random_IRandom(3);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 3);
  }
}
