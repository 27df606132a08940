// The p* objective and its helpers: FUNK3 through the stable log-sigmoid,
// SUB3, the removal of a group's constant columns and the results file.
#include "create/pstar_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace kebo::testing {
namespace {

// Two columns (1, x) over the rows of `x`, responses `y`.
PstarData design(const std::vector<double>& x, const std::vector<double>& y) {
  PstarData d;
  d.prepare();
  d.NOBS = static_cast<int>(x.size());
  for (int i = 1; i <= d.NOBS; ++i) {
    d.x(i, 1) = 1.0;
    d.x(i, 2) = x[static_cast<std::size_t>(i - 1)];
    d.Y[static_cast<std::size_t>(i - 1)] = y[static_cast<std::size_t>(i - 1)];
  }
  return d;
}

TEST(Funk3, NegativeLogLikelihoodOfTheLogitModel) {
  struct Case {
    const char* name;
    std::vector<double> x, y, param;
    double want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      // By hand: p = 0.5 on every row, NOBS ln 2.
      {"at zero", {1, 2, 3}, {0, 1, 1}, {0, 0}, 3 * std::log(2.0)},
      // R: -sum(dbinom(c(0,1,1), 1, plogis(0.3 + 0.7 * c(1, 2, 3)), log = TRUE))
      {"a fit", {1, 2, 3}, {0, 1, 1}, {0.3, 0.7}, 1.56788386906},
      // A response of 0.5 gives -log sqrt(p(1-p)); at s = 1: R: -0.5 * log(plogis(1) * plogis(-1)).
      {"half a tie", {0}, {0.5}, {1, 0}, 0.813261687518},
      // Far out the formula's p rounds to 1, yet the terms stay finite:
      // y = 1 adds log(1 + e^-800) = 0, y = 0 adds 800.
      {"far out", {1, 1}, {1, 0}, {0, 800}, 800},
      {"no rows", {}, {}, {1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PstarData d = design(c.x, c.y);
    bool nonfinite = false;
    EXPECT_NEAR(FUNK3(d, c.param.data(), 2, nonfinite), c.want, 1e-9);
    EXPECT_FALSE(nonfinite);
    double sum = 1.0;
    SUB3(d, c.param.data(), 2, sum);
    EXPECT_NEAR(sum, -c.want, 1e-9);
  }
  // A predictor that is not finite against its response adds nothing and is reported.
  PstarData d = design({1, 2}, {0, 1});
  d.x(2, 2) = -inf;
  const double param[] = {0.0, 1.0};
  bool nonfinite = false;
  EXPECT_NEAR(FUNK3(d, param, 2, nonfinite), std::log1p(std::exp(1.0)), 1e-12);
  EXPECT_TRUE(nonfinite);
}

TEST(DropGroupConstants, KeepsTheVaryingColumnsAndOneConstant) {
  // Columns over three rows: a varies, b is all 2, c all 0 (another group's
  // dummy), d all 1 (this group's dummy), e varies.
  const std::vector<std::vector<double>> cols = {{1, 2, 3}, {2, 2, 2}, {0, 0, 0}, {1, 1, 1}, {5, 4, 5}};
  struct Case {
    const char* name;
    int constcol;
    bool keepconst;
    std::vector<int> kept;  // original columns, in order
  };
  const std::vector<Case> cases = {
      {"the design's constant column", 4, true, {1, 4, 5}},
      {"no constant column: the first constant not all zero", 0, true, {1, 2, 5}},
      {"no constant may stay", 4, false, {1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int ld = 4;
    std::vector<double> x(static_cast<std::size_t>(ld * 5), -1.0);
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 3; ++i) x[static_cast<std::size_t>(i + j * ld)] = cols[j][i];
    int nkeep = 0;
    std::array<bool, MAXCOEF + 1> gone{};
    drop_group_constants(x.data(), ld, 3, 5, c.constcol, c.keepconst, nkeep, gone);
    ASSERT_EQ(nkeep, static_cast<int>(c.kept.size()));
    for (int k = 0; k < nkeep; ++k) {
      const int j = c.kept[static_cast<std::size_t>(k)];
      EXPECT_FALSE(gone[static_cast<std::size_t>(j)]);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(x[static_cast<std::size_t>(i + k * ld)], cols[j - 1][i]);
    }
    int ngone = 0;
    for (int j = 1; j <= 5; ++j) ngone += gone[static_cast<std::size_t>(j)];
    EXPECT_EQ(ngone, 5 - nkeep);
  }
}

TEST(PstarResultsFile, HeaderAndFourLinesPerGroup) {
  std::ostringstream out;
  write_pstar_header(out, {"Group", "Line", "SAMESEX", "RECIP", "Constant", "-2LL"});
  std::array<bool, MAXCOEF + 1> gone{};
  gone[1] = true;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::array<double, 4>> values = {{0, 0, 0, 0}, {0.5, 0.25, 2, 0.0455}, {-1, 0.5, -2, nan}};
  write_pstar_group(out, 3, 3, gone, values, -10.5, 12, 2, 2, -99.0);
  EXPECT_EQ(out.str(),
            "Group   \nLine    \nSAMESEX \nRECIP   \nConstant\n-2LL     \n"
            " 3 1 -99 0.5 -1 21\n"
            " 3 2 -99 0.25 0.5 12\n"
            " 3 3 -99 2 -2 2\n"
            " 3 4 -99 0.0455 -99 2\n");
}

}  // namespace
}  // namespace kebo::testing
