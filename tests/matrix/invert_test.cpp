/*
 * Checks two roads to an inverse, by LU factors with row pivoting and by a Cholesky factor, on
 * matrices that invert and on ones that must be refused. INVERT factors A in place and then solves
 * for the columns of the identity in Y, so A ends as the LU form and tests that need the original
 * keep a copy. The other road runs CHFCE, BKSLV and TRISELFMULT in that order, each working on the
 * result of the one before. Refusals are judged by the error flag, the messages and what is left
 * in the arrays.
 */
#include "matrix/invert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "matrix/products.h"
#include "matrix_testing.h"
#include "platform/console.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;
using testing::from_rows;
using testing::Rows;
using testing::to_rows;
using testing::trimmed_lines;
using Lines = std::vector<std::string>;

// Compares with a relative tolerance. ASSERT_EQ leaves only this helper when the row counts
// differ, which keeps the loop inside both tables while the calling test goes on. The trace number
// is row * 100 + column from zero, so 203 is the third row, fourth column.
void expect_rows_near(const Rows<double>& got, const Rows<double>& expected, double rel) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    for (std::size_t j = 0; j < got[i].size(); ++j) {
      SCOPED_TRACE(static_cast<int>(i * 100 + j));
      EXPECT_TRUE(near(got[i][j], expected[i][j], rel));
    }
  }
}

// A times Y, the N x N block with leading dimension ld, is the identity.
void expect_identity_product(const std::vector<double>& a, const std::vector<double>& y, int ld, int n, double tol) {
  std::vector<double> prod(static_cast<std::size_t>(ld) * n);
  MATMULT(a.data(), n, n, ld, y.data(), n, ld, prod.data());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      SCOPED_TRACE(i * 100 + j);
      // The tolerance is absolute here because the off-diagonal target is 0, where a relative one
      // would allow no error at all.
      EXPECT_NEAR(prod[i + static_cast<std::size_t>(j) * ld], i == j ? 1.0 : 0.0, tol);
    }
  }
}

// 1e-20 rounded to single precision and widened again gives this value, so a constant written as
// the double 1e-20 would fail the exact comparison.
TEST(Invert, TinyIsTheSinglePrecisionConstant) { EXPECT_EQ(LU_TINY, 9.999999682655225e-21); }

TEST(Invert, PivotsOnTheLastRowOfEqualMerit) {
  ScriptConsole script;
  // Both rows offer 1 in column 1, a tie that goes to the later row. Hence INDX, which counts from
  // 1, starts with 2, and the single interchange turns d to -1.
  std::vector<double> a = from_rows<double>(2, 2, {{1, 0}, {1, 1}});
  std::vector<double> lu = a;
  int indx[2] = {};
  double d = 0;
  // Starts as true to show that a successful factoring clears the flag, which CHFCE does not do.
  bool ierr = true;
  LUDCMP(lu.data(), 2, 2, indx, d, ierr, true);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(indx[0], 2);
  EXPECT_EQ(indx[1], 2);
  EXPECT_EQ(d, -1.0);
  // The 7s must all vanish: INVERT sets up the identity in Y itself and the caller need not
  // prepare it.
  std::vector<double> y(4, 7.0);
  INVERT(a.data(), y.data(), indx, 2, 2, ierr, true, false);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(to_rows(y.data(), 2, 2, 2), (Rows<double>{{1, 0}, {-1, 1}}));  // by hand
  EXPECT_EQ(script.log_text(), "");
}

TEST(Invert, GeneralMatrixWithLeadingDimension) {
  const Rows<double> rows{{2, 1, 0, 3}, {1, -3, 2, 0}, {0, 2, 5, 1}, {4, 0, 1, -2}};
  // Order 4 in storage of 6 rows, so a routine that took the order for the leading dimension would
  // read the wrong cells.
  std::vector<double> a = from_rows<double>(6, 4, rows);
  const std::vector<double> original = a;
  std::vector<double> y(6 * 4, -7.0);
  int indx[4];
  bool ierr = true;
  INVERT(a.data(), y.data(), indx, 6, 4, ierr, true, false);
  ASSERT_FALSE(ierr);
  // python3, exact fractions
  expect_rows_near(to_rows(y.data(), 6, 4, 4),
                   {{0.13355048859934854, 0.016286644951140065, -0.04234527687296417, 0.1791530944625407},
                    {0.009771986970684038, -0.2671009771986971, 0.09446254071661238, 0.06188925081433225},
                    {-0.05211726384364821, 0.09120521172638436, 0.16286644951140064, 0.003257328990228013},
                    {0.24104234527687296, 0.0781758957654723, -0.003257328990228013, -0.14006514657980457}},
                   1e-14);
  // Uses the saved copy, because A now holds its LU form.
  expect_identity_product(original, y, 6, 4, 1e-14);
  EXPECT_EQ(y[4], -7.0);  // rows beyond N untouched

  // The LU form left in A solves a system.
  double b[4] = {1, 2, 3, 4};
  // Takes the order before the leading dimension, the reverse of INVERT. It needs both the factors
  // and the INDX from that call, and replaces the right-hand side b by the solution.
  LUBKSB(a.data(), 4, 6, indx, b);
  const double x[4] = {0.755700325732899, 0.006514657980456026, 0.6319218241042345, -0.17263843648208468};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(b[i], x[i], 1e-14));
}

TEST(Invert, RowOfZerosFails) {
  struct Case {
    // The first flag lets the factoring report error 159; the second silences INVERT's own error
    // 221. They act independently, so the table runs all four combinations.
    bool msglu, quiet;
    Lines lines;
  };
  const Case cases[] = {
      {true,
       false,
       {" ERROR #159: Singular matrix resulted, perhaps from permutation.", " ERROR #221: Unable to invert matrix."}},
      {false, true, {}},
      {true, true, {" ERROR #159: Singular matrix resulted, perhaps from permutation."}},
      {false, false, {" ERROR #221: Unable to invert matrix."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    ScriptConsole script;
    std::vector<double> a = from_rows<double>(3, 3, {{1, 2, 3}, {0, 0, 0}, {4, 5, 7}});
    const std::vector<double> before = a;
    std::vector<double> y(9, 5.0);
    int indx[3] = {-1, -1, -1};
    bool ierr = false;
    INVERT(a.data(), y.data(), indx, 3, 3, ierr, c.msglu, c.quiet);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(a, before);
    // Y already holds the identity when the factoring fails, so a caller that ignores the flag
    // would take the identity for the inverse.
    EXPECT_EQ(to_rows(y.data(), 3, 3, 3), (Rows<double>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(indx[0], -1);
    EXPECT_EQ(trimmed_lines(script.log_lines()), c.lines);
    EXPECT_EQ(trimmed_lines(script.screen_lines()), c.lines);
  }
}

TEST(Invert, SingularMatrixWithoutAZeroRowFails) {
  // Exactly singular (the 2 x 2 of ones; rows in proportion): refused as a
  // zero row is, with A and INDX as they came.
  const Rows<double> cases[] = {{{1, 1}, {1, 1}}, {{1, 2}, {2, 4}}};
  for (const Rows<double>& rows : cases) {
    ScriptConsole script;
    std::vector<double> a = from_rows<double>(2, 2, rows);
    const std::vector<double> before = a;
    std::vector<double> y(4, 5.0);
    int indx[2] = {-1, -1};
    bool ierr = false;
    INVERT(a.data(), y.data(), indx, 2, 2, ierr, true, false);
    EXPECT_TRUE(ierr);
    // The first column has been dealt with by the time the zero pivot is met, yet neither its
    // changes to A nor its entry in INDX may remain.
    EXPECT_EQ(a, before);
    EXPECT_EQ(indx[0], -1);
    EXPECT_EQ(indx[1], -1);
    EXPECT_EQ(to_rows(y.data(), 2, 2, 2), (Rows<double>{{1, 0}, {0, 1}}));
    EXPECT_EQ(trimmed_lines(script.log_lines()),
              (Lines{" ERROR #159: Singular matrix resulted, perhaps from permutation.",
                     " ERROR #221: Unable to invert matrix."}));
  }
}

TEST(Invert, ColumnWhoseMeritsAreNotNumbersIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with a NaN are false, so a search for the largest merit can end without a proper
  // choice. The call must refuse and leave the matrix and INDX as they were.
  std::vector<double> a = from_rows<double>(2, 2, {{1, nan}, {nan, 1}});
  std::vector<double> lu = a;
  int indx[2] = {-1, -1};
  double d;
  bool ierr = false;
  LUDCMP(lu.data(), 2, 2, indx, d, ierr, false);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(indx[0], -1);
  EXPECT_EQ(lu[0], 1.0);
  EXPECT_TRUE(std::isnan(lu[1]));
}

// n rows of a design: a constant, a variable of mean near 5e4 and a dummy set
// in two rows; `collinear` adds a fourth column, x + 2*dummy.
std::vector<double> design(int n, bool collinear) {
  const int p = collinear ? 4 : 3;
  std::vector<double> x(static_cast<std::size_t>(n) * p);
  for (int i = 1; i <= n; ++i) {
    // The remainder runs from 0 to 100, so v stays within 50000 and 50100; for i = 3 it is 111 %
    // 101 = 10 and v is 50010.
    const double v = 50000 + (i * 37 % 101);
    // Both rows exist only when n is at least 503; a smaller n would leave fewer ones in the
    // dummy.
    const double dummy = (i == 17 || i == 503) ? 1 : 0;
    x[i - 1] = 1;
    // Columns are stored one after another, so each further column starts n cells later.
    x[i - 1 + n] = v;
    x[i - 1 + 2 * n] = dummy;
    if (collinear) x[i - 1 + 3 * n] = v + 2 * dummy;
  }
  return x;
}

TEST(Invert, NormalEquationsOfABadlyScaledDesignInvert) {
  const int n = 1000;
  const std::vector<double> x = design(n, false);
  std::vector<double> xtx(3 * 3);
  TRANMULT(x.data(), n, 3, n, x.data(), 3, n, xtx.data(), 3);
  // python3 with exact fractions: the sums of the design, then the inverse
  EXPECT_EQ(to_rows(xtx.data(), 3, 3, 3),
            (Rows<double>{{1000, 50050044, 2}, {50050044, 2505007753602, 100050}, {2, 100050, 2}}));
  std::vector<double> a = xtx;
  std::vector<double> y(9);
  int indx[3];
  bool ierr = true;
  INVERT(a.data(), y.data(), indx, 3, 3, ierr, true, false);
  ASSERT_FALSE(ierr);
  // Entries from 2 to about 2.5e12 cost many digits in the elimination, hence 1e-6 here against
  // 1e-14 for the well-scaled matrix. The matrix is still regular and must not be refused as
  // singular.
  expect_rows_near(to_rows(y.data(), 3, 3, 3),
                   {{2954.2225665250603, -0.059025294805681264, -1.4821938708551918},
                    {-0.059025294805681264, 1.1793243501905105e-06, 2.959418740097309e-05},
                    {-1.4821938708551918, 2.959418740097309e-05, 0.501744646121513}},
                   1e-6);
}

TEST(Invert, NormalEquationsOfACollinearDesignFail) {
  ScriptConsole script;
  const int n = 1000;
  // Column 4 equals column 2 plus twice column 3, so the products are singular in exact
  // arithmetic. Rounding may leave a tiny pivot instead of a zero, and that has to be refused as
  // well. Together with the preceding test this bounds the singularity check from both sides.
  const std::vector<double> x = design(n, true);
  std::vector<double> a(4 * 4);
  TRANMULT(x.data(), n, 4, n, x.data(), 4, n, a.data(), 4);
  std::vector<double> y(16);
  int indx[4];
  bool ierr = false;
  INVERT(a.data(), y.data(), indx, 4, 4, ierr, false, true);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(script.log_text(), "");
}

TEST(Invert, SmallOrders) {
  double a[1] = {4};
  double y[1] = {0};
  int indx[1];
  bool ierr = true;
  INVERT(a, y, indx, 1, 1, ierr, true, false);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(y[0], 0.25);

  ScriptConsole script;
  double z[1] = {0};
  // The failure leaves the 1 x 1 identity in y and the flag true, which the next call starts from.
  INVERT(z, y, indx, 1, 1, ierr, false, true);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(y[0], 1.0);

  double untouched = 3;
  // Order 0 is a success that touches no cell, so passing the same variable as A and Y does no
  // harm; the flag still has to be cleared.
  INVERT(&untouched, &untouched, indx, 1, 0, ierr, true, false);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(untouched, 3);
  EXPECT_EQ(script.log_text(), "");
}

TEST(Invert, CholeskyFactor) {
  // The factor comes from the upper triangle alone: sqrt(4) = 2, then 2 / 2 = 1, then sqrt(3 -
  // 1*1) = sqrt(2). The -5 below the diagonal does not match the 2 above it and is neither used
  // nor changed.
  std::vector<double> s = from_rows<double>(2, 2, {{4, 2}, {-5, 3}});
  bool ierr = false;
  CHFCE(2, 2, s.data(), ierr);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(to_rows(s.data(), 2, 2, 2), (Rows<double>{{2, 1}, {-5, std::sqrt(2.0)}}));  // by hand

  // U'U gives back the matrix (3 x 3, leading dimension 4).
  const Rows<double> sym{{4, 2, 0.6}, {2, 3, 0.5}, {0.6, 0.5, 2}};
  std::vector<double> f = from_rows<double>(4, 3, sym);
  CHFCE(4, 3, f.data(), ierr);
  ASSERT_FALSE(ierr);
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      double sum = 0;
      // The sum stops at k = i because U is zero below its diagonal, while the stored cells there
      // still hold the input and would spoil the product.
      for (int k = 0; k <= i; ++k) sum += f[k + 4 * i] * f[k + 4 * j];
      EXPECT_TRUE(near(sum, sym[i][j], 1e-15));
    }
  }
  EXPECT_EQ(f[1], 2.0);  // the lower triangle is not touched
}

TEST(Invert, CholeskyFailures) {
  ScriptConsole script;
  const Lines message{" ERROR #216: Attempt to apply Cholesky routine to non-positive definite matrix."};
  // The first pivot is 1 and the second 1 - 1*1 = 0, so the matrix is not positive definite.
  std::vector<double> ones(4, 1.0);
  bool ierr = false;
  CHFCE(2, 2, ones.data(), ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(ones, std::vector<double>(4, 1.0));  // row 1 of the factor is (1, 1); S(2,2) unchanged
  EXPECT_EQ(trimmed_lines(script.log_lines()), message);

  script.clear_output();
  // The very first pivot is negative, so nothing has been written when the routine gives up.
  std::vector<double> neg = from_rows<double>(2, 2, {{-1, 2}, {2, 3}});
  const std::vector<double> before = neg;
  ierr = false;
  CHFCE(2, 2, neg.data(), ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(neg, before);

  std::vector<double> ok = from_rows<double>(1, 1, {{9}});
  // Set before a call that succeeds: the factor 3 is computed and the flag stays true, so callers
  // must clear it themselves beforehand.
  ierr = true;
  CHFCE(1, 1, ok.data(), ierr);
  EXPECT_TRUE(ierr);  // never cleared
  EXPECT_EQ(ok[0], 3);
}

TEST(Invert, APivotThatIsNotAFinitePositiveNumberFails) {
  // Each case fails at its second pivot: the first row is left as the
  // factor, the second as it came, and the message follows.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double s22;
  };
  // The names describe the second pivot, not s22: 1.0 gives 1 - 1 = 0 and -2.0 gives -3.
  const Case cases[] = {{"not a number", nan}, {"infinite", inf}, {"zero", 1.0}, {"negative", -2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptConsole script;
    // Upper triangle 1, 1, s22: the second pivot is s22 - 1.
    std::vector<double> s = from_rows<double>(2, 2, {{1, 1}, {0, c.s22}});
    // The return value is the number of the failing pivot, counted from 1.
    EXPECT_EQ(cholesky_factor(2, 2, s.data()), 2);
    bool ierr = false;
    // A fresh matrix, since cholesky_factor works in place on the one it was given.
    std::vector<double> t = from_rows<double>(2, 2, {{1, 1}, {0, c.s22}});
    CHFCE(2, 2, t.data(), ierr);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(trimmed_lines(script.log_lines()),
              Lines{" ERROR #216: Attempt to apply Cholesky routine to non-positive definite matrix."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("triangle, ") + c.name);
    // Here the diagonal element is itself the pivot, so the 1 is subtracted beforehand to give the
    // same four bad values.
    std::vector<double> s = from_rows<double>(2, 2, {{2, 1}, {0, c.s22 - 1.0}});
    EXPECT_EQ(upper_inverse(s.data(), 2, 2), 2);
    // Column 1 is already inverted, 1 / 2 = 0.5, when the second pivot is refused.
    EXPECT_EQ(s[0], 0.5);
    EXPECT_EQ(s[2], 1.0);  // column 2 as it came
  }
  // A not-a-number off the diagonal makes the second pivot not a number.
  std::vector<double> off = from_rows<double>(2, 2, {{1, nan}, {0, 5}});
  EXPECT_EQ(cholesky_factor(2, 2, off.data()), 2);
}

TEST(Invert, UpperTriangularInverse) {
  // The inverse has 1/2 and 1/4 on the diagonal and -(0.5 * 1 * 0.25) = -0.125 above it. The 8
  // below the diagonal takes no part.
  std::vector<double> s = from_rows<double>(2, 2, {{2, 1}, {8, 4}});
  bool ierr = false;
  BKSLV(s.data(), 2, 2, ierr);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(to_rows(s.data(), 2, 2, 2), (Rows<double>{{0.5, -0.125}, {8, 0.25}}));  // by hand

  ScriptConsole script;
  // The zero on the diagonal stops the work at column 2, after column 1 has become 0.5, so a
  // failed call leaves the matrix partly inverted.
  std::vector<double> z = from_rows<double>(2, 2, {{2, 1}, {0, 0}});
  BKSLV(z.data(), 2, 2, ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(to_rows(z.data(), 2, 2, 2), (Rows<double>{{0.5, 1}, {0, 0}}));
  EXPECT_EQ(trimmed_lines(script.log_lines()), (Lines{" ERROR #217: Singular matrix where one should not be."}));
}

TEST(Invert, CholeskyThenTriangularInverseThenSelfProductInverts) {
  // The negative binomial step's road to an inverse: S = U'U, V = inverse of
  // U, and V V' = inverse of S (upper triangle).
  std::vector<double> s = from_rows<double>(5, 3, {{4, 2, 0.6}, {0, 3, 0.5}, {0, 0, 2}});
  bool ierr = false;
  CHFCE(5, 3, s.data(), ierr);
  BKSLV(s.data(), 5, 3, ierr);
  ASSERT_FALSE(ierr);
  std::vector<double> inv(5 * 3, 0.0);
  // As S = U'U, its inverse is V V' with V on the left; the product V'V would be a different
  // matrix. The cells below the diagonal are expected to stay at the zeros that inv starts with.
  TRISELFMULT(s.data(), 5, 3, inv.data());
  // python3, exact fractions
  const Rows<double> expected{{0.3802910052910053, -0.2447089947089947, -0.05291005291005291},
                              {0, 0.5052910052910053, -0.05291005291005291},
                              {0, 0, 0.5291005291005291}};
  expect_rows_near(to_rows(inv.data(), 5, 3, 3), expected, 1e-14);
}

}  // namespace
}  // namespace kebo
