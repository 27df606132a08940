#include "fit/logistic_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit_testing.h"
#include "platform/console.h"

namespace kebo::LOGISTIC_REGRESSION {
namespace {

using Note = LogisticNote;

TEST(LogisticFit, StatusesOnTheReport) {
  const std::vector<double> X = {-3, -2, -1, -0.5, 0.5, 1, 2, 3};
  const std::vector<double> X2 = {-3, -2, -1, -0.5, 0.5, 1, 2, 3, -9, -6, -3, -1.5, 1.5, 3, 6, 9};  // x, 3x
  const std::vector<int> OVERLAP = {0, 1, 0, 0, 1, 0, 1, 1};
  const std::vector<int> SEPARATE = {0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<int> ONES(8, 1);
  struct Case {
    const char* name;
    std::vector<double> x;
    int k;
    std::vector<int> s, n;
    double start1;  // start value of the first slope
    bool quiet;
    double bigbeta;
    int maxit;
    int fail_allocations;
    LogisticStatus status;
    int ifault;
    std::vector<Note::Kind> notes;  // with VERBOSE
  };
  const Case cases[] = {
      {"converged", X, 1, OVERLAP, ONES, 0, false, 100, 30, 0, LogisticStatus::CONVERGED, 0, {}},
      {"iteration limit", X, 1, OVERLAP, ONES, 0, false, 100, 1, 0, LogisticStatus::ITERATIONS, 8, {}},
      {"one row", {1}, 1, {1}, {1}, 0, false, 100, 30, 0, LogisticStatus::OBSERVATIONS, 1, {}},
      {"negative trials", {1, 2, 3}, 1, {0, 0, 0}, {-1, 1, 1}, 0, false, 100, 30, 0, LogisticStatus::TRIALS, 2, {}},
      {"negative successes",
       {1, 2, 3},
       1,
       {-1, 0, 0},
       {1, 1, 1},
       0,
       false,
       100,
       30,
       0,
       LogisticStatus::SUCCESSES,
       3,
       {}},
      {"excess successes", {1, 2, 3}, 1, {2, 0, 0}, {1, 1, 1}, 0, false, 100, 30, 0, LogisticStatus::EXCESS, 4, {}},
      {"constant predictor",
       std::vector<double>(8, 1.0),
       1,
       OVERLAP,
       ONES,
       0,
       false,
       100,
       30,
       0,
       LogisticStatus::CONSTANT,
       5,
       {}},
      {"dependent predictors",
       X2,
       2,
       OVERLAP,
       ONES,
       0,
       false,
       100,
       30,
       0,
       LogisticStatus::DEPENDENT,
       6,
       {Note::DEPENDENT}},
      // A BIGBETA small enough for a finite maximum to pass it.
      {"tending to infinity",
       X,
       1,
       OVERLAP,
       ONES,
       0,
       false,
       0.1,
       30,
       0,
       LogisticStatus::INFINITE,
       7,
       {Note::TENDING_TO_INFINITY}},
      {"separated",
       X,
       1,
       SEPARATE,
       ONES,
       0,
       false,
       100,
       30,
       0,
       LogisticStatus::SEPARATED,
       10,
       {Note::TENDING_TO_INFINITY}},
      // A linear predictor of 501 at x = 3: error 225 without QUIET, a
      // clamped predictor with it.
      {"overflow", X, 1, OVERLAP, ONES, 167, false, 100, 1, 0, LogisticStatus::OVERFLOW, 0, {}},
      {"overflow under QUIET",
       X,
       1,
       OVERLAP,
       ONES,
       167,
       true,
       100,
       1,
       0,
       LogisticStatus::ITERATIONS,
       8,
       {Note::PREDICTIONS_TOO_LARGE}},  // row 8 at the start values only
      {"storage", X, 1, OVERLAP, ONES, 0, false, 100, 30, 1, LogisticStatus::STORAGE, 9, {}},
  };
  ScriptConsole script;
  LogisticWork work;  // one for every fit, as a refit loop keeps it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int nrow = static_cast<int>(c.s.size());
    double start[3] = {0.0, c.start1, 0.0};
    double beta[3] = {-7, -7, -7}, sebeta[3] = {-7, -7, -7};
    double pearson = -7, dev = -7;
    int ndf = -99;
    LogisticReport report;
    LogisticStatus status;
    if (c.fail_allocations > 0) {
      // Storage that earlier fits have grown is reused without allocating.
      testing::FailingAllocations failing(c.fail_allocations);
      EXPECT_NE(
          logistic_fit(work, c.bigbeta, nrow, start, c.quiet, c.maxit, 1e-12, false, true, nrow, c.x.data(), c.k,
                       c.s.data(), c.n.data(), pearson, dev, ndf, beta, sebeta, nullptr, nullptr, nullptr, report),
          LogisticStatus::STORAGE);
    }
    LogisticWork fresh;  // storage that must grow
    {
      testing::FailingAllocations failing(c.fail_allocations);
      status = logistic_fit(c.fail_allocations > 0 ? fresh : work, c.bigbeta, nrow, start, c.quiet, c.maxit, 1e-12,
                            /*DEBUG=*/false,
                            /*VERBOSE=*/true, nrow, c.x.data(), c.k, c.s.data(), c.n.data(), pearson, dev, ndf, beta,
                            sebeta, nullptr, nullptr, nullptr, report);
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.ifault, c.ifault);
    std::vector<Note::Kind> kinds;
    for (const Note& note : report.notes) kinds.push_back(note.kind);
    EXPECT_EQ(kinds, c.notes);
    if (c.status == LogisticStatus::CONVERGED || c.status == LogisticStatus::ITERATIONS) {
      EXPECT_GT(report.iterations, 0);
      EXPECT_GT(sebeta[1], 0.0);
    }
  }
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

}  // namespace
}  // namespace kebo::LOGISTIC_REGRESSION
