#include "fit/negbin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fit/gamma_functions.h"
#include "platform/console.h"
#include "support/failing_allocations.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;

// R: set.seed(11); x <- round(seq(-1.5, 2, length.out=24) + rnorm(24, sd=0.2), 2);
//    y <- rnbinom(24, size=0.8, mu=exp(0.6 + 0.7*x))
const std::vector<double> XCOV = {-1.62, -1.34, -1.5, -1.32, -0.66, -0.93, -0.32, -0.31, -0.29, -0.33, -0.14, 0.1,
                                  0.02,  0.43,  0.4,  0.79,  0.89,  1.26,  1.12,  1.26,  1.41,  1.69,  1.76,  2.07};
const std::vector<double> COUNTS = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 3, 0, 7, 1, 4, 2, 28, 5, 12, 3};
const std::vector<double> OFFSETS = {0, 0.1, -0.2, 0, 0.1, -0.2, 0, 0.1, -0.2, 0, 0.1, -0.2,
                                     0, 0.1, -0.2, 0, 0.1, -0.2, 0, 0.1, -0.2, 0, 0.1, -0.2};
constexpr int N = 24;

struct Fit {
  std::vector<double> beta, seb = std::vector<double>(3, -5.0);
  int iter = 0;
  bool converged = false, ierr = true;
  double kappa = -1, ll = 0;
};

Fit fit(std::vector<double> start, const std::vector<double>& offsets, int ncol, double tol, int maxit) {
  std::vector<double> x(N, 1.0);
  if (ncol == 2) x.insert(x.end(), XCOV.begin(), XCOV.end());
  Fit f;
  f.beta = start;
  NEGBI(tol, maxit, ncol, N, f.iter, f.converged, f.kappa, f.ll, f.beta.data(), offsets.data(), x.data(), COUNTS.data(),
        f.seb.data(), /*WARN=*/false, f.ierr, /*DEBUG=*/false, /*LDX=*/N);
  return f;
}

TEST(NegativeBinomial, AgreesWithGlmNbAndTheObservedInformation) {
  // R (MASS): nb <- glm.nb(y ~ x + offset(o)); estimates (log(1/nb$theta), coef(nb));
  // standard errors sqrt(diag(solve(optimHess(est, nll)))) with nll the NB2 negative
  // log-likelihood in (ln alpha, b); LL = logLik(nb) + sum(lgamma(y+1)).
  struct Case {
    bool offset;
    double est[3], se[3], ll;
  };
  const Case cases[] = {
      {false,
       {-0.121716045123072, -0.308669451786303, 1.577894083571402},
       {0.480415310206729, 0.411783936795640, 0.355059158385168},
       69.6275262023249},
      {true,
       {-0.0412335794799278, -0.2696978249176749, 1.6043394953402956},
       {0.472626402800138, 0.419558501207987, 0.363346118928505},
       69.131839903476},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ScriptConsole script;
    Fit f = fit({0.0, 0.0, 1.0}, c.offset ? OFFSETS : std::vector<double>(N, 0.0), 2, 1e-9, 50);
    ASSERT_FALSE(f.ierr);
    EXPECT_TRUE(f.converged);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(near(f.beta[i], c.est[i], 1e-7)) << i;
      EXPECT_TRUE(near(f.seb[i], c.se[i], 1e-6)) << i;
    }
    EXPECT_TRUE(near(f.kappa, std::exp(c.est[0]), 1e-7));
    EXPECT_TRUE(near(f.ll, c.ll, 1e-7));
    EXPECT_EQ(script.log_text(), "");
  }
}

TEST(NegativeBinomial, InterceptOnlyConvergesToTheLogMean) {
  // R: glm.nb(y ~ 1): coefficient log(mean(y)) = 1.05605267424931, ln alpha = 1.14397004598152.
  ScriptConsole script;
  Fit f = fit({0.0, 0.0}, std::vector<double>(N, 0.0), 1, 1e-10, 50);
  ASSERT_FALSE(f.ierr);
  EXPECT_TRUE(near(f.beta[1], 1.05605267424931, 1e-9));
  EXPECT_TRUE(near(f.beta[0], 1.14397004598152, 1e-7));
}

TEST(NegativeBinomial, StepCountAndStoppingRule) {
  ScriptConsole script;
  Fit one = fit({0.0, 0.0, 0.5}, std::vector<double>(N, 0.0), 2, 1e-9, 1);
  EXPECT_EQ(one.iter, 1);
  EXPECT_FALSE(one.converged);
  EXPECT_FALSE(one.ierr);
  // From the maximum one step suffices.
  Fit at_max =
      fit({-0.121716045123072, -0.308669451786303, 1.577894083571402}, std::vector<double>(N, 0.0), 2, 1e-6, 50);
  EXPECT_EQ(at_max.iter, 1);
  EXPECT_TRUE(at_max.converged);
}

// R (MASS): set.seed(2024); n <- 60; x1 <- round(rnorm(n), 2);
//   x2 <- round(runif(n, 0, 3), 2); x3 <- rbinom(n, 1, 0.4); x4 <- round(rnorm(n, 1, 0.5), 2);
//   y <- rnbinom(n, size = 1.2, mu = exp(0.4 + 0.5*x1 - 0.3*x2 + 0.6*x3 + 0.35*x4))
// (mean 2.4, variance 7.06: overdispersed counts on four covariates).
const std::vector<double> NB_X1 = {0.98, 0.47,  -0.11, -0.21, 1.16,  1.29,  0.53,  -0.13, -1.22, -1.12, -1.67, 0.47,
                                   0.83, 0.29,  -3.27, -0.15, -0.93, 0.45,  -1.61, -2.01, 1.14,  0.32,  1.04,  -0.21,
                                   0.4,  -1.54, -0.12, 0.68,  -2.06, -0.11, -1.44, -0.33, -0.51, 1.2,   -0.5,  0.39,
                                   0.34, -0.49, -0.57, 0.43,  -0.87, 0,     0.5,   1.97,  -1.2,  0.13,  0.33,  0.67,
                                   0.64, 1.94,  -0.55, -0.77, -0.65, -1.03, -0.68, -1.43, 0.9,   -0.24, 1,     -0.03};
const std::vector<double> NB_X2 = {2.83, 0.19, 2.42, 0.36, 2.11, 0.05, 1.71, 2.44, 2.85, 2.99, 1.35, 0.04,
                                   0.07, 1.34, 2.29, 2.04, 2.07, 0.28, 0.05, 1.8,  2.61, 1.05, 0.34, 1.39,
                                   1.85, 2.98, 1.59, 0.78, 1.73, 1.14, 1.13, 1.33, 2.77, 0.54, 2.26, 1.31,
                                   0.45, 0.04, 1.52, 0.5,  0.32, 2.3,  2.52, 0.5,  2.42, 2.4,  0.12, 1.87,
                                   1.68, 1.16, 2.6,  2.14, 1.28, 2.44, 1.2,  1.91, 1.2,  0.03, 2.38, 1.74};
const std::vector<double> NB_X3 = {0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                   1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0,
                                   0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1};
const std::vector<double> NB_X4 = {0.87, 0.84, 0.35, 0.9,  0.64, 1.01, 0.46, 0.45, 0.72, 1.26, 0.51, 1.07,
                                   0.68, 1.02, 1.85, 0.58, 0.4,  1.26, 1.16, 0.85, 1.28, 0.38, 0.6,  1.87,
                                   1.43, 1.37, 1.87, 1.07, 1.44, 1.53, 0.43, 0.98, 2.2,  1.62, 0.62, -0.48,
                                   1.16, 0.85, 0.64, 1.15, 1.87, 1,    1,    1.78, 0.81, 0.68, 1.07, 0.14,
                                   1.61, 2.1,  0.82, 1.46, 0.76, 1.1,  1.2,  1.58, 1.62, 1.08, 1.36, 0.81};
const std::vector<double> NB_Y = {2, 6, 0, 6, 0, 6, 7,  2, 1, 2, 0, 4, 4, 1, 0, 2, 0, 9, 5, 3,
                                  4, 1, 8, 1, 3, 0, 3,  6, 0, 0, 0, 0, 2, 5, 1, 2, 6, 1, 2, 6,
                                  0, 0, 0, 0, 2, 1, 11, 0, 4, 4, 0, 0, 0, 1, 1, 2, 0, 2, 5, 0};
constexpr int NB_N = 60;

std::vector<double> nb_design() {
  std::vector<double> x(NB_N, 1.0);
  for (const auto* c : {&NB_X1, &NB_X2, &NB_X3, &NB_X4}) x.insert(x.end(), c->begin(), c->end());
  return x;
}

// R: nb <- glm.nb(y ~ x1 + x2 + x3 + x4, control = glm.control(epsilon = 1e-14,
// maxit = 200)); c(log(1/nb$theta), coef(nb)); 1/nb$theta; standard errors
// sqrt(diag(solve(optimHess(est, nll)))) with nll the NB2 negative
// log-likelihood in (ln alpha, b); logLik(nb) + sum(lgamma(y + 1)).
const double NB_EST[6] = {-0.77598030472514323, 1.1388399387842352,  0.39467975417285506,
                          -0.50150638479972609, 0.29920498014752034, 0.17078802981064764};
constexpr double NB_ALPHA = 0.46025237220080029;
const double NB_SE[6] = {0.44582833187017545, 0.39421631458845841, 0.14680218860418759,
                         0.14132588085027997, 0.26872333913943836, 0.27811265474277969};
constexpr double NB_LL = 18.785714664767184;

TEST(NegativeBinomial, FourCovariatesFromLeastSquaresOrWorseStartsAgreeWithGlmNb) {
  // The start values the program makes (least squares of y on X, R:
  // coef(lm(y ~ X - 1)), with ln alpha 0) meet a surface that is not concave,
  // and so do a far start and one with a huge dispersion; each restarts from
  // the Poisson estimates, or halves its steps, to R's maximum.
  struct Case {
    const char* name;
    std::vector<double> start;
  };
  const Case cases[] = {
      {"least squares",
       {0.0, 3.910028488357479, 0.68915473820914264, -1.2362114377498574, 0.39249169840507891, 0.23532388517368802}},
      {"far", {-6.0, 8.0, 0.0, 0.0, 0.0, 0.0}},
      {"huge dispersion", {6.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
      {"zeros", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
  };
  const std::vector<double> x = nb_design();
  const std::vector<double> offsets(NB_N, 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    std::vector<double> beta = c.start;
    std::vector<double> seb(6, -5.0);
    int iter = 0;
    bool converged = false, ierr = true;
    double kappa = -1, ll = 0;
    NEGBI(1e-10, 100, 5, NB_N, iter, converged, kappa, ll, beta.data(), offsets.data(), x.data(), NB_Y.data(),
          seb.data(), /*WARN=*/true, ierr, /*DEBUG=*/false, /*LDX=*/NB_N);
    ASSERT_FALSE(ierr);
    EXPECT_TRUE(converged);
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(near(beta[i], NB_EST[i], 1e-6)) << i;
      EXPECT_TRUE(near(seb[i], NB_SE[i], 1e-5)) << i;  // optimHess differentiates numerically
    }
    EXPECT_TRUE(near(kappa, NB_ALPHA, 1e-6));
    EXPECT_TRUE(near(ll, NB_LL, 1e-9));
    EXPECT_EQ(script.log_text(), "");
  }
}

TEST(NegativeBinomial, TheLeastSquaresStartIsNotConcave) {
  // The single Newton step at the least-squares start still fails as before.
  ScriptConsole script;
  const std::vector<double> x = nb_design();
  const std::vector<double> offsets(NB_N, 0.0);
  const double start[6] = {
      0.0, 3.910028488357479, 0.68915473820914264, -1.2362114377498574, 0.39249169840507891, 0.23532388517368802};
  std::vector<double> cov(NB_LD * NB_LD, -5.0), beta(6, -5.0), mu(NB_N);
  double ll = 0;
  bool ierr = false;
  NBNEWTRAPH(5, NB_N, start, offsets.data(), 1, cov.data(), beta.data(), NB_Y.data(), x.data(), false, ll, ierr,
             mu.data(), false, NB_N);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(beta, std::vector<double>(6, -5.0));
  const std::vector<std::string> log = script.log_lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 12), " ERROR #216:");
  EXPECT_EQ(log[1].substr(0, 57), " ERROR #160: Log-likelihood surface probably not concave.");
}

TEST(NegativeBinomial, AStartThatIsNotConcaveWithoutOverdispersionFails) {
  // Counts with less variance than mean: the moment estimate of the
  // dispersion is negative, so there is no restart, and the messages stay.
  ScriptConsole script;
  const std::vector<double> y = {2, 3, 2, 2, 3, 2, 2, 3, 2, 3, 2, 2};
  const std::vector<double> x(12, 1.0);
  const std::vector<double> offsets(12, 0.0);
  std::vector<double> beta = {-6.0, 8.0};
  std::vector<double> seb(2, -5.0);
  int iter = 0;
  bool converged = true, ierr = false;
  double kappa = -1, ll = 0;
  NEGBI(1e-9, 50, 1, 12, iter, converged, kappa, ll, beta.data(), offsets.data(), x.data(), y.data(), seb.data(), false,
        ierr, false, 12);
  EXPECT_TRUE(ierr);
  EXPECT_FALSE(converged);
  EXPECT_EQ(beta, (std::vector<double>{-6.0, 8.0}));  // unchanged
  EXPECT_EQ(kappa, -1.0);
  EXPECT_EQ(seb, std::vector<double>(2, -5.0));
  const std::vector<std::string> log = script.log_lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 12), " ERROR #216:");
  EXPECT_EQ(log[1].substr(0, 57), " ERROR #160: Log-likelihood surface probably not concave.");
}

TEST(NegativeBinomial, AFailedAllocationOfTheCovarianceEndsTheFitWithItsReport) {
  // Before, TRISELFMULT reported the failure and the fit went on from a
  // covariance it never wrote; now the fit fails at once with the report.
  ScriptConsole script;
  std::vector<double> x(N, 1.0);
  x.insert(x.end(), XCOV.begin(), XCOV.end());
  std::vector<double> beta = {-0.12, -0.31, 1.58};  // near the fit, where the surface is concave
  std::vector<double> seb(3, -5.0);
  int iter = 0;
  bool converged = true, ierr = false;
  double kappa = -1, ll = 0;
  {
    testing::FailingAllocations failing(1);
    NEGBI(1e-9, 50, 2, N, iter, converged, kappa, ll, beta.data(), OFFSETS.data(), x.data(), COUNTS.data(), seb.data(),
          /*WARN=*/true, ierr, /*DEBUG=*/false, N);
  }
  EXPECT_TRUE(ierr);
  EXPECT_FALSE(converged);
  EXPECT_EQ(beta, (std::vector<double>{-0.12, -0.31, 1.58}));
  EXPECT_EQ(kappa, -1.0);
  EXPECT_EQ(seb, std::vector<double>(3, -5.0));
  EXPECT_EQ(script.log_lines(), (std::vector<std::string>{" Routine triselfmult may be skipped or impaired."}));
}

TEST(NegativeBinomial, TheDebugTraceShowsEachStageAndTheMessagesWhereTheyArise) {
  // The failing start of the test above, traced: the start values, the step's
  // parameters and means (exp(8) = 2980.9580 by hand), the information and
  // the sums, the Cholesky attempt, and only then the two messages.
  ScriptConsole script;
  const std::vector<double> y = {2, 3, 2, 2, 3, 2, 2, 3, 2, 3, 2, 2};
  const std::vector<double> x(12, 1.0);
  const std::vector<double> offsets(12, 0.0);
  std::vector<double> beta = {-6.0, 8.0};
  std::vector<double> seb(2, -5.0);
  int iter = 0;
  bool converged = true, ierr = false;
  double kappa = -1, ll = 0;
  NEGBI(1e-9, 50, 1, 12, iter, converged, kappa, ll, beta.data(), offsets.data(), x.data(), y.data(), seb.data(), false,
        ierr, /*DEBUG=*/true, 12);
  EXPECT_TRUE(ierr);
  const std::vector<std::string> log = script.log_lines();
  const std::vector<std::string> head = {" Start values:",
                                         " Param#  0:  -6.000000",
                                         " Param#  1:   8.000000",
                                         " Inside newton at iter  1 has betas start:",
                                         " Param#  0:      -6.000000",
                                         " Param#  1:       8.000000",
                                         " For person #   1 have MU:      2980.9580"};
  ASSERT_GE(log.size(), head.size() + 2);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(log[head.size() + 11], " And constructs this covariance matrix:");  // after the 12 means
  auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
  EXPECT_LT(at(" With SUM get new Betas:"), at(" CHFCE produces:"));
  EXPECT_EQ(log[log.size() - 2].substr(0, 12), " ERROR #216:");
  EXPECT_EQ(log.back().substr(0, 12), " ERROR #160:");
  EXPECT_LT(at(" CHFCE produces:"), static_cast<long>(log.size()) - 2);
  EXPECT_EQ(at(" BKSLV produces:"), static_cast<long>(log.size()));  // the factor failed: no inverse
}

}  // namespace
}  // namespace kebo
