#include "numlib/tetrachoric.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

TEST(Tetrachoric, BivariateNormal) {
  // R: integrate(function(x) dnorm(x) * pnorm((k - r*x)/sqrt(1 - r^2)), -Inf, h) with h = 0.3, k = -0.5, r = 0.6
  EXPECT_TRUE(near(bivariate_normal(0.3, -0.5, 0.6), 0.2700714910261504, 1e-12));
  // By hand: P(X <= 0, Y <= 0) = 1/4 + asin(rho) / (2 pi); rho = 0.5 gives 1/3.
  EXPECT_TRUE(near(bivariate_normal(0.0, 0.0, 0.5), 1.0 / 3.0, 1e-14));
}

TEST(Tetrachoric, TablesAgainstR) {
  struct Case {
    const char* name;
    double n11, n12, n21, n22, rho;  // R: uniroot of the integral above at the (1,1) share
  };
  const std::vector<Case> cases = {
      {"20 10 / 5 15", 20, 10, 5, 15, 0.6070728129457345},
      {"10 20 / 30 40", 10, 20, 30, 40, -0.1500224840693318},
      {"1 1 / 1 8", 1, 1, 1, 8, 0.630609816867886},
      // By hand: independence (cross products equal) gives 0.
      {"10 10 / 10 10", 10, 10, 10, 10, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double rho = 9;
    EXPECT_EQ(tetrachoric(c.n11, c.n12, c.n21, c.n22, rho), TetraStatus::OK);
    EXPECT_TRUE(near(rho, c.rho, 1e-9));
  }
  const int icount[4] = {20, 5, 10, 15};  // column-major: n11, n21, n12, n22
  double rtet = 0;
  DTETCC(icount, 2, rtet);
  EXPECT_TRUE(near(rtet, 0.6070728129457345, 1e-9));
}

TEST(Tetrachoric, EmptyMargin) {
  double rho = 9;
  EXPECT_EQ(tetrachoric(0, 0, 5, 5, rho), TetraStatus::EMPTY_MARGIN);
  EXPECT_EQ(rho, 0.0);
}

}  // namespace
}  // namespace kebo
