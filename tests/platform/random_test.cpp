/*
 * Checks three ways of drawing random numbers against worked values: a generator seeded once that
 * carries its state between calls, one that advances the caller's own seed, and library routines
 * that draw from the seed RNSET sets.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;

TEST(Random, RunTimeGeneratorIsTheMinimalStandardWithMultiplier48271) {
  seed_runtime_random(1);
  // 48271 * 2^-31, and 48271^2 mod (2^31-1) = 182605794 times 2^-31 (by hand).
  EXPECT_EQ(runtime_uniform(), static_cast<float>(48271.0 / 2147483648.0));
  // The first product to pass the modulus: 48271^2 = 2330089441, less 2147483647, leaves
  // 182605794.
  EXPECT_EQ(runtime_uniform(), static_cast<float>(182605794.0 / 2147483648.0));
  seed_runtime_random(0);  // the degenerate seed is taken as 1
  EXPECT_EQ(runtime_uniform(), static_cast<float>(48271.0 / 2147483648.0));
}

TEST(Random, RunTimeDeviatesStayStrictlyInsideZeroAndOne) {
  seed_runtime_random(12345);
  for (int i = 0; i < 100000; ++i) {
    float u = runtime_uniform();
    ASSERT_GT(u, 0.0F);
    // Not implied by the integer range: 2147483646 * 2^-31 rounds to 1.0F as a float.
    ASSERT_LT(u, 1.0F);
  }
}

TEST(Random, SeededUniformWritesTheNewSeedBackExceptForZeroAndOne) {
  int s = 5;
  EXPECT_EQ(seeded_uniform(s), static_cast<float>(241355.0 / 2147483648.0));
  EXPECT_EQ(s, 241355);
  int one = 1;
  EXPECT_EQ(seeded_uniform(one), static_cast<float>(48271.0 / 2147483648.0));
  EXPECT_EQ(one, 1);
  int zero = 0;
  // Unlike the run-time generator, zero is not taken as 1 here.
  EXPECT_EQ(seeded_uniform(zero), 0.0F);
  EXPECT_EQ(zero, 0);
}

TEST(Random, LibraryDeviatesFollowTheirSeed) {
  RNSET(7);
  double u[2];
  DRNUN(2, u);
  EXPECT_TRUE(near(u[0], 5.4784584815979276e-05, 1e-15));  // 7*16807/(2^31-1)
  // Seeded again so that DRNEXP starts from the deviate in u[0], not after the two already drawn.
  RNSET(7);
  double e;
  DRNEXP(1, &e);
  EXPECT_TRUE(near(e, 9.812101702560764, 1e-14));  // -ln of the same deviate
}

}  // namespace
}  // namespace kebo
