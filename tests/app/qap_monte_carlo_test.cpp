#include "app/qap_monte_carlo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

TEST(MonteCarlo, RefusedWithoutADependentVariableOrAnEarlierDesign) {
  struct Case {
    bool dvmodel, have_design;
    const char* line;
  };
  const Case cases[] = {
      {false, true, " Monte Carlo not supported for this routine"},
      {true, false, " Monte Carlo needs an earlier analysis of this model with a dependent variable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptConsole script;
    MonteCarloState mc;
    PValueCounts counts;
    std::vector<double> b(3, 1.0);
    int trials = 0;
    const MonteCarloExit exit = monte_carlo(mc, c.dvmodel, c.have_design, b, counts, [&](PValueCounts&) {
      ++trials;
      return RunResult{};
    });
    EXPECT_EQ(exit, MonteCarloExit::ANALYSIS_MENU);
    EXPECT_EQ(trials, 0);
    EXPECT_EQ(script.screen_lines(), (Lines{c.line}));  // nothing asked
    EXPECT_EQ(script.log_lines(), (Lines{c.line}));
    EXPECT_EQ(b[0], 1.0);
  }
}

TEST(MonteCarlo, EachTrialStartsFromClearedCountsAndTheReportGivesTheShare) {
  ScriptConsole script("2\n4\n\n\n");
  MonteCarloState mc;
  mc.PCOUNT[1] = 7;  // restarted with each use
  PValueCounts counts;
  counts.PNUM(1, 1) = 50.0;
  counts.PDEN(1, 1) = 60.0;
  std::vector<double> b = {0.7, -1.2, 3.0};
  int trial = 0;
  const MonteCarloExit exit = monte_carlo(mc, true, true, b, counts, [&](PValueCounts& c) {
    ++trial;
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 0.0);
    EXPECT_EQ(b[2], 3.0);  // beyond MCNIV: kept
    // Coefficient 1: p = 1/100 in every trial. Coefficient 2: 20/100 in
    // trials 1 and 2, 4/100 in trials 3 and 4 (added to what the counts
    // hold, so uncleared counts would show).
    c.PNUM(1, 1) += 1.0;
    c.PDEN(1, 1) += 100.0;
    c.PNUM(1, 2) += trial <= 2 ? 20.0 : 4.0;
    c.PDEN(1, 2) += 100.0;
    con().screen_open(".*");  // the run's progress marks
    return RunResult{false, 100};
  });
  EXPECT_EQ(exit, MonteCarloExit::MAIN_MENU);
  EXPECT_EQ(trial, 4);
  EXPECT_EQ(mc.PCOUNT[1], 4);
  EXPECT_EQ(mc.PCOUNT[2], 2);
  const Lines log = script.log_lines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(Lines(log.end() - 3, log.end()),
            (Lines{" *** MONTE CARLO RESULTS ***", " Proportion p<.05 was 1.000000 of         4 trials.",
                   " Proportion p<.05 was 0.500000 of         4 trials."}));
  // The report starts on a line of its own after the progress marks.
  EXPECT_NE(script.screen_text().find(".*.*.*.*\n *** MONTE CARLO RESULTS ***\n"), std::string::npos);
}

TEST(MonteCarlo, TooManyVariablesKeptAndAFailedTrialEndsTheTrials) {
  ScriptConsole script("101\n\n3\n\n\n");
  MonteCarloState mc;
  mc.MCNIV = 1;
  PValueCounts counts;
  std::vector<double> b(100, 1.0);
  int trial = 0;
  monte_carlo(mc, true, true, b, counts, [&](PValueCounts& c) {
    ++trial;
    c.PNUM(1, 1) = 0.0;
    c.PDEN(1, 1) = 100.0;
    return RunResult{trial == 2, 100};
  });
  EXPECT_EQ(mc.MCNIV, 1);
  EXPECT_EQ(b[1], 1.0);
  EXPECT_EQ(trial, 2);
  EXPECT_EQ(mc.PCOUNT[1], 1);
  EXPECT_EQ(script.log_lines().back(), " Proportion p<.05 was 1.000000 of         1 trials.");
  EXPECT_NE(script.screen_text().find(" The number must lie between 0 and 100; the current value is kept."),
            std::string::npos);
}

TEST(MonteCarlo, CountsOutOfRangeAreRefusedAndAskedAgain) {
  // Independent variables 0 to 100 (the coefficients counted), simulations 1
  // to 10000000 (trials that end), network size 1 to 120 (a group's persons):
  // a number outside is refused with SET's line and the question comes again;
  // Enter keeps the value.
  struct Case {
    const char* typed;  // the answers to the three counts, then Enter for the parameter
    int niv, nsim, size;
    std::vector<std::string> refusals;
  };
  const std::string POS = " The number must be positive; the current value is kept.";
  const Case cases[] = {
      {"-1\n101\n100\n1\n1\n\n", 100, 1, 1,
       {" The number must lie between 0 and 100; the current value is kept.",
        " The number must lie between 0 and 100; the current value is kept."}},
      {"0\n0\n-3\n10000001\n\n121\n0\n120\n\n", 0, 0, 120,
       {POS, POS, " The number must be at most 10000000; the current value is kept.",
        " The number must be at most 120; the current value is kept.", POS}},
      {"2\n10000000\n7\n\n", 2, 10000000, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(c.typed);
    MonteCarloState mc;
    PValueCounts counts;
    std::vector<double> b(100, 1.0);
    int trials = 0;
    monte_carlo(mc, true, true, b, counts, [&](PValueCounts&) {
      ++trials;
      return RunResult{true, 100};  // the first trial fails: the trials end
    });
    EXPECT_EQ(mc.MCNIV, c.niv);
    EXPECT_EQ(mc.MCNSIM, c.nsim);
    EXPECT_EQ(mc.MCNETSIZE, c.size);
    EXPECT_EQ(trials, c.nsim > 0 ? 1 : 0);
    Lines refused;
    for (const std::string& l : script.log_lines()) {
      if (l.starts_with(" The number must")) refused.push_back(l);
    }
    EXPECT_EQ(refused, c.refusals);
  }
}

TEST(MonteCarlo, NoTrialRunGivesNoProportion) {
  // No trial at all: Enter or an unreadable answer that keeps the first 0,
  // 0 or a negative count typed (refused, then Enter keeps 0), and one whose
  // first trial fails. The report says so and prints no proportion.
  const char* NONE = " No trial was run, so there is no proportion to report.";
  struct Case {
    const char* typed;
    bool first_fails;
  };
  const Case cases[] = {{"2\n\n\n\n", false},
                        {"2\nmany\n\n\n", false},
                        {"2\n0\n\n\n\n", false},
                        {"2\n-3\n\n\n\n", false},
                        {"2\n5\n\n\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(c.typed);
    MonteCarloState mc;
    PValueCounts counts;
    std::vector<double> b(3, 1.0);
    int trial = 0;
    const MonteCarloExit exit = monte_carlo(mc, true, true, b, counts, [&](PValueCounts&) {
      ++trial;
      return RunResult{c.first_fails, 100};
    });
    EXPECT_EQ(exit, MonteCarloExit::MAIN_MENU);
    EXPECT_EQ(trial, c.first_fails ? 1 : 0);
    const Lines log = script.log_lines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{" *** MONTE CARLO RESULTS ***", NONE}));
    EXPECT_EQ(script.screen_text().find("Proportion"), std::string::npos);
    EXPECT_NE(script.screen_text().find(NONE), std::string::npos);
  }
}

TEST(MonteCarlo, TheCoefficientsAreLimitedToTheModels) {
  // A model of three coefficients (two variables and the constant): 5 and 4
  // are refused with the model's limit and the question comes again; the
  // report has one line for each coefficient asked for and none beyond the
  // model's. An answer of 5 kept from a larger model is offered as 3. Each
  // trial gives coefficient 1 the p-value 1/100, 2 the p-value 60/100 and 3
  // the p-value 0/100, so the shares are 1, 0 and 1.
  const std::string LIMIT = " The number must lie between 0 and 3; the current value is kept.";
  struct Case {
    const char* typed;
    int kept;  // MCNIV from an earlier use
    std::vector<std::string> refusals;
    std::string offered;  // the value the question offers first
    Lines report;
  };
  const std::string ONE = " Proportion p<.05 was 1.000000 of         2 trials.";
  const std::string NONE = " Proportion p<.05 was 0.000000 of         2 trials.";
  const Case cases[] = {
      {"5\n4\n3\n2\n\n\n", 0, {LIMIT, LIMIT}, "Press <CR> to keep current value of 0...", {ONE, NONE, ONE}},
      {"5\n2\n2\n\n\n", 0, {LIMIT}, "Press <CR> to keep current value of 0...", {ONE, NONE}},
      {"\n2\n\n\n", 5, {}, "Press <CR> to keep current value of 3...", {ONE, NONE, ONE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptConsole script(c.typed);
    MonteCarloState mc;
    mc.MCNIV = c.kept;
    PValueCounts counts;
    std::vector<double> b = {0.7, -1.2, 3.0};
    monte_carlo(mc, true, true, b, counts, [&](PValueCounts& n) {
      n.PNUM(1, 1) = 1.0;
      n.PNUM(1, 2) = 60.0;
      n.PNUM(1, 3) = 0.0;
      for (int k = 1; k <= 3; ++k) n.PDEN(1, k) = 100.0;
      return RunResult{false, 100};
    });
    EXPECT_EQ(mc.MCNIV, static_cast<int>(c.report.size()));
    const Lines log = script.log_lines();
    ASSERT_GT(log.size(), 2u);
    EXPECT_EQ(log[1], c.offered);
    Lines refused, report;
    for (const std::string& l : log) {
      if (l.starts_with(" The number must")) refused.push_back(l);
      if (l.starts_with(" Proportion")) report.push_back(l);
    }
    EXPECT_EQ(refused, c.refusals);
    EXPECT_EQ(report, c.report);
    // The question comes again after each refusal.
    std::size_t asked = 0;
    for (const std::string& l : log) asked += l.starts_with("Current number of independent variables:") ? 1 : 0;
    EXPECT_EQ(asked, c.refusals.size() + 1);
  }
}

}  // namespace
}  // namespace kebo
