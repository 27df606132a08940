/*
 * Checks the trace that DOPS logs for one set of permuted coefficients: with all variables, with
 * one eliminated, and with the trace off.
 */
#include "qap/dops.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

TEST(Dops, TraceLinesWithAndWithoutEliminatedVariables) {
  PValueCounts counts;
  PairCounts pairs;
  VarFlags none{};
  {
    ScriptConsole sc;
    const std::vector<double> b = {0.5, -0.5, 1.0}, bperm = {0.51, 0.7, -99.0};
    DOPS(b.data(), bperm.data(), counts, 3, true, false, none, 0, none, 1, false, -99.0, false, pairs);
    // 0.51 lies beyond the observed 0.5 on the same side and is counted; 0.7 lies on the other
    // side of zero from -0.5 and is not. The third coefficient, the constant, gets no line.
    EXPECT_EQ(sc.log_lines(),
              (Lines{" Coefficients: (last IV=const); p-numerator", " ", " IV#  1 coefficient=   0.51000 p-num=     1.",
                     " IV#  2 coefficient=   0.70000 p-num=     0."}));
    EXPECT_TRUE(sc.screen_text().empty());
  }
  {
    ScriptConsole sc;
    VarFlags ivdo{}, ivflag{};
    // Variables 2 and 5 are chosen and 2 alone is flagged, so the one line carries number 2, not
    // the position 1.
    ivdo[2] = ivdo[5] = true;
    ivflag[2] = true;
    const std::vector<double> b = {0.5, -0.5}, bperm = {-0.25};
    DOPS(b.data(), bperm.data(), counts, 2, true, true, ivflag, 5, ivdo, 1, false, -99.0, false, pairs);
    EXPECT_EQ(sc.log_lines(),
              (Lines{" Coefficients: (last IV=const); p-numerator", " ", " IV#  2 coefficient=  -0.25000 p-num="}));
  }
  {
    ScriptConsole sc;
    const std::vector<double> b = {0.5}, bperm = {0.7};
    DOPS(b.data(), bperm.data(), counts, 1, false, false, none, 0, none, 1, false, -99.0, false, pairs);
    EXPECT_TRUE(sc.log_text().empty());
  }
}

}  // namespace
}  // namespace kebo
