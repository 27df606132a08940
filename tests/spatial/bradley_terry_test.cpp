// Which Bradley-Terry statuses can be estimated against the reference person
// (the persons linked with it by chains of wins both ways) and the degrees of
// freedom that go with them, on small groups worked by hand.
#include "spatial/bradley_terry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "spatial/bradley_terry_dialogue.h"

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
  EXPECT_TRUE(s.SD_DEFINED);
  EXPECT_DOUBLE_EQ(s.SD, 0.4);
  EXPECT_DOUBLE_EQ(s.B[2], 0.8);
  EXPECT_DOUBLE_EQ(s.B[3], 0.0);
}

// The reference is the last person when it has a comparison (a record with a
// positive value, won or lost), otherwise the last person who has one.
TEST(BradleyTerry, TheReferenceIsTheLastPersonWithAComparison) {
  struct Case {
    const char* name;
    int N;
    std::vector<std::array<int, 3>> recs;
    int reference;
  };
  const std::vector<Case> cases = {
      {"the last has comparisons", 3, {{1, 2, 2}, {2, 1, 1}, {2, 3, 1}, {3, 2, 4}}, 3},
      {"the last only lost", 3, {{1, 2, 2}, {2, 1, 1}, {1, 3, 1}, {3, 1, 0}}, 3},
      {"the last has none", 4, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {1, 4, 0}, {4, 1, 0}, {3, 4, 0}}, 3},
      {"the last two have none", 4, {{1, 2, 1}, {2, 1, 1}, {2, 3, 0}, {3, 4, 0}, {4, 2, 0}}, 2},
      {"no one has any", 3, {{1, 2, 0}, {2, 3, 0}, {3, 1, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bt_reference(design(c.N, c.recs)), c.reference);
  }
}

TEST(BradleyTerry, StatusesAgainstTheLastPersonWithAComparison) {
  // Persons 1, 2 and 3 won and lost among themselves; person 4 has none:
  // person 3 is the reference, person 4 not estimable. SD by hand over 0.5,
  // -0.25 and 0: mean 1/12, squares of the deviations 0.173611 + 0.111111 +
  // 0.006944, over 3: 0.0972222, sd 0.311805. DF: 5 rows with a positive
  // value less 2 contrasts.
  const BtDesign d =
      design(4, {{1, 2, 2}, {2, 1, 1}, {1, 3, 1}, {3, 1, 1}, {2, 3, 1}, {3, 2, 0}, {1, 4, 0}, {4, 2, 0}});
  const std::vector<double> coef = {0.5, -0.25, 99.0};  // the reference's entry is not read
  BtSummary s;
  bt_summary(d, coef.data(), MISS, s);
  EXPECT_EQ(s.REFERENCE, 3);
  EXPECT_FALSE(s.REFERENCE_ALONE);
  EXPECT_EQ(s.ESTIMATED, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(s.B, (std::vector<double>{0.5, -0.25, 0.0, MISS}));
  EXPECT_TRUE(s.SD_DEFINED);
  EXPECT_NEAR(s.SD, 0.311805, 1e-6);
  EXPECT_EQ(s.DF, 3);

  // Nothing estimated beside the reference (a strict order): no deviation.
  const BtDesign order = design(3, {{1, 2, 1}, {1, 3, 2}, {3, 2, 1}, {2, 1, 0}});
  const std::vector<double> half = {0.5, 0.5};
  bt_summary(order, half.data(), MISS, s);
  EXPECT_TRUE(s.REFERENCE_ALONE);
  EXPECT_FALSE(s.SD_DEFINED);
}

// A person without any comparison adds nothing to the fit: on generated
// groups (3 to 8 persons, wins 0 to 3 each way, some pairs never compared)
// whose last person has no comparison, the statuses, -2LL and degrees of
// freedom are those of the same group without that person, whose reference
// is the same person; the last person is not estimable.
TEST(BradleyTerry, APersonWithoutComparisonsChangesNoStatus) {
  reset_all_options();
  DATAOPTS.reset();
  unsigned state = 2024;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  int moved = 0;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    const int N = 3 + static_cast<int>(next(6));
    std::vector<std::array<int, 3>> with, without;
    for (int e = 1; e <= N; ++e) {
      for (int a = 1; a <= N; ++a) {
        if (a == e) continue;
        const int wins = (e == N || a == N || next(4) == 0) ? 0 : static_cast<int>(next(4));
        with.push_back({e, a, wins});
        if (e < N && a < N) without.push_back({e, a, wins});
      }
    }
    const BtDesign full = design(N, with);
    const BtDesign part = design(N - 1, without);
    if (bt_reference(full) == 0 || N - 1 < 2) continue;
    ScriptConsole quiet;
    BtSummary s_full, s_part;
    const bool fitted = DOBT(full, 1, false, s_full);
    const double ll_full = GLMOPTS.LOGLIK;
    ASSERT_EQ(DOBT(part, 1, false, s_part), fitted);
    if (!fitted) continue;
    ++moved;
    EXPECT_EQ(s_full.REFERENCE, s_part.REFERENCE);
    EXPECT_EQ(s_full.REFERENCE_ALONE, s_part.REFERENCE_ALONE);
    EXPECT_EQ(s_full.DF, s_part.DF);
    EXPECT_NEAR(ll_full, GLMOPTS.LOGLIK, 1e-9 * (1.0 + std::fabs(ll_full)));
    EXPECT_EQ(s_full.SD_DEFINED, s_part.SD_DEFINED);
    EXPECT_NEAR(s_full.SD, s_part.SD, 1e-7);
    EXPECT_FALSE(s_full.ESTIMATED[static_cast<std::size_t>(N - 1)]);
    for (int k = 1; k < N; ++k) {
      const auto at = static_cast<std::size_t>(k - 1);
      EXPECT_EQ(s_full.ESTIMATED[at], s_part.ESTIMATED[at]) << k;
      if (s_full.ESTIMATED[at]) {
        EXPECT_NEAR(s_full.B[at], s_part.B[at], 1e-7) << k;
      }
    }
    // The line that says which person is the reference.
    EXPECT_NE(quiet.log_text().find(" Person " + std::to_string(N) + " has no comparison with anyone"),
              std::string::npos);
  }
  EXPECT_GE(moved, 30);
}

TEST(BradleyTerry, AGroupOfOnePersonHasNoRows) {
  const BtDesign d = design(1, {{1, 1, 3}});
  EXPECT_EQ(d.N, 1);
  EXPECT_EQ(d.NROW, 0);
}

}  // namespace
}  // namespace kebo
