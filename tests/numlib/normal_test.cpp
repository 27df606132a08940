#include "numlib/normal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/random.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;

TEST(Normal, InitdsCountsTermsFromTheTail) {
  // Tail sums by hand: from the last term 0.001, 0.011, 0.111, 1.111.
  const double os[4] = {1.0, -0.1, 0.01, -0.001};
  struct Case {
    float eta;
    int want;
  };
  const Case cases[] = {
      {0.0005f, 4},                                    // the last term alone exceeds it: the series may be too short
      {0.005f, 3},  {0.05f, 2}, {0.5f, 1}, {2.0f, 1},  // the whole sum stays below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eta);
    EXPECT_EQ(INITDS(os, 4, c.eta), c.want);
  }
  // A tail sum equal to eta does not exceed it (exact binary values): the
  // sums are 0.125, 0.375, 0.875.
  const double halves[4] = {1.0, -0.5, 0.25, -0.125};
  EXPECT_EQ(INITDS(halves, 4, 0.375f), 2);
  EXPECT_EQ(INITDS(os, 0, 0.1f), 0);
}

TEST(Normal, AnordfIsTheNearestFloatOfPhi) {
  // R: pnorm(z) at the single-precision arguments, rounded to the nearest
  // float (python3: struct.pack('f', ...)).
  struct Case {
    float z;
    float want;
  };
  const Case cases[] = {
      {0.0f, 0.5f},
      {0.5f, 0.6914624571800232f},       // pnorm: 0.69146246127401301
      {1.0f, 0.8413447737693787f},       // 0.84134474606854293
      {1.959964f, 0.9750000238418579f},  // 0.9750000030626077
      {3.0f, 0.998650074005127f},        // 0.9986501019683699
      {5.0f, 0.9999997019767761f},       // 0.99999971334842808
      {5.3f, 0.9999999403953552f},       // 0.99999994209872012
      {5.42f, 1.0f},                     // 0.99999997020049503: within 2^-25 of 1
      {-1.96f, 0.02499789372086525f},    // 0.024997892918875407
      {-8.0f, 6.220960424517508e-16f},   // 6.2209605742717849e-16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    EXPECT_EQ(ANORDF(c.z), c.want);
  }
  EXPECT_TRUE(std::isnan(ANORDF(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Normal, InverseNormalAgreesWithReferenceQuantiles) {
  // Python statistics.NormalDist().inv_cdf.
  EXPECT_TRUE(near(inverse_normal(0.975), 1.9599639845400536, 1e-14));
  EXPECT_TRUE(near(inverse_normal(0.3), -0.5244005127080407, 1e-14));
  EXPECT_TRUE(near(inverse_normal(1e-10), -6.361340902404056, 1e-14));
  EXPECT_TRUE(near(inverse_normal(0.999999), 4.753424308817089, 1e-13));
  EXPECT_EQ(inverse_normal(0.5), 0.0);
}

TEST(Normal, NormalDeviatesHaveMeanZeroAndUnitSpread) {
  RNSET(2024);
  const int n = 20000;
  std::vector<double> z(n);
  DRNNOA(n, z.data());
  double sum = 0, sumsq = 0;
  for (double v : z) {
    sum += v;
    sumsq += v * v;
  }
  double mean = sum / n;
  EXPECT_LT(std::fabs(mean), 0.03);  // about 4 standard errors
  EXPECT_LT(std::fabs(sumsq / n - mean * mean - 1.0), 0.05);
}

}  // namespace
}  // namespace kebo
