#include "status/normed_variance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kebo {
namespace {

TEST(NormedVariance, DeltaMethodOfTheNormalisation) {
  // Statuses (0, 2, 1), the third fixed; V11 = .04, V12 = .01, V22 = .09; the
  // lower triangle holds anything. By hand (and R's numerical Jacobian):
  // (1/480, 1/480, 1/120) for the normed statuses, 0.055 for m.
  std::vector<double> a = {0, 2, 123};
  const double V[] = {0.04, 77.0, 0.01, 0.09};
  std::vector<double> var(4, -1);
  ASSERT_TRUE(DONEWVAR(a.data(), V, 2, var.data(), 3));
  EXPECT_EQ(a[2], 1.0);
  const double want[] = {1.0 / 480, 1.0 / 480, 1.0 / 120, 0.055};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(var[static_cast<std::size_t>(k)], want[k], 1e-15) << k;
}

TEST(NormedVariance, TwoPersonsAndEqualStatuses) {
  // Two persons: the normed statuses are -1/sqrt2 and 1/sqrt2 whatever the
  // fit; m = |a1 - 1| / sqrt2 has variance V11 / 2.
  std::vector<double> a = {3.0, 0.0};
  const double V[] = {0.3};
  std::vector<double> var(3, -1);
  ASSERT_TRUE(DONEWVAR(a.data(), V, 1, var.data(), 2));
  EXPECT_NEAR(var[0], 0.0, 1e-15);
  EXPECT_NEAR(var[1], 0.0, 1e-15);
  EXPECT_NEAR(var[2], 0.15, 1e-15);
  // All statuses equal: the normalisation is undefined and nothing is formed.
  std::vector<double> equal = {1.0, 1.0, 5.0};
  const double W[] = {1, 0, 0, 1};
  std::vector<double> none(4, -7);
  EXPECT_FALSE(DONEWVAR(equal.data(), W, 2, none.data(), 3));
  EXPECT_EQ(none[0], -7);
}

}  // namespace
}  // namespace kebo
