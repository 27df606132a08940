#include "status/odds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "status_testing.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::first_pack;
using testing::load_generated;
using testing::near;
using testing::NetworkShape;
using testing::same_bits;
using testing::ShortcutsScope;
using testing::set_groups;
using testing::set_model;
using testing::StatusTest;

constexpr double UNTOUCHED = -7.0;

class Odds : public StatusTest {
 protected:
  PairOdds odds;
  void SetUp() override {
    StatusTest::SetUp();
    odds.hold();
    std::fill(odds.AN.begin(), odds.AN.end(), UNTOUCHED);
    std::fill(odds.CN.begin(), odds.CN.end(), UNTOUCHED);
    std::fill(odds.Q.begin(), odds.Q.end(), UNTOUCHED);
  }
  // N persons, all in group 1 unless groups are given, model `model`.
  void prepare(int n, int model, std::vector<int> groups = {}) {
    PECKCOM.NPERS = n;
    if (groups.empty()) groups.assign(static_cast<std::size_t>(n), 1);
    set_groups(groups);
    set_model(model);
    first_pack();
  }
  // Inside the objective (INFUNK) with or without handling.
  static void inside(bool handle) {
    PECKCOM.INFUNK = true;
    PECKCOM.HANDLOVF = handle;
  }
};

TEST_F(Odds, SymmetricModelAtZeroZeroHalf) {
  // A = (0, 0, 1), b = 0.5; by hand: exp(-0.5) = 0.6065307, exp(0.5) =
  // 1.6487213, exp(-1.5) = 0.2231302.
  prepare(3, 0);
  std::vector<double> v = {0.0, 0.0, 0.5};
  DOANCNS(v.data(), odds);
  EXPECT_TRUE(near(odds.an(1, 2), std::exp(-0.5), 1e-14));
  EXPECT_TRUE(near(odds.cn(1, 2), std::exp(-0.5), 1e-14));
  EXPECT_TRUE(near(odds.q(1, 2), 2.2130613, 1e-7));
  EXPECT_TRUE(near(odds.an(3, 1), 1.6487213, 1e-7));
  EXPECT_TRUE(near(odds.cn(3, 1), 0.2231302, 1e-7));
  EXPECT_TRUE(near(odds.q(3, 1), 2.8718515, 1e-7));
  EXPECT_TRUE(near(odds.an(1, 3), 0.2231302, 1e-7));
  EXPECT_TRUE(near(odds.cn(1, 3), 1.6487213, 1e-7));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(odds.an(i, i), UNTOUCHED);
    EXPECT_EQ(odds.q(i, i), UNTOUCHED);
  }
  EXPECT_FALSE(PECKCOM.OVERFLOW);
  EXPECT_EQ(v, (std::vector<double>{0.0, 0.0, 0.5}));
}

TEST_F(Odds, HandledOverflowShrinksTheLargestTerm) {
  // Worked by hand; each case: the vector before and after, and the odds of
  // pair (1, 2) as exponents.
  struct Case {
    const char* name;
    int model;
    int n;
    std::vector<int> groups;
    std::vector<double> before;
    std::vector<double> after;
    double an12;  // log AN(1,2)
    double cn12;  // log CN(1,2)
  };
  const Case cases[] = {
      // t1 = 79.5, t2 = -80.5: d = 10.5 off A(1); the pair (2,1) sits at -70 exactly.
      {"(80, 0, 0.5)", 0, 3, {}, {80, 0, 0.5}, {69.5, 0, 0.5}, 69.0, -70.0},
      // t1 = 75, t2 = -5: d = max(5, 65) = 65, A(1) turns to -24.
      {"(41, -35)", 0, 2, {}, {41, -35}, {-24, -35}, 10.0, 60.0},
      // model 1, c = 10: t1 = 75 although AN's exponent is 65; d = max(5, 15).
      {"model 1 (66, 0, 10)", 1, 2, {}, {66, 0, 10}, {51, 0, 10}, 50.0, -40.0},
      // |A(1)| = |A(2)| = 40 tie: the column person moves by d = 10.
      {"tie of statuses", 0, 3, {}, {40, -40, 0}, {40, -30, 0}, 70.0, -70.0},
      // |b| = 50 equals |A(1)|: the status moves, by d = max(29, 69) = 69.
      {"b ties the status", 0, 2, {}, {50, -50}, {-19, -50}, 30.0, 70.0},
      // model 6, slope -1.5 of group 1: mA(1) = -90, d = 20, so mA(1) becomes
      // -70 and A(1) = 140/3 (the status shrinks rather than turning over).
      {"model 6 negative slope", 6, 3, {1, 2, 2}, {60, 0, 0, -1.5}, {140.0 / 3.0, 0, 0, -1.5}, -70.0, 70.0},
      // model 1, A = (0, 0, 1), b = 40, c = -40: t1 = t2 = -80; b and c tie, so
      // the status of j is picked, and a status of exactly 0 stays 0. Later
      // pairs move only the fixed A(3), so the vector is unchanged.
      {"zero status stays zero", 1, 3, {}, {0, 0, 40, -40}, {0, 0, 40, -40}, -40.0, -80.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prepare(c.n, c.model, c.groups);
    inside(true);
    std::vector<double> v = c.before;
    PECKCOM.OVERFLOW = false;
    DOANCNS(v.data(), odds);
    EXPECT_TRUE(PECKCOM.OVERFLOW);
    ASSERT_EQ(v.size(), c.after.size());
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_TRUE(near(v[k], c.after[k], 1e-14)) << "entry " << k + 1;
    EXPECT_TRUE(near(std::log(odds.an(1, 2)), c.an12, 1e-13));
    EXPECT_TRUE(near(std::log(odds.cn(1, 2)), c.cn12, 1e-13));
  }
}

TEST_F(Odds, UnhandledOverflowInsideTheObjectiveReturnsAtOnce) {
  prepare(3, 0);
  inside(false);
  std::vector<double> v = {80, 0, 0.5};
  DOANCNS(v.data(), odds);
  EXPECT_TRUE(PECKCOM.OVERFLOW);
  EXPECT_EQ(v, (std::vector<double>{80, 0, 0.5}));
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(odds.an(i, j), UNTOUCHED) << i << "," << j;
  }
}

TEST_F(Odds, OutsideTheObjectiveOnlyTheFlagIsSet) {
  prepare(3, 0);
  std::vector<double> v = {80, 0, 0.5};
  DOANCNS(v.data(), odds);
  EXPECT_TRUE(PECKCOM.OVERFLOW);
  EXPECT_EQ(v, (std::vector<double>{80, 0, 0.5}));
  EXPECT_TRUE(near(odds.an(1, 2), std::exp(79.5), 1e-14));
}

TEST_F(Odds, TheGuardTripsOnlyBeyondSeventy) {
  prepare(2, 0);
  inside(false);
  std::vector<double> at = {71, 0};  // t1 = 70 exactly
  DOANCNS(at.data(), odds);
  EXPECT_FALSE(PECKCOM.OVERFLOW);
  std::vector<double> past = {71.0000001, 0};
  DOANCNS(past.data(), odds);
  EXPECT_TRUE(PECKCOM.OVERFLOW);
}

TEST_F(Odds, BFixedInAdvanceIsNeverShrunk) {
  // Model 3, A = (0, 1), b = -80: |b| is the largest term of the pair (1, 2),
  // but b stays; the shrink goes to A(2), whose fixed value lives outside
  // the vector, so the vector comes back unchanged.
  prepare(2, 3);
  inside(true);
  std::vector<double> v = {0, -80};
  DOANCNS(v.data(), odds);
  EXPECT_TRUE(PECKCOM.OVERFLOW);
  EXPECT_EQ(v, (std::vector<double>{0, -80}));
}

TEST_F(Odds, WithinBetweenGuardOfASameGroupPair) {
  // Groups (1, 1, 2): entries A(1), b, B(1), B(2). B(1) - B(2) - b = 80 trips
  // at the pair (1, 2) of one group; B(1) is the largest and moves by 10.
  prepare(3, 4, {1, 1, 2});
  inside(true);
  std::vector<double> v = {0.5, 0, 80, 0};
  DOANCNS(v.data(), odds);
  EXPECT_TRUE(PECKCOM.OVERFLOW);
  EXPECT_EQ(v, (std::vector<double>{0.5, 0, 70, 0}));
  // The pair compares within statuses: A = (0.5, 1, 1).
  EXPECT_TRUE(near(odds.an(1, 2), std::exp(-0.5), 1e-14));
  // Across groups the between statuses: B = (70, 0, 1).
  EXPECT_TRUE(near(odds.an(1, 3), std::exp(69.0), 1e-14));
}

TEST_F(Odds, GroupBsBelongToTheRowPersonsGroup) {
  // Model 9, groups (1, 1, 2): entries A(1), A(2), GPB(1), GPB(2), WINGPB(1), WINGPB(2).
  prepare(3, 9, {1, 1, 2});
  std::vector<double> v = {0.2, -0.3, 0.4, 0.7, 0.1, 0.9};
  DOANCNS(v.data(), odds);
  EXPECT_TRUE(near(odds.an(1, 3), std::exp(0.2 - 1.0 - 0.4), 1e-14));   // across: GPB(1)
  EXPECT_TRUE(near(odds.an(3, 1), std::exp(1.0 - 0.2 - 0.7), 1e-14));   // across: GPB(2)
  EXPECT_TRUE(near(odds.cn(1, 2), std::exp(-0.3 - 0.2 - 0.1), 1e-14));  // within: WINGPB(1)
  // Model 8 adds the row group's c to CN only.
  prepare(3, 8, {1, 1, 2});
  std::vector<double> w = {0.2, -0.3, 0.4, 0.7, 0.5, -0.6};
  DOANCNS(w.data(), odds);
  EXPECT_TRUE(near(odds.an(3, 1), std::exp(1.0 - 0.2 - 0.7), 1e-14));
  EXPECT_TRUE(near(odds.cn(3, 1), std::exp(-0.6 + 0.2 - 1.0 - 0.7), 1e-14));
  EXPECT_TRUE(near(odds.cn(1, 3), std::exp(0.5 + 1.0 - 0.2 - 0.4), 1e-14));
}

TEST_F(Odds, PartialOrderComputesComparablePairsOnly) {
  prepare(3, 5);
  PECKCOM.cmat(1, 2) = 0;
  PECKCOM.cmat(2, 1) = 1;
  PECKCOM.cmat(1, 3) = 1;
  std::vector<double> v = {0.0, 0.0, 0.5};
  DOANCNS(v.data(), odds);
  EXPECT_EQ(odds.an(1, 2), UNTOUCHED);
  EXPECT_TRUE(near(odds.an(2, 1), std::exp(-0.5), 1e-14));
  EXPECT_TRUE(near(odds.an(1, 3), std::exp(-1.5), 1e-14));
  EXPECT_EQ(odds.an(3, 2), UNTOUCHED);
}

TEST_F(Odds, MirroredOddsAreThePairLoopsToTheBit) {
  // Model 0's layout (models 0, 3 and 5) by the pair and its mirror against
  // the pair loop: every cell (written or left), the vector and the flag the
  // same, on a network with a partial order whose comparability is not
  // symmetric, with equal statuses and signed zeros in the exponents, and
  // where the guard trips inside the objective (with and without handling,
  // the pair loop shrinking as it goes) and outside it.
  load_generated(NetworkShape{"12", 12, 11, 0.1, false, 0});
  struct Case {
    const char* name;
    std::vector<double> A;  // statuses 1..11 (person 12's is 1), then b
    bool infunk;
    bool handle;
  };
  std::vector<double> spread(12), zeros(12, 0.0), ties(12, 1.0), tripping(12);
  for (int k = 0; k < 11; ++k) spread[k] = 0.4 * std::sin(1.3 * k + 0.5) + 0.1;
  spread[11] = 0.5;
  for (int k = 0; k < 12; k += 2) zeros[k] = -0.0;  // A(i) - A(j) of -0 and +0, b = +0
  ties[11] = -0.0;                                   // equal statuses, b = -0
  tripping = spread;
  tripping[3] = 75.0;  // pairs of person 4 pass the guard
  const Case cases[] = {
      {"spread", spread, true, true},    {"signed zeros", zeros, true, false},
      {"ties, b = -0", ties, true, true}, {"guard, handled", tripping, true, true},
      {"guard, not handled", tripping, true, false}, {"guard, outside the objective", tripping, false, false},
  };
  for (int model : {0, 3, 5}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", model " + std::to_string(model));
      set_model(model);
      ASSERT_EQ(first_pack(), 12);
      auto run = [&](bool mirrored, PairOdds& out, std::vector<double>& v) {
        StatusShortcuts s;
        s.MIRRORED_ODDS = mirrored;
        const ShortcutsScope scope(s);
        out.hold();
        std::fill(out.AN.begin(), out.AN.end(), UNTOUCHED);
        std::fill(out.CN.begin(), out.CN.end(), UNTOUCHED);
        std::fill(out.Q.begin(), out.Q.end(), UNTOUCHED);
        v = c.A;
        PECKCOM.OVERFLOW = false;
        PECKCOM.INFUNK = c.infunk;
        PECKCOM.HANDLOVF = c.handle;
        DOANCNS(v.data(), out);
        return PECKCOM.OVERFLOW;
      };
      PairOdds plain;
      std::vector<double> v_on, v_off;
      const bool overflow_on = run(true, odds, v_on);
      const bool overflow_off = run(false, plain, v_off);
      EXPECT_EQ(overflow_on, overflow_off);
      for (std::size_t k = 0; k < v_on.size(); ++k) EXPECT_TRUE(same_bits(v_on[k], v_off[k])) << "entry " << k + 1;
      int differ = 0;
      for (std::size_t cell = 0; cell < odds.AN.size(); ++cell)
        differ += !same_bits(odds.AN[cell], plain.AN[cell]) + !same_bits(odds.CN[cell], plain.CN[cell]) +
                  !same_bits(odds.Q[cell], plain.Q[cell]);
      EXPECT_EQ(differ, 0);
    }
  }
}

}  // namespace
}  // namespace kebo
