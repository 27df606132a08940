/*
 * Exercises the logistic fit through its report instead of printed output. One test drives a table
 * of inputs to the different statuses, fault codes and notes, sharing one work object between rows
 * so that leftovers of an earlier fit would show up in a later one. The other refits changing
 * responses on an unchanged design and demands the same numbers from kept storage as from new
 * storage. Both pass the predictors by columns, with the row count as leading dimension.
 */
#include "fit/logistic_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fit_testing.h"
#include "platform/console.h"

namespace kebo::LOGISTIC_REGRESSION {
namespace {

using Note = LogisticNote;

TEST(LogisticFit, StatusesOnTheReport) {
  const std::vector<double> X = {-3, -2, -1, -0.5, 0.5, 1, 2, 3};
  // Stored by columns: with 8 rows, elements 0 to 7 are the first predictor and 8 to 15 the
  // second, exactly three times the first, which makes the pair linearly dependent.
  const std::vector<double> X2 = {-3, -2, -1, -0.5, 0.5, 1, 2, 3, -9, -6, -3, -1.5, 1.5, 3, 6, 9};  // x, 3x
  // A success at -2 lies below failures at -1, -0.5 and 1, so no cut on x splits the classes and a
  // finite maximum exists. In SEPARATE every x below 0 fails and every x above 0 succeeds, so the
  // slope can grow without end.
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
    // Above 0 only in the storage row, which also switches that row to the two-step check in the
    // loop. That row stays last, because it relies on the shared storage having been grown by the
    // fits before it.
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
    // The intercept comes first, then the slopes, so start1 goes to index 1. The third element is
    // used only by the row with two predictors.
    double start[3] = {0.0, c.start1, 0.0};
    double beta[3] = {-7, -7, -7}, sebeta[3] = {-7, -7, -7};
    double pearson = -7, dev = -7;
    int ndf = -99;
    LogisticReport report;
    LogisticStatus status;
    // First half of the storage check: the shared work object already has room for 8 rows and one
    // predictor, so the same failing allocator must not produce a STORAGE status here.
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
      // The guard lives only inside this block, so the vectors and test messages built afterwards
      // allocate normally. With a count of 0 the fit is expected to run undisturbed.
      testing::FailingAllocations failing(c.fail_allocations);
      status = logistic_fit(c.fail_allocations > 0 ? fresh : work, c.bigbeta, nrow, start, c.quiet, c.maxit, 1e-12,
                            /*DEBUG=*/false,
                            /*VERBOSE=*/true, nrow, c.x.data(), c.k, c.s.data(), c.n.data(), pearson, dev, ndf, beta,
                            sebeta, nullptr, nullptr, nullptr, report);
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(report.ifault, c.ifault);
    // Comparing the whole list checks the order and number of notes too, so a note made twice in
    // one fit would fail.
    std::vector<Note::Kind> kinds;
    for (const Note& note : report.notes) kinds.push_back(note.kind);
    EXPECT_EQ(kinds, c.notes);
    // Stopping at the iteration limit still leaves usable standard errors, so this status is
    // checked together with convergence.
    if (c.status == LogisticStatus::CONVERGED || c.status == LogisticStatus::ITERATIONS) {
      EXPECT_GT(report.iterations, 0);
      EXPECT_GT(sebeta[1], 0.0);
    }
  }
  // VERBOSE was on for every fit, yet the notes may only reach the report; printing them is left
  // to the caller.
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

// Refits with the predictors of the last fit (only the successes changing),
// the storage told so: the kept ranges give what fresh storage gives, and a
// constant predictor is found again each time.
TEST(LogisticFit, RefitsOnAKeptDesignGiveWhatFreshStorageGives) {
  const std::vector<double> X = {-3, -2, -1, -0.5, 0.5, 1, 2, 3, 1, 0, 2, 1, 0, 1, 3, 2};  // two predictors
  // The second column is 4 in all eight rows, which makes it the constant predictor.
  const std::vector<double> FLAT = {-3, -2, -1, -0.5, 0.5, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4};
  const std::vector<std::vector<int>> responses = {
      {0, 1, 0, 0, 1, 0, 1, 1}, {1, 0, 0, 1, 0, 1, 1, 0}, {0, 0, 1, 0, 1, 1, 0, 1}, {1, 1, 0, 0, 0, 1, 0, 1}};
  const std::vector<int> ONES(8, 1);
  for (const auto* x : {&X, &FLAT}) {
    SCOPED_TRACE(x == &X ? "two predictors" : "a constant predictor");
    // Declared outside the response loop so that it carries its contents from one refit to the
    // next, and anew for each design, since ranges kept from X would be wrong for FLAT.
    LogisticWork kept;
    for (std::size_t k = 0; k < responses.size(); ++k) {
      SCOPED_TRACE(k);
      // Runs one fit from zero start values into cleared outputs, so two calls for the same
      // response can differ only through the work object passed in.
      auto one = [&](LogisticWork& w, std::vector<double>& beta, std::vector<double>& se, double& dev) {
        double pearson = 0.0;
        int ndf = 0;
        const std::vector<double> start(3, 0.0);
        LogisticReport report;
        beta.assign(3, 0.0);
        se.assign(3, 0.0);
        const LogisticStatus st = logistic_fit(w, 100.0, 8, start.data(), false, 30, 0.001, false, false, 8, x->data(),
                                               2, responses[k].data(), ONES.data(), pearson, dev, ndf, beta.data(),
                                               se.data(), nullptr, nullptr, nullptr, report);
        return std::make_pair(st, report.ifault);
      };
      LogisticWork fresh;
      std::vector<double> b1, s1, b2, s2;
      double d1 = 0.0, d2 = 0.0;
      const auto want = one(fresh, b1, s1, d1);
      // The first fit has no earlier design to reuse, so the flag is false at k = 0 and true for
      // the three refits. Setting it promises that the predictors are unchanged since the last fit
      // with this object.
      kept.same_design = k > 0;
      const auto got = one(kept, b2, s2, d2);
      // Status and fault code are compared as a pair, which is what matters for FLAT, where the
      // kept storage has to report the same fault as the fresh one.
      EXPECT_EQ(got, want);
      // Exact equality is intended: reusing the ranges must not alter a single rounding step, so a
      // tolerance here would hide a difference.
      EXPECT_EQ(b2, b1);
      EXPECT_EQ(s2, s1);
      EXPECT_EQ(d2, d1);
    }
  }
}

}  // namespace
}  // namespace kebo::LOGISTIC_REGRESSION
