/*
 * Checks the chi-square and odds-ratio statistics of two-way tables against values from R or
 * worked by hand. Small grids of counts are expanded into parallel arrays of single cases, which
 * go by pointer to chi_square and odds_ratio; these return a status and work in a CrossTab the
 * caller supplies and may reuse. The last tests call CHISQ and ODDSRAT, which signal failure
 * through a flag, and read the captured screen and log for their messages.
 */
#include "qap/crosstab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

constexpr double MISS = -99.0;

// Cases of a table: counts[r][c] cases with row value rowv[r] and column value colv[c].
struct Cases {
  // The three vectors stay parallel, one entry per case. Adding a case may move their storage, so
  // pointers are fetched again for each call.
  std::vector<double> a, b;
  // Held as char because std::vector<bool> packs its bits and has no array of bool to point to.
  std::vector<char> skip;
  void add(double x, double y, int times = 1, bool skipped = false) {
    for (int i = 0; i < times; ++i) {
      a.push_back(x);
      b.push_back(y);
      skip.push_back(skipped);
    }
  }
  int n() const { return static_cast<int>(a.size()); }
  const bool* s() const { return reinterpret_cast<const bool*>(skip.data()); }
};

// Cases come out row by row: {{10, 20}, {30, 40}} gives 100 cases, the first 10 in cell (0, 0) and
// the next 20 in cell (0, 1).
Cases table(const std::vector<double>& rowv, const std::vector<double>& colv, const std::vector<std::vector<int>>& n) {
  Cases c;
  for (std::size_t r = 0; r < rowv.size(); ++r)
    for (std::size_t k = 0; k < colv.size(); ++k) c.add(rowv[r], colv[k], n[r][k]);
  return c;
}

TEST(ChiSquare, AgainstR) {
  struct Case {
    const char* name;
    Cases cases;
    double pearson, lr;  // R: chisq.test(t, correct = FALSE); deviance of glm(n ~ r + c, poisson)
  };
  Cases with_noise = table({-1, 1}, {3, 4, 5}, {{5, 3, 7}, {2, 8, 4}});
  with_noise.add(0, 3, 4, /*skipped=*/true);  // row category 0 has only skipped cases: left out
  with_noise.add(MISS, 4, 3);
  with_noise.add(1, MISS, 2);
  // Truncation is toward zero, so -3.7 becomes -3. The counts are those of the first table with
  // the columns swapped, which leaves both statistics unchanged.
  Cases negative = table({-3.7, -1.2}, {2, 0}, {{10, 20}, {30, 40}});  // categories -3, -1 and 0, 2
  // For 10 20 / 30 40 the expected counts are 12, 18, 28 and 42, each 2 away from the observed
  // one, so Pearson is 4/12 + 4/18 + 4/28 + 4/42 = 0.79365.
  const std::vector<Case> cases = {
      {"10 20 / 30 40", table({0, 1}, {0, 1}, {{10, 20}, {30, 40}}), 0.7936507936507936, 0.8043486460964946},
      {"2 x 3 with an empty row category, skips and missing codes", with_noise, 4.347309833024118, 4.48071600821959},
      {"a cell without cases", table({0, 1}, {0, 1, 2}, {{5, 0, 7}, {2, 8, 4}}), 10.00927643784787, 13.09328188695357},
      {"negative codes, empty categories inside the ranges", negative, 0.7936507936507936, 0.8043486460964946},
  };
  // Shared by all the cases, so counts left over from one table would spoil the next.
  CrossTab t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither statistic can be negative, so an output that was never written fails the comparison.
    double l = -1, p = -1;
    ASSERT_EQ(chi_square(t, c.cases.a.data(), c.cases.b.data(), c.cases.s(), true, c.cases.n(), MISS, true, true, l, p),
              CrossTabStatus::OK);
    EXPECT_TRUE(near(p, c.pearson, 1e-13));
    EXPECT_TRUE(near(l, c.lr, 1e-13));
  }
}

TEST(ChiSquare, EdgeCases) {
  CrossTab t;
  double l = 5, p = 5;
  Cases none;
  none.add(MISS, 1, 3);
  EXPECT_EQ(chi_square(t, none.a.data(), none.b.data(), none.s(), false, none.n(), MISS, false, false, l, p),
            CrossTabStatus::OK);
  EXPECT_EQ(l, 0.0);
  EXPECT_EQ(p, 0.0);
  // -99.5 is not the missing code: category -99.
  Cases near_missing = table({0, -99.5}, {0, 1}, {{10, 20}, {30, 40}});
  EXPECT_EQ(chi_square(t, near_missing.a.data(), near_missing.b.data(), near_missing.s(), false, near_missing.n(), MISS,
                       false, false, l, p),
            CrossTabStatus::OK);
  EXPECT_TRUE(near(p, 0.7936507936507936, 1e-13));
  EXPECT_EQ(t.lo1, -99);
  // 100 categories fit; 101 do not; nor does a value beyond an integer.
  Cases wide = table({0, 99}, {0, 1}, {{1, 2}, {3, 4}});
  // The limit applies to the integers spanned, not to the values in use: 0 to 99 counts as 100
  // although only two occur.
  EXPECT_EQ(chi_square(t, wide.a.data(), wide.b.data(), wide.s(), false, wide.n(), MISS, false, false, l, p),
            CrossTabStatus::OK);
  wide.add(100, 0);
  // Reset so that a 5 afterwards shows the refused call left the output alone.
  l = p = 5;
  EXPECT_EQ(chi_square(t, wide.a.data(), wide.b.data(), wide.s(), false, wide.n(), MISS, false, false, l, p),
            CrossTabStatus::TOO_MANY_CATEGORIES);
  EXPECT_EQ(p, 5.0);
  // Both rows hold the same value, so the refusal comes from its size and not from a wide range.
  Cases huge = table({1e300, 1e300}, {0, 1}, {{1, 2}, {3, 4}});
  EXPECT_EQ(chi_square(t, huge.a.data(), huge.b.data(), huge.s(), false, huge.n(), MISS, false, false, l, p),
            CrossTabStatus::TOO_MANY_CATEGORIES);
}

TEST(OddsRatio, Cases) {
  struct Case {
    const char* name;
    Cases cases;
    CrossTabStatus status;
    double odds;  // by hand: n11 n00 / (n01 n10)
  };
  Cases outside = table({0, 1}, {0, 1}, {{10, 20}, {30, 40}});
  outside.add(0, 2, 5);  // a permuted value outside the column range: not counted
  Cases near_missing = table({0, 1}, {0, 1}, {{10, 20}, {30, 40}});
  near_missing.add(-99.5, 1, 7);  // truncates to the missing code
  // A zero denominator alone gives the infinite code with status OK; an empty row makes both
  // products zero, and 0/0 is undefined.
  const std::vector<Case> cases = {
      {"10 20 / 30 40", table({0, 1}, {0, 1}, {{10, 20}, {30, 40}}), CrossTabStatus::OK, 400.0 / 600.0},
      {"n01 = 0", table({0, 1}, {0, 1}, {{10, 0}, {30, 40}}), CrossTabStatus::OK, ODDS_INFINITE},
      {"n11 = 0", table({0, 1}, {0, 1}, {{10, 20}, {30, 0}}), CrossTabStatus::OK, 0.0},
      {"row 0 empty", table({0, 1}, {0, 1}, {{0, 0}, {30, 40}}), CrossTabStatus::UNDEFINED_ODDS, ODDS_UNDEFINED},
      {"outside the ranges", outside, CrossTabStatus::OK, 400.0 / 600.0},
      {"-99.5 is missing here", near_missing, CrossTabStatus::OK, 400.0 / 600.0},
  };
  CrossTab t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double odds = 5;
    EXPECT_EQ(odds_ratio(t, c.cases.a.data(), c.cases.b.data(), 0, 1, 0, 1, c.cases.s(), false, c.cases.n(), MISS, true,
                         true, odds),
              c.status);
    // Exact comparison works because the products are small whole numbers and one division
    // follows. The undefined code must equal itself, so it cannot be a NaN.
    EXPECT_EQ(odds, c.odds);
  }
}

TEST(Chisq, PrintsTableAndDumps) {
  // The single newline answers the "Press <CR>" pause.
  ScriptConsole sc("\n");
  Cases c = table({0, 1}, {0, 1}, {{10, 20}, {30, 40}});
  double l = 0, p = 0;
  bool ierr = false;
  CHISQ(c.a.data(), c.b.data(), l, p, c.s(), false, c.n(), ierr, true, true, "ALPHA", "BETA", true, true, true, MISS);
  EXPECT_FALSE(ierr);
  const std::string screen = sc.screen_text();
  // Names are padded to eight characters, hence the wide gaps.
  EXPECT_NE(screen.find(" Cross-Classification between ALPHA    (row) and BETA     (column)\n"), std::string::npos);
  EXPECT_NE(screen.find("Expct"), std::string::npos);
  EXPECT_NE(screen.find("Press <CR> to continue...."), std::string::npos);
  const std::string log = sc.log_text();
  EXPECT_NE(log.find(" CHISQ frequencies:\n"), std::string::npos);
  EXPECT_NE(log.find(" CHISQ expected:\n"), std::string::npos);
}

TEST(Oddsrat, UndefinedAndTooMany) {
  ScriptConsole sc;
  Cases c = table({0, 1}, {0, 1}, {{0, 0}, {30, 40}});
  double odds = 0;
  bool ierr = false;
  ODDSRAT(c.a.data(), c.b.data(), odds, 0, 1, 0, 1, c.s(), false, c.n(), ierr, false, false, "A", "B", false, false,
          MISS);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(odds, ODDS_UNDEFINED);
  EXPECT_NE(sc.log_text().find(" Undefined odds\n"), std::string::npos);
  // With the printing options off, the undefined result is reported in the log only.
  EXPECT_EQ(sc.screen_text().find("Undefined"), std::string::npos);
  Cases w = table({0, 200}, {0, 1}, {{1, 1}, {1, 1}});
  double l = 0, p = 0;
  // Cleared so that the check below sees the flag set by CHISQ, not the one left by ODDSRAT.
  ierr = false;
  CHISQ(w.a.data(), w.b.data(), l, p, w.s(), false, w.n(), ierr, false, false, "A", "B", false, false, false, MISS);
  EXPECT_TRUE(ierr);
  EXPECT_NE(sc.screen_text().find("more than 100 categories"), std::string::npos);
}

}  // namespace
}  // namespace kebo
