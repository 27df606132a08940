#include "fit/negbin_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/failing_allocations.h"

namespace kebo {
namespace {

// R: set.seed(11); x <- round(seq(-1.5, 2, length.out=24) + rnorm(24, sd=0.2), 2);
//    y <- rnbinom(24, size=0.8, mu=exp(0.6 + 0.7*x))  (the fixture of the NEGBI tests)
const std::vector<double> XCOV = {-1.62, -1.34, -1.5, -1.32, -0.66, -0.93, -0.32, -0.31, -0.29, -0.33, -0.14, 0.1,
                                  0.02,  0.43,  0.4,  0.79,  0.89,  1.26,  1.12,  1.26,  1.41,  1.69,  1.76,  2.07};
const std::vector<double> COUNTS = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 3, 0, 7, 1, 4, 2, 28, 5, 12, 3};
// Counts with less variance than mean: no overdispersion to restart from.
const std::vector<double> UNDERDISPERSED = {2, 3, 2, 2, 3, 2, 2, 3, 2, 3, 2, 2};

TEST(NegbinFit, StatusesOnTheReport) {
  struct Case {
    const char* name;
    const std::vector<double>& y;
    bool slope;  // the covariate beside the constant
    std::vector<double> start;
    int maxit;
    NegbinStatus status;
    int iterations;
    bool at_start;
    std::vector<int> messages;
    int failing_allocations = 0;  // work allocations made to fail during the fit
  };
  const Case cases[] = {
      // R MASS::glm.nb(y ~ x): log(1/theta), (Intercept), x
      {"converged",
       COUNTS,
       true,
       {-0.121716045123072, -0.308669451786303, 1.577894083571402},
       50,
       NegbinStatus::CONVERGED,
       -1,
       false,
       {}},
      {"iteration limit", COUNTS, true, {0.0, 0.0, 0.0}, 2, NegbinStatus::ITERATION_LIMIT, 2, false, {}},
      {"start not concave, no restart",
       UNDERDISPERSED,
       false,
       {-6.0, 8.0},
       50,
       NegbinStatus::NOT_CONCAVE,
       1,
       true,
       {216, 160}},
      // alpha = exp(800) is infinite, so 1/alpha = 0: digamma and trigamma fail.
      {"special functions at 1/alpha = 0",
       COUNTS,
       false,
       {800.0, 0.0},
       50,
       NegbinStatus::SPECIAL_FUNCTION,
       1,
       true,
       {214, 215}},
      // The covariance's work matrix cannot be had at the start: the fit
      // stops there instead of going on from a covariance never written.
      {"allocation failure", COUNTS, true, {-0.12, -0.31, 1.58}, 50, NegbinStatus::ALLOC_FAILED, 1, true, {}, 1},
  };
  ScriptConsole script;
  NegbinWork work;  // one for every fit, as a refit loop keeps it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.y.size());
    std::vector<double> x(static_cast<std::size_t>(n), 1.0);
    if (c.slope) x.insert(x.end(), XCOV.begin(), XCOV.end());
    const int ncol = c.slope ? 2 : 1;
    const std::vector<double> offsets(static_cast<std::size_t>(n), 0.0);
    std::vector<double> beta = c.start;
    std::vector<double> seb(beta.size(), -5.0);
    double kappa = -1.0, ll = 0.0;
    NegbinReport report;
    testing::FailingAllocations failing(c.failing_allocations);
    const NegbinStatus status = negbin_fit(work, 1e-9, c.maxit, ncol, n, kappa, ll, beta.data(), offsets.data(),
                                           x.data(), c.y.data(), seb.data(), /*WARN=*/true, n, report);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report.status, c.status);
    if (c.iterations >= 0) {
      EXPECT_EQ(report.iterations, c.iterations);
    }
    EXPECT_EQ(report.at_start, c.at_start);
    EXPECT_EQ(report.messages, c.messages);
    if (c.at_start) {
      EXPECT_EQ(beta, c.start);  // the start values kept
      EXPECT_EQ(kappa, -1.0);
    } else {
      EXPECT_GT(kappa, 0.0);
      EXPECT_NE(seb[0], -5.0);
    }
  }
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

}  // namespace
}  // namespace kebo
