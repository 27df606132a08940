/*
 * Checks DMSSTN and DMSIDV against results from R and values worked out by hand. DMSSTN takes a
 * full square matrix and rescales its off-diagonal cells; DMSIDV takes one value per pair of
 * persons and fills a configuration, the distances within it and several measures of fit. Both
 * report their outcome twice, as the returned ScalingStatus and as the code that IERCD() gives,
 * and the tests compare the two. That code is global state, so the fixture resets it before each
 * test.
 */
#include "numlib/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

class Scaling : public ::testing::Test {
 protected:
  void SetUp() override { LIBERR.reset(); }
};

TEST_F(Scaling, StandardisingScalesTheOffDiagonalToMeanSquareOne) {
  // R: X <- matrix(c(0,1,2, 3,0,1, 2,2,0), 3, 3); off <- X[row(X) != col(X)]; X * sqrt(6 / sum(off^2))
  // The diagonal of X holds 9 to show it is not read and comes back 0.
  // The conversion options 0 and 1 both take the values as dissimilarities.
  const std::vector<double> x = {9, 1, 2, 3, 9, 1, 2, 2, 9};
  // The six off-diagonal squares are 1 + 4 + 9 + 1 + 4 + 4 = 23, so c = sqrt(6 / 23). Scaled by c
  // they sum to 23 * 6 / 23 = 6 over six cells, a mean square of 1.
  const double c = 0.5107539184552492;
  const std::vector<double> want = {0, c, 2 * c, 3 * c, 0, c, 2 * c, 2 * c, 0};
  for (int icnvt : {0, 1}) {
    SCOPED_TRACE("ICNVT " + std::to_string(icnvt));
    std::vector<double> out(9, -1.0);
    int nstrat = 0;
    // A stale code goes in first, so the 0 expected below must come from the successful call
    // itself.
    LIBERR.code = 99;
    EXPECT_EQ(DMSSTN(3, 3, 1, 1, x.data(), 9, icnvt, 3, 1, nstrat, out.data()), ScalingStatus::OK);
    EXPECT_EQ(IERCD(), 0);
    EXPECT_EQ(nstrat, 1);
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE("cell " + std::to_string(k));
      EXPECT_TRUE(near(out[k], want[k], 1e-15));
    }
  }
}

TEST_F(Scaling, StandardisingFailuresSetTheErrorCode) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> x;
    int nrow, ncol, ldx, iscale;
    ScalingStatus want;
    int icnvt = 0;
  };
  // LDX counts the cells of the whole matrix: 2 x 2 needs 4, so 3 is refused. When all
  // off-diagonal cells are 0, no factor can bring their mean square to 1; the 5s on the diagonal
  // would hide that if they were read.
  const std::vector<Case> cases = {
      {"negative dissimilarity", {0, 1, -1, 0}, 2, 2, 4, 1, ScalingStatus::NEGATIVE},
      {"not a number", {0, nan, 1, 0}, 2, 2, 4, 1, ScalingStatus::NOT_FINITE},
      {"every dissimilarity 0 (diagonal not read)", {5, 0, 0, 5}, 2, 2, 4, 1, ScalingStatus::DEGENERATE},
      {"one person", {0}, 1, 1, 1, 1, ScalingStatus::BAD_ARGUMENTS},
      {"not square", {0, 1, 1, 0}, 2, 1, 4, 1, ScalingStatus::BAD_ARGUMENTS},
      {"matrix larger than LDX", {0, 1, 1, 0}, 2, 2, 3, 1, ScalingStatus::BAD_ARGUMENTS},
      {"other scaling option", {0, 1, 1, 0}, 2, 2, 4, 0, ScalingStatus::BAD_ARGUMENTS},
      {"other conversion option", {0, 1, 1, 0}, 2, 2, 4, 1, ScalingStatus::BAD_ARGUMENTS, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> out(4, 7.0);
    int nstrat = -5;
    EXPECT_EQ(DMSSTN(c.nrow, c.ncol, 1, 1, c.x.data(), c.ldx, c.icnvt, 3, c.iscale, nstrat, out.data()), c.want);
    EXPECT_EQ(IERCD(), static_cast<int>(c.want));
    EXPECT_GT(IERCD(), 0);
    EXPECT_EQ(out, std::vector<double>(4, 7.0));
    EXPECT_EQ(nstrat, -5);
  }
}

// Six persons, dissimilarities in pair order (1,2), (1,3), ..., (5,6); not Euclidean.
const std::vector<double> SIX = {3, 4, 5, 2, 7, 4, 3, 6, 5, 2, 8, 3, 6, 4, 5};

TEST_F(Scaling, MetricScalingAgreesWithCmdscale) {
  // R: d <- structure(SIX, Size = 6L, class = "dist"); r <- cmdscale(d, k = 2, eig = TRUE)
  //    r$points, r$GOF, dist(r$points), sqrt(sum((SIX - dist(r$points))^2) / sum(SIX^2))
  const std::vector<std::vector<double>> axes = {{-2.43655494496888725, 0.42800759975494301, 3.11786714525129938,
                                                  1.70302502741311201, -4.33280162868723018, 1.52045680123676408},
                                                 {2.35236761631895375, 1.65837609818066212, 0.88637062223060137,
                                                  0.12204280008224526, -1.65409733931690428, -3.36505979749555761}};
  const std::vector<double> rdist = {2.9474298634373910, 5.7446280944028114, 4.7021772758656661, 4.4325515142241780,
                                     6.9531948190631905, 2.7984525776569349, 1.9964942884160757, 5.7998090299377187,
                                     5.1408514329619184, 1.6080967751099113, 7.8718766912720382, 4.5416275079466368,
                                     6.2917308602066147, 3.4918785321432702, 6.0981986504846697};
  const int ldc = 8;
  std::vector<double> cfl(ldc * 3, 7.0), dist(15), resid(15), w(2, 0.0);
  double trace = 0, kept = 0, gof1 = 0, gof2 = 0, stress = 0;
  LIBERR.code = 3;
  ASSERT_EQ(DMSIDV(6, 1, SIX.data(), 0, 0, 0, 1, 2, 0, dist.data(), cfl.data(), ldc, w.data(), 1, trace, kept, gof1,
                   gof2, stress, resid.data()),
            ScalingStatus::OK);
  EXPECT_EQ(IERCD(), 0);
  // An eigenvector is determined only up to its sign, so an axis is flipped as a whole, judged by
  // person 1. Choosing the sign person by person would let wrong coordinates pass.
  for (int d = 0; d < 2; ++d) {
    // Each axis agrees up to its sign.
    const double sign = cfl[d * ldc] * axes[d][0] < 0 ? -1.0 : 1.0;
    for (int p = 0; p < 6; ++p) {
      SCOPED_TRACE("axis " + std::to_string(d + 1) + " person " + std::to_string(p + 1));
      EXPECT_TRUE(near(sign * cfl[p + d * ldc], axes[d][p], 1e-12));
    }
  }
  for (int p = 6; p < ldc; ++p) EXPECT_EQ(cfl[p], 7.0);  // rows past N untouched
  EXPECT_EQ(cfl[2 * ldc], 7.0);                          // and the column past NDIM
  for (int k = 0; k < 15; ++k) {
    SCOPED_TRACE("pair " + std::to_string(k + 1));
    EXPECT_TRUE(near(dist[k], rdist[k], 1e-12));
    // The residual is the input minus the fitted distance: pair (1,3) gives 4 - 5.7446 = -1.7446,
    // negative because the configuration sets the two too far apart.
    EXPECT_TRUE(near(resid[k], SIX[k] - rdist[k], 1e-12));
  }
  EXPECT_EQ(w, std::vector<double>(2, 1.0));
  EXPECT_TRUE(near(trace, 343.0 / 6.0, 1e-13));  // by hand: sum of squared dissimilarities / N
  EXPECT_TRUE(near(kept, 39.826339122715090 + 23.144057458984513, 1e-12));  // R: r$eig[1:2]
  // SIX is not Euclidean, so B has negative eigenvalues and the two fits differ. The kept sum,
  // 39.83 + 23.14 = 62.97, even exceeds the trace of 57.17. gof1 divides it by the sum of the
  // absolute eigenvalues, about 88.45, and gof2 by the sum of the positive ones, about 72.81.
  EXPECT_TRUE(near(gof1, 0.71191036058411661, 1e-12));
  EXPECT_TRUE(near(gof2, 0.86486291188604847, 1e-12));
  EXPECT_TRUE(near(stress, 0.21368143326524136, 1e-12));
}

TEST_F(Scaling, MetricScalingFailuresLeaveTheConfigurationAlone) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int n, ndim, ldc, itrans;
    bool spoil;  // an infinite dissimilarity
    ScalingStatus want;
    int icnvt = 0;
  };
  // Double centring gives B at least one zero eigenvalue, so N persons span at most N - 1 axes and
  // NDIM equal to N is already refused.
  const std::vector<Case> cases = {
      {"NDIM equal to N", 6, 6, 6, 1, false, ScalingStatus::BAD_ARGUMENTS},
      {"NDIM above N", 3, 4, 6, 1, false, ScalingStatus::BAD_ARGUMENTS},
      {"NDIM 0", 6, 0, 6, 1, false, ScalingStatus::BAD_ARGUMENTS},
      {"one person", 1, 1, 6, 1, false, ScalingStatus::BAD_ARGUMENTS},
      {"leading dimension below N", 6, 2, 5, 1, false, ScalingStatus::BAD_ARGUMENTS},
      {"non-metric transformation", 6, 2, 6, 0, false, ScalingStatus::BAD_ARGUMENTS},
      {"infinite dissimilarity", 6, 2, 6, 1, true, ScalingStatus::NOT_FINITE},
      {"other conversion option", 6, 2, 6, 1, false, ScalingStatus::BAD_ARGUMENTS, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sim = SIX;
    if (c.spoil) sim[4] = inf;
    std::vector<double> cfl(36, 7.0), w(6, 7.0);
    double trace = 7, kept = 7, gof1 = 7, gof2 = 7, stress = 7;
    EXPECT_EQ(DMSIDV(c.n, 1, sim.data(), c.icnvt, 0, 0, c.itrans, c.ndim, 0, nullptr, cfl.data(), c.ldc, w.data(), 1,
                     trace, kept, gof1, gof2, stress, nullptr),
              c.want);
    EXPECT_EQ(IERCD(), static_cast<int>(c.want));
    EXPECT_EQ(cfl, std::vector<double>(36, 7.0));
    EXPECT_EQ(stress, 7.0);
  }
}

TEST_F(Scaling, EqualDissimilaritiesGiveARegularSimplex) {
  // By hand: four persons at mutual distance 1 form a regular tetrahedron; B has
  // the eigenvalue 1/2 three times and 0 once, so any 2 axes keep distances
  // below 1 and 3 axes keep them exactly. ICNVT 1 takes the values as
  // dissimilarities, as 0 does.
  const std::vector<double> ones(6, 1.0);
  std::vector<double> cfl(12), dist(6);
  double trace = 0, kept = 0, gof1 = 0, gof2 = 0, stress = 0;
  // Three axes are the most that four points need, so the fit can be exact. The null weight and
  // residual pointers show that a caller may leave both out and still get OK.
  ASSERT_EQ(DMSIDV(4, 1, ones.data(), /*ICNVT=*/1, 0, 0, 1, 3, 0, dist.data(), cfl.data(), 4, nullptr, 1, trace, kept,
                   gof1, gof2, stress, nullptr),
            ScalingStatus::OK);
  for (double d : dist) EXPECT_TRUE(near(d, 1.0, 1e-13));
  // Six squared distances of 1 over N = 4 give 1.5, which is also 3 * 1/2, the sum of the
  // eigenvalues. All of it is kept, so gof1 is 1.5 / 1.5.
  EXPECT_TRUE(near(trace, 1.5, 1e-14));
  EXPECT_TRUE(near(gof1, 1.0, 1e-13));
  EXPECT_TRUE(near(stress, 0.0, 1e-13));
}

}  // namespace
}  // namespace kebo
