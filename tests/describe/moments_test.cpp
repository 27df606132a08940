/*
 * Checks MEANSD, which gives mean, variance and standard deviation and reports an error when too
 * few values are valid, and MINMAX, which sorts its input and returns the extremes and a trimmed
 * pair of order statistics.
 */
#include "describe/moments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

// Results start at this value, so expecting it means the call must not write them. A single value
// yields a mean but neither var nor sd.
constexpr double UNSET = 77.0;

TEST(Meansd, CasesByHand) {
  struct Case {
    const char* name;
    std::vector<double> x;
    bool usemiss;
    double mean, var, sd;  // by hand; UNSET = not written
    bool error;
  };
  const std::vector<Case> cases = {
      // mean 4/3; squares of deviations 1/9+1/9+4/9 = 2/3 over 2
      {"1 1 2", {1, 1, 2}, true, 4.0 / 3.0, 1.0 / 3.0, 0.5773502691896257, false},
      {"2 -99 4 with the missing rule", {2, -99, 4}, true, 3.0, 2.0, 1.4142135623730951, false},
      // mean -31; deviations 33, -68, 35: (1089 + 4624 + 1225) / 2 = 3469, sqrt by python
      {"2 -99 4 without it", {2, -99, 4}, false, -31.0, 3469.0, 58.898217290508889, false},
      {"a single value", {5}, true, 5.0, UNSET, UNSET, true},
      {"nothing", {}, true, UNSET, UNSET, UNSET, true},
      {"only missing", {-99, -99}, true, UNSET, UNSET, UNSET, true},
      // 0.1 three times: the corrected sum may round below zero; never a negative variance
      {"constant 0.1", {0.1, 0.1, 0.1}, true, 0.1, 0.0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole sc;
    double mean = UNSET, sd = UNSET, var = UNSET;
    MEANSD(c.x.data(), static_cast<int>(c.x.size()), mean, sd, var, -99.0, c.usemiss);
    EXPECT_TRUE(near(mean, c.mean, 1e-14));
    EXPECT_TRUE(near(var, c.var, 1e-14));
    EXPECT_TRUE(near(sd, c.sd, 1e-14));
    // The tolerance above would let a tiny negative variance pass, so the sign is checked
    // separately. An unwritten 77 passes too.
    EXPECT_GE(var, 0.0);
    EXPECT_EQ(sc.log_text().find("ERROR #224: Divide by zero problem.") != std::string::npos, c.error);
  }
}

TEST(Minmax, OrderStatistics) {
  struct Case {
    const char* name;
    std::vector<double> x;
    double pcent;
    int k;  // by hand: trunc((1 - pcent) x (N div 2)); 0 = the extremes
  };
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  const std::vector<Case> cases = {
      {"5 values, 0.5: K = 1", {5, 1, 4, 2, 3}, 0.5, 1},
      {"100 values, 0.9: (1-0.9) x 50 = 4.999...", hundred, 0.9, 4},
      {"100 values, 0.95", hundred, 0.95, 2},
      {"4 values, 0: K = 2", {4, 3, 2, 1}, 0.0, 2},
      {"2 values, 0.5: K = 0, the extremes", {2, 1}, 0.5, 0},
      {"pcent 1: the extremes", {3, 1, 2}, 1.0, 0},
      {"one value", {7}, 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // MINMAX sorts in place, so it works on a copy.
    std::vector<double> x = c.x;
    std::vector<double> sorted = c.x;
    std::sort(sorted.begin(), sorted.end());
    const int n = static_cast<int>(x.size());
    double lo = UNSET, hi = UNSET, qlo = UNSET, qhi = UNSET;
    MINMAX(x.data(), n, lo, hi, c.pcent, qlo, qhi);
    EXPECT_EQ(x, sorted);
    EXPECT_EQ(lo, sorted.front());
    EXPECT_EQ(hi, sorted.back());
    // For 100 values and K = 4, qlo is sorted[3] = 4 and qhi is sorted[95] = 96. K = 0 would index
    // before the start, so the extremes are expected instead.
    EXPECT_EQ(qlo, c.k == 0 ? sorted.front() : sorted[c.k - 1]);
    EXPECT_EQ(qhi, c.k == 0 ? sorted.back() : sorted[n - c.k - 1]);
  }
}

}  // namespace
}  // namespace kebo
