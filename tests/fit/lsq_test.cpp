#include "fit/lsq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/console.h"
#include "reference_data.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;
namespace R = testing;

// The reduction the tests work on, as a caller keeps it.
LSQ::Reduction reduction;

class Lsq : public ::testing::Test {
 protected:
  void SetUp() override { reduction.reset(); }
  void TearDown() override { reduction.reset(); }

  // The weighted fit of y on (1, x1, x2), and with `extra` columns after them.
  static void include_weighted(const std::vector<std::vector<double>>& extra = {}) {
    const int nvar = 2 + static_cast<int>(extra.size());
    LSQ::STARTUP(reduction, nvar, true);
    for (std::size_t i = 0; i < 10; ++i) {
      std::vector<double> row = {1.0, R::REG_X1[i], R::REG_X2[i]};
      for (const auto& col : extra) row.push_back(col[i]);
      LSQ::INCLUD(reduction, R::REG_W[i], row.data(), R::REG_Y[i]);
    }
  }
  static double d(int i) { return reduction.D[static_cast<std::size_t>(i - 1)]; }
  static double rhs(int i) { return reduction.RHS[static_cast<std::size_t>(i - 1)]; }
};

TEST_F(Lsq, AgreesWithWeightedLeastSquares) {
  include_weighted();
  EXPECT_EQ(reduction.NOBS, 10);
  double beta[3];
  int ifault = -1;
  LSQ::REGCF(reduction, beta, 3, ifault);
  EXPECT_EQ(ifault, 0);
  // R: lm.wfit(cbind(1, x1, x2), y, w)$coefficients.
  EXPECT_TRUE(near(beta[0], 0.064416382095119351, 1e-11));
  EXPECT_TRUE(near(beta[1], 1.218325468699815284, 1e-11));
  EXPECT_TRUE(near(beta[2], 1.011246555320194362, 1e-11));

  double var = 0.0;
  double covmat[6];
  double sterr[3];
  LSQ::COV(reduction, 3, var, covmat, 6, sterr, ifault);
  EXPECT_EQ(ifault, 0);
  // R: summary(lm(y ~ x1 + x2, weights = w))$sigma^2, vcov(...), and the
  // weighted residual sums of squares of the leading models (lm.wfit).
  EXPECT_TRUE(near(var, 0.18808366905163745, 1e-11));
  EXPECT_TRUE(near(reduction.SSERR, 1.316585683361462, 1e-11));
  EXPECT_TRUE(near(reduction.RSS[2], 1.316585683361462, 1e-11));
  EXPECT_TRUE(near(reduction.RSS[1], 39.660313339477248, 1e-11));
  EXPECT_TRUE(near(reduction.RSS[0], 276.18966197183107, 1e-11));
  const double vcov[6] = {0.0783821051018083609, -0.0081430379738717893, -0.0067323254996842106,
                          0.0020857695630297724, -0.0013061796750354136, 0.0050161540713609849};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(near(covmat[k], vcov[k], 1e-11));
  }
  EXPECT_TRUE(near(sterr[0], 0.279968043000997480, 1e-11));
  EXPECT_TRUE(near(sterr[1], 0.045670226220479490, 1e-11));
  EXPECT_TRUE(near(sterr[2], 0.070824812540245988, 1e-11));

  // R: hatvalues(lm(y ~ x1 + x2, weights = w)) = w x'(X'WX)^-1 x.
  const double hat[10] = {0.29423200891678253, 0.43044476997285380, 0.12577779712342771, 0.17800222010332867,
                          0.23543377548207933, 0.60314812657895112, 0.25619205282881252, 0.19307053282326486,
                          0.43656777437822220, 0.24713094179227757};
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const double row[3] = {1.0, R::REG_X1[i], R::REG_X2[i]};
    double hii = -1.0;
    LSQ::HDIAG(reduction, row, 3, hii, ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_TRUE(near(R::REG_W[i] * hii, hat[i], 1e-11));
  }

  // R: t(x0) %*% vcov %*% x0 at x0 = (1, 5.5, 3).
  const double x0[3] = {1.0, 5.5, 3.0};
  EXPECT_TRUE(near(LSQ::VARPRD(reduction, x0, 3), 0.013550721038844247, 1e-11));

  // R: cov.wt(cbind(x1, x2, y), wt = w, cor = TRUE)$cor: with the constant
  // forced in, the partial correlations are the weighted correlations.
  double cormat[1] = {-7.0};
  double ycorr[3] = {-7.0, -7.0, -7.0};
  LSQ::PARTIAL_CORR(reduction, 1, cormat, 1, ycorr, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_TRUE(near(cormat[0], 0.40381674617815033, 1e-11));
  EXPECT_EQ(ycorr[0], 0.0);
  EXPECT_TRUE(near(ycorr[1], 0.92541984549656608, 1e-11));
  EXPECT_TRUE(near(ycorr[2], 0.71456985166603004, 1e-11));
}

TEST_F(Lsq, TheReductionKeepsTheWeightedCrossProducts) {
  // U' diag(D) U = sum w x x', U' diag(D) RHS = sum w y x, sum w y^2 =
  // SSERR + sum D RHS^2, for rows from a fixed congruential sequence.
  const int ncol = 4;
  LSQ::STARTUP(reduction, ncol, false);
  unsigned state = 17;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) % 2000) / 100.0 - 10.0;
  };
  double xx[ncol][ncol] = {};
  double xy[ncol] = {};
  double yy = 0.0;
  for (int k = 0; k < 25; ++k) {
    double x[ncol];
    for (double& v : x) v = next();
    if (k == 5) x[2] = 0.0;  // an element skipped by the rotations
    const double w = (k == 7) ? 0.0 : 0.5 + std::fabs(next()) / 10.0;
    const double y = next();
    for (int i = 0; i < ncol; ++i) {
      for (int j = 0; j < ncol; ++j) xx[i][j] += w * x[i] * x[j];
      xy[i] += w * y * x[i];
    }
    yy += w * y * y;
    LSQ::INCLUD(reduction, w, x, y);
  }
  EXPECT_EQ(reduction.NOBS, 25);
  auto u = [&](int i, int j) { return i == j ? 1.0 : (j > i ? reduction.r(i, j) : 0.0); };
  for (int i = 1; i <= ncol; ++i) {
    EXPECT_GE(d(i), 0.0);
    double sy = 0.0;
    for (int k = 1; k <= ncol; ++k) sy += u(k, i) * d(k) * rhs(k);
    EXPECT_TRUE(near(sy, xy[i - 1], 1e-11));
    for (int j = 1; j <= ncol; ++j) {
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      double s = 0.0;
      for (int k = 1; k <= ncol; ++k) s += u(k, i) * d(k) * u(k, j);
      EXPECT_TRUE(near(s, xx[i - 1][j - 1], 1e-11));
    }
  }
  double total = reduction.SSERR;
  for (int k = 1; k <= ncol; ++k) total += d(k) * rhs(k) * rhs(k);
  EXPECT_TRUE(near(total, yy, 1e-11));
}

TEST_F(Lsq, ADependentColumnIsFoldedAwayAndGetsCoefficientZero) {
  // z = x1 + 2 x2 depends on the columns before it; x3 follows it.
  std::vector<double> z(10);
  for (std::size_t i = 0; i < 10; ++i) z[i] = R::REG_X1[i] + 2.0 * R::REG_X2[i];
  include_weighted({z, R::REG_X3});
  bool lindep[5];
  int ifault = 0;
  LSQ::SING(reduction, lindep, ifault);
  EXPECT_EQ(ifault, -1);
  EXPECT_FALSE(lindep[0]);
  EXPECT_FALSE(lindep[1]);
  EXPECT_FALSE(lindep[2]);
  EXPECT_TRUE(lindep[3]);
  EXPECT_FALSE(lindep[4]);
  EXPECT_EQ(reduction.NOBS, 10);  // the re-inclusion does not count
  double beta[5];
  LSQ::REGCF(reduction, beta, 5, ifault);
  EXPECT_EQ(ifault, -4);
  // R: coef(lm(y ~ x1 + x2 + z + x3, weights = w)), z aliased (NA), and
  // deviance(...) = 0.89541019998589133.
  EXPECT_TRUE(near(beta[0], 0.018354232669591897, 1e-9));
  EXPECT_TRUE(near(beta[1], 1.241619381456369409, 1e-9));
  EXPECT_TRUE(near(beta[2], 1.011673279034716932, 1e-9));
  EXPECT_EQ(beta[3], 0.0);
  EXPECT_TRUE(near(beta[4], -0.168685958871294006, 1e-9));
  EXPECT_TRUE(near(reduction.SSERR, 0.89541019998589133, 1e-9));
  // Its multiplier is gone, so no covariance matrix.
  double var = -1.0;
  double covmat[15];
  double sterr[5];
  LSQ::COV(reduction, 5, var, covmat, 15, sterr, ifault);
  EXPECT_EQ(ifault, -4);
  EXPECT_EQ(var, -1.0);
}

TEST_F(Lsq, StartupAndIncludEdgeCases) {
  // A constant alone: D(1) is the sum of the weights, RHS(1) the weighted mean.
  LSQ::STARTUP(reduction, 0, true);
  EXPECT_EQ(reduction.NCOL, 1);
  EXPECT_EQ(reduction.R_DIM, 0);
  EXPECT_EQ(reduction.ROW_PTR, std::vector<int>{0});
  EXPECT_EQ(reduction.VORDER, std::vector<int>{0});
  const double ys[3] = {2.0, 5.0, 11.0};
  const double ws[3] = {1.0, 2.0, 1.0};
  for (int i = 0; i < 3; ++i) {
    double one = 1.0;
    LSQ::INCLUD(reduction, ws[i], &one, ys[i]);
  }
  EXPECT_EQ(d(1), 4.0);
  EXPECT_TRUE(near(rhs(1), 23.0 / 4.0, 1e-15));  // (2 + 10 + 11) / 4 by hand

  // A second start of another size starts empty.
  LSQ::STARTUP(reduction, 3, false);
  EXPECT_EQ(reduction.NCOL, 3);
  EXPECT_EQ(reduction.NOBS, 0);
  EXPECT_EQ(reduction.D, std::vector<double>(3, 0.0));
  EXPECT_EQ(reduction.RHS, std::vector<double>(3, 0.0));
  EXPECT_EQ(reduction.R, std::vector<double>(3, 0.0));
  EXPECT_EQ(reduction.SSERR, 0.0);
  EXPECT_EQ(reduction.ROW_PTR, (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(reduction.VORDER, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(reduction.TOL_SET);
  EXPECT_FALSE(reduction.RSS_SET);

  // Weight 0 only counts the row; an all-zero row adds w y^2 to SSERR.
  double row[3] = {1.0, 2.0, 3.0};
  LSQ::INCLUD(reduction, 1.0, row, 4.0);
  LSQ::SS(reduction);
  const LSQ::Reduction before = reduction;
  double row2[3] = {5.0, 6.0, 7.0};
  LSQ::INCLUD(reduction, 0.0, row2, 8.0);
  EXPECT_EQ(reduction.NOBS, 2);
  EXPECT_EQ(reduction.D, before.D);
  EXPECT_EQ(reduction.R, before.R);
  EXPECT_EQ(reduction.RHS, before.RHS);
  EXPECT_EQ(reduction.SSERR, before.SSERR);
  EXPECT_FALSE(reduction.RSS_SET);
  double zero[3] = {0.0, 0.0, 0.0};
  LSQ::INCLUD(reduction, 2.0, zero, 3.0);
  EXPECT_EQ(reduction.SSERR, before.SSERR + 18.0);
  EXPECT_EQ(reduction.D, before.D);
}

TEST_F(Lsq, FaultCodes) {
  // Two columns, the second all zero: flagged (its tolerance and multiplier are 0).
  LSQ::STARTUP(reduction, 1, true);
  const double ys[3] = {1.0, 3.0, 2.0};
  for (double y : ys) {
    double row[2] = {1.0, 0.0};
    LSQ::INCLUD(reduction, 1.0, row, y);
  }
  bool lindep[2];
  int ifault = 0;
  LSQ::SING(reduction, lindep, ifault);
  EXPECT_EQ(ifault, -1);
  EXPECT_FALSE(lindep[0]);
  EXPECT_TRUE(lindep[1]);
  EXPECT_EQ(reduction.TOL[1], 0.0);

  double beta[3] = {7.0, 7.0, 7.0};
  for (int nreq : {0, 3}) {
    SCOPED_TRACE(nreq);
    const std::vector<double> d0 = reduction.D;
    LSQ::REGCF(reduction, beta, nreq, ifault);
    EXPECT_EQ(ifault, 4);
    EXPECT_EQ(beta[0], 7.0);
    EXPECT_EQ(reduction.D, d0);
  }
  double hii = -5.0;
  const double x[3] = {1.0, 1.0, 1.0};
  LSQ::HDIAG(reduction, x, 3, hii, ifault);
  EXPECT_EQ(ifault, 4);
  EXPECT_EQ(hii, -5.0);
  LSQ::HDIAG(reduction, x, 1, hii, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(hii, 1.0 / 3.0);  // XROW(1)^2 / D(1), D(1) = 3
  LSQ::HDIAG(reduction, x, 0, hii, ifault);
  EXPECT_EQ(hii, 0.0);

  double var = -1.0;
  double covmat[3] = {-7.0, -7.0, -7.0};
  double sterr[2] = {-7.0, -7.0};
  LSQ::COV(reduction, 1, var, covmat, 0, sterr, ifault);  // one short of 1
  EXPECT_EQ(ifault, 1);
  LSQ::COV(reduction, 2, var, covmat, 3, sterr, ifault);  // D(2) is 0
  EXPECT_EQ(ifault, -2);
  LSQ::COV(reduction, 1, var, covmat, 1, sterr, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(var, 1.0);  // the constant's residual sum of squares 2 over 3 - 1 (by hand)
  EXPECT_EQ(covmat[0], 1.0 / 3.0);
  EXPECT_EQ(sterr[0], std::sqrt(1.0 / 3.0));

  // No residual degrees of freedom.
  LSQ::STARTUP(reduction, 1, true);
  const double xs[2] = {1.0, 2.0};
  for (double xv : xs) {
    double row[2] = {1.0, xv};
    LSQ::INCLUD(reduction, 1.0, row, 2.0 * xv);
  }
  LSQ::REGCF(reduction, beta, 2, ifault);
  var = -1.0;
  LSQ::COV(reduction, 2, var, covmat, 3, sterr, ifault);
  EXPECT_EQ(ifault, 2);
  EXPECT_EQ(var, -1.0);
}

TEST_F(Lsq, APerfectFitHasNoStandardErrors) {
  // Equal responses on a constant: every rotation leaves a residual of
  // exactly 0, so RSS is exactly 0.
  LSQ::STARTUP(reduction, 0, true);
  for (int i = 0; i < 3; ++i) {
    double one = 1.0;
    LSQ::INCLUD(reduction, 1.0, &one, 5.0);
  }
  double beta[1];
  int ifault = 0;
  LSQ::REGCF(reduction, beta, 1, ifault);
  EXPECT_EQ(beta[0], 5.0);
  double var = -1.0;
  double covmat[1];
  double sterr[1] = {0.0};
  LSQ::COV(reduction, 1, var, covmat, 1, sterr, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(var, 0.0);
  EXPECT_EQ(covmat[0], 0.0);
  EXPECT_EQ(sterr[0], LSQ::NO_STANDARD_ERROR);
}

TEST_F(Lsq, TolsetTakesTheLargerTolerance) {
  LSQ::STARTUP(reduction, 0, false);  // no columns: nothing to compute
  LSQ::STARTUP(reduction, 1, false);
  double row[1] = {2.0};
  LSQ::INCLUD(reduction, 1.0, row, 1.0);  // D(1) = 4, so sqrt D(1) = 2
  LSQ::TOLSET(reduction, 1e-3);
  EXPECT_TRUE(reduction.TOL_SET);
  EXPECT_EQ(reduction.TOL[0], 2e-3);
  LSQ::TOLSET(reduction, -1e-20);
  EXPECT_EQ(reduction.TOL[0], 2.0 * LSQ::DEFAULT_TOLERANCE);
  LSQ::TOLSET(reduction, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(reduction.TOL[0], 2.0 * LSQ::DEFAULT_TOLERANCE);
}

TEST_F(Lsq, MovingColumnsKeepsTheFit) {
  include_weighted({R::REG_X3});
  double before[4];
  int ifault = 0;
  LSQ::REGCF(reduction, before, 4, ifault);
  const std::vector<double> tol = reduction.TOL;

  // There and back: the same order, tolerances and coefficients.
  LSQ::VMOVE(reduction, 1, 4, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(reduction.VORDER, (std::vector<int>{1, 2, 3, 0}));
  double moved[4];
  LSQ::REGCF(reduction, moved, 4, ifault);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(moved[i], before[(i + 1) % 4], 1e-10));
  LSQ::VMOVE(reduction, 4, 1, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(reduction.VORDER, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(reduction.TOL, tol);
  double back[4];
  LSQ::REGCF(reduction, back, 4, ifault);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(back[i], before[i], 1e-10));

  // The constant and x1 alone, after the move: their RSS is R's (lm.wfit).
  const int list[2] = {0, 1};
  LSQ::VMOVE(reduction, 2, 4, ifault);  // order 0, 2, 3, 1
  LSQ::REORDR(reduction, list, 2, 1, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(reduction.VORDER[0] + reduction.VORDER[1], 1);
  LSQ::SS(reduction);
  EXPECT_TRUE(near(reduction.RSS[1], 39.660313339477248, 1e-10));

  // Refusals.
  reduction.RSS_SET = false;
  LSQ::VMOVE(reduction, 2, 2, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_FALSE(reduction.RSS_SET);
  const std::vector<int> order = reduction.VORDER;
  LSQ::VMOVE(reduction, 0, 2, ifault);
  EXPECT_EQ(ifault, 4);
  LSQ::VMOVE(reduction, 2, 5, ifault);
  EXPECT_EQ(ifault, 8);
  LSQ::VMOVE(reduction, 5, 0, ifault);
  EXPECT_EQ(ifault, 12);
  LSQ::REORDR(reduction, list, 0, 1, ifault);
  EXPECT_EQ(ifault, 4);
  LSQ::REORDR(reduction, list, 2, 4, ifault);
  EXPECT_EQ(ifault, 4);
  EXPECT_EQ(reduction.VORDER, order);
  const int absent[1] = {9};
  LSQ::REORDR(reduction, absent, 1, 1, ifault);
  EXPECT_EQ(ifault, 8);
}

TEST_F(Lsq, PartialCorrelationsAndPredictionVarianceRefusals) {
  ScriptConsole script;
  include_weighted();
  double ycorr[3] = {-7.0, -7.0, -7.0};
  int ifault = 0;
  // The last column alone: no correlation between columns, one with y.
  LSQ::PARTIAL_CORR(reduction, 2, nullptr, 0, ycorr, ifault);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(ycorr[0], 0.0);
  EXPECT_EQ(ycorr[1], 0.0);
  EXPECT_NE(ycorr[2], -7.0);
  double cormat[3];
  LSQ::PARTIAL_CORR(reduction, 3, cormat, 3, ycorr, ifault);
  EXPECT_EQ(ifault, 4);
  LSQ::PARTIAL_CORR(reduction, 0, cormat, 2, ycorr, ifault);
  EXPECT_EQ(ifault, 8);
  LSQ::PARTIAL_CORR(reduction, -1, cormat, 0, ycorr, ifault);
  EXPECT_EQ(ifault, 12);

  LSQ::STARTUP(reduction, 2, true);
  const double x[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(LSQ::VARPRD(reduction, x, 0), 0.0);
  EXPECT_EQ(LSQ::VARPRD(reduction, x, 4), 0.0);
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{" Error in function VARPRD: ifault =  12",
                                                          " Error in function VARPRD: ifault =  12"}));
  EXPECT_EQ(script.screen_text(), "");
}

TEST_F(Lsq, TwoReductionsSideBySide) {
  // Each fit keeps its own reduction: rows added to one leave the other alone.
  LSQ::Reduction other;
  LSQ::STARTUP(reduction, 1, true);
  LSQ::STARTUP(other, 2, false);
  double row[2] = {1.0, 2.0};
  LSQ::INCLUD(reduction, 1.0, row, 3.0);
  double row2[2] = {1.0, 4.0};
  LSQ::INCLUD(reduction, 1.0, row2, 5.0);
  EXPECT_EQ(reduction.NOBS, 2);
  EXPECT_EQ(reduction.NCOL, 2);
  EXPECT_EQ(other.NOBS, 0);
  EXPECT_EQ(other.NCOL, 2);
  EXPECT_EQ(other.SSERR, 0.0);
  double beta[2] = {0.0, 0.0};
  int ifault = -1;
  LSQ::REGCF(reduction, beta, 2, ifault);  // by hand: (2, 3) and (4, 5) lie on y = 1 + x
  EXPECT_EQ(ifault, 0);
  EXPECT_NEAR(beta[0], 1.0, 1e-12);
  EXPECT_NEAR(beta[1], 1.0, 1e-12);
}

}  // namespace
}  // namespace kebo
