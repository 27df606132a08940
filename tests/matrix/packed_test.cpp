/*
 * Checks packing a column-major matrix into a line of its cells and filling a matrix back from
 * such a line. MAT2LIN walks the cells row by row and reports their number in nout; LIN2MAT reads
 * values in the same order and, in the symmetric form used here, writes each to both halves. A
 * ScriptConsole made before the calls collects what they print, so that log and screen can be
 * compared as text.
 */
#include "matrix/packed.h"

#include <gtest/gtest.h>

#include "matrix_testing.h"
#include "platform/console.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Rows;
using testing::to_rows;
using Lines = std::vector<std::string>;

TEST(Packed, PatternsInRowOrder) {
  struct Case {
    bool upper_only, diag;
    std::vector<double> line;
  };
  // Cell (i, j) holds 10i + j.
  const Case cases[] = {
      {true, false, {12, 13, 23}},
      {true, true, {11, 12, 13, 22, 23, 33}},
      {false, true, {11, 12, 13, 21, 22, 23, 31, 32, 33}},
      {false, false, {12, 13, 21, 23, 31, 32}},
  };
  // The leading dimension 4 exceeds the three rows, so a walk that took 3 as the column stride
  // would pick up wrong cells.
  std::vector<double> m = from_rows<double>(4, 3, {{11, 12, 13}, {21, 22, 23}, {31, 32, 33}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    std::vector<double> line(9, 0.0);
    int nout = -1;
    MAT2LIN(m.data(), 3, 3, 4, line.data(), false, c.upper_only, c.diag, nout);
    ASSERT_EQ(nout, static_cast<int>(c.line.size()));
    EXPECT_EQ(std::vector<double>(line.begin(), line.begin() + nout), c.line);
  }
}

TEST(Packed, UpperCellsFollowTheSharedIndexFormula) {
  const int n = 6;
  std::vector<double> m(n * n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) m[(i - 1) + (j - 1) * n] = 100 * i + j;
  }
  std::vector<double> line(n * n);
  int nout = 0;
  MAT2LIN(m.data(), n, n, n, line.data(), false, true, false, nout);
  ASSERT_EQ(nout, n * (n - 1) / 2);
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      // k counts from 1 along the rows. With n = 6, cell (1, 2) gives 1, cell (2, 3) gives 6 - 1 +
      // 1 = 6, just past the five cells of row 1, and cell (5, 6) gives 24 - 10 + 1 = 15, the last
      // one.
      const int k = (i - 1) * n - i * (i - 1) / 2 + (j - i);
      EXPECT_EQ(line[k - 1], 100 * i + j);
    }
  }
}

TEST(Packed, UnpackSymmetricMirrorsAndKeepsTheDiagonal) {
  ScriptConsole script;
  std::vector<double> m(9, 0.0);
  m[4] = 5.0;  // the diagonal keeps what the target held
  const double line[3] = {1, 2, 3};
  LIN2MAT(m.data(), 3, 3, 3, line, false, true, false, 3);
  EXPECT_EQ(to_rows(m.data(), 3, 3, 3), (Rows<double>{{0, 1, 2}, {1, 5, 3}, {2, 3, 0}}));
  EXPECT_EQ(script.log_text(), "");

  // A 1 x 1 matrix packs and unpacks nothing.
  double one[1] = {4};
  double none[1] = {9};
  int nout = -1;
  MAT2LIN(one, 1, 1, 1, none, false, true, false, nout);
  EXPECT_EQ(nout, 0);
  EXPECT_EQ(none[0], 9);
  LIN2MAT(one, 1, 1, 1, none, false, true, false, 0);
  EXPECT_EQ(one[0], 4);
  EXPECT_EQ(script.log_text(), "");
}

TEST(Packed, CountMismatchIsLoggedAndTheCellsStillFilled) {
  // A 3 x 3 matrix has three cells above the diagonal, so 2 is one too few and 4 one too many. The
  // shape decides what is filled: with nlin = 2 the third value is still read, so the line must
  // hold it.
  for (int nlin : {2, 4}) {
    SCOPED_TRACE(nlin);
    ScriptConsole script;
    std::vector<double> m(9, 0.0);
    const double line[4] = {1, 2, 3, 4};
    LIN2MAT(m.data(), 3, 3, 3, line, false, true, false, nlin);
    EXPECT_EQ(to_rows(m.data(), 3, 3, 3), (Rows<double>{{0, 1, 2}, {1, 0, 3}, {2, 3, 0}}));
    EXPECT_EQ(script.log_lines(), Lines{" ERROR IN LIN2MAT"});
    EXPECT_EQ(script.screen_text(), "");
  }
}

TEST(Packed, DebugTracesGoToTheLog) {
  ScriptConsole script;
  std::vector<double> m(2 * 11, 0.5);
  m[2] = -1.25;  // cell (1, 2)
  std::vector<double> line(22);
  int nout = 0;
  MAT2LIN(m.data(), 2, 11, 2, line.data(), true, true, false, nout);
  EXPECT_EQ(nout, 19);
  const Lines log = script.log_lines();
  // Two records for each of the two matrix rows, one heading, then a record for each of the 10 + 9
  // packed cells.
  ASSERT_EQ(log.size(), 4u + 1u + 19u);
  // Eleven values a row: ten on the first record, the eleventh on the next.
  EXPECT_EQ(log[0], "   0.500 -1.250  0.500  0.500  0.500  0.500  0.500  0.500  0.500  0.500");
  EXPECT_EQ(log[1], "  0.500");
  EXPECT_EQ(log[4], " LINE FORM (Out):");
  EXPECT_EQ(log[5], "   -1.25000");
  EXPECT_EQ(log[6], "    0.50000");

  script.clear_output();
  std::vector<double> sq(4, 0.0);
  const double p[1] = {0.25};
  LIN2MAT(sq.data(), 2, 2, 2, p, true, true, false, 1);
  EXPECT_EQ(script.log_lines(),
            (Lines{" LINE FORM (In):", "    0.25000", " Matrix form (out)", "   0.000  0.250", "   0.250  0.000"}));
}

}  // namespace
}  // namespace kebo
