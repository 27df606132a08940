#include "status/std_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

TEST(StdErrors, StddevHasDivisorN) {
  struct Case {
    std::vector<double> v;
    double want;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, std::sqrt(1.25)},  // by hand: 1.118034
      {{2.5}, 0.0},
      {{}, 0.0},  // no values
      // 2.3 seven times: Q/7 - (S/7)^2 comes out -1.8e-15 by rounding (python3).
      {{2.3, 2.3, 2.3, 2.3, 2.3, 2.3, 2.3}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.size());
    double sd = -1.0;
    STDDEV(c.v.data(), static_cast<int>(c.v.size()), sd);
    EXPECT_TRUE(near(sd, c.want, 1e-15));
  }
  double sd = -1.0;
  STDDEV(nullptr, -3, sd);
  EXPECT_EQ(sd, 0.0);
}

TEST(StdErrors, InformationIsTheWeightedCrossProductOfTheRows) {
  // Rows (1, 0), (2, 1), (-3, -1) with probabilities .5, .25, .25 and a row
  // of probability 0, which adds nothing. By hand: INFO = sum a a' / p.
  const double A[] = {1, 2, -3, 7, 0, 1, -1, 7};  // 4 x 2, column-major
  const double P[] = {0.5, 0.25, 0.25, 0.0};
  std::vector<double> info(4, -1.0);
  information_matrix(A, 4, 4, 2, P, 1.0, info.data(), 2);
  EXPECT_DOUBLE_EQ(info[0], 1 / 0.5 + 4 / 0.25 + 9 / 0.25);  // 54
  EXPECT_DOUBLE_EQ(info[1], 2 / 0.25 + 3 / 0.25);            // 20
  EXPECT_DOUBLE_EQ(info[2], info[1]);
  EXPECT_DOUBLE_EQ(info[3], 1 / 0.25 + 1 / 0.25);  // 8
  // SCALE 2 multiplies the information by 4.
  information_matrix(A, 4, 4, 2, P, 2.0, info.data(), 2);
  EXPECT_DOUBLE_EQ(info[0], 216.0);
}

TEST(StdErrors, CorrelationsStopAtTheFirstVarianceThatIsNotPositive) {
  // Variances .04 and .09 with covariance .03 give the correlation .5.
  std::vector<double> two = {0.04, 0.03, 0.03, 0.09};
  EXPECT_TRUE(to_correlations(two.data(), 2, 2));
  EXPECT_NEAR(two[1], 0.5, 1e-15);
  EXPECT_DOUBLE_EQ(two[2], 0.03);  // the upper triangle keeps the covariance

  // Parameter 3 of 4 has a negative variance: only the pair (1,2) is converted.
  for (double bad : {-0.5, std::nan("")}) {
    SCOPED_TRACE(bad);
    std::vector<double> c(16, 0.01);
    c[0] = c[5] = c[15] = 0.04;
    c[10] = bad;
    EXPECT_FALSE(to_correlations(c.data(), 4, 4));
    EXPECT_NEAR(c[1], 0.25, 1e-15);  // COV(2,1)
    for (int k : {2, 3, 6, 7, 11}) EXPECT_DOUBLE_EQ(c[static_cast<std::size_t>(k)], 0.01) << k;
  }
  // One parameter: no pair, nothing to stop at.
  double one = -1.0;
  EXPECT_TRUE(to_correlations(&one, 1, 1));
}

}  // namespace
}  // namespace kebo
