// Which Bradley-Terry statuses can be estimated against the reference person
// (the persons linked with it by chains of wins both ways) and the degrees of
// freedom that go with them, on small groups worked by hand.
#include "spatial/bradley_terry.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kebo {
namespace {

constexpr double MISS = -99.0;

// The design of a group of N persons from records (ego, alter, wins); positions are case numbers.
BtDesign design(int N, const std::vector<std::array<int, 3>>& recs) {
  BtDesign d;
  SETBTMAT(
      1, static_cast<int>(recs.size()), N, [&](int r) { return recs[static_cast<std::size_t>(r - 1)][0]; },
      [&](int r) { return recs[static_cast<std::size_t>(r - 1)][1]; },
      [&](int r) { return static_cast<double>(recs[static_cast<std::size_t>(r - 1)][2]); }, MISS, d);
  return d;
}

TEST(BradleyTerry, StatusesOnlyForPersonsLinkedWithTheReference) {
  struct Case {
    const char* name;
    int N;
    std::vector<std::array<int, 3>> recs;
    std::vector<int> sets;         // bt_linked_sets
    std::vector<bool> estimated;   // persons 1..N-1
    bool alone;
    int df;
  };
  const std::vector<Case> cases = {
      // Every pair won both ways, one record at 0: 5 rows with a positive value less 2 contrasts
      // (R's df.residual: glm counts rows of positive weight less the rank).
      {"connected", 3, {{1, 2, 2}, {2, 1, 1}, {2, 3, 1}, {3, 2, 4}, {1, 3, 1}, {3, 1, 0}}, {1, 1, 1},
       {true, true}, false, 3},
      // 1 beat 2 and 3, 3 beat 2: a strict order, each person its own set.
      {"a strict order", 3, {{1, 2, 1}, {1, 3, 2}, {3, 2, 1}, {2, 1, 0}}, {1, 2, 3}, {false, false}, true, 0},
      // Pairs 1-2 and 3-4 won both ways and never met across: 1 and 2 are finite against each
      // other but undetermined against 4. Rows: 4 inside the sets, less 1 + 1 contrasts.
      {"two pairs that never met", 4, {{1, 2, 1}, {2, 1, 3}, {3, 4, 2}, {4, 3, 1}}, {1, 1, 2, 2},
       {false, false, true}, false, 2},
      // A cycle 1 > 2 > 3 > 1 and person 4 beaten by all: the reference alone; 3 rows less 2.
      {"a cycle over the reference", 4, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {1, 4, 2}, {2, 4, 1}, {3, 4, 1}},
       {1, 1, 1, 2}, {false, false, false}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BtDesign d = design(c.N, c.recs);
    std::vector<int> sets;
    bt_linked_sets(d, sets);
    EXPECT_EQ(sets, c.sets);
    std::vector<double> coef(static_cast<std::size_t>(c.N - 1), 0.5);
    BtSummary s;
    bt_summary(d, coef.data(), MISS, s);
    for (int k = 1; k < c.N; ++k) {
      EXPECT_EQ(s.ESTIMATED[static_cast<std::size_t>(k - 1)], c.estimated[static_cast<std::size_t>(k - 1)]) << k;
      if (!c.estimated[static_cast<std::size_t>(k - 1)]) {
        EXPECT_EQ(s.B[static_cast<std::size_t>(k - 1)], MISS);
      }
    }
    EXPECT_EQ(s.REFERENCE_ALONE, c.alone);
    EXPECT_EQ(s.DF, c.df);
  }
}

TEST(BradleyTerry, TheStandardDeviationLeavesOutWhatIsNotEstimable) {
  // Two pairs that never met: only person 3's status (0.8) and the reference's 0 count: sd 0.4.
  const BtDesign d = design(4, {{1, 2, 1}, {2, 1, 3}, {3, 4, 2}, {4, 3, 1}});
  const std::vector<double> coef = {5.0, MISS, 0.8};
  BtSummary s;
  bt_summary(d, coef.data(), MISS, s);
  EXPECT_DOUBLE_EQ(s.SD, 0.4);
  EXPECT_DOUBLE_EQ(s.B[2], 0.8);
  EXPECT_DOUBLE_EQ(s.B[3], 0.0);
}

TEST(BradleyTerry, AGroupOfOnePersonHasNoRows) {
  const BtDesign d = design(1, {{1, 1, 3}});
  EXPECT_EQ(d.N, 1);
  EXPECT_EQ(d.NROW, 0);
}

}  // namespace
}  // namespace kebo
