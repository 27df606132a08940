#include "fit/start_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit_testing.h"
#include "platform/console.h"
#include "platform/random.h"
#include "reference_data.h"
#include "support/numeric.h"
#include "support/regression_design.h"

namespace kebo {
namespace {

using testing::from_columns;
using testing::Lines;
using testing::near;
using testing::numbered_line;

constexpr int MAXCOL = 5;

// The arguments of one call, with marked contents where nothing may be written.
struct Call {
  std::vector<double> x;
  double bstart[3] = {-1, -2, -3};
  double coef[MAXCOL * 4];
  double bsave[4] = {40, 41, 42, 43};
  double btorvel[4] = {-10, -11, -12, -13};
  int startstate = 9;
  bool ierr = false;
  explicit Call(std::vector<double> design) : x(std::move(design)) {
    for (double& c : coef) c = -7.0;
  }
  void dostart(int method, bool nbflag1, bool firstfit = true, bool warn = false) {
    DOSTART(method, x.data(), testing::REG_Y.data(), 10, MAXCOL, 10, 3, bstart, false, ierr, startstate, coef, bsave,
            false, firstfit, nbflag1, false, warn);
  }
  void dostart1(int method, bool nbflag1, int nstart, bool firstfit = true, bool warn = false) {
    DOSTART1(method, x.data(), testing::REG_Y.data(), 10, MAXCOL, 10, 3, bstart, false, ierr, startstate, coef, bsave,
             false, firstfit, nbflag1, false, nstart, btorvel, warn);
  }
};

std::vector<double> regular_design() {
  return from_columns(10, {testing::REG_X1, testing::REG_X2, std::vector<double>(10, 1.0)});
}

TEST(StartValues, LeastSquaresStartsFromTheOlsFit) {
  ScriptConsole script;
  Call all(regular_design());
  all.dostart(1, /*NBFLAG1=*/true);
  EXPECT_FALSE(all.ierr);
  EXPECT_EQ(all.startstate, 0);
  // R: coef(lm(y ~ x1 + x2)), the constant last here.
  EXPECT_TRUE(near(all.bstart[0], 1.25493015833168964, 1e-12));
  EXPECT_TRUE(near(all.bstart[1], 1.01982284064623685, 1e-12));
  EXPECT_TRUE(near(all.bstart[2], -0.16109935627319832, 1e-12));
  for (double c : all.coef) EXPECT_EQ(c, -7.0);

  // Without NBFLAG1 the last column is left out of the fit and keeps its value.
  Call first(regular_design());
  first.dostart(1, /*NBFLAG1=*/false);
  EXPECT_FALSE(first.ierr);
  // R: coef(lm(y ~ x1 + x2 - 1)).
  EXPECT_TRUE(near(first.bstart[0], 1.2428136408092201, 1e-12));
  EXPECT_TRUE(near(first.bstart[1], 1.0000788154750599, 1e-12));
  EXPECT_EQ(first.bstart[2], -3);
  EXPECT_EQ(script.screen_text(), "");
}

TEST(StartValues, LeastSquaresStartsOnNearCopiesFollowLm) {
  // The design with a near-copy x2 + d z (regression_design.h): R's lm
  // estimates every column at d = 1e-3 and aliases the copy at 1e-9, where
  // the start fails as for a singular design (error 152 at the observed fit).
  for (const auto& fit : testing::LM_FITS) {
    if (fit.weighted || (fit.d != 1e-3 && fit.d != 1e-9)) continue;
    SCOPED_TRACE(fit.d);
    ScriptConsole script;
    std::vector<double> x = testing::design_columns(fit.d);
    std::vector<double> bstart(5, -1.0);
    double coef[5 * 4];
    const double bsave[6] = {};
    int startstate = 9;
    bool ierr = false;
    DOSTART(1, x.data(), testing::DESIGN_Y.data(), testing::DESIGN_N, 5, testing::DESIGN_N, 5, bstart.data(), false,
            ierr, startstate, coef, bsave, false, /*FIRSTFIT=*/true, /*NBFLAG1=*/true, false, /*WARN=*/false);
    if (fit.rank == 5) {
      EXPECT_FALSE(ierr);
      for (int j = 0; j < 5; ++j) EXPECT_TRUE(near(bstart[j], fit.coef[j], 1e-6)) << j;
    } else {
      EXPECT_TRUE(ierr);
      EXPECT_EQ(bstart, std::vector<double>(5, -1.0));
      EXPECT_EQ(script.screen_lines(),
                Lines{numbered_line(152, "Unable to compute OLS start values; check variable construction.")});
    }
  }
}

TEST(StartValues, AFailedLeastSquaresStartAlwaysSetsTheFlag) {
  const std::string m166 = numbered_line(166, "There seems to be a linear combination in this set of variables.");
  const std::string m152 = numbered_line(152, "Unable to compute OLS start values; check variable construction.");
  // With warnings the least-squares fit reports its singular matrix first.
  const std::string m159 = numbered_line(159, "Singular matrix resulted, perhaps from permutation.");
  struct Case {
    const char* name;
    std::vector<double> x;
    bool warn, firstfit;
    Lines screen;
  };
  const std::vector<double> ones(10, 1.0);
  const std::vector<double> twice_x1 = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
  const std::vector<double> dependent = from_columns(10, {testing::REG_X1, twice_x1, ones});
  // A zero column: the rank test cannot finish, so no rank to report.
  const std::vector<double> zero = from_columns(10, {testing::REG_X1, std::vector<double>(10, 0.0), ones});
  const Case cases[] = {
      {"dependent, refit, quiet", dependent, false, false, {}},
      {"dependent, refit, warnings", dependent, true, false, {m159, m166}},
      {"dependent, first fit", dependent, false, true, {m152}},
      {"dependent, first fit, warnings", dependent, true, true, {m159, m166, m152}},
      {"zero column, refit", zero, false, false, {}},
      {"zero column, refit, warnings", zero, true, false, {m159}},
      {"zero column, first fit, warnings", zero, true, true, {m159, m152}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    Call call(c.x);
    call.dostart1(1, /*NBFLAG1=*/true, /*NSTART=*/2, c.firstfit, c.warn);
    EXPECT_TRUE(call.ierr);
    EXPECT_EQ(call.startstate, 0);
    EXPECT_EQ(call.bstart[0], -1);
    EXPECT_EQ(call.bstart[1], -2);
    EXPECT_EQ(call.bstart[2], -3);
    EXPECT_EQ(call.x, c.x);  // the rank test ran on a copy
    // The logistic layout is filled all the same, from what BSTART kept.
    EXPECT_EQ(call.btorvel[0], -3);
    EXPECT_EQ(call.btorvel[1], -1);
    EXPECT_EQ(call.btorvel[2], -2);
    EXPECT_EQ(script.screen_lines(), c.screen);
  }
}

TEST(StartValues, RandomStartsTakeTwoDeviatesEach) {
  ScriptConsole script;
  seed_runtime_random(12345);
  Call call(regular_design());
  call.ierr = true;
  call.dostart(2, /*NBFLAG1=*/true);
  // python3, minstd from seed 12345: deviates 0.27749011, 0.72558469 (k = 72558,
  // even: negated), 0.69791263, 0.94121552 (94121), 0.41314080, 0.72023320 (72023).
  EXPECT_EQ(call.bstart[0], -0.27749010920524597);
  EXPECT_EQ(call.bstart[1], 0.6979126334190369);
  EXPECT_EQ(call.bstart[2], 0.41314080357551575);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call.coef[i], call.bstart[i]);
  EXPECT_EQ(call.coef[3], -7.0);
  EXPECT_EQ(call.startstate, 1);
  EXPECT_TRUE(call.ierr);                             // only the least-squares method writes the flag
  EXPECT_EQ(runtime_uniform(), 0.3765493333339691f);  // the seventh deviate comes next
}

TEST(StartValues, LastFitAndUniformStarts) {
  struct Case {
    int method;
    bool nbflag1;
    double want[3];
    int startstate;
  };
  const Case cases[] = {
      {4, true, {41, 42, 43}, 9},  // BSAVE(1..3); BSAVE(0) unused; the state is left
      {4, false, {41, 42, -3}, 9}, {3, true, {1, 1, 1}, 1}, {0, true, {1, 1, 1}, 1}, {7, false, {1, 1, -3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method) + (c.nbflag1 ? " NBFLAG1" : ""));
    Call call(regular_design());
    call.dostart(c.method, c.nbflag1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call.bstart[i], c.want[i]);
    const int nk = c.nbflag1 ? 3 : 2;
    for (int i = 0; i < MAXCOL; ++i) EXPECT_EQ(call.coef[i], i < nk ? c.want[i] : -7.0);
    EXPECT_EQ(call.startstate, c.startstate);
    EXPECT_FALSE(call.ierr);
  }
}

TEST(StartValues, Dostart1HandsOnTheLogisticLayout) {
  // The constant after the predictors becomes the intercept, element 0.
  Call all(regular_design());
  all.ierr = true;
  all.dostart1(4, /*NBFLAG1=*/true, /*NSTART=*/2);
  EXPECT_FALSE(all.ierr);
  EXPECT_EQ(all.btorvel[0], 43);
  EXPECT_EQ(all.btorvel[1], 41);
  EXPECT_EQ(all.btorvel[2], 42);
  EXPECT_EQ(all.btorvel[3], -13);
  // Without NBFLAG1 the last column gets no start value: the intercept's is
  // what BSTART(3) held before.
  Call stale(regular_design());
  stale.dostart1(4, /*NBFLAG1=*/false, /*NSTART=*/2);
  EXPECT_EQ(stale.btorvel[0], -3);
  EXPECT_EQ(stale.btorvel[1], 41);
  EXPECT_EQ(stale.btorvel[2], 42);
  // Least squares on the copy, the caller's design untouched.
  Call ols(regular_design());
  const std::vector<double> x0 = ols.x;
  ols.dostart1(1, /*NBFLAG1=*/true, /*NSTART=*/2);
  EXPECT_FALSE(ols.ierr);
  EXPECT_TRUE(near(ols.btorvel[0], -0.16109935627319832, 1e-12));  // R, as above
  EXPECT_TRUE(near(ols.btorvel[1], 1.25493015833168964, 1e-12));
  EXPECT_EQ(ols.x, x0);
}

TEST(StartValues, AFailedCopyIsReportedUnderItsName) {
  ScriptConsole script;
  Call call(regular_design());
  {
    testing::FailingAllocations fail(1);
    call.dostart1(3, true, 2);
  }
  EXPECT_TRUE(call.ierr);
  EXPECT_EQ(call.bstart[0], -1);
  EXPECT_EQ(call.btorvel[0], -10);
  EXPECT_EQ(call.startstate, 9);
  EXPECT_EQ(script.screen_lines(), (Lines{numbered_line(324, "Out of heap space to allocate array."),
                                          " Routine Initial start value may be skipped or impaired."}));
}

}  // namespace
}  // namespace kebo
