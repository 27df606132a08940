#include "status/peck_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kebo {
namespace {

TEST(PeckResults, ZeroColumnsAreLeftOutOfTheRankTest) {
  // 3 rows x 4 columns; column 2 entirely zero, column 4 zero but for row 3.
  const double A[] = {1, 2, 3, 0, 0, 0, 4, 5, 6, 0, 0, 1e-300};
  EXPECT_EQ(nonzero_columns(A, 3, 3, 4), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(nonzero_columns(A, 3, 2, 4), (std::vector<int>{1, 3}));  // rows 1..2 only
}

TEST(PeckResults, ThirdRowsComeFromTheOddsOrFromTheOtherTwo) {
  // One pair: p1 = .5, p2 = .3; derivative rows (1, 2) and (3, 4).
  const double PROB[] = {0.5, 0.3};
  const double D2[] = {1, 3, 2, 4};  // 2 x 2
  ThreeRows T;
  three_rows(2, PROB, D2, 2, nullptr, nullptr, 0, 2, T);
  ASSERT_EQ(T.NOBS3, 3);
  EXPECT_NEAR(T.PROB3[2], 0.2, 1e-15);
  EXPECT_EQ(T.DERIHOLD, (std::vector<double>{1, 3, -4, 2, 4, -6}));
  const double THIRD[] = {0.25};
  const double D3[] = {-9, -8};
  three_rows(2, PROB, D2, 2, THIRD, D3, 1, 2, T);
  EXPECT_EQ(T.PROB3, (std::vector<double>{0.5, 0.3, 0.25}));
  EXPECT_EQ(T.DERIHOLD, (std::vector<double>{1, 3, -9, 2, 4, -8}));
}

TEST(PeckResults, DegreesOfFreedomFollowTheNullModel) {
  struct Case {
    int nobs, p, k0, rank;
    bool adjdf;
    int dfns, dfnull, dfsat;
  };
  // NOBS 24: model 0 of four persons (p 4), model 1 (p 5, null k0 2), an
  // underidentified fit (rank 4 of 5) with and without the adjustment.
  const Case cases[] = {{24, 4, 1, 4, true, 23, 3, 20},
                        {24, 5, 2, 5, true, 22, 3, 19},
                        {24, 5, 1, 4, true, 23, 3, 20},
                        {24, 5, 1, 4, false, 23, 4, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p * 10 + c.rank);
    const FitStatistics s = fit_statistics(c.nobs, c.p, c.k0, c.rank, c.adjdf, -13.0, 10.0);
    EXPECT_EQ(s.DFNS, c.dfns);
    EXPECT_EQ(s.DFNULL, c.dfnull);
    EXPECT_EQ(s.DFSAT, c.dfsat);
  }
  // By hand: X2NULL = -2 (-13 + 10) = 6, X2SAT = 20, X2NS = 26, BIC = X2 - df ln 12.
  const FitStatistics s = fit_statistics(24, 4, 1, 4, true, -13.0, 10.0);
  EXPECT_DOUBLE_EQ(s.X2NULL, 6.0);
  EXPECT_DOUBLE_EQ(s.X2SAT, 20.0);
  EXPECT_DOUBLE_EQ(s.X2NS, 26.0);
  EXPECT_NEAR(s.BICTEST, 20.0 - 20 * std::log(12.0), 1e-12);
  EXPECT_NEAR(s.BICNULL, 26.0 - 23 * std::log(12.0), 1e-12);
  EXPECT_NEAR(s.PSEUDOR2, 6.0 / 26.0, 1e-15);
}

}  // namespace
}  // namespace kebo
