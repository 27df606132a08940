#include "fit/poisson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit_testing.h"
#include "platform/console.h"
#include "support/numeric.h"
#include "support/regression_design.h"

namespace kebo {
namespace {

using kebo::testing::near;

// Twelve counts on a constant, a covariate and a dummy.
const std::vector<double> XCOV = {0.5, 1.2, -0.3, 2.0, 1.5, -1.0, 0.0, 0.8, 1.1, -0.6, 0.3, 1.9};
const std::vector<double> DUMMY = {0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0};
const std::vector<double> COUNTS = {2, 4, 0, 9, 5, 0, 1, 3, 2, 1, 3, 8};

std::vector<double> design() {
  std::vector<double> x;
  for (std::size_t i = 0; i < COUNTS.size(); ++i) x.push_back(1.0);
  x.insert(x.end(), XCOV.begin(), XCOV.end());
  x.insert(x.end(), DUMMY.begin(), DUMMY.end());
  return x;
}

struct Fit {
  std::vector<double> b = std::vector<double>(4, -5.0), se = std::vector<double>(4, -5.0);
  double dev = -1, ll = -1;
  bool ierr = true, converged = false;
};

Fit fit(const std::vector<double>& x, std::vector<double> y, int ncol, int maxit, bool parmconv = false) {
  Fit f;
  DOPOISS(static_cast<int>(y.size()), ncol, f.ierr, x.data(), y.data(), f.b.data(), f.se.data(), f.dev,
          /*WARN=*/false, /*DEBUG=*/false, parmconv, f.ll, static_cast<int>(y.size()), 3, maxit,
          static_cast<double>(0.001F), f.converged);
  return f;
}

TEST(Poisson, AgreesWithGlmPoisson) {
  // R: fit <- glm(y ~ x + g, family=poisson); coef(fit); sqrt(diag(vcov(fit))); deviance(fit);
  //    sum(pmax(y,1e-12)*log(pmax(y,1e-12)/fitted(fit)))
  const double coef[] = {0.000141286437448196, 1.028375614610381072, 0.209272131104870585};
  const double se[] = {0.378259514895267, 0.228906970395572, 0.328130196414903};
  for (bool parmconv : {false, true}) {
    SCOPED_TRACE(parmconv);
    ScriptConsole script;
    Fit f = fit(design(), COUNTS, 3, 30, parmconv);
    EXPECT_FALSE(f.ierr);
    EXPECT_TRUE(f.converged);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_TRUE(near(f.b[j], coef[j - 1], 1e-7)) << j;
      EXPECT_TRUE(near(f.se[j], se[j - 1], 1e-6)) << j;  // from the pass one step back
    }
    EXPECT_EQ(f.b[0], -5.0);  // element 0 untouched
    EXPECT_TRUE(near(f.dev, 4.21718552312855, 1e-8));
    // LL is not stationary at the maximum, so the pass one step back shows.
    EXPECT_TRUE(near(f.ll, 2.10859276151013, 1e-5));
    EXPECT_EQ(script.log_text(), "");
  }
}

TEST(Poisson, CallersCountsAreNotChanged) {
  ScriptConsole script;
  std::vector<double> y = COUNTS;
  Fit f;
  DOPOISS(12, 3, f.ierr, design().data(), y.data(), f.b.data(), f.se.data(), f.dev, false, false, false, f.ll, 12, 3,
          30, 0.001, f.converged);
  EXPECT_EQ(y, COUNTS);
}

TEST(Poisson, IterationLimitReturnsTheLastIterateWithoutConvergence) {
  ScriptConsole script;
  Fit f = fit(design(), COUNTS, 3, 1);
  EXPECT_FALSE(f.ierr);
  EXPECT_FALSE(f.converged);  // one pass can never meet the deviance rule
  EXPECT_NE(f.b[2], -5.0);    // results written all the same
  EXPECT_GT(f.se[2], 0.0);
  EXPECT_GT(f.dev, 0.0);
}

TEST(Poisson, AZeroColumnFailsAtTheStartAndWritesNothing) {
  ScriptConsole script;
  std::vector<double> x = design();
  for (int i = 24; i < 36; ++i) x[i] = 0.0;
  Fit f = fit(x, COUNTS, 3, 30);
  EXPECT_TRUE(f.ierr);
  EXPECT_EQ(f.b[1], -5.0);
  EXPECT_EQ(f.dev, -1.0);
  EXPECT_EQ(script.screen_lines().back().substr(0, 36), " ERROR #221: Unable to invert matrix");
}

TEST(Poisson, TraceGoesToTheLogOnly) {
  ScriptConsole script;
  Fit f;
  std::vector<double> y = COUNTS;
  DOPOISS(12, 3, f.ierr, design().data(), y.data(), f.b.data(), f.se.data(), f.dev, false, /*DEBUG=*/true, false, f.ll,
          12, 3, 2, 0.001, f.converged);
  EXPECT_EQ(script.screen_text(), "");
  const std::string log = script.log_text();
  for (const char* line : {" X:\n", " ZTWZ:\n", " ZTWZ1:\n", " \tat outer we are at iter, 1\n", " entering pred, g:\n",
                           " IN Pred, ZTWZ:\n", " Iter: 2\n", " Covariance matrix:\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kebo

namespace kebo {
namespace {

TEST(Poisson, NearCopiesFollowGlmEstimatedOrSingular) {
  // R: glm(cnt ~ X - 1, family = poisson, control = glm.control(epsilon =
  // 1e-14, maxit = 100)) with X = cbind(1, x1, x2, x3, x2 + d*z): coef and
  // sqrt(diag(vcov(f))). At d = 1e-9 and 1e-11 R's rank rule (tolerance 1e-7)
  // finds rank 4 (regression_design.h): the singular path.
  struct Case {
    double d;
    std::vector<double> coef, se;
  };
  const Case cases[] = {
      {0,
       {-0.17393727918329166, 0.14951832000379814, -0.061399407618924144, 0.89043647077724652},
       {0.43323354185627594, 0.041393685916391906, 0.047773618659464376, 0.18201133227515612}},
      {1e-3,
       {-0.5057562856778558, 0.18620989548629227, -211.93168940100441, 0.96777547413987952, 211.87941283192188},
       {0.50862135073078174, 0.049772354968826218, 147.76279092331748, 0.19301248399224405, 147.76831011884767}},
      {1e-5,
       {-0.50575628573669351, 0.18620989548918446, -21187.993561703945, 0.96777547414988208, 21187.941285134861},
       {0.50862135072792236, 0.049772354967308419, 14776.825483954144, 0.19301248398903711, 14776.831011125521}},
      {1e-9, {}, {}},
      {1e-11, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    ScriptConsole script;
    const std::vector<double> x = testing::design_columns(c.d);
    const int ncol = c.d == 0.0 ? 4 : 5;
    std::vector<double> b(6, -5.0), se(6, -5.0);
    double dev = -1, ll = -1;
    bool ierr = false, converged = false;
    DOPOISS(testing::DESIGN_N, ncol, ierr, x.data(), testing::DESIGN_COUNTS.data(), b.data(), se.data(), dev,
            /*WARN=*/true, false, false, ll, testing::DESIGN_N, 5, /*MAXIT=*/50, /*CONVTOL=*/1e-9, converged);
    if (c.coef.empty()) {
      EXPECT_TRUE(ierr);
      EXPECT_FALSE(converged);
      EXPECT_EQ(b, std::vector<double>(6, -5.0));
      EXPECT_EQ(script.screen_lines(),
                (testing::Lines{testing::numbered_line(159, "Singular matrix resulted, perhaps from permutation."),
                                testing::numbered_line(221, "Unable to invert matrix.")}));
      continue;
    }
    EXPECT_FALSE(ierr);
    EXPECT_TRUE(converged);
    for (int j = 1; j <= ncol; ++j) {
      EXPECT_TRUE(near(b[j], c.coef[j - 1], 1e-6)) << j;
      EXPECT_TRUE(near(se[j], c.se[j - 1], 1e-6)) << j;
    }
    EXPECT_EQ(script.screen_text(), "");
  }
}

TEST(Poisson, CoefficientsThatAreNotFiniteAreAFailure) {
  // A count that is not a finite number makes every later number infinite
  // or not a number: no estimates, and never a converged fit.
  ScriptConsole script;
  std::vector<double> y = COUNTS;
  y[5] = INFINITY;
  Fit f = fit(design(), y, 3, 30);
  EXPECT_TRUE(f.ierr);
  EXPECT_FALSE(f.converged);
  EXPECT_EQ(f.b, std::vector<double>(4, -5.0));
  EXPECT_EQ(f.se, std::vector<double>(4, -5.0));
  EXPECT_EQ(script.screen_text(), "");  // not the singular path
}

TEST(Poisson, ACollinearScoringPassEndsTheFit) {
  // One count of 1e300 among small ones: after the start fit, one row's
  // mean dwarfs all others, so the weighted design of the first scoring pass
  // is collinear by the rank rule. That pass takes the singular path (error
  // 221; 159 first with WARN) and the fit ends without estimates.
  ScriptConsole script;
  std::vector<double> y = COUNTS;
  y[5] = 1e300;
  Fit f = fit(design(), y, 3, 30);
  EXPECT_TRUE(f.ierr);
  EXPECT_FALSE(f.converged);
  EXPECT_EQ(f.b, std::vector<double>(4, -5.0));
  EXPECT_EQ(script.screen_lines(), testing::Lines{testing::numbered_line(221, "Unable to invert matrix.")});
}

}  // namespace
}  // namespace kebo
