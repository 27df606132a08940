/*
 * Checks the rows DFUNC2 builds for the standard errors' side of a fit: outcome probabilities and
 * their derivatives by each free parameter. Every counted ordered pair gives two rows, for its
 * first and second outcome, and the third outcome goes to separate arrays when ThirdRows is
 * passed. One test compares with values worked by hand, one with difference quotients of
 * probabilities from fresh odds, and one has no counted pair. The network, groups and model must
 * be set before DFUNC2 or pairs() is called, since both work from shared state.
 */
#include "status/prob_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "matrix/view.h"
#include "status_testing.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::first_pack;
using testing::load_network;
using testing::load_six_persons;
using testing::MISS;
using testing::near;
using testing::set_groups;
using testing::set_model;
using testing::StatusTest;
using testing::test_vector;

// Six persons have at most 30 ordered pairs, hence 60 rows, which fit in 80.
constexpr int LD = 80;
constexpr int NCOLD = 20;

class ProbRows : public StatusTest {
 protected:
  PairOdds odds;
  std::vector<double> deriv = std::vector<double>(LD * NCOLD, -7.0);
  std::vector<double> prob = std::vector<double>(LD, -7.0);
  int nobs = -1;

  // Row and column count from 1, and columns lie LD apart, as DFUNC2 stores them.
  double d(int r, int k) { return deriv[static_cast<std::size_t>((r - 1) + (k - 1) * LD)]; }

  // The counted pairs in row order.
  static std::vector<std::pair<int, int>> pairs() {
    std::vector<std::pair<int, int>> out;
    // Person i runs slowest, so the p-th pair here owns rows 2p-1 and 2p of DFUNC2.
    for (int i = 1; i <= PECKCOM.NPERS; ++i) {
      for (int j = 1; j <= PECKCOM.NPERS; ++j) {
        if (counted_pair(PECKCOM, i, j)) out.emplace_back(i, j);
      }
    }
    return out;
  }

  // The three outcome probabilities of pair (i, j) at v, from fresh odds.
  static std::vector<double> outcome(std::vector<double> v, int i, int j) {
    PairOdds o;
    // INFUNK is shared and may be left over from an earlier call, so it is set before the odds are
    // computed.
    PECKCOM.INFUNK = false;
    DOANCNS(v.data(), o);
    return {o.an(i, j) / o.q(i, j), 1.0 / o.q(i, j), o.cn(i, j) / o.q(i, j)};
  }
};

TEST_F(ProbRows, ThreePersonsAtZeroZeroHalf) {
  // Checked by hand from AN = CN = exp(-0.5) for (1, 2) and
  // AN = exp(-1.5), CN = exp(0.5) for (1, 3).
  load_network({{MISS, 1, 2}, {3, MISS, 1}, {2, 2, MISS}});
  set_groups({1, 1, 1});
  set_model(0);
  first_pack();
  // The entries are the statuses of persons 1 and 2, then b; person 3 is held at 1, which is why
  // pair (1, 3) has a difference of -1.
  std::vector<double> v = {0.0, 0.0, 0.5};
  DFUNC2(v.data(), deriv.data(), prob.data(), LD, NCOLD, nobs, odds);
  // All six ordered pairs are counted, two rows each.
  EXPECT_EQ(nobs, 12);
  EXPECT_TRUE(near(prob[0], 0.27407, 2e-5));
  EXPECT_TRUE(near(prob[1], 0.45186, 2e-5));
  EXPECT_TRUE(near(d(1, 1), 0.27407, 2e-5));
  EXPECT_TRUE(near(d(1, 2), -0.27407, 2e-5));
  EXPECT_TRUE(near(d(1, 3), -0.12384, 2e-5));
  // Persons 1 and 2 have equal statuses, so the tie probability is at its peak and its slope by
  // either status is exactly 0.
  EXPECT_EQ(d(2, 1), 0.0);
  EXPECT_EQ(d(2, 2), 0.0);
  EXPECT_TRUE(near(d(2, 3), 0.24768, 2e-5));
  EXPECT_TRUE(near(prob[2], 0.07770, 2e-5));
  EXPECT_TRUE(near(prob[3], 0.34821, 2e-5));
  EXPECT_TRUE(near(d(3, 1), 0.11626, 2e-5));
  EXPECT_EQ(d(3, 2), 0.0);
  EXPECT_TRUE(near(d(3, 3), -0.02705, 2e-5));
  EXPECT_TRUE(near(d(4, 1), 0.17285, 2e-5));
  EXPECT_TRUE(near(d(4, 3), 0.22696, 2e-5));
  // Rows past nobs are cleared up to LD, replacing the -7 fill.
  for (int r = 13; r <= LD; ++r) {
    EXPECT_EQ(prob[r - 1], 0.0);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(d(r, k), 0.0);
  }
}

TEST_F(ProbRows, EveryModelAgreesWithCentralDifferencesOfTheProbabilities) {
  std::vector<double> prob3(LD, -7.0), deriv3(LD * NCOLD, -7.0);
  for (int model = 0; model <= 9; ++model) {
    SCOPED_TRACE("model " + std::to_string(model));
    const int nfree = load_six_persons(model);
    std::vector<double> v = test_vector(nfree);
    ThirdRows third{prob3.data(), deriv3.data(), LD};
    DFUNC2(v.data(), deriv.data(), prob.data(), LD, NCOLD, nobs, odds, &third);
    const auto counted = pairs();
    ASSERT_EQ(nobs, 2 * static_cast<int>(counted.size()));
    MatrixView<double> d3(deriv3.data(), LD);
    // Central differences err by about h squared, 1e-12, and rounding adds about 1e-16 / h =
    // 1e-10; both stay below the 1e-9 allowed. A much smaller h would let the rounding take over.
    const double h = 1e-6;
    for (std::size_t p = 1; p <= counted.size(); ++p) {
      const auto [i, j] = counted[p - 1];
      SCOPED_TRACE("pair " + std::to_string(i) + "," + std::to_string(j));
      const std::vector<double> at = outcome(v, i, j);
      // Pair p has its probabilities at 2p-2 and 2p-1 counting from 0, and its third outcome at
      // p-1.
      EXPECT_TRUE(near(prob[2 * p - 2], at[0], 1e-15));
      EXPECT_TRUE(near(prob[2 * p - 1], at[1], 1e-15));
      EXPECT_TRUE(near(prob3[p - 1], at[2], 1e-15));
      for (int k = 1; k <= nfree; ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        std::vector<double> up = v, down = v;
        up[k - 1] += h;
        down[k - 1] -= h;
        const std::vector<double> fu = outcome(up, i, j), fd = outcome(down, i, j);
        // Model 3 holds b fixed: no entry for it.
        const bool held = model == 3 && k == 6;
        EXPECT_TRUE(near(d(static_cast<int>(2 * p - 1), k), held ? 0.0 : (fu[0] - fd[0]) / (2 * h), 1e-9));
        EXPECT_TRUE(near(d(static_cast<int>(2 * p), k), held ? 0.0 : (fu[1] - fd[1]) / (2 * h), 1e-9));
        EXPECT_TRUE(near(d3(static_cast<int>(p), k), held ? 0.0 : (fu[2] - fd[2]) / (2 * h), 1e-9));
      }
    }
  }
}

TEST_F(ProbRows, MissingAndNonOutcomeCellsGiveNoRows) {
  // The cells hold only MISS, 0 and 4, none of them an outcome from 1 to 3.
  load_network({{MISS, MISS, 0}, {4, MISS, MISS}, {MISS, MISS, MISS}});
  set_groups({1, 1, 1});
  set_model(0);
  first_pack();
  std::vector<double> v = {0.0, 0.0, 0.5};
  // Set beforehand to show that DFUNC2 clears the flag even when it has no row to write.
  PECKCOM.INFUNK = true;
  DFUNC2(v.data(), deriv.data(), prob.data(), LD, NCOLD, nobs, odds);
  EXPECT_EQ(nobs, 0);
  EXPECT_FALSE(PECKCOM.INFUNK);
  for (int r = 1; r <= LD; ++r) EXPECT_EQ(prob[r - 1], 0.0);
}

}  // namespace
}  // namespace kebo
