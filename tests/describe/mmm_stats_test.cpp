/*
 * Checks mean, median and mode from two kinds of input: mmm_of_list takes the values,
 * mmm_of_counts takes how often each length 1, 2, 3 and so on occurs. The helpers start the three
 * results at -1, so a test can tell when nothing was written. Lists are held against figures
 * worked by hand, and counts mostly against the list they stand for.
 */
#include "describe/mmm_stats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kebo {
namespace {

struct Stats {
  MmmStatus status;
  double mean = -1, median = -1, mode = -1;
};

Stats of_list(const std::vector<double>& x, bool usemiss = true) {
  Stats s{};
  s.status = mmm_of_list(x.data(), static_cast<int>(x.size()), -99.0, usemiss, s.mean, s.median, s.mode);
  return s;
}

Stats of_counts(const std::vector<std::int64_t>& c) {
  Stats s{};
  s.status = mmm_of_counts(c.data(), static_cast<int>(c.size()), s.mean, s.median, s.mode);
  return s;
}

TEST(MmmStats, ListCases) {
  struct Case {
    const char* name;
    std::vector<double> x;
    bool usemiss;
    double mean, median, mode;  // by hand
  };
  const std::vector<Case> cases = {
      {"2 2 3 3", {3, 2, 3, 2}, true, 2.5, 2.5, 2},
      {"1 2 2 2: the last run counts", {2, 1, 2, 2}, true, 1.75, 2, 2},
      {"one value", {5}, true, 5, 5, 5},
      {"missing left out", {7, -99, 1, 4}, true, 4, 4, 1},
      {"missing rule off", {1, -99, 1}, false, -97.0 / 3.0, 1, 1},
      {"1 5 7", {7, 1, 5}, true, 13.0 / 3.0, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = of_list(c.x, c.usemiss);
    ASSERT_EQ(s.status, MmmStatus::OK);
    // Means such as 13/3 are rounded, so they get a few units in the last place; median and mode
    // are exact in these cases.
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
    EXPECT_EQ(s.median, c.median);
    EXPECT_EQ(s.mode, c.mode);
  }
}

TEST(MmmStats, NothingToDescribeWritesNothing) {
  // Zero and negative counts stand for no values, so {0, -3, 0} is as empty as {}.
  for (const auto& s : {of_list({}), of_list({-99, -99}), of_counts({}), of_counts({0, -3, 0})}) {
    EXPECT_EQ(s.status, MmmStatus::NO_VALUES);
    EXPECT_EQ(s.mean, -1);
    EXPECT_EQ(s.median, -1);
    EXPECT_EQ(s.mode, -1);
  }
}

TEST(MmmStats, CountsGiveWhatTheListGives) {
  // Counts per length 1, 2, 3, ...; the list is formed here and handed to mmm_of_list.
  const std::vector<std::vector<std::int64_t>> cases = {
      {0, 2, 2},     {1, 3},          {0, 0, 0, 0, 1},          {2, 0, 2}, {3, 0, 0, 3, 1}, {1, 1},
      {0, 5, -2, 5}, {4, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8},
  };
  for (const auto& counts : cases) {
    std::string name;
    std::vector<double> list;
    for (std::size_t l = 0; l < counts.size(); ++l) {
      name += std::to_string(counts[l]) + " ";
      // Index l stands for length l + 1, so {0, 2, 2} becomes 2, 2, 3, 3. A negative count adds
      // nothing: {0, 5, -2, 5} becomes five 2s and five 4s.
      for (std::int64_t k = 0; k < counts[l]; ++k) list.push_back(static_cast<double>(l + 1));
    }
    SCOPED_TRACE("counts " + name);
    const auto want = of_list(list);
    const auto got = of_counts(counts);
    ASSERT_EQ(got.status, want.status);
    EXPECT_EQ(got.mean, want.mean);
    EXPECT_EQ(got.median, want.median);
    EXPECT_EQ(got.mode, want.mode);
  }
}

TEST(MmmStats, HugeCountsDoNotOverflow) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  // By hand: equal counts of 1, 2 and 3: mean 2, median 2, mode 1; the total,
  // 3 x (2^63 - 1), is beyond 64 bits.
  const auto s = of_counts({big, big, big});
  ASSERT_EQ(s.status, MmmStatus::OK);
  EXPECT_EQ(s.mean, 2.0);
  EXPECT_EQ(s.median, 2.0);
  // All three runs are equally long, and a tie goes to the smallest value.
  EXPECT_EQ(s.mode, 1.0);
  // By hand: 2^63 - 1 copies of 1 and 2^63 - 1 of 4: an even total, median (1 + 4) / 2.
  const auto t = of_counts({big, 0, 0, big});
  EXPECT_EQ(t.median, 2.5);
  EXPECT_EQ(t.mean, 2.5);
}

}  // namespace
}  // namespace kebo
