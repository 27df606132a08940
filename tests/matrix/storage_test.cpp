/*
 * Checks the routines that copy, transpose, complement, convert and number matrices held in
 * column-major arrays. Most arrays are made larger than the part worked on and filled with a
 * marker such as -7, 8 or -1, so a write past the requested rows or columns shows up in the
 * comparison. The routines that need a work matrix are also run with allocation failing, to fix
 * both the messages and the untouched data.
 */
#include "matrix/storage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "matrix_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Rows;
using testing::to_rows;
using Lines = std::vector<std::string>;

// Each zero becomes 1 and everything else 0. Negative zero counts as zero, so row 2, holding -0.0,
// -99 and 0, turns into 1, 0, 1.
TEST(Storage, SquareCompTurnsZerosToOnesAndLeavesTheRestOfTheArray) {
  ScriptConsole script;
  std::vector<double> a = from_rows<double>(5, 5, {{0.0, 2.5, 1.0}, {-0.0, -99.0, 0.0}, {3.0, 0.0, 1.0}}, 8.0);
  a[1 + 1 * 5] = -99.0;
  SQUARECOMP(a.data(), 5, 3);
  EXPECT_EQ(to_rows(a.data(), 5, 3, 3), (Rows<double>{{1, 0, 0}, {1, 0, 1}, {0, 1, 0}}));
  // Rows 4-5 and columns 4-5 keep what they held.
  EXPECT_EQ(to_rows(a.data(), 5, 5, 5)[3], (std::vector<double>{8, 8, 8, 8, 8}));
  // Row 1, column 5: inside the array but outside the 3 x 3 part.
  EXPECT_EQ(to_rows(a.data(), 5, 5, 5)[0][4], 8.0);
  // NaN is not zero.
  double nan1[1] = {std::numeric_limits<double>::quiet_NaN()};
  SQUARECOMP(nan1, 1, 1);
  EXPECT_EQ(nan1[0], 0.0);
  EXPECT_EQ(script.log_text(), "");

  std::vector<int> ia = from_rows<int>(3, 2, {{0, 5}, {-1, 0}});
  INTSQUARECOMP(ia.data(), 3, 2);
  // The -7 in row 3 is the fill of from_rows, left alone because only a 2 x 2 part is
  // complemented.
  EXPECT_EQ(to_rows(ia.data(), 3, 3, 2), (Rows<int>{{1, 0}, {0, 1}, {-7, -7}}));
}

TEST(Storage, SquarePoseTransposesInPlace) {
  std::vector<double> a = from_rows<double>(3, 3, {{1, 2}, {3, 4}});
  SQUAREPOSE(a.data(), 3, 2);
  // Only the leading 2 x 2 part is transposed; the fill in row 3 and column 3 stays where it was.
  EXPECT_EQ(to_rows(a.data(), 3, 3, 3), (Rows<double>{{1, 3, -7}, {2, 4, -7}, {-7, -7, -7}}));
  double one[1] = {5};
  SQUAREPOSE(one, 1, 1);
  EXPECT_EQ(one[0], 5);
}

TEST(Storage, FailedWorkMatrixIsReportedAndLeavesTheMatrixAlone) {
  // One pass for each routine under test, with a fresh console and fresh matrices, so messages do
  // not add up between passes.
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    ScriptConsole script;
    std::vector<double> a = from_rows<double>(2, 2, {{1, 2}, {3, 0}});
    std::vector<int> ia = from_rows<int>(2, 2, {{1, 0}, {0, 1}});
    {
      // The guard lives only for the call; the checks below build vectors and strings and run
      // after it is gone.
      testing::FailingAllocations fail;
      if (which == 0) SQUAREPOSE(a.data(), 2, 2);
      if (which == 1) SQUARECOMP(a.data(), 2, 2);
      if (which == 2) INTSQUARECOMP(ia.data(), 2, 2);
    }
    EXPECT_EQ(to_rows(a.data(), 2, 2, 2), (Rows<double>{{1, 2}, {3, 0}}));
    EXPECT_EQ(to_rows(ia.data(), 2, 2, 2), (Rows<int>{{1, 0}, {0, 1}}));
    ASSERT_EQ(script.screen_lines().size(), 2u);
    // Only the error number is fixed here, not the wording after it. This line goes to the screen
    // alone, while the impaired line reaches both screen and log.
    EXPECT_EQ(script.screen_lines()[0].substr(0, 12), " ERROR #324:");
    EXPECT_EQ(script.screen_lines()[1], testing::impaired_line("matrix op."));
    EXPECT_EQ(script.log_lines(), Lines{testing::impaired_line("matrix op.")});
  }
}

TEST(Storage, CopiesBetweenLeadingDimensions) {
  // Leading dimension 15000 puts row i of column 2 at offset i + 15000, far from column 1. A copy
  // that used one leading dimension for both arrays would pick up zeros or write to the wrong
  // place.
  std::vector<double> a(15000 * 2, 0.0);
  for (int i = 0; i < 3; ++i) {
    a[i] = i + 1;
    a[i + 15000] = 10 * (i + 1);
  }
  std::vector<double> b(100 * 3, -1.0);
  MATCOPY(a.data(), b.data(), 15000, 100, 3, 2);
  EXPECT_EQ(to_rows(b.data(), 100, 4, 3), (Rows<double>{{1, 10, -1}, {2, 20, -1}, {3, 30, -1}, {-1, -1, -1}}));

  std::vector<double> t = from_rows<double>(2, 3, {{1, 2, 3}, {4, 5, 6}});
  std::vector<double> tt(4 * 2, -7.0);
  // The 2 x 3 source becomes 3 x 2 in an array of leading dimension 4, so row 4 keeps its -7.
  TMATCOPY(t.data(), tt.data(), 2, 4, 2, 3);
  EXPECT_EQ(to_rows(tt.data(), 4, 4, 2), (Rows<double>{{1, 4}, {2, 5}, {3, 6}, {-7, -7}}));

  std::vector<double> s = from_rows<double>(3, 3, {{1, 2}, {3, 4}});
  std::vector<double> sc(9, 0.0);
  SQUARECOPY(s.data(), sc.data(), 3, 2);
  EXPECT_EQ(to_rows(sc.data(), 3, 3, 3), (Rows<double>{{1, 2, 0}, {3, 4, 0}, {0, 0, 0}}));
  std::vector<int> is = from_rows<int>(2, 2, {{1, 2}, {3, 4}});
  std::vector<int> isc(4, 0);
  INTSQUARECOPY(is.data(), isc.data(), 2, 2);
  EXPECT_EQ(isc, is);

  double v[3] = {1, 2, 3}, w[3] = {0, 0, 9};
  VECCOPY(v, w, 2);
  // The length is 2, so the third element keeps its 9.
  EXPECT_EQ(std::vector<double>(w, w + 3), (std::vector<double>{1, 2, 9}));
}

TEST(Storage, RealToIntTruncatesAndMarksWhatDoesNotFit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The fraction is dropped before the range matters: 2147483647.9 still gives 2147483647, and
  // -2147483648.9 gives INT_MIN as an ordinary result. 3e9 and NaN have no int value and give
  // INT_MIN as a marker, so the marker alone does not tell these cases apart.
  const double in[] = {2.7, -2.7, -0.4, -99.0, 3e9, -3e9, nan, 2147483647.9, -2147483648.9};
  const int expected[] = {2, -2, 0, -99, INT_MIN, INT_MIN, INT_MIN, 2147483647, INT_MIN};  // by hand
  int out[9] = {};
  REAL2INT(in, out, 9, 9, 1);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(in[k]);
    EXPECT_EQ(out[k], expected[k]);
  }
  const int back_in[] = {-99, 7};
  double back[2] = {};
  INT2REAL(back_in, back, 1, 1, 2);
  EXPECT_EQ(back[0], -99.0);
  EXPECT_EQ(back[1], 7.0);
}

TEST(Storage, FlipsMirrorOneTriangle) {
  std::vector<double> x = from_rows<double>(3, 3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // Copied before FLIPDOWN changes x, so both flips start from the same unsymmetric matrix.
  std::vector<double> y = x;
  FLIPDOWN(x.data(), 3);
  // FLIPDOWN copies the upper triangle onto the lower one, so 2, 3 and 6 survive; FLIPUP goes the
  // other way and keeps 4, 7 and 8. The diagonal stays in both.
  EXPECT_EQ(to_rows(x.data(), 3, 3, 3), (Rows<double>{{1, 2, 3}, {2, 5, 6}, {3, 6, 9}}));
  FLIPUP(y.data(), 3);
  EXPECT_EQ(to_rows(y.data(), 3, 3, 3), (Rows<double>{{1, 4, 7}, {4, 5, 8}, {7, 8, 9}}));
}

TEST(Storage, ComplementIntoAnotherArray) {
  std::vector<int> a = from_rows<int>(3, 2, {{0, 2}, {1, 0}, {0, 0}});
  std::vector<int> b(6, 5);
  INTCOMPLEMENT(a.data(), 3, 2, 2, b.data());
  // Row 3 of the source holds zeros, which would turn into ones if it were processed; the 5s show
  // that it is not.
  EXPECT_EQ(to_rows(b.data(), 3, 3, 2), (Rows<int>{{1, 0}, {0, 1}, {5, 5}}));
}

TEST(Storage, RowsAndColumnsToAndFromVectors) {
  std::vector<double> m(4 * 3, 0.0);
  const double v[3] = {1, 2, 3};
  VECTOMATR(v, m.data(), 4, 3, 2);
  EXPECT_EQ(to_rows(m.data(), 4, 4, 3), (Rows<double>{{0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}}));
  // Only two rows are asked for, so v's 3 is not stored and row 3 of column 1 stays 0.
  VECTOMATC(v, m.data(), 4, 2, 3, 1);
  EXPECT_EQ(to_rows(m.data(), 4, 4, 3), (Rows<double>{{1, 0, 0}, {2, 2, 3}, {0, 0, 0}, {0, 0, 0}}));
  double out[3] = {9, 9, 9};
  MATTOVECC(out, m.data(), 4, 2, 3, 3);
  // Column 3 holds 0 and 3 in its first two rows; the third element of out is not written.
  EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{0, 3, 9}));
  MATTOVECR(out, m.data(), 4, 3, 2);
  EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{2, 2, 3}));

  std::vector<int> im(2 * 2, 0);
  const int iv[2] = {5, 6};
  IVECTOMATR(iv, im.data(), 2, 2, 1);
  // Writes one element, the 5 at row 1, column 2, over the 6 stored by the call before.
  IVECTOMATC(iv, im.data(), 2, 1, 2, 2);
  EXPECT_EQ(to_rows(im.data(), 2, 2, 2), (Rows<int>{{5, 5}, {0, 0}}));
  int iout[2] = {};
  IMATTOVECR(iout, im.data(), 2, 2, 1);
  EXPECT_EQ(iout[1], 5);
  IMATTOVECC(iout, im.data(), 2, 2, 2, 1);
  EXPECT_EQ(iout[0], 5);
  EXPECT_EQ(iout[1], 0);
}

TEST(Storage, ThreadStringsABlockIntoAColumn) {
  std::vector<int> x = from_rows<int>(3, 3, {{1, 2, 3}, {4, 5, 6}});
  std::vector<int> z(8 * 2, 0);
  THREAD1(x.data(), 2, 3, 3, z.data(), 2, 8, 2);
  // Offset 8 is the start of column 2 of z. The block is read row after row, not in its storage
  // order, and the two places left below it stay 0.
  EXPECT_EQ(std::vector<int>(z.begin() + 8, z.end()), (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST(Storage, LayerInTruncatesItsSizes) {
  std::vector<double> x = from_rows<double>(2, 2, {{1, 2}, {3, 4}});
  std::vector<double> w(2 * 2 * 3, 0.0);
  // 2.5 rows count as 2 and layer 2.9 as 2. Each layer takes 2 * 2 = 4 elements, so layer 2 fills
  // offsets 4 to 7, column by column: 1, 3, 2, 4.
  LAYERIN(x.data(), 2.5f, 2.0f, 2.0f, w.data(), 2.0f, 2.0f, 3.0f, 2.9f);
  EXPECT_EQ(w, (std::vector<double>{0, 0, 0, 0, 1, 3, 2, 4, 0, 0, 0, 0}));
}

TEST(Storage, CellNumbersByRowAndByColumn) {
  std::vector<double> m(4 * 2, -1.0);
  // With true each cell gets its row number, with false its column number.
  RCNUM(m.data(), 3, 2, 4, true);
  EXPECT_EQ(to_rows(m.data(), 4, 4, 2), (Rows<double>{{1, 1}, {2, 2}, {3, 3}, {-1, -1}}));
  RCNUM(m.data(), 3, 2, 4, false);
  EXPECT_EQ(to_rows(m.data(), 4, 3, 2), (Rows<double>{{1, 2}, {1, 2}, {1, 2}}));
  std::vector<double> ego(100 * 4), alt(100 * 4);
  RCNUM(ego.data(), 4, 4, 100, true);
  RCNUM(alt.data(), 4, 4, 100, false);
  SQUAREPOSE(alt.data(), 100, 4);
  // Transposing the column numbers must give the row numbers, which ties the two modes together at
  // a leading dimension larger than the matrix.
  EXPECT_EQ(to_rows(ego.data(), 100, 4, 4), to_rows(alt.data(), 100, 4, 4));
}

}  // namespace
}  // namespace kebo
