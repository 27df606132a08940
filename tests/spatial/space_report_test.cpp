// The spatial model's results report: results too wide for their fields
// keep their values in sight, and those that fit print as before.
#include "spatial/space_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "options.h"
#include "platform/console.h"
#include "spatial/space_likelihood.h"
#include "spatial/space_params.h"
#include "status/stores.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The first line that starts with `start`, or "" when none does.
std::string starting(const Lines& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return l;
  return "";
}

TEST(SpaceReport, WideResultsAndPersonNumbersAtOneHundredPersons) {
  // 100 persons, horizontal positions only in one dimension, dichotomous
  // data with the diagonal left out; the first 11 rows are missing. A tie
  // where i + j is odd.
  reset_all_options();
  PECKOPTS.USEIDNUM = false;
  PECKOPTS.PRTPRED = true;
  PeckCom& pc = PECKCOM;
  pc.reset();
  const int N = 100;
  pc.NPERS = N;
  pc.NDIM = 1;
  pc.ASYMFLG = true;
  pc.GSLPFLG = true;
  pc.BFIXFLG = true;
  pc.PMISS = -99.0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) pc.matrix(i, j) = i == j ? 0 : i <= 11 ? -99 : (i + j) % 2;
  SpaceParams prm;
  for (int i = 1; i <= N; ++i) {
    prm.alpha(i) = 0.25;
    prm.b(i, 1) = 0.01 * i;
  }
  prm.alpha(1) = 2410.1234;   // too wide for F8.4
  prm.alpha(2) = -2410.1234;  // and with a sign
  prm.alpha(3) = 0.5;         // fits
  prm.P = 12345.6;            // the power, alone in its line
  std::vector<double> param(static_cast<std::size_t>(space_layout(pc).NFREE));
  PARAMFOLD2(prm, param.data());
  std::vector<int> ego(N);
  for (int i = 0; i < N; ++i) ego[static_cast<std::size_t>(i)] = i + 1;

  ScriptConsole script;
  SpaceWork W;
  double pfix = 0.0, misspct = 0.0;
  space_report({param.data(), 1, ego.data(), nullptr}, W, pfix, misspct);
  const Lines log = script.log_lines();

  // 11 rows of 99 missing cells (by hand): 1089, which I3 cannot hold;
  // 100 * 1089 / 9900 = 11.0.
  EXPECT_TRUE(has(log, " There were 1089 missing observations."));
  EXPECT_TRUE(has(log, " which is 11.0% of total."));
  // Alphas in F8.4: 2410.1234 to the three (two with a sign) significant
  // digits that the eight columns hold (by hand); the others as before.
  EXPECT_TRUE(has(log, "    1:  .241E+04"));
  EXPECT_TRUE(has(log, "    2:  -.24E+04"));
  EXPECT_TRUE(has(log, "    3:    0.5000"));
  EXPECT_TRUE(has(log, "  100:    0.2500"));
  // The power keeps its decimals in a field widened by two columns.
  EXPECT_TRUE(has(log, " Association Parameter:  12345.6000"));
  // Person numbers of 100 in the probability table print in full (the
  // fields of 1 and 2 as before).
  EXPECT_FALSE(starting(log, "    1     2    ").empty());
  EXPECT_FALSE(starting(log, "   100    99    ").empty());
  EXPECT_FALSE(starting(log, "   99    100    ").empty());
  // R: T = 4450 ties, U = 4361 others over rows 12..100;
  // T*log(T/(T+U)) + U*log(U/(T+U)) = -6106.87031, eleven columns for F10.5.
  EXPECT_TRUE(has(log, " Likelihood of Null Model: -6106.87031"));
  for (const std::string& l : log) EXPECT_EQ(l.find("**"), std::string::npos) << l;
  pc.reset();
  reset_all_options();
}

}  // namespace
}  // namespace kebo::testing
