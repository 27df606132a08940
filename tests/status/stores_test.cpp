/*
 * Checks the shared global stores of the status model: what a reset clears, how the derivative
 * array grows, which flags the switch clearing touches, and which matrix cells count as observed
 * pairs. The tests write straight into those globals, so each runs under the fixture that resets
 * them before and after, and none depends on another's leftovers.
 */
#include "status/stores.h"

#include <gtest/gtest.h>

#include "status_testing.h"

namespace kebo {
namespace {

using testing::StatusTest;

using Stores = StatusTest;

TEST_F(Stores, ResetBringsEveryMemberBackToZero) {
  PECKCOM.matrix(3, 4) = 2;
  PECKCOM.SPATIAL = true;
  PECKCOM.HANDLOVF = true;
  PECKWORK.PARAM[5] = 1.5;
  PECKWORK.deriv(3)[7] = 2.0;
  PECKRES.GPB[2] = 0.5;
  LINECOM.NPCOM = 9;
  reset_status_stores();
  EXPECT_EQ(PECKCOM.matrix(3, 4), 0);
  EXPECT_FALSE(PECKCOM.SPATIAL);
  EXPECT_FALSE(PECKCOM.HANDLOVF);
  EXPECT_EQ(PECKWORK.PARAM[5], 0.0);
  EXPECT_EQ(PECKWORK.deriv_planes(), 0u);  // the derivative array is released
  EXPECT_EQ(PECKRES.GPB[2], 0.0);
  EXPECT_EQ(LINECOM.NPCOM, 0);
}

TEST_F(Stores, DerivativeArrayGrowsOnUseAndKeepsItsPlanes) {
  double* d = PECKWORK.deriv(2);
  EXPECT_EQ(PECKWORK.deriv_planes(), 2u);
  d[PeckWork::deriv_cell(4, 5, 2)] = 3.0;
  // Growing may move the storage, so the pointer is taken again before the old value is read
  // through it.
  d = PECKWORK.deriv(5);
  EXPECT_EQ(PECKWORK.deriv_planes(), 5u);
  EXPECT_EQ(d[PeckWork::deriv_cell(4, 5, 2)], 3.0);
  // (i, j, k) lies at (i-1) + (j-1)*100 + (k-1)*10000.
  EXPECT_EQ(PeckWork::deriv_cell(4, 5, 2), 3u + 400u + 10000u);
  PECKWORK.deriv(1);  // asking for fewer planes keeps the room
  EXPECT_EQ(PECKWORK.deriv_planes(), 5u);
}

TEST_F(Stores, ClearingTheModelSwitchesLeavesTheRest) {
  // A fit of model 0 after one of model 8 (or 5) finds those switches clear.
  PeckCom& pc = PECKCOM;
  pc.ASYMFLG = pc.BFIXFLG = pc.INDBFLG = pc.WBFLG = pc.PORDFLG = pc.GSLPFLG = pc.GPBFLG = pc.GPBCFLG = pc.WBGPBFLG =
      true;
  // HANDLOVF stands for the settings that are not model switches and must survive the clearing.
  pc.HANDLOVF = true;
  pc.clear_model_switches();
  EXPECT_FALSE(pc.ASYMFLG || pc.BFIXFLG || pc.INDBFLG || pc.WBFLG || pc.PORDFLG || pc.GSLPFLG || pc.GPBFLG ||
               pc.GPBCFLG || pc.WBGPBFLG);
  EXPECT_TRUE(pc.HANDLOVF);
}

TEST_F(Stores, APairCountsWhenItsCellHoldsAnOutcome) {
  struct Case {
    int code;
    bool pord;
    int cmat;
    bool counted;
  };
  // The comparability cell matters only with PORDFLG on: code 2 with cmat 0 counts when it is off,
  // but not when it is on.
  const Case cases[] = {
      {1, false, 0, true},  {2, false, 0, true},    {3, false, 0, true}, {0, false, 0, false},
      {4, false, 0, false}, {-99, false, 0, false}, {2, true, 0, false}, {2, true, 1, true},
  };
  PECKCOM.NPERS = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " PORDFLG " + std::to_string(c.pord));
    PECKCOM.matrix(1, 2) = c.code;
    PECKCOM.PORDFLG = c.pord;
    PECKCOM.cmat(1, 2) = c.cmat;
    EXPECT_EQ(counted_pair(PECKCOM, 1, 2), c.counted);
  }
  PECKCOM.matrix(1, 1) = 1;
  // The last case left PORDFLG on; with it off and a valid outcome in the cell, only the diagonal
  // rule can refuse the pair.
  PECKCOM.PORDFLG = false;
  EXPECT_FALSE(counted_pair(PECKCOM, 1, 1));  // the diagonal never counts
}

}  // namespace
}  // namespace kebo
