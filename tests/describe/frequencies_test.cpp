/*
 * Checks the frequency report that describe_values makes of one variable: median and mode, the
 * rows with their shares and running shares, and the missing share. Each test builds a small store
 * in memory, marks the chosen groups in a flag array indexed by group number, passes -99 as the
 * missing code and reads a FrequencyReport back.
 */
#include "describe/frequencies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kebo_limits.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

// A store whose records carry variable 1 = values[d] in group groups[d].
std::unique_ptr<DyadStor> store_of(const std::vector<int>& groups, const std::vector<double>& values) {
  auto st = std::make_unique<DyadStor>();
  st->NDYADS = static_cast<int>(values.size());
  st->NVARS = 1;
  for (std::size_t d = 0; d < values.size(); ++d) {
    // Records count from 1 in the store and from 0 in the vectors, so entry d goes to record d +
    // 1. The loop runs over values, so groups must be at least as long.
    st->COMID[d + 1] = groups[d];
    st->VARS(1, static_cast<int>(d) + 1) = values[d];
  }
  return st;
}

TEST(Frequencies, MedianAndModeOfTheValidValues) {
  struct Case {
    const char* name;
    std::vector<double> values;
    double median, mode;
  };
  // By hand (R: median(x); the mode is the smallest among the longest runs).
  const Case cases[] = {
      {"last run is the longest", {2, 1, 2, 2}, 2, 2},
      {"tie goes to the smaller value", {2, 1, 2, 1}, 1.5, 1},
      {"odd count takes the middle", {7, 1, 5}, 5, 1},
      {"missing values take no part", {-99, 3, -99}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto st = store_of(std::vector<int>(c.values.size(), 1), c.values);
    bool dogroup[MAXGROUPS + 1] = {};
    dogroup[1] = true;
    FrequencyReport r;
    describe_values(*st, dogroup, 1, -99.0, r);
    EXPECT_EQ(r.median, c.median);
    EXPECT_EQ(r.mode, c.mode);
  }
}

TEST(Frequencies, RowsSharesAndCountsOverTheChosenGroupsOnly) {
  // Group 2 is not chosen; 1.0001 and 1.0002 differ beyond the third decimal.
  auto st = store_of({1, 1, 2, 2, 3, 3, 3}, {1.0002, -99, 50, -99, 1.0001, 4, -99});
  bool dogroup[MAXGROUPS + 1] = {};
  dogroup[1] = dogroup[3] = true;
  FrequencyReport r;
  describe_values(*st, dogroup, 1, -99.0, r);
  // Groups 1 and 3 hold five records: 1.0002, 1.0001 and 4 are valid, two are -99. The 50 and the
  // -99 of group 2 enter neither count.
  EXPECT_EQ(r.n, 3);
  EXPECT_EQ(r.m, 2);
  // Stops here on a wrong row count, because the lines below index rows up to 2.
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0].value, 1.0001);
  EXPECT_EQ(r.rows[1].value, 1.0002);
  // R: 100 * c(1,1,1) / 3; 100 * c(1,1,1) / 5; cumsum of each
  EXPECT_TRUE(near(r.rows[2].pct_valid, 100.0 / 3));
  EXPECT_TRUE(near(r.rows[2].pct_total, 20));
  EXPECT_TRUE(near(r.rows[2].cum_valid, 100));
  EXPECT_TRUE(near(r.rows[2].cum_total, 60));
  // The missing share in real division: 100 * 2 / 5, and the total reaches 100.
  EXPECT_TRUE(near(r.missing_share, 40));
  EXPECT_TRUE(near(r.cum_total, 100));
  EXPECT_EQ(r.minimum, 1.0001);
  EXPECT_EQ(r.maximum, 4);
}

TEST(Frequencies, OneMissingOfThreeIsAThirdNotATruncatedShare) {
  auto st = store_of({1, 1, 1}, {1, 2, -99});
  bool dogroup[MAXGROUPS + 1] = {};
  dogroup[1] = true;
  FrequencyReport r;
  describe_values(*st, dogroup, 1, -99.0, r);
  EXPECT_TRUE(near(r.missing_share, 100.0 / 3));  // by hand: 33.33%
  EXPECT_TRUE(near(r.cum_total, 100));
}

TEST(Frequencies, NoChosenRecordLeavesEmptyCountsAndUndefinedShares) {
  auto st = store_of({1, 2}, {1, 2});
  bool dogroup[MAXGROUPS + 1] = {};
  dogroup[3] = true;
  FrequencyReport r;
  describe_values(*st, dogroup, 1, -99.0, r);
  EXPECT_EQ(r.n + r.m, 0);
  EXPECT_TRUE(r.rows.empty());
  // No record is chosen, so the share is 0 of 0. NaN is unequal even to itself, hence isnan and
  // not a comparison.
  EXPECT_TRUE(std::isnan(r.missing_share));
}

}  // namespace
}  // namespace kebo
