/*
 * Checks the pairwise association statistics: DOCHIS for chi-square tests (model 8 Pearson, 9
 * loglikelihood) and DODDS for log odds ratios. The tests build variables from cell counts, and
 * chis() or odds() doubles them into the observed design, runs the routine under a scripted
 * console and returns the results with the captured text. Results come both as a square matrix and
 * as a vector of pairs in the order (1,2), (1,3), (2,3) for three variables. Result slots are
 * filled beforehand with -7, so a slot that was not written can be told from a missing result.
 */
#include "qap/assoc_pairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/arrays.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::from_columns;
using testing::near;

// The missing-data code works both ways: it marks absent values in the input and pairs without a
// result in the output.
constexpr double MISS = -99.0;

// Two variables cross-classified as n00 n01 / n10 n11 over values lo, lo+1.
void cells(std::vector<double>& a, std::vector<double>& b, int n00, int n01, int n10, int n11, double lo = 0) {
  // The index c runs through the table row by row: c / 2 is the row and c % 2 the column. With
  // counts 10, 20, 30, 40, c = 2 adds 30 cases with a = lo + 1 and b = lo. Cases are appended, so
  // the vectors must start empty to hold just this table.
  const int n[4] = {n00, n01, n10, n11};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < n[c]; ++i) {
      a.push_back(lo + c / 2);
      b.push_back(lo + c % 2);
    }
}

// The matrix is stored by columns with ASSOC_LD as its stride, and at() takes 1-based variable
// numbers: at(1, 2) reads index ASSOC_LD.
struct Analysis {
  std::vector<double> stat = std::vector<double>(ASSOC_LD * ASSOC_LD, -7.0);
  std::vector<double> vec = std::vector<double>(8, -7.0);
  bool ierr = false;
  bool ignore[ASSOC_LD] = {};
  std::string screen, log;
  double at(int i, int j) const { return stat[static_cast<std::size_t>((i - 1) + (j - 1) * ASSOC_LD)]; }
};

const std::vector<std::string> NAMES = {"ALPHA", "BETA", "GAMMA", "DELTA"};
// Entry 0 is unused. Each variable number stands twice because a variable takes two neighbouring
// design columns, so columns 3 and 4 belong to BETA.
const int VARSTACK[9] = {0, 1, 1, 2, 2, 3, 3, 4, 4};

// The observed design of the given variables (both columns equal).
std::vector<double> observed(const std::vector<std::vector<double>>& vars) {
  std::vector<std::vector<double>> cols;
  for (const auto& v : vars) {
    // Variables {a, b} become the columns a, a, b, b, the layout VARSTACK describes. With both
    // columns equal the statistic is that of the unpermuted data.
    cols.push_back(v);
    cols.push_back(v);
  }
  return from_columns(static_cast<int>(vars[0].size()), cols);
}

// Passing console input also switches printing on, since a printed table waits for a key; without
// input the run prints no tables and needs no replies.
Analysis chis(const std::vector<std::vector<double>>& vars, int model, bool inperm = false, bool listwise = false,
              AssocWork* work = nullptr, const std::string& input = "") {
  std::vector<double> x = observed(vars);
  AssocWork own;
  if (work == nullptr) work = &own;
  Analysis a;
  ScriptConsole sc(input);
  const int n = static_cast<int>(vars[0].size());
  DOCHIS(x.data(), n, listwise, n, static_cast<int>(vars.size()), a.stat.data(), model, a.vec.data(), MISS, false,
         !input.empty(), NAMES.data(), VARSTACK, false, false, false, a.ierr, a.ignore, inperm, *work);
  a.screen = sc.screen_text();
  a.log = sc.log_text();
  return a;
}

Analysis odds(const std::vector<std::vector<double>>& vars, bool inperm = false) {
  std::vector<double> x = observed(vars);
  AssocWork work;
  Analysis a;
  ScriptConsole sc;
  const int n = static_cast<int>(vars[0].size());
  DODDS(x.data(), n, false, n, static_cast<int>(vars.size()), a.stat.data(), 10, a.vec.data(), MISS, false, false,
        NAMES.data(), VARSTACK, false, false, false, inperm, a.ierr, a.ignore, work);
  a.screen = sc.screen_text();
  a.log = sc.log_text();
  return a;
}

TEST(Dochis, TwoByTwo) {
  std::vector<double> a, b;
  // With 100 cases, row totals 30 and 70 and column totals 40 and 60, the expected counts are 12,
  // 18, 28 and 42. Each cell is off by 2, so Pearson gives 4/12 + 4/18 + 4/28 + 4/42 = 0.79365.
  cells(a, b, 10, 20, 30, 40);
  // R: chisq.test(matrix(c(10, 30, 20, 40), 2), correct = FALSE) and the Poisson glm deviance
  Analysis p = chis({a, b}, 8);
  EXPECT_FALSE(p.ierr);
  EXPECT_TRUE(near(p.vec[0], 0.7936507936507936, 1e-13));
  // Two variables make one pair, so the second slot must keep its fill value.
  EXPECT_EQ(p.vec[1], -7.0);
  EXPECT_EQ(p.at(1, 2), p.vec[0]);
  Analysis l = chis({a, b}, 9);
  EXPECT_TRUE(near(l.vec[0], 0.8043486460964946, 1e-13));
  EXPECT_EQ(l.at(1, 2), l.vec[0]);
}

TEST(Dochis, EliminatedVariables) {
  std::vector<double> a, b;
  cells(a, b, 10, 20, 30, 40);
  const std::vector<double> threes(a.size(), 3.0);
  // The second of three variables has no variance: (1,3) computed; (1,2), (2,3) missing.
  Analysis r = chis({a, threes, b}, 8);
  EXPECT_FALSE(r.ierr);
  EXPECT_TRUE(r.ignore[1]);
  EXPECT_EQ(r.vec[0], MISS);
  EXPECT_TRUE(near(r.vec[1], 0.7936507936507936, 1e-13));
  EXPECT_EQ(r.vec[2], MISS);
  EXPECT_NE(r.screen.find(" WARNING: At least one variable has been eliminated because of lack of variance.\n"
                          " Name will appear in square brackets in results.\n"),
            std::string::npos);
  // In a permutation the same elimination is silent.
  Analysis q = chis({a, threes, b}, 8, /*inperm=*/true);
  EXPECT_EQ(q.screen, "");
  EXPECT_EQ(q.vec, r.vec);
  // More than 100 categories.
  std::vector<double> wide = a;
  // The variable now holds only the values 0, 1 and 500. It is still refused, so the limit applies
  // to the span of the codes and not to the number of distinct values.
  wide[0] = 500;
  Analysis w = chis({a, wide, b}, 8);
  EXPECT_TRUE(w.ignore[1]);
  EXPECT_NE(w.screen.find(" WARNING: The second variable has more than 100 categories."), std::string::npos);
  // Fewer than two usable: error 162.
  Analysis few = chis({a, threes}, 8);
  EXPECT_TRUE(few.ierr);
  EXPECT_NE(few.screen.find("ERROR #162: Not enough valid variables for analysis."), std::string::npos);
  // On error 162 no result is written, not even the missing code.
  EXPECT_EQ(few.vec[0], -7.0);
}

TEST(Dochis, EmptyCategoriesAndNegativeCodes) {
  // Values 1 and 3 (category 2 empty) and a constant -1 (range -1..0, 0 empty):
  // the empty categories are left out, nothing fails.
  std::vector<double> a, b;
  cells(a, b, 10, 20, 30, 40);
  std::vector<double> a13 = a;
  // Recoding 0 to 1 and 1 to 3 changes the labels but not the table, so the statistic must equal
  // that of the 0/1 coding.
  for (double& v : a13) v = v == 0 ? 1 : 3;
  Analysis r = chis({a13, b}, 8);
  EXPECT_FALSE(r.ierr);
  EXPECT_TRUE(near(r.vec[0], 0.7936507936507936, 1e-13));
  const std::vector<double> minus(a.size(), -1.0);
  Analysis m = chis({minus, b}, 8);
  EXPECT_FALSE(m.ierr);
  EXPECT_EQ(m.vec[0], 0.0);  // one row of cases: independence holds exactly
  // An all-missing variable: range empty, statistic 0.
  const std::vector<double> missing(a.size(), MISS);
  Analysis e = chis({missing, b}, 8);
  EXPECT_FALSE(e.ierr);
  EXPECT_EQ(e.vec[0], 0.0);
}

TEST(Dochis, PrintsOneTablePerPair) {
  std::vector<double> a, b;
  cells(a, b, 10, 20, 30, 40);
  std::vector<double> c = b;
  std::swap(c[0], c[50]);
  // Three variables make three pairs, and the three blank lines answer the prompt that follows
  // each table.
  Analysis r = chis({a, b, c}, 8, false, false, nullptr, "\n\n\n");
  std::size_t count = 0, pos = 0;
  while ((pos = r.screen.find("Press <CR> to continue....", pos)) != std::string::npos) {
    ++count;
    // Stepping one past the match keeps the next search from finding the same prompt again.
    ++pos;
  }
  EXPECT_EQ(count, 3u);
  EXPECT_NE(r.screen.find(" Cross-Classification between ALPHA    (row) and BETA     (column)"), std::string::npos);
}

TEST(Dodds, LogOddsRatios) {
  std::vector<double> a, b;
  cells(a, b, 10, 20, 30, 40);
  Analysis r = odds({a, b});
  EXPECT_FALSE(r.ierr);
  // By hand: ln(400/600 + 1e-8f)
  EXPECT_TRUE(near(r.vec[0], std::log(400.0 / 600.0 + 9.99999993922529e-9), 1e-15));
  // The plain value ln(2/3) agrees to seven digits, which shows that the small constant added to
  // the ratio hardly moves an ordinary result.
  EXPECT_TRUE(near(r.vec[0], -0.4054651, 1e-7));
  EXPECT_EQ(r.at(2, 1), r.vec[0]);
  struct Case {
    const char* name;
    int n00, n01, n10, n11;
    double lo;
    double value;
  };
  // The ratio is n00 * n11 / (n01 * n10). In the first row 400 / 0 is replaced by 9e30, whose
  // logarithm is 71.27; in the second 0 / 600 leaves just the added constant, giving -18.42. The
  // last two rows shift the codes, which must not change the value.
  const std::vector<Case> cases = {
      {"zero denominator", 10, 0, 30, 40, 0, 71.27477736541442},  // ln(9e30f + 1e-8f)
      {"zero numerator", 10, 20, 30, 0, 0, -18.420680750029838},  // ln(1e-8f)
      {"coded 1/2", 10, 20, 30, 40, 1, std::log(400.0 / 600.0 + 9.99999993922529e-9)},
      {"coded -1/0", 10, 20, 30, 40, -1, std::log(400.0 / 600.0 + 9.99999993922529e-9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> x, y;
    cells(x, y, c.n00, c.n01, c.n10, c.n11, c.lo);
    Analysis o = odds({x, y});
    EXPECT_FALSE(o.ierr);
    EXPECT_TRUE(near(o.vec[0], c.value, 1e-14));
  }
}

TEST(Dodds, FailuresAndEliminations) {
  std::vector<double> a, b;
  cells(a, b, 10, 20, 30, 40);
  // Row category 0 empty: undefined, missing, with its line outside permutations.
  std::vector<double> x, y;
  cells(x, y, 0, 0, 30, 40);
  // The added case is dropped from the pair because y is missing there, so the cells stay 0, 0,
  // 30, 40. Numerator and denominator are then both zero, unlike the two one-sided cases above,
  // and the result is missing.
  x.push_back(0);  // keep x a dichotomy through a case missing in y
  y.push_back(MISS);
  Analysis u = odds({x, y});
  EXPECT_EQ(u.vec[0], MISS);
  EXPECT_NE(u.screen.find(" Odds-ratio undefined or other error for variables 1 and  2."), std::string::npos);
  Analysis uq = odds({x, y}, true);
  EXPECT_EQ(uq.vec[0], MISS);
  EXPECT_EQ(uq.screen, "");
  // The third of four variables is not a dichotomy (-2/-1 spans -2..0).
  std::vector<double> c = b;
  for (double& v : c) v -= 2;
  // The pair order for four variables is (1,2), (1,3), (1,4), (2,3), (2,4), (3,4), so dropping the
  // third affects slots 1, 3 and 5.
  Analysis e = odds({a, b, c, a});
  EXPECT_TRUE(e.ignore[2]);
  EXPECT_NE(e.screen.find(" WARNING:  The third variable not dichotomous.  Eliminated from analysis.\n"
                          " Name will appear in square brackets in results.\n"),
            std::string::npos);
  EXPECT_EQ(e.vec[1], MISS);  // (1,3)
  EXPECT_EQ(e.vec[3], MISS);  // (2,3)
  EXPECT_EQ(e.vec[5], MISS);  // (3,4)
  // Pairs without the third variable must still be computed. Pair (1,4) sets a against itself,
  // where the denominator is zero, and this still counts as a value.
  EXPECT_FALSE(e.vec[0] == MISS || e.vec[2] == MISS || e.vec[4] == MISS);
  // Fewer than two dichotomies: the error flag, no results.
  const std::vector<double> three(a.size(), 3.0);
  Analysis few = odds({a, three});
  EXPECT_TRUE(few.ierr);
  EXPECT_NE(few.screen.find(" Not enough valid variables for analysis."), std::string::npos);
  EXPECT_EQ(few.vec[0], -7.0);
}

}  // namespace
}  // namespace kebo
