/*
 * Checks the rule that ends a run of permutations. judge_pass takes the p-value of each watched
 * coefficient in each of five bins, compares the range of those values with the tolerance and the
 * critical values, and returns a verdict with the facts behind it. report_pass turns that
 * judgement into screen marks and log lines, and pool_bins merges the five bins into bin 1 once no
 * further pass is needed.
 */
#include "app/qap_stopping.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

// Counts of coefficient k: (numerator, denominator) for bins 1..5.
using Bins = std::array<std::array<double, 2>, 5>;

// Bins and coefficients count from 1 in PValueCounts but from 0 in the arrays, hence the shifts.
// The first entry of coefs becomes coefficient 1.
PValueCounts counts_of(const std::vector<Bins>& coefs) {
  PValueCounts c;
  for (std::size_t k = 0; k < coefs.size(); ++k) {
    for (int b = 1; b <= 5; ++b) {
      c.PNUM(b, static_cast<int>(k) + 1) = coefs[k][static_cast<std::size_t>(b - 1)][0];
      c.PDEN(b, static_cast<int>(k) + 1) = coefs[k][static_cast<std::size_t>(b - 1)][1];
    }
  }
  return c;
}

Bins same(double num, double den) { return Bins{{{num, den}, {num, den}, {num, den}, {num, den}, {num, den}}}; }

TEST(StoppingRule, VerdictAfterAPass) {
  const std::vector<double> crit = {0.05, 0.01};
  struct Case {
    const char* name;
    std::vector<Bins> coefs;
    int ncoefp;
    bool critfocus, waitzero;
    int nperm;
    PassVerdict verdict;
    bool wait;
    double maxdev;
  };
  // The deviation expected below is the largest bin p-value less the smallest: here 2/20 - 0/20 =
  // 0.1, far above the tolerance of 0.005.
  const Bins spread = {{{0, 20}, {1, 20}, {2, 20}, {1, 20}, {1, 20}}};      // p from 0 to 0.1
  const Bins around5 = {{{2, 50}, {3, 50}, {2, 50}, {3, 50}, {2, 50}}};     // 0.04 to 0.06
  // The range 0.06 to 0.07 is wider than the tolerance but holds neither 0.05 nor 0.01, so
  // critical focus alone would let it converge. Whether it waits for the minimum then depends on
  // WAITZERO.
  const Bins near5 = {{{6, 100}, {7, 100}, {6, 100}, {7, 100}, {6, 100}}};  // 0.06 to 0.07
  const Bins high = {{{4, 20}, {6, 20}, {5, 20}, {4, 20}, {6, 20}}};        // 0.2 to 0.3
  // A single filled bin has nothing to differ from, so its deviation is 0. Bins with a denominator
  // of 0 must be passed over, or they would enter the range as a false p-value.
  const Bins one_bin = {{{1, 20}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
  const Case cases[] = {
      {"equal p-values converge at once", {same(1, 20)}, 1, false, true, 100, PassVerdict::CONVERGED, false, 0.0},
      {"p-value 0 waits for the minimum", {same(0, 20)}, 1, false, true, 100, PassVerdict::ANOTHER_PASS, true, 0.0},
      {"p-value 0 stops at the minimum", {same(0, 20)}, 1, false, true, 500, PassVerdict::CONVERGED, true, 0.0},
      {"spread beyond the tolerance goes on", {spread}, 1, false, true, 100, PassVerdict::ANOTHER_PASS, false, 0.1},
      {"spread at the maximum stops", {spread}, 1, false, true, 75000, PassVerdict::MAXIMUM, false, 0.1},
      {"critical focus: no critical value in the range",
       {high},
       1,
       true,
       true,
       100,
       PassVerdict::CONVERGED,
       false,
       0.1},
      {"critical focus: 0.05 in the range", {around5}, 1, true, true, 100, PassVerdict::ANOTHER_PASS, false, 0.02},
      {"near a critical value, waiting only for zero",
       {near5},
       1,
       true,
       true,
       100,
       PassVerdict::CONVERGED,
       false,
       0.01},
      {"near a critical value waits without WAITZERO",
       {near5},
       1,
       true,
       false,
       100,
       PassVerdict::ANOTHER_PASS,
       true,
       0.01},
      {"bins without counts are ignored", {one_bin}, 1, false, true, 100, PassVerdict::CONVERGED, false, 0.0},
      {"a coefficient without counts waits", {same(0, 0)}, 1, false, true, 100, PassVerdict::ANOTHER_PASS, true, 0.0},
      {"unwatched coefficients do not count",
       {same(1, 20), spread},
       1,
       false,
       true,
       100,
       PassVerdict::CONVERGED,
       false,
       0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoppingRule rule;
    rule.PERMTOL = 0.005;
    rule.CRITFOCUS = c.critfocus;
    rule.WAITZERO = c.waitzero;
    rule.CRITVALS = crit;
    // The minimum matters only to a judgement with WAIT set. WAIT describes the p-values and not
    // the verdict: a p-value of 0 keeps it true at 500 permutations, where the run may
    // nevertheless converge.
    rule.MINPERM = 500;
    rule.MAXPERM = 75000;
    std::vector<double> prange(100, -7.0);
    const PassJudgement j = judge_pass(counts_of(c.coefs), c.ncoefp, rule, c.nperm, prange);
    EXPECT_EQ(j.verdict, c.verdict);
    EXPECT_EQ(j.WAIT, c.wait);
    EXPECT_NEAR(j.MAXDEV, c.maxdev, 1e-12);
    // Index 1 belongs to coefficient 2, and ncoefp is 1 in each case. The -7.0 must survive even
    // in the last case, where that coefficient has counts with a wide spread.
    EXPECT_EQ(prange[1], -7.0);  // only watched coefficients get a range
  }
}

TEST(StoppingRule, ReportLines) {
  PassJudgement j;
  j.MAXDEV = 0.1;
  {
    ScriptConsole script;
    j.verdict = PassVerdict::MAXIMUM;
    j.DONE = false;
    // Reaching the maximum logs the deviation even though the last argument is false.
    report_pass(j, 75000, false);
    EXPECT_EQ(script.log_lines(), (Lines{" Maximum estimate deviation is 0.100000 at permutation number      75000",
                                         " Exceeded maximum number of permutations"}));
    EXPECT_EQ(script.screen_text(), "> Exceeded maximum number of permutations\n");
  }
  {
    ScriptConsole script;
    j.verdict = PassVerdict::CONVERGED;
    j.DONE = true;
    // Here the last argument is true, yet a converged pass logs no deviation, only the closing
    // line.
    report_pass(j, 500, true);
    EXPECT_EQ(script.log_lines(), (Lines{" Converged at permutation        500"}));
    EXPECT_EQ(script.screen_text(), "> Converged at permutation        500\n");
  }
  {
    ScriptConsole script;
    j.verdict = PassVerdict::ANOTHER_PASS;
    j.DONE = false;
    // While passes go on, the last argument decides whether the deviation is logged. The screen
    // gets one ">" per call without a line end, so two calls leave ">>".
    report_pass(j, 100, false);
    EXPECT_EQ(script.log_text(), "");
    report_pass(j, 200, true);
    EXPECT_EQ(script.log_lines(), (Lines{" Maximum estimate deviation is 0.100000 at permutation number        200"}));
    EXPECT_EQ(script.screen_text(), ">>");
  }
}

TEST(StoppingRule, PoolingGivesTheP_ValueOverAllBins) {
  PValueCounts c = counts_of({Bins{{{1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}}}, same(0, 10)});
  // Both sums are divided by the five bins, which leaves the ratio alone: 15/100 and 3/20 are both
  // 0.15. Bin 1 then holds the p-value over the whole run.
  pool_bins(c, 2);
  EXPECT_EQ(c.PNUM(1, 1), 3.0);   // (1+2+3+4+5)/5
  EXPECT_EQ(c.PDEN(1, 1), 20.0);  // 100/5
  EXPECT_EQ(c.PNUM(1, 2), 0.0);
  EXPECT_EQ(c.PDEN(1, 2), 10.0);
}

}  // namespace
}  // namespace kebo
