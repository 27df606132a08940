/*
 * Checks the loop that drives the permutations and the two helpers that feed it. settle_refit
 * turns the trouble of a refit into an outcome, and watched_coefficients gives the number of
 * coefficients the stopping rule looks at. run_permutations calls a step for each permutation; the
 * step adds to the shared counts itself and returns an outcome. Under the variable rule the loop
 * works in passes of five bins, judges the counts after each pass and pools the bins when it stops
 * normally.
 */
#include "app/qap_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

const std::vector<double> CRIT = {0.05, 0.01};

// Settings for the variable rule with a tolerance of 0.005. Only coefficient 1 is watched (NCOEFP
// 1), but there are two columns (NCOL 2), so a test can see that pooling also reaches an unwatched
// coefficient.
RunSettings variable_rule(int minperm, int maxperm, bool glm) {
  RunSettings s;
  s.VARPERM = true;
  s.GLMFLAG = glm;
  s.PERMDOT = false;
  s.RULE.PERMTOL = 0.005;
  s.RULE.CRITFOCUS = false;
  s.RULE.CRITVALS = CRIT;
  s.RULE.MINPERM = minperm;
  s.RULE.MAXPERM = maxperm;
  s.NCOEFP = 1;
  s.NCOL = 2;
  return s;
}

TEST(PermutationRun, FailedRefitsAreNeverCounted) {
  struct Case {
    RefitTrouble trouble;
    bool drop_var;
    PermOutcome outcome;
    int nunder;
    bool error157;
  };
  // nunder tallies the refits that are left out and the run goes on. Dropping variables matters
  // for DESIGN alone: there it logs error 157 in place of the tally, while START with the same
  // flag is still tallied. FIT is the one trouble that fails the run, and it leaves the tally as
  // it was.
  const Case cases[] = {
      {RefitTrouble::NONE, false, PermOutcome::COUNTED, 0, false},
      {RefitTrouble::DESIGN, false, PermOutcome::NOT_COUNTED, 1, false},
      {RefitTrouble::DESIGN, true, PermOutcome::NOT_COUNTED, 0, true},
      {RefitTrouble::START, true, PermOutcome::NOT_COUNTED, 1, false},
      {RefitTrouble::OLS, false, PermOutcome::NOT_COUNTED, 1, false},
      {RefitTrouble::GLM, false, PermOutcome::NOT_COUNTED, 1, false},
      {RefitTrouble::FIT, false, PermOutcome::FAILED, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.trouble) * 10 + (c.drop_var ? 1 : 0));
    ScriptConsole script;
    int nunder = 0;
    EXPECT_EQ(settle_refit(c.trouble, c.drop_var, nunder), c.outcome);
    EXPECT_EQ(nunder, c.nunder);
    EXPECT_EQ(script.log_text().find("ERROR #157") != std::string::npos, c.error157);
  }
}

TEST(PermutationRun, WatchedCoefficients) {
  struct Case {
    const char* name;
    bool dvmodel, ignconst;
    int nivcol, ncol;
    bool glm, offset;
    int ncoefp;
  };
  // Worked counts: five associated variables give 5*4/2 = 10 pairs. A likelihood model watches one
  // column fewer than it has, 5 - 1 = 4, and an offset takes away one more, 6 - 2 = 4.
  const Case cases[] = {
      {"association: every pair", false, true, 0, 5, false, false, 10},
      {"independent variables only", true, true, 3, 6, true, true, 3},
      {"OLS: every column", true, false, 3, 4, false, false, 4},
      {"likelihood model", true, false, 3, 5, true, false, 4},
      {"likelihood model with an offset", true, false, 3, 6, true, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(watched_coefficients(c.dvmodel, c.ignconst, c.nivcol, c.ncol, c.glm, c.offset), c.ncoefp);
  }
}

TEST(PermutationRun, FixedRuleNumbersEachPermutationAndMarksTheBin) {
  ScriptConsole script;
  RunSettings s;
  s.NFIXPERM = 30;
  s.DEBUGPERM = true;
  PValueCounts counts;
  std::vector<double> prange(100, 5.0);
  std::vector<int> numbers;
  // The fixed rule uses bin 1 alone, and here nperm is the running number from 1 to 30, equal to
  // j. Under the variable rule nperm means something else: the permutations finished before the
  // current pass.
  const RunResult r = run_permutations(s, counts, prange, [&](int bin, int j, int nperm) {
    EXPECT_EQ(bin, 1);
    EXPECT_EQ(j, nperm);
    numbers.push_back(nperm);
    return PermOutcome::COUNTED;
  });
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.NPERM, 30);
  EXPECT_EQ(numbers.size(), 30u);
  EXPECT_EQ(numbers.back(), 30);
  EXPECT_EQ(script.screen_text(), std::string(30, '.') + "*");
  EXPECT_EQ(script.log_lines().front(), " Permutation number          1");
  EXPECT_EQ(prange[0], 0.0);  // cleared for the printing
}

TEST(PermutationRun, VariableRuleStopsByItsRule) {
  struct Case {
    const char* name;
    int minperm, maxperm;
    bool glm;
    double p;  // every permutation of coefficient 1 lies beyond with this share per bin pattern
    bool spread;
    int nperm;
    const char* last_screen;
  };
  // The stops follow from the pass size. With likelihood passes of 50 and a minimum of 120, the
  // totals are 50, 100 and 150, and 150 is the first to reach the minimum. Equal p-values of 0.5
  // need no minimum and stop at 100, well below 500.
  const Case cases[] = {
      {"equal p-values: converged after one pass", 500, 75000, false, 0.5, false, 100,
       " Converged at permutation        100"},
      {"p-value 0 waits for the minimum", 300, 75000, false, 0.0, false, 300, " Converged at permutation        300"},
      {"likelihood models pass 50 at a time", 120, 75000, true, 0.0, false, 150,
       " Converged at permutation        150"},
      {"spread until the maximum", 100, 200, false, 0.5, true, 200, " Exceeded maximum number of permutations"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    PValueCounts counts;
    std::vector<double> prange(100, 0.0);
    std::vector<int> passes;
    const RunResult r =
        run_permutations(variable_rule(c.minperm, c.maxperm, c.glm), counts, prange, [&](int bin, int j, int nperm) {
          // Bin 1 with j 1 comes up once in each pass, so this records one entry per pass.
          if (bin == 1 && j == 1) passes.push_back(nperm);
          // Coefficient 1: beyond in every other permutation, or
          // (spread) always in bin 1 and never elsewhere.
          const bool beyond = c.spread ? bin == 1 : (c.p > 0.0 && j % 2 == 0);
          counts.PNUM(bin, 1) += beyond ? 1.0 : 0.0;
          counts.PDEN(bin, 1) += 1.0;
          counts.PDEN(bin, 2) += 1.0;
          return PermOutcome::COUNTED;
        });
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.NPERM, c.nperm);
    const int per_pass = c.glm ? 50 : 100;
    ASSERT_EQ(static_cast<int>(passes.size()), c.nperm / per_pass);
    EXPECT_EQ(passes.front(), 0);  // the permutations of the first pass carry 0
    if (passes.size() > 1) {
      EXPECT_EQ(passes[1], per_pass);
    }
    std::string marks;
    for (std::size_t k = 0; k < passes.size(); ++k) marks += "*****>";
    // Each finished bin prints a star and each judged pass a ">", so the closing message follows
    // the last ">" on the same line.
    EXPECT_EQ(script.screen_text(), marks + c.last_screen + "\n");
    // Pooled: bin 1 holds a fifth of all counts.
    EXPECT_DOUBLE_EQ(counts.PDEN(1, 2), c.nperm / 5.0);
  }
}

TEST(PermutationRun, FailedStepEndsTheRunWithoutPooling) {
  ScriptConsole script;
  PValueCounts counts;
  std::vector<double> prange(100, 0.0);
  int calls = 0;
  const RunResult r = run_permutations(variable_rule(500, 75000, false), counts, prange, [&](int bin, int, int) {
    ++calls;
    counts.PDEN(bin, 1) += 1.0;
    return calls == 25 ? PermOutcome::FAILED : PermOutcome::COUNTED;
  });
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(calls, 25);
  // The bins run one after another: 20 calls fill bin 1 and the failure comes at the fifth call of
  // bin 2. Pooling would have left (20 + 5)/5 = 5 here.
  EXPECT_EQ(counts.PDEN(1, 1), 20.0);  // not pooled
  EXPECT_EQ(script.screen_text(), "*");
}

}  // namespace
}  // namespace kebo
