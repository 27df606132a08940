#include "matrix/qr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/numeric.h"
#include "support/regression_design.h"

namespace kebo {
namespace {

using kebo::testing::design_columns;
using kebo::testing::DESIGN_N;
using kebo::testing::near;

TEST(Qr, AgreesWithLmOnTheDesignAndItsNearCopies) {
  QrWork work;  // one work object for every fit, as a refit loop keeps it
  for (const auto& fit : kebo::testing::LM_FITS) {
    SCOPED_TRACE("d " + std::to_string(fit.d) + (fit.weighted ? " weighted" : ""));
    const std::vector<double> x = design_columns(fit.d);
    const int ncol = fit.d == 0.0 ? 4 : 5;
    const double* w = fit.weighted ? kebo::testing::DESIGN_W.data() : nullptr;
    const int rank = qr_factor(work, x.data(), DESIGN_N, DESIGN_N, ncol, w);
    ASSERT_EQ(rank, fit.rank);
    std::vector<double> b(ncol, -7.0);
    const double rss = qr_solve(work, kebo::testing::DESIGN_Y.data(), b.data());
    EXPECT_TRUE(near(rss, fit.rss, 1e-9));
    if (rank < ncol) {
      // R aliases the near-copy: the last column of the reduction, with the
      // others' coefficients those of the design without it.
      EXPECT_EQ(work.pivot[4], 5);
      EXPECT_EQ(b[4], 0.0);
      const auto& full = kebo::testing::LM_FITS[fit.weighted ? 1 : 0];
      for (int j = 0; j < 4; ++j) EXPECT_TRUE(near(b[j], full.coef[j], 1e-6)) << j;
      continue;
    }
    std::vector<double> var(ncol);
    qr_variances(work, var.data());
    const double sigma2 = rss / (DESIGN_N - ncol);
    for (int j = 0; j < ncol; ++j) {
      EXPECT_TRUE(near(b[j], fit.coef[j], 1e-6)) << j;
      EXPECT_TRUE(near(std::sqrt(sigma2 * var[j]), fit.se[j], 1e-6)) << j;
    }
  }
}

TEST(Qr, CovarianceAndLeverageOfAWeightedFit) {
  QrWork work;
  const std::vector<double> x = design_columns(0.0);
  ASSERT_EQ(qr_factor(work, x.data(), DESIGN_N, DESIGN_N, 4, kebo::testing::DESIGN_W.data()), 4);
  // R: f <- lm(y ~ X - 1, weights = w); v <- vcov(f) / summary(f)$sigma^2
  std::vector<double> cov(4 * 4, -7.0);
  qr_covariance(work, cov.data(), 4);
  EXPECT_TRUE(near(cov[0 + 1 * 4], -0.021749942080484218, 1e-10));
  EXPECT_TRUE(near(cov[1 + 0 * 4], -0.021749942080484218, 1e-10));
  EXPECT_TRUE(near(cov[2 + 3 * 4], 0.0014173875772097578, 1e-10));
  EXPECT_TRUE(near(cov[1 + 1 * 4], 0.003390764802628302, 1e-10));
  // R: hatvalues(f)[c(1, 14, 30)], the leverage of a row times its weight.
  const int rows[] = {1, 14, 30};
  const double hat[] = {0.10578083038868158, 0.60196103678354129, 0.10203287938516742};
  for (int k = 0; k < 3; ++k) {
    const int i = rows[k] - 1;
    const double xrow[4] = {1.0, kebo::testing::DESIGN_X1[i], kebo::testing::DESIGN_X2[i], kebo::testing::DESIGN_X3[i]};
    EXPECT_TRUE(near(kebo::testing::DESIGN_W[i] * qr_leverage(work, xrow), hat[k], 1e-10)) << rows[k];
  }
}

TEST(Qr, ZeroColumnsAndColumnsPastTheRowsAreCollinear) {
  QrWork work;
  std::vector<double> x = design_columns(0.0);
  for (int i = 0; i < DESIGN_N; ++i) x[2 * DESIGN_N + i] = 0.0;
  // R: lm(y ~ cbind(1, x1, 0, x3) - 1)$rank is 3, the zero column aliased.
  EXPECT_EQ(qr_factor(work, x.data(), DESIGN_N, DESIGN_N, 4, nullptr), 3);
  EXPECT_EQ(work.pivot[3], 3);
  // Two rows, four columns: only two can be reduced.
  const std::vector<double> y = design_columns(0.0);
  EXPECT_EQ(qr_factor(work, y.data(), DESIGN_N, 2, 4, nullptr), 2);
  EXPECT_EQ(work.pivot[2], 3);
  EXPECT_EQ(work.pivot[3], 4);
  // A row of weight 0 leaves the fit; a column that is nonzero only there is
  // then a column of zeros.
  std::vector<double> w(DESIGN_N, 1.0);
  w[0] = 0.0;
  std::vector<double> z = design_columns(0.0);
  for (int i = 0; i < DESIGN_N; ++i) z[3 * DESIGN_N + i] = i == 0 ? 5.0 : 0.0;
  EXPECT_EQ(qr_factor(work, z.data(), DESIGN_N, DESIGN_N, 4, w.data()), 3);
}

TEST(Qr, RefitsReuseTheStorage) {
  QrWork work;
  const std::vector<double> x = design_columns(1e-3);
  qr_factor(work, x.data(), DESIGN_N, DESIGN_N, 5, nullptr);
  const double* storage = work.a.data();
  const std::vector<double> small = design_columns(0.0);
  qr_factor(work, small.data(), DESIGN_N, 20, 4, nullptr);
  qr_factor(work, x.data(), DESIGN_N, DESIGN_N, 5, nullptr);
  EXPECT_EQ(work.a.data(), storage);
}

}  // namespace
}  // namespace kebo
