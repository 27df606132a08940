/*
 * Checks how permuted estimates are tallied against observed ones. beyond decides whether one
 * permuted value lies further out than the observed one; count_permutation compares a whole
 * coefficient vector, raising a denominator for each usable pair of values and a numerator for
 * each permuted value that lies beyond. The tallies sit in PValueCounts, addressed by bin and
 * coefficient from 1, and in PairCounts for differences between coefficients. Both accumulate over
 * calls, so two of the tests call twice on the same objects and check the sums.
 */
#include "qap/pvalue_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kebo {
namespace {

constexpr double MISS = -99.0;
const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(PValueCounts, BeyondTest) {
  struct Case {
    double o, p;
    bool two_tail, counts;
  };
  // By hand from the rule: strict, the observed sign chooses the side;
  // two-tailed compares magnitudes, also when the observed value is 0.
  const Case cases[] = {{0.5, 0.5, false, false},  {0.5, 0.51, false, true},  {-0.5, -0.5, false, false},
                        {-0.5, -0.6, false, true}, {-0.5, 0.7, false, false}, {-0.5, 0.7, true, true},
                        {-0.5, 0.4, true, false},  {0.0, -0.1, false, true},  {0.0, 0.1, false, false},
                        {0.0, 0.1, true, true},    {0.0, -0.1, true, true},   {0.0, 0.0, true, false},
                        {0.5, NaN, false, false},  {NaN, 0.5, true, false}};
  // The last two cases put NaN on either side. An ordered comparison with NaN is false, so neither
  // of them counts.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.o << " vs " << c.p << (c.two_tail ? " two-tailed" : ""));
    EXPECT_EQ(beyond(c.o, c.p, c.two_tail), c.counts);
  }
}

TEST(PValueCounts, CountsIntoTheBinAndSkipsEstimatesWithoutValue) {
  PValueCounts counts;
  PairCounts pairs;
  VarFlags none{};
  const std::vector<double> b = {0.5, -0.5, 1.0, MISS};
  const std::vector<double> bperm = {0.51, -0.4, MISS, 2.0};
  count_permutation(b.data(), bperm.data(), counts, 4, false, none, 0, none, 2, false, MISS, false, pairs);
  const std::vector<double> bperm2 = {0.4, NaN, 2.0, 2.0};
  count_permutation(b.data(), bperm2.data(), counts, 4, false, none, 0, none, 2, false, MISS, false, pairs);
  // Coefficient 1 is usable in both calls, but only 0.51 exceeds 0.5; 0.4 falls short, which gives
  // 1 of 2.
  EXPECT_EQ(counts.PNUM(2, 1), 1.0);
  EXPECT_EQ(counts.PDEN(2, 1), 2.0);
  EXPECT_EQ(counts.PNUM(2, 2), 0.0);
  EXPECT_EQ(counts.PDEN(2, 2), 1.0);  // the NaN estimate is not counted
  EXPECT_EQ(counts.PNUM(2, 3), 1.0);
  EXPECT_EQ(counts.PDEN(2, 3), 1.0);  // the missing estimate is not counted
  EXPECT_EQ(counts.PDEN(2, 4), 0.0);  // no observed value: never counted
  EXPECT_EQ(counts.PDEN(1, 1), 0.0);
  EXPECT_EQ(pairs.CONFIDD(1, 2), 0.0);
}

TEST(PValueCounts, EliminatedVariablesShiftThePermutedIndex) {
  // Chosen variables 2, 5, 7; 5 eliminated: BPERM(1) against B(1), BPERM(2) against B(3).
  PValueCounts counts;
  PairCounts pairs;
  VarFlags ivdo{}, ivflag{};
  ivdo[2] = ivdo[5] = ivdo[7] = true;
  ivflag[5] = true;
  const std::vector<double> b = {1.0, 1.0, 1.0, 1.0};
  const std::vector<double> bperm = {2.0, 3.0, 9.0};
  count_permutation(b.data(), bperm.data(), counts, 4, true, ivflag, 7, ivdo, 1, false, MISS, false, pairs);
  EXPECT_EQ(counts.PNUM(1, 1), 1.0);
  // The eliminated variable keeps its place in the counts: position 2 stays at 0 and is not taken
  // over by variable 7.
  EXPECT_EQ(counts.PDEN(1, 2), 0.0);
  EXPECT_EQ(counts.PNUM(1, 3), 1.0);
  EXPECT_EQ(counts.PDEN(1, 3), 1.0);
  EXPECT_EQ(counts.PDEN(1, 4), 0.0);  // the constant gets no count in this mode
}

TEST(PValueCounts, PairwiseDifferencesOneTailed) {
  PValueCounts counts;
  PairCounts pairs;
  VarFlags none{};
  const std::vector<double> b = {1.0, 0.5, 2.0};
  // The caller supplies the observed differences, row minus column: 1.0 - 0.5 = 0.5, 1.0 - 2.0 =
  // -1.0 and 0.5 - 2.0 = -1.5.
  pairs.BDIF(1, 2) = 0.5;
  pairs.BDIF(1, 3) = -1.0;
  pairs.BDIF(2, 3) = -1.5;
  const std::vector<double> bperm = {2.0, 0.5, 3.5};  // differences 1.5, -1.5, -3.0
  count_permutation(b.data(), bperm.data(), counts, 3, false, none, 0, none, 1, true, MISS, true, pairs);
  EXPECT_EQ(pairs.CONFIDN(1, 2), 1.0);
  EXPECT_EQ(pairs.CONFIDN(1, 3), 1.0);
  EXPECT_EQ(pairs.CONFIDN(2, 3), 1.0);
  EXPECT_EQ(pairs.CONFIDD(1, 2), 1.0);
  const std::vector<double> bperm2 = {0.0, 1.0, 0.0};  // differences -1, 0, 1
  count_permutation(b.data(), bperm2.data(), counts, 3, false, none, 0, none, 1, true, MISS, true, pairs);
  // The new difference -1 is larger than 0.5 in magnitude but has the other sign, so pair (1,2)
  // stays at 1; a two-tailed rule would make it 2.
  EXPECT_EQ(pairs.CONFIDN(1, 2), 1.0);
  EXPECT_EQ(pairs.CONFIDN(1, 3), 1.0);
  EXPECT_EQ(pairs.CONFIDN(2, 3), 1.0);
  EXPECT_EQ(pairs.CONFIDD(2, 3), 2.0);
}

}  // namespace
}  // namespace kebo
