/*
 * Runs the element-wise, symmetrising and diagonal-clearing routines on small matrices and
 * compares the results with values worked by hand. Matrices are stored by columns, and from_rows
 * fills the cells beyond the given rows with -7, so a write outside the block would show. Some
 * routines run with the missing-value rule both on and off, since -99 is an ordinary number when
 * it is off. A ScriptConsole captures what is reported on the screen and in the log.
 */
#include "matrix/arith.h"

#include <gtest/gtest.h>

#include <climits>

#include "matrix_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Rows;
using testing::to_rows;
using Lines = std::vector<std::string>;

using ElementOp = void (*)(const double*, int, int, int, const double*, double*, double, bool);

TEST(Arith, ElementWiseOperationsFollowTheMissingRule) {
  struct Case {
    const char* name;
    ElementOp op;
    double plain;  // -99 op 4 with the rule off, by hand
  };
  const Case cases[] = {
      {"RMATADD", RMATADD, -95.0},
      {"RMATSUB", RMATSUB, -103.0},
      {"RMATELMULT", RMATELMULT, -396.0},
      {"RMATDIV", RMATDIV, -24.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = from_rows<double>(3, 3, {{1, 2, 3}, {4, 5, -99}});
    std::vector<double> b = from_rows<double>(3, 3, {{1, 1, 1}, {2, 2, 4}});
    std::vector<double> on(9, 0.0), off(9, 0.0);
    c.op(a.data(), 2, 3, 3, b.data(), on.data(), -99.0, true);
    c.op(a.data(), 2, 3, 3, b.data(), off.data(), -99.0, false);
    // Row 2, column 3 sits at index 1 + 2*3 = 7, as the leading dimension is 3. With the rule on
    // the -99 passes through; with it off RMATADD gives -99 + 4 = -95.
    EXPECT_EQ(on[1 + 2 * 3], -99.0);
    EXPECT_EQ(off[1 + 2 * 3], c.plain);
    EXPECT_EQ(on[2], 0.0);  // row 3 is outside the block
    // The result may be an operand.
    std::vector<double> into_a = a;
    c.op(into_a.data(), 2, 3, 3, b.data(), into_a.data(), -99.0, true);
    EXPECT_EQ(to_rows(into_a.data(), 3, 2, 3), to_rows(on.data(), 3, 2, 3));
    std::vector<double> into_b = b;
    c.op(a.data(), 2, 3, 3, into_b.data(), into_b.data(), -99.0, true);
    EXPECT_EQ(to_rows(into_b.data(), 3, 2, 3), to_rows(on.data(), 3, 2, 3));
  }
}

TEST(Arith, DivisionByZeroGivesTheMissingCodeAlways) {
  const double a[3] = {5, 6, -99};
  // -0.0 compares equal to 0.0, so 6 / -0.0 must give the missing code too, not minus infinity.
  const double b[3] = {0.0, -0.0, 0.0};
  for (bool usemiss : {false, true}) {
    double c[3] = {};
    RMATDIV(a, 1, 3, 1, b, c, -99.0, usemiss);
    EXPECT_EQ(c[0], -99.0);
    EXPECT_EQ(c[1], -99.0);
    EXPECT_EQ(c[2], -99.0);
  }
}

TEST(Arith, IntegerSumAndProduct) {
  // INT_MAX + 1 is undefined for plain signed ints in C++, so the INT_MIN expected below needs an
  // addition that wraps by definition.
  const int a[4] = {1, 2, INT_MAX, 3};
  const int b[4] = {4, 5, 1, -2};
  int sum[4], prod[4];
  MATADD(a, 2, 2, 2, b, sum);
  MATELMULT(a, 2, 2, 2, b, prod);
  EXPECT_EQ(std::vector<int>(sum, sum + 4), (std::vector<int>{5, 7, INT_MIN, 1}));  // wraps
  EXPECT_EQ(std::vector<int>(prod, prod + 4), (std::vector<int>{4, 10, INT_MAX, -6}));
}

TEST(Arith, SymmetriseMakesAMutualRelation) {
  ScriptConsole script;
  // 2.0 and 0.5 are both nonzero, so that pair becomes 1; 1.0 against 0.0 becomes 0. The diagonal
  // keeps its 7.
  std::vector<double> a = from_rows<double>(4, 3, {{7, 2.0, 1.0}, {0.5, 7, 0.0}, {0.0, 0.0, 7}});
  RMATSYM(a.data(), 3, 3, 4, -99.0, true);
  EXPECT_EQ(to_rows(a.data(), 4, 4, 3), (Rows<double>{{7, 1, 0}, {1, 7, 0}, {0, 0, 7}, {-7, -7, -7}}));

  // With the rule on, one missing cell makes both missing; with it off, -99 is merely nonzero and
  // pairs with 1.0 to give 1.
  std::vector<double> m = from_rows<double>(2, 2, {{0, -99.0}, {1.0, 0}});
  std::vector<double> m_off = m;
  RMATSYM(m.data(), 2, 2, 2, -99.0, true);
  EXPECT_EQ(to_rows(m.data(), 2, 2, 2), (Rows<double>{{0, -99}, {-99, 0}}));
  RMATSYM(m_off.data(), 2, 2, 2, -99.0, false);
  EXPECT_EQ(to_rows(m_off.data(), 2, 2, 2), (Rows<double>{{0, 1}, {1, 0}}));

  double one[1] = {3};
  RMATSYM(one, 1, 1, 1, -99.0, true);
  EXPECT_EQ(one[0], 3);
  EXPECT_EQ(script.log_text(), "");
}

TEST(Arith, NonSquareCallsAreReported) {
  ScriptConsole script;
  std::vector<double> a = from_rows<double>(2, 3, {{1, 2, 3}, {4, 5, 6}});
  // On a block of 2 rows by 3 columns the two symmetrising routines zero the cells, while RMATZ
  // leaves them alone.
  RMATSYM(a.data(), 2, 3, 2, -99.0, true);
  EXPECT_EQ(a, std::vector<double>(6, 0.0));
  std::vector<double> z = from_rows<double>(2, 3, {{1, 2, 3}, {4, 5, 6}});
  const std::vector<double> before = z;
  RMATZ(z.data(), 2, 3, 2);
  EXPECT_EQ(z, before);
  std::vector<int> ia{1, 2, 3, 4, 5, 6};
  INTMATSYM(ia.data(), 2, 3, 2, -9, true);
  EXPECT_EQ(ia, std::vector<int>(6, 0));
  const Lines expected{
      " ERROR #211: Command requiring symmetric matrix called for non-symmetric matrix.  Result is s",
      " ERROR #212: Command requiring symmetric matrix called for non-symmetric matrix.  Matrix unch",
      " ERROR #211: Command requiring symmetric matrix called for non-symmetric matrix.  Result is s",
  };
  EXPECT_EQ(script.log_lines(), expected);
  EXPECT_EQ(script.screen_lines(), expected);
}

TEST(Arith, ClearDiagonal) {
  std::vector<double> a = from_rows<double>(3, 2, {{-99, 2}, {3, 4}});
  RMATZ(a.data(), 2, 2, 3);
  EXPECT_EQ(to_rows(a.data(), 3, 3, 2), (Rows<double>{{0, 2}, {3, 0}, {-7, -7}}));
  double one[1] = {3};
  RMATZ(one, 1, 1, 1);
  EXPECT_EQ(one[0], 0.0);
}

TEST(Arith, IntegerSymmetriseUsesItsOwnRelation) {
  struct Case {
    int a12, a21, expected;
  };
  // Unequal values give 1 and equal ones 0, so the pair 1, 0 gives 1 here but 0 under RMATSYM. A
  // missing cell still makes both missing.
  const Case cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {2, 3, 1}, {-9, 1, -9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a12 * 10 + c.a21);
    // Column order puts (2,1) before (1,2), hence a21 first.
    int a[4] = {5, c.a21, c.a12, 6};
    INTMATSYM(a, 2, 2, 2, -9, true);
    EXPECT_EQ(a[2], c.expected);
    EXPECT_EQ(a[1], c.expected);
    EXPECT_EQ(a[0], 5);
  }
}

}  // namespace
}  // namespace kebo
