#include "fit/negbin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/gamma_functions.h"
#include "platform/console.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;

// R: set.seed(11); x <- round(seq(-1.5, 2, length.out=24) + rnorm(24, sd=0.2), 2);
//    y <- rnbinom(24, size=0.8, mu=exp(0.6 + 0.7*x))
const std::vector<double> XCOV = {-1.62, -1.34, -1.5, -1.32, -0.66, -0.93, -0.32, -0.31, -0.29, -0.33, -0.14, 0.1,
                                  0.02,  0.43,  0.4,  0.79,  0.89,  1.26,  1.12,  1.26,  1.41,  1.69,  1.76, 2.07};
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
  NEGBI(tol, maxit, ncol, N, f.iter, f.converged, f.kappa, f.ll, f.beta.data(), offsets.data(), x.data(),
        COUNTS.data(), f.seb.data(), /*WARN=*/false, f.ierr, /*DEBUG=*/false, /*LDX=*/N);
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
  Fit at_max = fit({-0.121716045123072, -0.308669451786303, 1.577894083571402}, std::vector<double>(N, 0.0), 2,
                   1e-6, 50);
  EXPECT_EQ(at_max.iter, 1);
  EXPECT_TRUE(at_max.converged);
}

TEST(NegativeBinomial, InformationThatIsNotPositiveDefiniteEndsTheFit) {
  // Far from the data (a huge mean with little dispersion) the observed
  // information of ln alpha is negative.
  ScriptConsole script;
  Fit f = fit({-6.0, 8.0, 0.0}, std::vector<double>(N, 0.0), 2, 1e-9, 50);
  EXPECT_TRUE(f.ierr);
  EXPECT_EQ(f.iter, 1);
  EXPECT_EQ(f.beta, (std::vector<double>{-6.0, 8.0, 0.0}));  // unchanged
  EXPECT_EQ(f.kappa, -1.0);
  std::vector<std::string> log = script.log_lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2].substr(0, 12), " ERROR #216:");
  EXPECT_EQ(log.back().substr(0, 57), " ERROR #160: Log-likelihood surface probably not concave.");
}

}  // namespace
}  // namespace kebo
