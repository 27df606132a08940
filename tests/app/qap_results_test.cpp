/*
 * Checks the steps between a finished run and its printed results: the opening lines with their
 * optional beep, and the turning of numerator and denominator counts into p-values. A pair without
 * counts gets NEVER_COUNTED, which keeps it apart from a true p-value of 0.
 */
#include "app/qap_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

TEST(QapResults, OpeningEndsTheProgressLineAndBeepsWhenAsked) {
  for (bool beep : {true, false}) {
    SCOPED_TRACE(beep);
    ScriptConsole script;
    con().screen_open("...*");
    results_opening(beep);
    EXPECT_EQ(script.screen_lines(), (Lines{"...*  ", "  ", " Done."}));
    EXPECT_EQ(script.log_lines(), (Lines{"  ", "  "}));  // "Done." is not logged
    EXPECT_EQ(script.console().tones_played(), beep ? 2 : 0);
    if (beep) {
      EXPECT_EQ(script.console().last_alarm().front().hz, 600);
      EXPECT_EQ(script.console().last_alarm().back().hz, 500);
      EXPECT_EQ(script.console().last_alarm().back().ms, 200);
    }
  }
}

TEST(QapResults, PairPValuesMarkPairsNeverCounted) {
  PValueCounts c;
  c.PNUM(1, 1) = 3.0;
  c.PDEN(1, 1) = 12.0;
  c.PNUM(1, 3) = 0.0;
  c.PDEN(1, 3) = 5.0;
  // The 9.0 would show an entry left unwritten. 3/12 gives 0.25 and 0/5 a real 0.0, while pair 2
  // has no counts at all.
  std::vector<double> pvals(3, 9.0);
  pair_pvalues(c, 3, pvals);
  EXPECT_EQ(pvals, (std::vector<double>{0.25, NEVER_COUNTED, 0.0}));
}

TEST(QapResults, DifferencePValuesAreMirroredAndPackedRowByRow) {
  PairCounts pairs;
  pairs.CONFIDN(1, 2) = 1.0;
  pairs.CONFIDD(1, 2) = 4.0;
  pairs.CONFIDN(1, 3) = 3.0;
  pairs.CONFIDD(1, 3) = 4.0;
  // Pair (2,3) never counted.
  std::vector<double> bp(100 * 100, 7.0);
  std::vector<double> packed(9, 0.0);
  int n = 0;
  // bp is stored by columns of 100 rows, so BP(i,j) sits at (i-1) + (j-1)*100. The packed order is
  // (1,2), (1,3), (2,3), hence n = 3.
  difference_pvalues(pairs, 3, bp, packed, n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<double>(packed.begin(), packed.begin() + 3), (std::vector<double>{0.25, 0.75, NEVER_COUNTED}));
  EXPECT_EQ(bp[0], 0.0);                      // BP(1,1)
  EXPECT_EQ(bp[1], 0.25);                     // BP(2,1) mirrored
  EXPECT_EQ(bp[2 + 1 * 100], NEVER_COUNTED);  // BP(3,2)
}

}  // namespace
}  // namespace kebo
