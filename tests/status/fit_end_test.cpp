// What the end of a status-model fit says of its estimates: the gradient's
// largest entry, statuses that the data let run off (a set of persons that
// won, or lost, every comparison with the rest), and b parameters whose pairs
// are all equal or none.
#include "status/fit_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "status/peck_fit.h"
#include "status/stores.h"
#include "status_testing.h"

namespace kebo::testing {
namespace {

class FitEndTest : public StatusTest {};

// Independent of fit_end's search: whether some set S of persons (not empty,
// not all) has a counted pair across it and wins every such pair, tried over
// every subset. `keep` selects the pairs that share a kind of status.
template <class Keep>
bool some_set_wins_all(int n, Keep keep) {
  const PeckCom& pc = PECKCOM;
  for (unsigned s = 1; s + 1 < (1u << n); ++s) {
    auto in = [s](int i) { return ((s >> (i - 1)) & 1u) != 0; };
    bool crossing = false, all_won = true;
    for (int i = 1; i <= n && all_won; ++i)
      for (int j = 1; j <= n; ++j) {
        if (!counted_pair(pc, i, j) || !keep(i, j) || in(i) == in(j)) continue;
        crossing = true;
        // The member of S must be above: code 1 with S's member as row, code 3 as column.
        const int code = pc.matrix(i, j);
        const bool won = in(i) ? code == 1 : code == 3;
        if (!won) {
          all_won = false;
          break;
        }
      }
    if (crossing && all_won) return true;
  }
  return false;
}

TEST_F(FitEndTest, RunOffStatusesAgreeWithATrialOfEverySet) {
  // Random networks of 3 to 9 persons in two or three groups, sparse to
  // dense, with few or many equal pairs, under models 0, 5 (a partial order)
  // and 4 (within and across groups apart); half of them have one person who
  // won (or lost) every comparison planted.
  std::mt19937 gen(41);
  std::uniform_real_distribution<double> u;
  int run_off = 0, finite = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const int n = 3 + trial % 7;
    const double missing = (trial / 7) % 3 == 0 ? 0.0 : ((trial / 7) % 3 == 1 ? 0.3 : 0.7);
    const double equal = trial % 5 == 0 ? 0.05 : 0.3;
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(n),
                                       std::vector<int>(static_cast<std::size_t>(n), MISS));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        if (i == j || u(gen) < missing) continue;
        const double x = u(gen);
        rows[i][j] = x < equal ? 2 : (x < (1 + equal) / 2 ? 1 : 3);
      }
    if (trial % 2 == 1) {
      const int p = static_cast<int>(u(gen) * n);
      const bool wins = u(gen) < 0.5;
      for (int j = 0; j < n; ++j) {
        if (j == p) continue;
        if (rows[p][j] != MISS) rows[p][j] = wins ? 1 : 3;
        if (rows[j][p] != MISS) rows[j][p] = wins ? 3 : 1;
      }
    }
    load_network(rows);
    std::vector<int> groups(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) groups[i] = 1 + (i * (2 + trial % 2)) / n;
    set_groups(groups);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) PECKCOM.cmat(i, j) = u(gen) < 0.2 ? 0 : 1;
    const int model = trial % 3 == 0 ? 0 : (trial % 3 == 1 ? 5 : 4);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", model " + std::to_string(model));
    set_model(model);
    const int nfree = first_pack();
    const std::vector<double> zero(static_cast<std::size_t>(nfree), 0.0);
    const FitEnd e = fit_end(zero.data(), nfree);
    bool want = false;
    if (model == 4) {
      want = some_set_wins_all(n, [](int i, int j) { return PECKCOM.group(i) == PECKCOM.group(j); }) ||
             some_set_wins_all(n, [](int i, int j) { return PECKCOM.group(i) != PECKCOM.group(j); });
    } else {
      want = some_set_wins_all(n, [](int, int) { return true; });
    }
    EXPECT_EQ(e.STATUSES_RUN_OFF, want);
    (want ? run_off : finite) += 1;
  }
  // The family holds both kinds in numbers.
  EXPECT_GT(run_off, 100);
  EXPECT_GT(finite, 100);
}

TEST_F(FitEndTest, NamedCases) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> rows;
    int model;
    bool statuses, no_equal, all_equal;
  };
  const Case cases[] = {
      // Person 1 is above 2 and equal to 3, who is equal to 2: ties hold every status.
      {"a tie binds the winner", {{MISS, 1, 2}, {3, MISS, 2}, {2, 2, MISS}}, 0, false, false, false},
      // Person 1 won both its comparisons (as row and as column).
      {"one person won every comparison", {{MISS, 1, MISS}, {3, MISS, 2}, {MISS, 2, MISS}}, 0, true, false, false},
      // Person 3 lost every comparison; no pair is equal either.
      {"one person lost, none equal", {{MISS, 1, 1}, {3, MISS, 1}, {3, 3, MISS}}, 0, true, true, false},
      // Persons 1 and 2 won every comparison with 3 and 4, and drew among themselves.
      {"a pair won against the rest",
       {{MISS, 2, 1, 1}, {2, MISS, 1, MISS}, {3, 3, MISS, 2}, {3, MISS, 2, MISS}},
       0,
       true,
       false,
       false},
      // A cycle, no pair equal: 1 above 2, 2 above 3, 3 above 1.
      {"a cycle", {{MISS, 1, 3}, {3, MISS, 1}, {1, 3, MISS}}, 0, false, true, false},
      {"every pair equal", {{MISS, 2, 2}, {2, MISS, 2}, {2, 2, MISS}}, 0, false, false, true},
      // Model 3 holds b: no b line, whatever the pairs.
      {"model 3's fixed b", {{MISS, 2, 2}, {2, MISS, 2}, {2, 2, MISS}}, 3, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_status_stores();
    load_network(c.rows);
    set_model(c.model);
    const int nfree = first_pack();
    const std::vector<double> zero(static_cast<std::size_t>(nfree), 0.0);
    const FitEnd e = fit_end(zero.data(), nfree);
    EXPECT_EQ(e.STATUSES_RUN_OFF, c.statuses);
    EXPECT_EQ(e.B_NO_EQUAL, c.no_equal);
    EXPECT_EQ(e.B_ALL_EQUAL, c.all_equal);
  }
}

TEST_F(FitEndTest, GroupBParametersAreTestedEachOnItsPairs) {
  // Model 7: the b of the row person's group. Group 1 (persons 1, 2) has an
  // equal pair as rows; group 2 (persons 3, 4) none as rows: its b runs off.
  load_network({{MISS, 2, 1, 3}, {2, MISS, 3, 1}, {3, 1, MISS, 1}, {1, 3, 3, MISS}});
  set_groups({1, 1, 2, 2});
  set_model(7);
  const int nfree = first_pack();
  const std::vector<double> zero(static_cast<std::size_t>(nfree), 0.0);
  EXPECT_TRUE(fit_end(zero.data(), nfree).B_NO_EQUAL);
  // Model 0 on the same pairs: the one b has equal pairs and others.
  set_model(0);
  const int n0 = first_pack();
  EXPECT_FALSE(fit_end(zero.data(), n0).B_NO_EQUAL);
  EXPECT_FALSE(fit_end(zero.data(), n0).B_ALL_EQUAL);
}

TEST_F(FitEndTest, TheGradientsLargestEntry) {
  // Four counted pairs (one missing of each way): the limit is 2e-3 * sqrt(4) = 4e-3.
  load_network({{MISS, 1, MISS}, {3, MISS, 2}, {MISS, 2, MISS}});
  set_model(0);
  const double limit = 4e-3;
  struct Case {
    std::vector<double> grad;
    double largest;
    bool far;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {{{1e-6, -2e-5, 0.0}, 2e-5, false},
                        {{0.0, -limit, 0.0}, limit, false},
                        {{0.0, 0.0, 1.01 * limit}, 1.01 * limit, true},
                        {{0.0, 0.0, -0.3}, 0.3, true},
                        {{0.5, nan, 0.0}, nan, true}};
  for (const Case& c : cases) {
    const FitEnd e = fit_end(c.grad.data(), 3);
    EXPECT_EQ(e.GRADLIMIT, limit);
    if (std::isnan(c.largest))
      EXPECT_TRUE(std::isnan(e.GRADMAX));
    else
      EXPECT_EQ(e.GRADMAX, c.largest);
    EXPECT_EQ(e.GRADIENT_FAR, c.far);
  }
}

}  // namespace
}  // namespace kebo::testing
