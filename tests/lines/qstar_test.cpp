#include "lines/qstar.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "lines/relations.h"
#include "lines_testing.h"

namespace kebo {
namespace {

using testing::lines_with_ties;
using testing::Network;

double doq(Network& net, int a, int b) {
  double q = -1.0;
  DOQ(net.R(), net.N, a, b, q, net.G(), net.M());
  return q;
}

TEST(QStar, QDistanceHandExamples) {
  struct Case {
    const char* name;
    int m12, m21;
    double q;  // by hand
  };
  const std::vector<Case> cases = {
      {"both cells", 1, 3, 3.0},  // (3 + 3) / 2
      {"one cell", 1, 0, 3.0},    // 3 / 1
      {"missing code counts", -99, 0, 3.0},
      {"no cell", 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Network net(2);
    net.scores({5, 2});
    net.M()(1, 2) = c.m12;
    net.M()(2, 1) = c.m21;
    net.group = {1, 2};
    net.group.resize(LINES_MAX);
    EXPECT_EQ(doq(net, 1, 2), c.q);
    EXPECT_EQ(doq(net, 2, 1), c.q);
  }
  // Persons 1 and 2 in line 1, person 3 in line 3; scores 1, 4, 0. Cells (1,3)
  // and (3,1) differ by 1; (2,3) by 4; (3,2) is 0: (1 + 1 + 4) / 3 = 2.
  Network net(3);
  net.scores({1, 4, 0});
  net.M()(3, 2) = 0;
  net.group = {1, 1, 3};
  net.group.resize(LINES_MAX);
  EXPECT_EQ(doq(net, 1, 3), 2.0);
}

TEST(QStar, DistanceTableEqualsDoq) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> code(-1, 3);
  std::uniform_int_distribution<int> score(-9, 9);
  for (int trial = 0; trial < 40; ++trial) {
    const int N = 2 + trial % 12;
    Network net(N);
    std::uniform_int_distribution<int> line(1, N);
    for (int p = 1; p <= N; ++p) {
      net.rawscr[static_cast<std::size_t>(p - 1)] = score(gen);
      net.G()(p) = line(gen);
      for (int q = 1; q <= N; ++q) net.M()(p, q) = p == q ? 0 : (code(gen) < 0 ? -99 : code(gen));
    }
    QDistances table(net.R(), N, net.G(), net.M());
    for (int a = 1; a <= N; ++a) {
      for (int b = 1; b <= N; ++b) EXPECT_EQ(table(a, b), doq(net, a, b)) << trial << ": " << a << "," << b;
    }
  }
}

// Four lines (persons): 1-2, 2-3, 2-4 tied; every other pair observed as equal.
// Scores 1, 0, 4, 6.
struct Star {
  Network net{4};
  std::unique_ptr<LinesState> S = lines_with_ties(4, {{1, 2}, {2, 3}, {2, 4}});
  Star() {
    net.above(2, 1);
    net.above(2, 3);
    net.above(2, 4);
    net.scores({1, 0, 4, 6});
    for (int p = 1; p <= 4; ++p) net.G()(p) = p;
    bool found = false;
    SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 4, false);
  }
};

TEST(QStar, InclusionCostsSumTheDistancesToTheMissingTies) {
  Star s;
  double qmin = 0.0;
  std::vector<QListed> listed = qstar_pass(*s.S, s.net.R(), s.net.M(), s.net.G(), 4, false, 0, qmin);
  // By hand: 1 in 2 misses 3 and 4: |1-4| + |1-6| = 8; 3 in 2 misses 1 and 4:
  // |4-1| + |4-6| = 5; 4 in 2 misses 1 and 3: 5 + 2 = 7.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].kind, QListed::Kind::Included);
  EXPECT_EQ(listed[0].a, 1);
  EXPECT_EQ(listed[0].b, 2);
  EXPECT_EQ(listed[0].q, 8.0);
  EXPECT_EQ(listed[1].a, 3);
  EXPECT_EQ(listed[1].q, 5.0);
  EXPECT_EQ(listed[2].a, 4);
  EXPECT_EQ(listed[2].q, 7.0);
  EXPECT_EQ(s.S->QMAT()(2, 1), 8.0);
  EXPECT_EQ(s.S->QMAT()(2, 4), 7.0);
  EXPECT_EQ(qmin, 5.0);
  EXPECT_FALSE(s.S->COLME()(1));
}

TEST(QStar, NoRelatedPairLeavesTheCostsAlone) {
  Network net(3);
  for (int p = 1; p <= 3; ++p) net.G()(p) = p;
  auto S = lines_with_ties(3, {});
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 3, false);
  S->QMAT()(1, 2) = 42.0;
  double qmin = 0.0;
  EXPECT_TRUE(qstar_pass(*S, net.R(), net.M(), net.G(), 3, false, 0, qmin).empty());
  EXPECT_EQ(qmin, QMIN_START);
  EXPECT_EQ(S->QMAT()(1, 2), 42.0);

  // One equivalent pair (lines 1 and 2, tied to each other and to 3) among others: QMIN 0.
  auto T = lines_with_ties(3, {{1, 2}, {1, 3}, {2, 3}});
  T->YMAT()(1, 3) = 1;
  SETUPR(T->YMAT(), T->RMAT(), found, T->NUMINC(), 3, false);
  net.scores({9, 0, 5});
  EXPECT_EQ(qstar_pass(*T, net.R(), net.M(), net.G(), 3, false, 0, qmin).size(), 3u);
  EXPECT_EQ(qmin, 0.0);
}

TEST(QStar, UndersizedLinesAndTheirPartners) {
  Star s;
  double qmin = 0.0;
  // MINSIZE 2: every one-person line is undersized; its partner is the last
  // line related to it by inclusion other than itself.
  qstar_pass(*s.S, s.net.R(), s.net.M(), s.net.G(), 4, true, 2, qmin);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(s.S->COLME()(i)) << i;
  EXPECT_EQ(s.S->BEST2COL()(1), 2);
  EXPECT_EQ(s.S->BEST2COL()(2), 4);  // 1, 3 and 4 are included in 2
  EXPECT_EQ(s.S->BEST2COL()(3), 2);
  qstar_pass(*s.S, s.net.R(), s.net.M(), s.net.G(), 4, true, 1, qmin);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(s.S->COLME()(i)) << i;

  // Line 5 related only to lines 2 and 3 (both lower): partner 3, never itself;
  // related to lines 3 and 7: partner 7.
  Network net(7);
  for (int p = 1; p <= 7; ++p) net.G()(p) = p;
  auto S = lines_with_ties(7, {});
  S->RMAT()(2, 5) = 2;
  S->RMAT()(5, 3) = 1;
  qstar_pass(*S, net.R(), net.M(), net.G(), 7, true, 2, qmin);
  EXPECT_EQ(S->BEST2COL()(5), 3);
  EXPECT_EQ(S->BEST2COL()(1), 0);  // no relation: no partner
  S->RMAT()(2, 5) = 0;
  S->RMAT()(5, 3) = 0;
  S->RMAT()(3, 5) = 2;
  S->RMAT()(5, 7) = 2;
  qstar_pass(*S, net.R(), net.M(), net.G(), 7, true, 2, qmin);
  EXPECT_EQ(S->BEST2COL()(5), 7);
}

TEST(QStar, ForcedPricesOfThreeLines) {
  // Lines 1 and 2 each tied to line 3 only; scores 0, 3, 1; every pair observed.
  Network net(3);
  net.above(1, 3);
  net.above(3, 2);
  net.scores({0, 3, 1});
  for (int p = 1; p <= 3; ++p) net.G()(p) = p;
  auto S = lines_with_ties(3, {{1, 3}, {2, 3}});
  double qmin = 0.0;
  // By hand, with DOQ(1,2) = 3: (1,2) costs DOQ(2,1) for l = 1 plus DOQ(1,2)
  // for l = 2, 6; (1,3) costs DOQ(1,2) for l = 2, 3; (2,3) DOQ(2,1) for l = 1, 3.
  std::vector<PricedPair> pairs = forced_prices(*S, net.R(), net.M(), net.G(), 3, false, false, qmin);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].q, 6.0);
  EXPECT_EQ(pairs[1].q, 3.0);
  EXPECT_EQ(pairs[2].q, 3.0);
  EXPECT_EQ(S->QMAT()(2, 1), 6.0);
  EXPECT_EQ(qmin, 3.0);

  // Marked lines take the candidate of least Q*, the first on ties.
  S->COLME()(3) = true;
  S->COLME()(1) = true;
  forced_prices(*S, net.R(), net.M(), net.G(), 3, false, true, qmin);
  EXPECT_EQ(S->BEST2COL()(3), 1);
  EXPECT_EQ(S->BEST2COL()(1), 3);

  // A union line takes part only with IGNUNION.
  S->COLME()(3) = false;
  S->COLME()(1) = false;
  S->UNCHECK()(3) = true;
  pairs = forced_prices(*S, net.R(), net.M(), net.G(), 3, false, false, qmin);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].k, 2);
  EXPECT_EQ(qmin, 6.0);
  EXPECT_EQ(forced_prices(*S, net.R(), net.M(), net.G(), 3, true, false, qmin).size(), 3u);
}

}  // namespace
}  // namespace kebo
