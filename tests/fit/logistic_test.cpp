#include "fit/logistic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit/coef_table.h"
#include "fit/lsq.h"
#include "fit_testing.h"
#include "platform/console.h"
#include "reference_data.h"
#include "support/numeric.h"
#include "support/regression_design.h"

namespace kebo {
namespace {

using testing::Lines;
using testing::near;
using testing::numbered_line;
namespace R = testing;

// The single-precision 0.001 that callers pass as DEVTOL.
constexpr double DEFAULT_DEVTOL = static_cast<double>(0.001f);
// A tolerance that runs the fit to the limit of the arithmetic.
constexpr double TIGHT_DEVTOL = 1e-12;
constexpr double MARK = -7.0;  // contents that must not be written

// One call's arguments and results; the switches as the QAP driver passes
// them by default.
struct Logit {
  std::vector<double> x;  // NROW x K, leading dimension NROW
  std::vector<int> s, n;
  int k;
  double beta[4] = {0, 0, 0, 0};
  double start[4] = {0, 0, 0, 0};
  double sebeta[4] = {MARK, MARK, MARK, MARK};
  double pearson = MARK;
  double dev = MARK;
  int ndf = -99;
  int ifault = -99;
  bool ierr = false;
  double bigbeta = 100.0;
  bool quiet = false, debug = false, verbose = false;
  int maxit = 30;
  double devtol = TIGHT_DEVTOL;

  int nrow() const { return static_cast<int>(s.size()); }
  void fit(double* cov = nullptr, double* fitted = nullptr, double* stdres = nullptr) {
    LOGISTIC_REGRESSION::LOGISTIC(bigbeta, nrow(), start, quiet, maxit, devtol, debug, verbose, nrow(), x.data(), ierr,
                                  k, s.data(), n.data(), pearson, dev, ndf, beta, sebeta, ifault, cov, fitted, stdres);
  }
};

Logit binary() {
  Logit l;
  l.x = R::BIN_X1;
  l.x.insert(l.x.end(), R::BIN_X2.begin(), R::BIN_X2.end());
  l.s = R::BIN_Y;
  l.n.assign(40, 1);
  l.k = 2;
  return l;
}

Logit grouped(const std::vector<int>& s) {
  Logit l;
  l.x = R::DOSE;
  l.s = s;
  l.n = R::DOSE_N;
  l.k = 1;
  return l;
}

class Logistic : public ::testing::Test {};

TEST_F(Logistic, AgreesWithGlmOnBinaryData) {
  ScriptConsole script;
  Logit l = binary();
  double cov[9];
  double fitted[40];
  double stdres[40];
  l.fit(cov, fitted, stdres);
  ASSERT_EQ(l.ifault, 0);
  EXPECT_FALSE(l.ierr);
  EXPECT_EQ(l.ndf, 37);
  // R: glm(y ~ x1 + x2, family = binomial, control = glm.control(epsilon =
  // 1e-15, maxit = 100)): coef, deviance, sum(residuals(f, "pearson")^2).
  EXPECT_TRUE(near(l.beta[0], -2.35167631547393352, 1e-10));
  EXPECT_TRUE(near(l.beta[1], 1.15947195852487095, 1e-10));
  EXPECT_TRUE(near(l.beta[2], 0.11309294894163473, 1e-9));
  EXPECT_TRUE(near(l.dev, 31.699603364467301, 1e-12));
  EXPECT_TRUE(near(l.pearson, 45.629515892102283, 1e-9));
  // Pearson X2/df = 1.2332301592460078 > 1: the standard errors are glm's
  // times its square root (R: sqrt(diag(vcov(f))) * sqrt(X2/df); glm's own
  // 0.99352658440932307, 0.45999922900288509, 0.32324044961518356). They are
  // read off the last iteration's reduction, one step before the estimates.
  EXPECT_TRUE(near(l.sebeta[0], 1.10332017801327553, 1e-8));
  EXPECT_TRUE(near(l.sebeta[1], 0.51083326726598877, 1e-8));
  EXPECT_TRUE(near(l.sebeta[2], 0.35896141684275695, 1e-8));
  // R: vcov(f) * X2/df, by rows of the full matrix (intercept first).
  const double vcov[9] = {1.21731541521124598,    -0.1951695622655797435, -0.3194807892145737904,
                          -0.1951695622655797435, 0.2609506269456451366,  -0.0073611862100489136,
                          -0.3194807892145737904, -0.0073611862100489136, 0.1288532987817594955};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(near(cov[i], vcov[i], 1e-8));
  }
  // R: fitted(f)[1:3], rstandard(f, type = "pearson")[1:3].
  EXPECT_TRUE(near(fitted[0], 0.690214745579431632, 1e-10));
  EXPECT_TRUE(near(fitted[1], 0.037491318355406054, 1e-10));
  EXPECT_TRUE(near(fitted[2], 0.046708239250654829, 1e-10));
  EXPECT_TRUE(near(stdres[0], 0.75503152820232322, 1e-9));
  EXPECT_TRUE(near(stdres[1], -0.20284422641949929, 1e-9));
  EXPECT_TRUE(near(stdres[2], -0.22563682012766548, 1e-9));

  // Through the coefficient table: the intercept last, LL = logLik(f).
  double coef[100 * 4];
  double bsave[101];
  double ll = 0.0;
  bool ierr = false;
  int ncoef = 2;
  int ncoefest = 0;
  FIXTORVEL(l.dev, ll, l.ifault, ierr, ncoef, coef, l.beta, l.sebeta, ncoefest, bsave, 3, 100, true);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(ncoefest, 3);
  EXPECT_TRUE(near(ll, -15.84980168223365, 1e-12));
  EXPECT_EQ(coef[2], l.beta[0]);
  EXPECT_EQ(coef[0], l.beta[1]);
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

TEST_F(Logistic, AgreesWithGlmOnGroupedData) {
  struct Case {
    const char* name;
    std::vector<int> s;
    double b0, b1, dev, pearson, se0, se1, cov00, cov01, cov11;
    double stdres1;  // rstandard(g, type = "pearson")[1]
  };
  const Case cases[] = {
      // R: glm(cbind(S, N - S) ~ dose, family = binomial, control =
      // glm.control(epsilon = 1e-15, maxit = 100)). X2/df = 1.1294541625316155:
      // standard errors and covariances scaled by it (glm's SE 0.42860867458385593,
      // 0.17421331295596224; quasibinomial's agree).
      {"overdispersed", R::DOSE_S_OVER, -2.5188851926039191, 1.1087870884970721, 6.7684452376614361, 6.7767249751896932,
       0.45550721631056118, 0.18514655893481069, 0.20748682411099637, -0.077233118672964590, 0.034279248285401333,
       -0.365065858525591425},
      // X2/df = 0.029969777253399055 < 1: glm's own standard errors and vcov.
      {"underdispersed", R::DOSE_S_UNDER, -2.6865090374156533, 1.1562995163666272, 0.17784532132493097,
       0.17981866352039433, 0.44157743393134724, 0.17801038344206033, 0.19499063015739332, -0.072236195801092390,
       0.031687696613189348, -0.137932439124345163},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Logit l = grouped(c.s);
    double cov[4];
    double stdres[8];
    l.fit(cov, nullptr, stdres);
    ASSERT_EQ(l.ifault, 0);
    EXPECT_EQ(l.ndf, 6);
    EXPECT_TRUE(near(l.beta[0], c.b0, 1e-10));
    EXPECT_TRUE(near(l.beta[1], c.b1, 1e-10));
    EXPECT_TRUE(near(l.dev, c.dev, 1e-10));
    EXPECT_TRUE(near(l.pearson, c.pearson, 1e-9));
    EXPECT_TRUE(near(l.sebeta[0], c.se0, 1e-8));
    EXPECT_TRUE(near(l.sebeta[1], c.se1, 1e-8));
    EXPECT_TRUE(near(cov[0], c.cov00, 1e-8));
    EXPECT_TRUE(near(cov[1], c.cov01, 1e-8));
    EXPECT_TRUE(near(cov[2], c.cov01, 1e-8));
    EXPECT_TRUE(near(cov[3], c.cov11, 1e-8));
    EXPECT_TRUE(near(stdres[0], c.stdres1, 1e-8));
  }
}

TEST_F(Logistic, NearCopiesFollowGlmEstimatedOrDependent) {
  // R: g <- glm(bin ~ x1 + x2 + x3 [+ I(x2 + d*z)], family = binomial, control
  // = glm.control(epsilon = 1e-14, maxit = 100)): coef and sqrt(diag(vcov(g)))
  // (Pearson X2/df is below 1, so the standard errors are glm's own). At
  // d = 1e-9 and 1e-11 R's rank rule (tolerance 1e-7) finds rank 4
  // (regression_design.h): fault 6.
  struct Case {
    double d;
    std::vector<double> coef, se;
  };
  const Case cases[] = {
      {0,
       {0.74573760852631099, 0.43293348655702851, -0.64041831568387508, 0.91341399015187397},
       {1.6519907583177291, 0.20089582760415001, 0.31420226443196225, 0.73607562737941046}},
      {1e-3,
       {2.5318411561465335, 0.48123150160943184, 1088.4199690120001, 0.73031287176090876, -1089.3899648947756},
       {2.3028073228865287, 0.25795743063329546, 663.82522577263944, 0.79707608801709573, 664.11194039331986}},
      {1e-5,
       {2.5318411561181846, 0.48123150161532924, 108938.02649575064, 0.73031287175395709, -108938.9964916334},
       {2.3028073229166521, 0.25795743064549176, 66410.907218715671, 0.79707608803528729, 66411.19404150582}},
      {1e-9, {}, {}},
      {1e-11, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const std::vector<double> design = testing::design_columns(c.d);
    Logit l;
    l.x.assign(design.begin() + testing::DESIGN_N, design.end());  // the predictors, without the constant
    l.s = testing::DESIGN_BINARY;
    l.n.assign(testing::DESIGN_N, 1);
    l.k = c.d == 0.0 ? 3 : 4;
    l.maxit = 100;
    double beta[5] = {0, 0, 0, 0, 0};
    double sebeta[5] = {MARK, MARK, MARK, MARK, MARK};
    LOGISTIC_REGRESSION::LOGISTIC(l.bigbeta, l.nrow(), beta, /*QUIET=*/true, l.maxit, TIGHT_DEVTOL, false, false,
                                  l.nrow(), l.x.data(), l.ierr, l.k, l.s.data(), l.n.data(), l.pearson, l.dev, l.ndf,
                                  beta, sebeta, l.ifault);
    if (c.coef.empty()) {
      EXPECT_EQ(l.ifault, LOGISTIC_REGRESSION::FAULT_DEPENDENT);
      continue;
    }
    ASSERT_EQ(l.ifault, 0);
    for (int j = 0; j <= l.k; ++j) {
      EXPECT_TRUE(near(beta[j], c.coef[static_cast<std::size_t>(j)], 1e-6)) << j;
      EXPECT_TRUE(near(sebeta[j], c.se[static_cast<std::size_t>(j)], 1e-6)) << j;
    }
  }
}

TEST_F(Logistic, ASaturatedFitHasNoStandardErrors) {
  // Two rows, one predictor: NDF = 0, the fit reproduces the proportions
  // 1/4 and 3/4 (by hand: intercept logit(1/4) = -ln 3, slope 2 ln 3).
  Logit l;
  l.x = {0, 1};
  l.s = {1, 3};
  l.n = {4, 4};
  l.k = 1;
  l.fit();
  ASSERT_EQ(l.ifault, 0);
  EXPECT_EQ(l.ndf, 0);
  EXPECT_TRUE(near(l.beta[0], -std::log(3.0), 1e-8));
  EXPECT_TRUE(near(l.beta[1], 2.0 * std::log(3.0), 1e-8));
  EXPECT_TRUE(near(l.dev, 0.0, 1e-12));
  EXPECT_EQ(l.sebeta[0], LSQ::NO_STANDARD_ERROR);
  EXPECT_EQ(l.sebeta[1], LSQ::NO_STANDARD_ERROR);
}

TEST_F(Logistic, ARowWithoutTrialsCarriesNoInformation) {
  Logit l = grouped(R::DOSE_S_OVER);
  l.x.push_back(5.0);
  l.s.push_back(0);
  l.n.push_back(0);
  double stdres[9];
  l.fit(nullptr, nullptr, stdres);
  ASSERT_EQ(l.ifault, 0);
  EXPECT_EQ(l.ndf, 7);
  // R, as for the eight rows alone.
  EXPECT_TRUE(near(l.beta[0], -2.5188851926039191, 1e-10));
  EXPECT_TRUE(near(l.beta[1], 1.1087870884970721, 1e-10));
  EXPECT_TRUE(near(l.dev, 6.7684452376614361, 1e-10));
  EXPECT_TRUE(near(l.pearson, 6.7767249751896932, 1e-9));
  EXPECT_EQ(stdres[8], 0.0);
}

TEST_F(Logistic, TheCallersToleranceStopsCloseToGlm) {
  Logit l = binary();
  l.devtol = DEFAULT_DEVTOL;
  l.fit();
  ASSERT_EQ(l.ifault, 0);
  // R, as above: the deviance decrease below 0.001 leaves the estimates
  // within about 1e-5 of the maximum.
  EXPECT_TRUE(near(l.beta[0], -2.35167631547393352, 5e-5));
  EXPECT_TRUE(near(l.beta[1], 1.15947195852487095, 5e-5));
  EXPECT_TRUE(near(l.beta[2], 0.11309294894163473, 5e-5));
  EXPECT_TRUE(near(l.dev, 31.699603364467301, 1e-8));
}

TEST_F(Logistic, ChecksRefuseTheDataBeforeAnyIteration) {
  struct Case {
    const char* name;
    std::vector<int> s, n;
    int k;
    int ifault, ndf;
  };
  const Case cases[] = {
      {"one row", {1}, {1}, 1, 1, -1},
      {"no residual degrees of freedom left", {1, 0}, {1, 1}, 2, 1, -1},
      {"negative trials before too many successes", {3, 0, 0}, {-1, 1, 2}, 1, 2, 1},
      {"negative successes", {1, -1, 0}, {1, 1, 1}, 1, 3, 1},
      {"more successes than trials", {2, 0, 0}, {1, 1, 1}, 1, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Logit l;
    l.s = c.s;
    l.n = c.n;
    l.k = c.k;
    l.x = {1, 2, 3, 4, 6, 5};
    l.start[0] = 0.5;
    l.beta[0] = MARK;
    l.fit();
    EXPECT_EQ(l.ifault, c.ifault);
    EXPECT_EQ(l.ndf, c.ndf);
    EXPECT_EQ(l.beta[0], MARK);
    EXPECT_EQ(l.sebeta[0], MARK);
    EXPECT_EQ(l.pearson, MARK);
  }
}

TEST_F(Logistic, AConstantPredictorIsFoundBeforeAnyIteration) {
  Logit l = grouped(R::DOSE_S_OVER);
  l.k = 3;
  // Columns: dose, a constant 2.5, all values below -9999 (measured from
  // -9999: not constant).
  l.x.insert(l.x.end(), 8, 2.5);
  for (int i = 0; i < 8; ++i) l.x.push_back(-20000.0 - i);
  l.start[0] = 0.1;
  l.start[1] = 0.2;
  l.start[2] = 0.3;
  l.start[3] = 0.4;
  for (double& b : l.beta) b = MARK;
  l.fit();
  EXPECT_EQ(l.ifault, 5);
  EXPECT_EQ(l.beta[0], 0.1);
  EXPECT_EQ(l.beta[1], 0.2);
  EXPECT_EQ(l.beta[2], 0.3);  // copied up to the constant column
  EXPECT_EQ(l.beta[3], MARK);

  Logit low = grouped(R::DOSE_S_OVER);
  for (int i = 0; i < 8; ++i) low.x[static_cast<std::size_t>(i)] = -10000.0 - R::DOSE[static_cast<std::size_t>(i)];
  low.fit();
  EXPECT_NE(low.ifault, 5);
}

TEST_F(Logistic, TheIterationLimitStillGivesStandardErrors) {
  for (int maxit : {1, 2}) {
    SCOPED_TRACE(maxit);
    Logit l = grouped(R::DOSE_S_OVER);
    l.maxit = maxit;
    l.fit();
    EXPECT_EQ(l.ifault, 8);
    EXPECT_NE(l.dev, MARK);
    EXPECT_GT(l.pearson, 0.0);
    EXPECT_GT(l.sebeta[0], 0.0);
    EXPECT_GT(l.sebeta[1], 0.0);
  }
  // Started at the optimum, the fit still takes three iterations.
  Logit at = grouped(R::DOSE_S_OVER);
  at.start[0] = -2.5188851926039191;  // R, as above
  at.start[1] = 1.1087870884970721;
  at.devtol = DEFAULT_DEVTOL;
  at.maxit = 2;
  at.fit();
  EXPECT_EQ(at.ifault, 8);
  at.maxit = 30;
  at.fit();
  EXPECT_EQ(at.ifault, 0);
  EXPECT_TRUE(near(at.beta[1], 1.1087870884970721, 1e-5));
}

TEST_F(Logistic, TheFirstIterationIgnoresTheInterceptsStartValue) {
  Logit a = grouped(R::DOSE_S_OVER);
  a.maxit = 1;
  a.fit();
  Logit b = grouped(R::DOSE_S_OVER);
  b.maxit = 1;
  b.start[0] = 3.0;
  b.fit();
  // The same step from the same fitted values, added to different intercepts.
  EXPECT_EQ(b.beta[1], a.beta[1]);
  EXPECT_EQ(b.beta[0] - 3.0, a.beta[0]);
}

TEST_F(Logistic, DependentPredictorsEndTheFit) {
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    ScriptConsole script;
    Logit l = grouped(R::DOSE_S_OVER);
    l.k = 2;
    for (double d : R::DOSE) l.x.push_back(3.0 * d);
    l.start[1] = 0.5;
    l.verbose = verbose;
    l.fit();
    EXPECT_EQ(l.ifault, 6);
    // The start values: the dependency is found in the first iteration.
    EXPECT_EQ(l.beta[0], 0.0);
    EXPECT_EQ(l.beta[1], 0.5);
    EXPECT_EQ(l.beta[2], 0.0);
    EXPECT_EQ(l.sebeta[0], MARK);
    EXPECT_EQ(script.log_lines(),
              verbose ? Lines{" Variable number      2 is linearly dependent upon earlier variables"} : Lines{});
    EXPECT_EQ(script.screen_text(), "");
  }
}

TEST_F(Logistic, SeparatedDataAreNeverReportedAsConverged) {
  // Successes exactly where x > 0: complete separation, no maximum.
  Logit base;
  base.x = {-3, -2, -1, -0.5, 0.5, 1, 2, 3};
  base.s = {0, 0, 0, 0, 1, 1, 1, 1};
  base.n.assign(8, 1);
  base.k = 1;

  // Without QUIET the coefficient tending to infinity ends the fit, and with
  // QUIET (the fit goes on; the predictor's range is below 100, so nothing is
  // limited) so does the separation found where the fit would end; with a
  // BIGBETA that is never reached, likewise. Each time the fault is the
  // separation, not fault 7 or a converged fit, and the note is made once.
  struct Case {
    const char* name;
    bool quiet;
    double bigbeta;
    int maxit;
    double devtol;
    Lines log;
  };
  const Lines note{" Coefficient for variable no.   1 tending to infinity"};
  const Case cases[] = {
      {"QUIET clear", false, 100.0, 30, TIGHT_DEVTOL, note},
      {"QUIET", true, 100.0, 30, TIGHT_DEVTOL, note},
      {"QUIET, the deviance stops falling first", true, 100.0, 30, DEFAULT_DEVTOL, {}},
      {"QUIET, BIGBETA never reached", true, 1e300, 30, TIGHT_DEVTOL, {}},
      {"QUIET, the iteration limit", true, 1e300, 4, TIGHT_DEVTOL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    Logit l = base;
    l.verbose = true;
    l.quiet = c.quiet;
    l.bigbeta = c.bigbeta;
    l.maxit = c.maxit;
    l.devtol = c.devtol;
    l.fit();
    EXPECT_EQ(l.ifault, LOGISTIC_REGRESSION::FAULT_SEPARATED);
    EXPECT_FALSE(l.ierr);
    EXPECT_EQ(l.sebeta[1], MARK);
    EXPECT_EQ(script.log_lines(), c.log);
  }

  // Through the coefficient table: one line, the flag set, no table.
  ScriptConsole script;
  Logit l = base;
  l.quiet = true;
  l.fit();
  double coef[100 * 4];
  coef[0] = MARK;
  double bsave[101];
  double ll = 0.0;
  bool ierr = false;
  int ncoef = 1;
  int ncoefest = 0;
  FIXTORVEL(l.dev, ll, l.ifault, ierr, ncoef, coef, l.beta, l.sebeta, ncoefest, bsave, 3, 100, /*WARN=*/true);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(coef[0], MARK);
  EXPECT_EQ(script.screen_lines(), Lines{" Estimates diverge (complete separation); the fit is not used."});
  EXPECT_EQ(script.log_lines(), Lines{" Estimates diverge (complete separation); the fit is not used."});

  // Overlapping classes (one success below 0) have a maximum: no separation.
  Logit overlap = base;
  overlap.s = {0, 1, 0, 0, 1, 0, 1, 1};
  overlap.fit();
  EXPECT_EQ(overlap.ifault, 0);
}

TEST_F(Logistic, QuietLimitsALargePositiveCoefficientToBigbeta) {
  // Doses times 100: range 350. After iteration 1 the slope (near R's
  // 0.011563) is past BIGBETA = 0.005 and 100|b|/350 is below it, so it is set
  // to 0.005; iteration 2 adds its step (about 0.002) to that, and the limit
  // stops at fault 8. Unlimited, the slope after two iterations is about 0.0114.
  Logit l = grouped(R::DOSE_S_UNDER);
  for (double& v : l.x) v = v * 100.0;
  l.quiet = true;
  l.bigbeta = 0.005;
  l.maxit = 2;
  l.fit();
  EXPECT_EQ(l.ifault, 8);
  EXPECT_GT(l.beta[1], 0.0);  // the limited value keeps its sign
  EXPECT_LT(l.beta[1], 0.009);
}

TEST_F(Logistic, TheOverflowGuard) {
  // A linear predictor of exactly 500 in the rows with x = 1.
  Logit edge;
  edge.x = {1, 0, 1, 0, 1, 0};
  edge.s = {1, 0, 1, 1, 0, 0};
  edge.n.assign(6, 1);
  edge.k = 1;
  edge.start[1] = 500.0;
  edge.maxit = 1;
  {
    ScriptConsole script;
    Logit l = edge;
    l.fit();
    EXPECT_FALSE(l.ierr);
    EXPECT_EQ(l.ifault, 8);
    EXPECT_EQ(script.screen_text(), "");
  }
  // Just above 500: error 225 and the end of the call, the fault code 0.
  {
    ScriptConsole script;
    Logit l = edge;
    l.start[1] = std::nextafter(500.0, 1000.0);
    l.beta[1] = MARK;
    l.fit();
    EXPECT_TRUE(l.ierr);
    EXPECT_EQ(l.ifault, 0);
    EXPECT_EQ(l.beta[1], l.start[1]);
    EXPECT_EQ(l.sebeta[1], MARK);
    EXPECT_EQ(script.screen_lines(), Lines{numbered_line(225, "Internal overflow in computation; logistic routine.")});
  }
  // QUIET: clamped to 100, with a note in the log under DEBUG.
  {
    ScriptConsole script;
    Logit l = edge;
    l.start[1] = 600.0;
    l.quiet = true;
    l.debug = true;
    l.fit();
    EXPECT_FALSE(l.ierr);
    EXPECT_EQ(l.ifault, 8);
    EXPECT_EQ(script.screen_text(), "");
    const Lines log = script.log_lines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], " Predictions grew too large.");
  }
}

TEST_F(Logistic, AFailedAllocationEndsTheFitWithAReport) {
  ScriptConsole script;
  Logit l = grouped(R::DOSE_S_OVER);
  {
    testing::FailingAllocations fail(1);
    l.fit();
  }
  EXPECT_EQ(l.ifault, LOGISTIC_REGRESSION::FAULT_STORAGE);
  EXPECT_TRUE(l.ierr);
  EXPECT_EQ(script.screen_lines(), (Lines{numbered_line(324, "Out of heap space to allocate array."),
                                          " Routine Logistic regression may be skipped or impaired."}));
}

}  // namespace
}  // namespace kebo
