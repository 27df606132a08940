/*
 * Checks DOTETS, which gives the tetrachoric correlations of two-valued variables, on small tables
 * whose answers come from R or from a second run on equivalent data. column() turns the four
 * counts of a 2 x 2 table into the values of one variable, so two calls with the same counts make
 * a matching pair. run() makes the call with a console in place and returns the success flag, both
 * outputs and the log.
 */
#include "describe/dotets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numlib/tetrachoric.h"
#include "platform/console.h"
#include "support/arrays.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::from_columns;
using testing::near;

constexpr double MISS = -99.0;
constexpr int NVDIM = 4;

// The column of a variable whose cases run through the 2 x 2 table n11, n12,
// n21, n22 as its first (`first`) or second member.
std::vector<double> column(const int n[4], bool first, double lo, double hi) {
  std::vector<double> v;
  // Both members walk the cells in this order, which keeps their values in step case by case. For
  // 20, 10, 5, 15 the first member is 30 lo, 20 hi; the second is 20 lo, 10 hi, 5 lo, 15 hi.
  const int cells[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < n[c]; ++i) v.push_back(cells[c][first ? 0 : 1] == 0 ? lo : hi);
  return v;
}

struct Outcome {
  bool ok;
  std::vector<double> corr = std::vector<double>(NVDIM * NVDIM, -7.0);
  std::vector<double> vec = std::vector<double>(6, -7.0);
  std::string log;
};

Outcome run(const std::vector<std::vector<double>>& cols, bool listwise = false) {
  // The first column's length serves as the number of cases, so the columns must be equally long.
  const int n = static_cast<int>(cols[0].size());
  std::vector<double> x = from_columns(n, cols);
  ScriptConsole sc;
  Outcome r;
  r.ok = DOTETS(x.data(), n, NVDIM, listwise, n, static_cast<int>(cols.size()), r.corr.data(), r.vec.data(), MISS);
  r.log = sc.log_text();
  return r;
}

TEST(Dotets, TableOfTwoDichotomies) {
  const int t[4] = {20, 10, 5, 15};
  struct Case {
    const char* name;
    double lo, hi;
  };
  // R: the rho at which the bivariate normal with the table's marginal
  // thresholds gives the (1,1) share, by integrate() and uniroot(): 0.6070728129457345
  for (const Case& c : std::vector<Case>{{"0/1", 0, 1}, {"-1/0", -1, 0}}) {
    SCOPED_TRACE(c.name);
    Outcome r = run({column(t, true, c.lo, c.hi), column(t, false, c.lo, c.hi)});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(near(r.vec[0], 0.6070728129457345, 1e-9));
    EXPECT_EQ(r.corr[0 + NVDIM], r.vec[0]);
    EXPECT_EQ(r.corr[1], r.vec[0]);
    EXPECT_EQ(r.corr[0], 1.0);
    EXPECT_EQ(r.corr[1 + NVDIM], 1.0);
  }
}

TEST(Dotets, EmptyCellsCountAsOne) {
  // R: tet(1, 1, 1, 8) = 0.630609816867886 (integrate() and uniroot())
  const int t[4] = {1, 1, 1, 8};
  std::vector<double> a = column(t, true, 0, 1);
  std::vector<double> b = column(t, false, 0, 1);
  Outcome r = run({a, b});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(near(r.vec[0], 0.630609816867886, 1e-9));
  // The same table with its (1,1) cell empty: counted as 1.
  a.erase(a.begin());
  // Both columns lose their first value, the single (1,1) case, which leaves the counts 0, 1, 1,
  // 8.
  b.erase(b.begin());
  Outcome e = run({a, b});
  EXPECT_EQ(e.vec[0], r.vec[0]);
}

TEST(Dotets, NotDichotomies) {
  struct Case {
    const char* name;
    std::vector<double> v;
    bool ok;
  };
  // With a range that starts at 0, the values 1/2 span 2 and fail, a constant 1 spans 1 and
  // passes, and a constant 0 spans 0 and fails. A 0.5 between the ends leaves the span at 1.
  const std::vector<Case> cases = {
      {"1/2: the range starts at 0", {1, 2, 1, 2}, false},
      {"constant 1 passes", {1, 1, 1, 1}, true},
      {"constant 0 fails", {0, 0, 0, 0}, false},
      {"0.5 in a 0/1 variable", {0, 0.5, 1, 0}, true},
  };
  const std::vector<double> good = {0, 1, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = run({good, c.v});
    EXPECT_EQ(r.ok, c.ok);
    if (!c.ok) {
      EXPECT_NE(r.log.find("ERROR #134: Some variables were not dichotomies."), std::string::npos);
      EXPECT_NE(r.log.find(" Offending variable:   2"), std::string::npos);
      EXPECT_EQ(r.vec[0], -7.0);
      EXPECT_EQ(r.corr[0 + NVDIM], -7.0);
      EXPECT_EQ(r.corr[1 + NVDIM], 1.0);
    }
  }
}

TEST(Dotets, HalfCountsInTheSecondCategory) {
  // 0.5 differs from MIN = 0: it is counted with the 1s.
  Outcome half = run({{0, 0.5, 1, 0, 1}, {0, 1, 1, 0, 0}});
  Outcome one = run({{0, 1, 1, 0, 1}, {0, 1, 1, 0, 0}});
  EXPECT_EQ(half.vec[0], one.vec[0]);
}

TEST(Dotets, PairwiseAndListwise) {
  const std::vector<double> a = {0, 0, 1, 1, 0, 1, 0, 1};
  const std::vector<double> b = {0, 1, 1, 1, 0, 0, 0, 1};
  const std::vector<double> c = {1, 0, 1, MISS, 0, 1, 0, 1};
  Outcome pairwise = run({a, b, c});
  Outcome listwise = run({a, b, c}, true);
  std::vector<double> a7 = a, b7 = b;
  a7.erase(a7.begin() + 3);
  b7.erase(b7.begin() + 3);
  Outcome without = run({a7, b7});
  Outcome full = run({a, b});
  // Case 4 is 1 in both a and b, so dropping it takes the (2,2) count from 3 to 2. The last check
  // confirms that this changes the result, without which the first two could not tell the
  // deletions apart.
  EXPECT_EQ(pairwise.vec[0], full.vec[0]);     // (1,2) keeps case 4 pairwise
  EXPECT_EQ(listwise.vec[0], without.vec[0]);  // and drops it listwise
  EXPECT_NE(full.vec[0], without.vec[0]);
}

}  // namespace
}  // namespace kebo
