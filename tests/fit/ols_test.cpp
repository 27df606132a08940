/*
 * Checks MULTREG's coefficients against numbers from R's lm and a small fit worked by hand, then
 * its behaviour when the matrix cannot be inverted or storage cannot be had. Each test opens a
 * ScriptConsole before the call and afterwards compares what reached the screen, the log or both,
 * since the WARN and DEBUG arguments decide which lines appear. Where a failure is expected, b is
 * preset to recognisable values, so that the checks show it was left as the caller had it.
 */
#include "fit/ols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fit_testing.h"
#include "platform/console.h"
#include "reference_data.h"
#include "support/numeric.h"
#include "support/regression_design.h"

namespace kebo {
namespace {

using testing::from_columns;
using testing::from_rows;
using testing::Lines;
using testing::near;
using testing::numbered_line;

// True when `want` occurs in `lines` in this order (other lines between).
bool in_order(const Lines& lines, const Lines& want) {
  // The search resumes where the last match ended, so the order counts, and an empty `want` is
  // always found.
  auto it = lines.begin();
  for (const std::string& w : want) {
    it = std::find(it, lines.end(), w);
    if (it == lines.end()) return false;
    // Steps past the match: a line wanted twice must occur twice, not be matched twice at the same
    // place.
    ++it;
  }
  return true;
}

TEST(Multreg, AgreesWithLmAndLeavesItsInputsAlone) {
  ScriptConsole script;
  const std::vector<double> ones(10, 1.0);
  const int ldx = 12;  // rows beyond NOBS hold -7 and must not take part
  std::vector<double> x = from_columns(ldx, {testing::REG_X1, testing::REG_X2, ones});
  const std::vector<double> x0 = x;
  const std::vector<double> y = testing::REG_Y;
  double b[3] = {0, 0, 0};
  // Starts as true so that the check below proves a successful call clears the flag.
  bool ierr = true;
  MULTREG(x.data(), y.data(), 10, 3, ldx, 3, b, false, ierr, true);
  EXPECT_FALSE(ierr);
  // R: coef(lm(y ~ X - 1)), X = cbind(x1, x2, 1).
  EXPECT_TRUE(near(b[0], 1.25493015833168964, 1e-12));
  EXPECT_TRUE(near(b[1], 1.01982284064623685, 1e-12));
  EXPECT_TRUE(near(b[2], -0.16109935627319832, 1e-12));
  // Compares the whole storage, so the -7 padding rows must survive as well as the ten rows in
  // use.
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, testing::REG_Y);
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_EQ(script.log_text(), "");
}

TEST(Multreg, NearCopiesFollowLmEstimatedOrAliased) {
  // A near-copy x2 + d z of a column: lm estimates every column at d = 1e-3
  // and 1e-5, and aliases the copy at 1e-9 and 1e-11 (regression_design.h).
  // The normal equations lost a third of a coefficient at the first and gave
  // wrong numbers without a word at the second.
  for (const auto& fit : testing::LM_FITS) {
    // This call passes no weights, so weighted fits do not apply. At d = 0 the copy is exact, a
    // case the equal columns of the next test cover.
    if (fit.weighted || fit.d == 0.0) continue;
    SCOPED_TRACE(fit.d);
    ScriptConsole script;
    const std::vector<double> x = testing::design_columns(fit.d);
    std::vector<double> b(5, -7.0);
    bool ierr = false;
    MULTREG(x.data(), testing::DESIGN_Y.data(), testing::DESIGN_N, 5, testing::DESIGN_N, 5, b.data(), false, ierr,
            /*WARN=*/true);
    // With full rank all five coefficients must match lm. Below it MULTREG gives no partial
    // answer: where lm would alias one column and estimate the rest, b stays entirely at -7 and
    // error 159 is shown.
    if (fit.rank == 5) {
      EXPECT_FALSE(ierr);
      for (int j = 0; j < 5; ++j) EXPECT_TRUE(near(b[j], fit.coef[j], 1e-6)) << j;
      EXPECT_EQ(script.screen_text(), "");
    } else {
      EXPECT_TRUE(ierr);
      EXPECT_EQ(b, std::vector<double>(5, -7.0));
      EXPECT_EQ(script.screen_lines(),
                Lines{numbered_line(159, "Singular matrix resulted, perhaps from permutation.")});
    }
  }
}

TEST(Multreg, AFailedInversionKeepsBAndReportsAsTheSwitchesSay) {
  const std::vector<double> ones(10, 1.0);
  const std::vector<double> zeros(10, 0.0);
  struct Design {
    const char* name;
    std::vector<double> x;
    int nobs;
  };
  // Each design has rank below 3 for its own reason. In the proportional one the first and third
  // columns are the same, with the constant between them, so the dependence is not between
  // neighbours. In the last the columns are sound, but two rows cannot support three coefficients;
  // the leading dimension stays 10 while NOBS is 2.
  const Design designs[] = {
      {"an all-zero column", from_columns(10, {testing::REG_X1, zeros, ones}), 10},
      {"two equal columns", from_columns(10, {testing::REG_X1, testing::REG_X1, ones}), 10},
      {"proportional columns", from_columns(10, {testing::REG_X2, ones, testing::REG_X2}), 10},
      {"fewer rows than columns", from_columns(10, {testing::REG_X1, testing::REG_X2, ones}), 2},
  };
  const std::string m159 = numbered_line(159, "Singular matrix resulted, perhaps from permutation.");
  const std::string m221 = numbered_line(221, "Unable to invert matrix.");
  const std::string announce = " Error inverting matrix";
  struct Switches {
    bool warn, debug;
    Lines screen;
  };
  // The switches act independently: WARN adds 159, DEBUG adds 221 and the announcement, and with
  // both on 159 comes first. The error flag is raised in all four cases, even the silent one.
  const Switches switches[] = {
      {false, false, {}},
      {true, false, {m159}},
      {false, true, {m221, announce}},
      {true, true, {m159, m221, announce}},
  };
  for (const Design& d : designs) {
    for (const Switches& s : switches) {
      SCOPED_TRACE(std::string(d.name) + (s.warn ? " WARN" : "") + (s.debug ? " DEBUG" : ""));
      // A new console for each combination keeps the expected lines to those of a single call.
      ScriptConsole script;
      const std::vector<double> x0 = d.x;
      // Three different values, so that an exchange of elements would show as well as an
      // overwrite.
      double b[3] = {11, 12, 13};
      bool ierr = false;
      MULTREG(d.x.data(), testing::REG_Y.data(), d.nobs, 3, 10, 3, b, s.debug, ierr, s.warn);
      EXPECT_TRUE(ierr);
      EXPECT_EQ(b[0], 11);
      EXPECT_EQ(b[1], 12);
      EXPECT_EQ(b[2], 13);
      EXPECT_EQ(d.x, x0);
      EXPECT_EQ(script.screen_lines(), s.screen);
      if (!s.debug) {
        EXPECT_EQ(script.log_lines(), s.screen);
      } else {
        // The dumps of the steps reached, the messages, then the announcement
        // in the log before it goes to the screen.
        Lines want = {" X-transpose:", " X-transpose X"};
        if (s.warn) want.push_back(m159);
        want.push_back(m221);
        want.push_back(announce);
        const Lines log = script.log_lines();
        EXPECT_TRUE(in_order(log, want));
        EXPECT_EQ(log.back(), announce);
        // The inversion failed, so the dump of the inverse must not appear, not even its heading.
        EXPECT_EQ(std::count(log.begin(), log.end(), " Inverse of (X-transpose X)"), 0);
      }
    }
  }
}

TEST(Multreg, DebugDumpsEveryStepAfterItsHeading) {
  ScriptConsole script;
  // y = 1 + x exactly: X'X = [21 7; 7 3], its inverse [3 -7; -7 21]/14 (by hand).
  const std::vector<double> x = from_rows<double>(3, 2, {{1, 1}, {2, 1}, {4, 1}});
  // By hand, X'y = (2 + 6 + 20, 2 + 3 + 5) = (28, 10). Multiplying by the inverse gives b[0] =
  // (3*28 - 7*10)/14 = 1 and b[1] = (-7*28 + 21*10)/14 = 1.
  const double y[3] = {2, 3, 5};
  double b[2] = {0, 0};
  bool ierr = true;
  MULTREG(x.data(), y, 3, 2, 3, 2, b, true, ierr, true);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(near(b[0], 1.0, 1e-14));
  EXPECT_TRUE(near(b[1], 1.0, 1e-14));
  EXPECT_EQ(script.screen_text(), "");
  // Rows by MATDUMP's (I5,1X,9(F7.4,1X)).
  EXPECT_TRUE(in_order(script.log_lines(), {
                                               " X-transpose:",
                                               "    1  1.0000  2.0000  4.0000 ",
                                               "    2  1.0000  1.0000  1.0000 ",
                                               " X-transpose X",
                                               "    1 21.0000  7.0000 ",
                                               "    2  7.0000  3.0000 ",
                                               " Inverse of (X-transpose X)",
                                               "    1  0.2143 -0.5000 ",
                                               "    2 -0.5000  1.5000 ",
                                               " Inverse of (X-transpose X) times X-tranpose",
                                               // (0.2143 - 0.5, 0.4286 - 0.5, 0.8571 - 0.5)
                                               "    1 -0.2857 -0.0714  0.3571 ",
                                               "    2  1.0000  0.5000 -0.5000 ",
                                           }));
}

TEST(Multreg, AFailedAllocationIsReportedUnderItsName) {
  ScriptConsole script;
  const std::vector<double> ones(10, 1.0);
  const std::vector<double> x = from_columns(10, {testing::REG_X1, ones});
  double b[2] = {5, 6};
  bool ierr = false;
  {
    // The inner braces confine the failing allocations to the call; the vectors above are built
    // before it and the checks below, which allocate too, run after it.
    testing::FailingAllocations fail(1);
    MULTREG(x.data(), testing::REG_Y.data(), 10, 2, 10, 2, b, false, ierr, true);
  }
  EXPECT_TRUE(ierr);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[1], 6);
  EXPECT_EQ(script.screen_lines(), (Lines{numbered_line(324, "Out of heap space to allocate array."),
                                          " Routine Mult Regression may be skipped or impaired."}));
  // Only the line naming the routine is expected in the log; the numbered error 324 goes to the
  // screen alone, unlike 159 and 221, which the tests above find in both.
  EXPECT_EQ(script.log_lines(), Lines{" Routine Mult Regression may be skipped or impaired."});
}

}  // namespace
}  // namespace kebo
