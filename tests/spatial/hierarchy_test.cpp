// The combinatorial hierarchy test of one cell: the shares against a brute
// force over all B^M allocations, a large cell against exact fractions from
// an independent enumeration (reference/hierarchy_exact.py), the order of
// the partitions, the partition count and its limit.
#include "spatial/hierarchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kebo::testing {
namespace {

// ln W of an allocation: ln M! - sum ln v!, by lgamma.
double log_w(const std::vector<int>& v) {
  int M = 0;
  double s = 0.0;
  for (int x : v) {
    M += x;
    s += std::lgamma(x + 1.0);
  }
  return std::lgamma(M + 1.0) - s;
}

// Every one of the B^M ways M distinguishable choices fall into B bins.
void brute_force(const std::vector<int>& values, double& below, double& above, double& equal) {
  const int B = static_cast<int>(values.size());
  int M = 0;
  for (int v : values) M += v;
  const double w0 = log_w(values);
  long long count = 1;
  for (int k = 0; k < M; ++k) count *= B;
  std::vector<int> bins(static_cast<std::size_t>(B));
  below = above = equal = 0;
  for (long long code = 0; code < count; ++code) {
    std::fill(bins.begin(), bins.end(), 0);
    long long c = code;
    for (int k = 0; k < M; ++k) {
      ++bins[static_cast<std::size_t>(c % B)];
      c /= B;
    }
    const double w = log_w(bins);
    if (std::fabs(w - w0) < 1e-9) {
      equal += 1;
    } else if (w < w0) {
      below += 1;
    } else {
      above += 1;
    }
  }
  below /= static_cast<double>(count);
  above /= static_cast<double>(count);
  equal /= static_cast<double>(count);
}

TEST(Hierarchy, SharesAgreeWithABruteForceOverAllAllocations) {
  const std::vector<std::vector<int>> cells = {{1, 1},
                                               {2, 2, 1, 0},
                                               {3, 0, 0, 1, 1},
                                               {4, 0, 0},
                                               {0, 0, 6},
                                               {2, 2, 2},
                                               {4, 1, 1, 1, 1, 0, 0, 0},
                                               {3, 2, 2, 1, 0, 0, 0, 0},
                                               {1, 1, 1, 1, 1, 1, 1},
                                               {5, 3, 0, 1, 0, 2}};
  for (const std::vector<int>& v : cells) {
    SCOPED_TRACE(::testing::PrintToString(v));
    double below = 0, above = 0, equal = 0;
    brute_force(v, below, above, equal);
    const HierarchyResult r = hierarchy_cell(v, {});
    ASSERT_EQ(r.outcome, HierarchyOutcome::TESTED);
    EXPECT_NEAR(r.total, 1.0, 1e-12);
    EXPECT_NEAR(r.below, below, 1e-12);
    EXPECT_NEAR(r.above, above, 1e-12);
    EXPECT_NEAR(r.equal, equal, 1e-12);
  }
  // By hand (and the brute force): (2,2,1,0) gives P< 0.4140625, P> 0.234375, P= 0.3515625.
  const HierarchyResult r = hierarchy_cell({2, 2, 1, 0}, {});
  EXPECT_NEAR(r.below, 0.4140625, 1e-14);
  EXPECT_NEAR(r.above, 0.234375, 1e-14);
  // All choices on one dyad: nothing is more concentrated.
  EXPECT_EQ(hierarchy_cell({0, 7, 0, 0}, {}).below, 0.0);
}

TEST(Hierarchy, ATenPersonGroupAgainstExactFractions) {
  // Python: reference/hierarchy_exact.py (exact fractions over an independent enumeration).
  const std::vector<int> values = {0, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0,
                                   1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                   0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0};
  ASSERT_EQ(values.size(), 90u);
  const HierarchyResult r = hierarchy_cell(values, {});
  ASSERT_EQ(r.outcome, HierarchyOutcome::TESTED);
  EXPECT_NEAR(r.total, 1.0, 1e-12);
  EXPECT_NEAR(r.below, 0.194462374156441, 1e-12);
  EXPECT_NEAR(r.above, 0.75882287582547, 1e-12);
  EXPECT_NEAR(r.equal, 0.0467147500180893, 1e-12);
}

TEST(Hierarchy, PartitionsInDecreasingLexicographicOrder) {
  struct Order {
    std::vector<int> values;
    std::vector<std::vector<int>> visits;
  };
  const std::vector<Order> orders = {
      {{2, 2, 2}, {{6}, {5, 1}, {4, 2}, {4, 1, 1}, {3, 3}, {3, 2, 1}, {2, 2, 2}}},
      {{1, 1, 1, 1, 0, 0}, {{4}, {3, 1}, {2, 2}, {2, 1, 1}, {1, 1, 1, 1}}},
      {{3, 3, 2}, {{8}, {7, 1}, {6, 2}, {6, 1, 1}, {5, 3}, {5, 2, 1}, {4, 4}, {4, 3, 1}, {4, 2, 2}, {3, 3, 2}}},
  };
  for (const Order& o : orders) {
    std::vector<std::vector<int>> seen;
    hierarchy_cell(o.values,
                   [&seen](const int* parts, int np, double, double) { seen.emplace_back(parts, parts + np); });
    EXPECT_EQ(seen, o.visits);
  }
}

TEST(Hierarchy, CountsOfPartitionsAndTheLimit) {
  // By hand: 5 = 5, 4+1, 3+2, 3+1+1, 2+2+1 into at most 3 parts.
  EXPECT_EQ(partitions_at_most(5, 3, 1e9), 5.0);
  // The partition numbers p(100) = 190569292 and p(115) = 1064144451 (Python: a memoised
  // p(n, k) = p(n, k-1) + p(n-k, k)).
  EXPECT_EQ(partitions_at_most(100, 100, 1e18), 190569292.0);
  EXPECT_EQ(partitions_at_most(115, 200, 1e18), 1064144451.0);
  std::vector<int> big(120, 0);
  big[0] = 115;
  const HierarchyResult r = hierarchy_cell(big, {});
  EXPECT_EQ(r.outcome, HierarchyOutcome::TOO_MANY);
  EXPECT_EQ(r.partitions, 1064144451.0);
  EXPECT_EQ(hierarchy_cell({1, 0, 0}, {}).outcome, HierarchyOutcome::FEW_CHOICES);
}

}  // namespace
}  // namespace kebo::testing
