#include "fit/poisson_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/failing_allocations.h"

namespace kebo {
namespace {

// The twelve counts of the DOPOISS tests on a constant, a covariate and a dummy.
const std::vector<double> XCOV = {0.5, 1.2, -0.3, 2.0, 1.5, -1.0, 0.0, 0.8, 1.1, -0.6, 0.3, 1.9};
const std::vector<double> DUMMY = {0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0};
const std::vector<double> COUNTS = {2, 4, 0, 9, 5, 0, 1, 3, 2, 1, 3, 8};

std::vector<double> design(const std::vector<double>& third) {
  std::vector<double> x(COUNTS.size(), 1.0);
  x.insert(x.end(), XCOV.begin(), XCOV.end());
  x.insert(x.end(), third.begin(), third.end());
  return x;
}

std::vector<double> with(double value) {
  std::vector<double> y = COUNTS;
  y[5] = value;
  return y;
}

TEST(PoissonFit, StatusesOnTheReport) {
  const std::vector<double> zeros(COUNTS.size(), 0.0);
  const std::vector<double> ones(COUNTS.size(), 1.0);
  struct Case {
    const char* name;
    std::vector<double> x;
    int ncol;
    std::vector<double> y;
    bool warn;
    int maxit;
    PoissonStatus status;
    int iterations;  // -1: not checked
    std::vector<int> messages;
  };
  const Case cases[] = {
      {"converged", design(DUMMY), 3, COUNTS, true, 30, PoissonStatus::CONVERGED, -1, {}},
      {"iteration limit", design(DUMMY), 3, COUNTS, true, 1, PoissonStatus::ITERATION_LIMIT, 1, {}},
      {"zero column at the start", design(zeros), 3, COUNTS, true, 30, PoissonStatus::START_SINGULAR, 0, {159, 221}},
      {"zero column, no warning", design(zeros), 3, COUNTS, false, 30, PoissonStatus::START_SINGULAR, 0, {221}},
      // Every count 1: ln 1 = 0, so the start vector is zero.
      {"zero start", design(DUMMY), 3, ones, true, 30, PoissonStatus::ZERO_START, 0, {222}},
      // As in the DOPOISS tests: a count of 1e300 makes the first pass's
      // weighted design collinear; an infinite count, every number infinite.
      {"collinear scoring pass", design(DUMMY), 3, with(1e300), false, 30, PoissonStatus::SINGULAR, 1, {221}},
      {"not finite", design(DUMMY), 3, with(INFINITY), false, 30, PoissonStatus::NOT_FINITE, -1, {}},
  };
  ScriptConsole script;
  PoissonWork work;  // one for every fit, as a refit loop keeps it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.y.size());
    double dev = 0.0, ll = 0.0;
    PoissonReport report;
    const PoissonStatus status = poisson_fit(work, n, c.ncol, c.x.data(), n, c.y.data(), nullptr, c.warn,
                                             /*PARMCONV=*/false, c.maxit, 0.001, dev, ll, report);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report.status, c.status);
    if (c.iterations >= 0) {
      EXPECT_EQ(report.iterations, c.iterations);
    }
    EXPECT_EQ(report.messages, c.messages);
    EXPECT_FALSE(report.zero_step);
  }
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

TEST(PoissonFit, StorageGrownByAnEarlierFitIsReusedWithoutAllocating) {
  const std::vector<double> x = design(DUMMY);
  const int n = static_cast<int>(COUNTS.size());
  double dev = 0.0, ll = 0.0;
  PoissonReport report;
  PoissonWork fresh, grown;
  ASSERT_EQ(poisson_fit(grown, n, 3, x.data(), n, COUNTS.data(), nullptr, false, false, 30, 0.001, dev, ll, report),
            PoissonStatus::CONVERGED);
  const std::vector<double> first(grown.b.begin(), grown.b.begin() + 3);
  testing::FailingAllocations failing(100);  // every allocation of work storage would fail
  EXPECT_EQ(poisson_fit(fresh, n, 3, x.data(), n, COUNTS.data(), nullptr, false, false, 30, 0.001, dev, ll, report),
            PoissonStatus::ALLOC_FAILED);
  EXPECT_EQ(poisson_fit(grown, n, 3, x.data(), n, COUNTS.data(), nullptr, false, false, 30, 0.001, dev, ll, report),
            PoissonStatus::CONVERGED);
  // The same fit on reused storage: the same bits.
  EXPECT_EQ(std::vector<double>(grown.b.begin(), grown.b.begin() + 3), first);
}

}  // namespace
}  // namespace kebo
