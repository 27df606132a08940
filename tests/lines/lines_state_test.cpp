#include "lines/lines_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lines_testing.h"

namespace kebo {
namespace {

using testing::lines_invariants;
using testing::Network;

TEST(LinesState, FirstCallTiesPersonsWhenOneIsAboveTheOther) {
  struct Case {
    int ik, ki;  // MATRIX(1,2), MATRIX(2,1)
    int tie;
  };
  // By hand: codes 1 and 3 (one above the other) tie; 2 (equal) and missing do not.
  const std::vector<Case> cases = {{1, 3, 1}, {1, -99, 1}, {-99, 3, 1}, {3, 0, 1},
                                   {2, 2, 0}, {2, -99, 0}, {0, 0, 0},   {-99, -99, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ik << "/" << c.ki);
    Network net(2);
    net.M()(1, 2) = c.ik;
    net.M()(2, 1) = c.ki;
    auto S = std::make_unique<LinesState>();
    start_lines(*S, net.M(), 2, net.G());
    EXPECT_EQ(S->YMAT()(1, 2), c.tie);
    EXPECT_EQ(S->YMAT()(2, 1), c.tie);
    EXPECT_EQ(S->RMAT()(1, 2), 0);
    EXPECT_EQ(net.groups(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(lines_invariants(*S, 2, net.groups()));
  }
}

TEST(LinesState, ASmallerNetworkLeavesTheCellsBeyondItAlone) {
  auto S = std::make_unique<LinesState>();
  Network big(8);
  big.above(7, 8);
  start_lines(*S, big.M(), 8, big.G());
  S->RMAT()(6, 7) = 2;
  S->UNCHECK()(3) = true;
  Network small(5);
  start_lines(*S, small.M(), 5, small.G());
  EXPECT_EQ(S->YMAT()(7, 8), 1);
  EXPECT_EQ(S->RMAT()(6, 7), 2);
  EXPECT_FALSE(S->UNCHECK()(3));  // the union marks of the new lines are cleared
  EXPECT_TRUE(lines_invariants(*S, 5, small.groups()));
}

TEST(LinesState, MergesMovePersonsAndSizes) {
  Network net(4);
  net.above(1, 2);
  net.above(3, 4);
  auto S = std::make_unique<LinesState>();
  start_lines(*S, net.M(), 4, net.G());
  merge_lines(*S, 2, 3, 4, net.G());  // line 2 into line 3: ties unchanged
  EXPECT_EQ(S->RMAT()(2, 2), 0);
  EXPECT_EQ(S->GPSIZE()(2), 0);
  EXPECT_EQ(S->GPSIZE()(3), 2);
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 3, 3, 4}));
  EXPECT_EQ(S->YMAT()(1, 3), 0);
  EXPECT_TRUE(lines_invariants(*S, 4, net.groups()));

  join_lines(*S, 4, 1, 4, net.G());  // line 4 into line 1: line 1 takes line 4's tie to 3
  EXPECT_EQ(net.groups(), (std::vector<int>{1, 3, 3, 1}));
  EXPECT_EQ(S->YMAT()(1, 3), 1);
  EXPECT_EQ(S->YMAT()(3, 1), 1);
  EXPECT_EQ(S->YMAT()(1, 2), 1);  // line 1's own tie stays
  EXPECT_EQ(S->GPSIZE()(1), 2);
  EXPECT_TRUE(lines_invariants(*S, 4, net.groups()));
}

TEST(LinesState, ComparabilitySpreadsTheImageMatrixToPersons) {
  Network one(1);
  auto S = std::make_unique<LinesState>();
  start_lines(*S, one.M(), 1, one.G());
  comparability(*S, 1, one.G(), one.C());
  EXPECT_EQ(one.C()(1, 1), 1);

  Network net(3);
  net.above(1, 3);
  start_lines(*S, net.M(), 3, net.G());
  merge_lines(*S, 2, 1, 3, net.G());  // persons 1 and 2 in line 1, tied to line 3
  comparability(*S, 3, net.G(), net.C());
  // By hand: person 2 is in line 1, which is tied to line 3; persons 1 and 2 share a line.
  const int expected[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  for (int i = 1; i <= 3; ++i) {
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(net.C()(i, k), expected[i - 1][k - 1]) << i << "," << k;
  }
  Network apart(3);
  apart.above(2, 3);
  start_lines(*S, apart.M(), 3, apart.G());
  comparability(*S, 3, apart.G(), apart.C());
  EXPECT_EQ(apart.C()(1, 2), 0);
  EXPECT_EQ(apart.C()(2, 3), 1);
  EXPECT_EQ(apart.C()(3, 2), 1);
  EXPECT_EQ(apart.C()(1, 1), 1);
}

}  // namespace
}  // namespace kebo
