/*
 * Checks the routines that shrink or rescale a data matrix: dropping constant columns, copying the
 * rows of one label, merging identical rows while adding up their weights, and mapping values onto
 * a new range. The matrices are column-major, mostly with spare rows, and several routines may
 * write over their input. Merging is also compared with a simple quadratic version on random data,
 * down to the last bit of the weights. Failed allocations must leave the outputs as they were and
 * log one line, which a ScriptConsole collects.
 */
#include "matrix/reduce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "matrix_testing.h"
#include "platform/console.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Rows;
using testing::to_rows;
using Lines = std::vector<std::string>;

TEST(Reduce, SmushKeepsVaryingColumnsAndTheLastConstantOne) {
  const Rows<double> rows{{1, 5, 0, 2}, {1, 6, 0, 2}, {1, 7, 0, 3}};
  for (bool same_array : {false, true}) {
    SCOPED_TRACE(same_array);
    std::vector<double> x = from_rows<double>(4, 4, rows);
    std::vector<double> other(16, -1.0);
    double* keep = same_array ? x.data() : other.data();
    int nkeep = -1;
    bool gone[4];
    SMUSHMAT(x.data(), 4, 3, 4, keep, nkeep, gone, true);
    // Columns 1 and 3 are constant. KEEPONE spares the later of them, so only column 1 goes and
    // columns 2, 3 and 4 move left by one.
    EXPECT_EQ(nkeep, 3);
    EXPECT_EQ(std::vector<bool>(gone, gone + 4), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(to_rows(keep, 4, 3, 3), (Rows<double>{{5, 0, 2}, {6, 0, 2}, {7, 0, 3}}));

    x = from_rows<double>(4, 4, rows);
    // The assignment above may have given x another buffer, which would leave the old pointer
    // dangling, so it is taken again.
    if (same_array) keep = x.data();
    SMUSHMAT(x.data(), 4, 3, 4, keep, nkeep, gone, false);
    EXPECT_EQ(nkeep, 2);
    EXPECT_EQ(std::vector<bool>(gone, gone + 4), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(to_rows(keep, 4, 3, 2), (Rows<double>{{5, 2}, {6, 2}, {7, 3}}));
  }
}

TEST(Reduce, SmushJudgesConstantColumnsOfAnySize) {
  // A constant column is constant however large its values are.
  std::vector<double> x = from_rows<double>(2, 3, {{200000000.0, 99999999.0, 1}, {200000000.0, 99999999.0, 2}});
  std::vector<double> keep(6, 0.0);
  int nkeep = 0;
  bool gone[3];
  SMUSHMAT(x.data(), 2, 2, 3, keep.data(), nkeep, gone, false);
  // Columns 1 and 2 go although their values are large, and column 3 stays because it varies from
  // 1 to 2.
  EXPECT_EQ(nkeep, 1);
  EXPECT_EQ(std::vector<bool>(gone, gone + 3), (std::vector<bool>{true, true, false}));
  // No rows: every column is constant; KEEPONE keeps the last.
  SMUSHMAT(x.data(), 2, 0, 3, keep.data(), nkeep, gone, true);
  EXPECT_EQ(nkeep, 1);
  // The flags match those of the first call for a different reason: column 3 now counts as
  // constant too and stays only as the last one.
  EXPECT_EQ(std::vector<bool>(gone, gone + 3), (std::vector<bool>{true, true, false}));
}

TEST(Reduce, SmushAllocationFailureLeavesTheOutputs) {
  ScriptConsole script;
  std::vector<double> x = from_rows<double>(2, 2, {{1, 2}, {1, 3}});
  std::vector<double> keep(4, 9.0);
  // The starting values -1, false and 9.0 are markers, so that a partial write before the failure
  // would show.
  int nkeep = -1;
  bool gone[2] = {false, false};
  {
    testing::FailingAllocations fail;
    SMUSHMAT(x.data(), 2, 2, 2, keep.data(), nkeep, gone, false);
  }
  EXPECT_EQ(nkeep, -1);
  EXPECT_FALSE(gone[0]);
  EXPECT_EQ(keep, std::vector<double>(4, 9.0));
  EXPECT_EQ(script.log_lines(), Lines{testing::impaired_line("reduce data")});
}

TEST(Reduce, SliceCopiesTheRowsOfOneLabel) {
  std::vector<double> x = from_rows<double>(4, 2, {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
  const int list[4] = {3, 5, 3, 3};
  {
    ScriptConsole script;
    std::vector<double> y(3 * 2, 0.0);
    int nout = 0;
    // The flag starts as true here and as false in the next block, so each call has to set it
    // itself.
    bool ierr = true;
    SLICEMAT(x.data(), y.data(), 4, 3, 4, 2, list, 3, nout, ierr);
    EXPECT_FALSE(ierr);
    EXPECT_EQ(nout, 3);
    EXPECT_EQ(to_rows(y.data(), 3, 3, 2), (Rows<double>{{1, 10}, {3, 30}, {4, 40}}));
    EXPECT_EQ(script.log_text(), "");
  }
  {
    ScriptConsole script;
    std::vector<double> y(2 * 2, 0.0);
    int nout = 0;
    bool ierr = false;
    // The target has room for two rows, but three carry label 3. The first two are copied, while
    // nout still counts all three matches, so after an overflow it is larger than the number of
    // rows in y.
    SLICEMAT(x.data(), y.data(), 4, 2, 4, 2, list, 3, nout, ierr);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(nout, 3);
    EXPECT_EQ(to_rows(y.data(), 2, 2, 2), (Rows<double>{{1, 10}, {3, 30}}));
    const Lines line{" OVERFLOW in SLICEMAT--more valids than expected."};
    EXPECT_EQ(script.screen_lines(), line);
    EXPECT_EQ(script.log_lines(), line);
  }
}

TEST(Reduce, CrunchMergesIdenticalRowsInOrderOfFirstOccurrence) {
  ScriptConsole script;
  std::vector<double> x = from_rows<double>(6, 3, {{1, 2}, {3, 4}, {1, 2}, {1, 5}, {3, 4}});
  int ncol = 2, nout = 0;
  // With ADDWT each row starts with weight 1, and the sums go into column ncol + 1, so the array
  // needs that extra column. Rows 1 and 3 merge, as do rows 2 and 5, giving weights 2, 2 and 1,
  // and the survivors move up in place.
  CRUNCH(x.data(), 6, 5, ncol, true, nout, false);
  EXPECT_EQ(nout, 3);
  EXPECT_EQ(ncol, 2);
  EXPECT_EQ(to_rows(x.data(), 6, 3, 3), (Rows<double>{{1, 2, 2}, {3, 4, 2}, {1, 5, 1}}));

  // Without ADDWT the last column holds the weights and NCOL comes back one less.
  std::vector<double> w = from_rows<double>(2, 3, {{1, 2, 0.5}, {1, 2, 1.5}});
  ncol = 3;
  CRUNCH(w.data(), 2, 2, ncol, false, nout, false);
  EXPECT_EQ(nout, 1);
  EXPECT_EQ(ncol, 2);
  EXPECT_EQ(to_rows(w.data(), 2, 1, 3), (Rows<double>{{1, 2, 2.0}}));

  std::vector<int> ix = from_rows<int>(3, 2, {{4, 1}, {7, 1}, {4, 1}});
  // The integer form takes the column count as a plain value, so it cannot hand back a reduced
  // one. The weights 1 and 1 of the two rows with 4 add up to 2.
  INTCRUNCH(ix.data(), 3, 3, 2, false, nout, false);
  EXPECT_EQ(nout, 2);
  EXPECT_EQ(to_rows(ix.data(), 3, 2, 2), (Rows<int>{{4, 2}, {7, 1}}));
  EXPECT_EQ(script.log_text(), "");
}

TEST(Reduce, CrunchComparesExactly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double next = std::nextafter(1.0, 2.0);
  std::vector<double> x = from_rows<double>(6, 3, {{1, 0.0}, {1, -0.0}, {next, 0}, {nan, 1}, {nan, 1}});
  int ncol = 2, nout = 0;
  CRUNCH(x.data(), 6, 5, ncol, true, nout, false);
  EXPECT_EQ(nout, 4);  // both zeros merge; the nearest double and NaN rows stay apart
  // Row 1 has absorbed the row with -0.0. The row with the neighbouring double then moves up to
  // second place, and the two NaN rows follow it unmerged, since NaN equals nothing, not even
  // itself.
  EXPECT_EQ(x[0 + 2 * 6], 2.0);
  EXPECT_EQ(x[1], next);
  EXPECT_TRUE(std::isnan(x[2]));
  EXPECT_TRUE(std::isnan(x[3]));
}

// The plain pairwise merge: every row against every later unmerged row,
// weights added onto the earlier row in ascending row order.
int reference_crunch(Rows<double>& rows, int ncmp, int wcol) {
  const int n = static_cast<int>(rows.size());
  std::vector<bool> kill(static_cast<std::size_t>(n), false);
  // Row i is not tested for having been merged already. If it was, an earlier row equal to it has
  // scanned all the later rows and taken every match, so row i finds nothing left to add.
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (kill[j]) continue;
      bool same = true;
      for (int k = 0; k < ncmp && same; ++k) same = rows[i][k] == rows[j][k];
      if (same) {
        // Floating-point sums depend on their order, so adding in ascending j is part of what is
        // compared.
        rows[i][wcol] += rows[j][wcol];
        kill[j] = true;
      }
    }
  }
  Rows<double> out;
  for (int i = 0; i < n; ++i) {
    if (!kill[i]) out.push_back(rows[i]);
  }
  rows = out;
  return static_cast<int>(out.size());
}

TEST(Reduce, CrunchAgreesWithThePairwiseMergeBitForBit) {
  // The expected result is computed from the same generated rows, so the test does not rely on
  // particular random numbers. Three columns of three possible values allow only 27 patterns for
  // 600 rows, which makes long merge chains certain.
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> small(0, 2);
  std::uniform_real_distribution<double> weight(0.1, 1.0);
  const int n = 600, ncmp = 3, ld = 610;
  Rows<double> rows(n, std::vector<double>(ncmp + 1));
  for (auto& r : rows) {
    for (int k = 0; k < ncmp; ++k) r[k] = small(gen) * 0.5;
    r[ncmp] = weight(gen);  // weights whose sums depend on their order
  }
  // The negative zero must still match rows with 0.0 in that column, while the row with NaN must
  // stay on its own.
  rows[7][1] = -0.0;
  rows[9][0] = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> x = from_rows<double>(ld, ncmp + 1, rows);
  Rows<double> expected = rows;
  const int expected_n = reference_crunch(expected, ncmp, ncmp);
  // Here ncol includes the weight column, as ADDWT is off, whereas the reference takes the number
  // of compared columns and the weight's zero-based index, both 3.
  int ncol = ncmp + 1, nout = 0;
  CRUNCH(x.data(), ld, n, ncol, false, nout, false);
  ASSERT_EQ(nout, expected_n);
  const Rows<double> got = to_rows(x.data(), ld, nout, ncmp + 1);
  for (int i = 0; i < nout; ++i) {
    SCOPED_TRACE(i);
    for (int k = 0; k <= ncmp; ++k) {
      // NaN fails an equality check even against itself, so it needs a test of its own.
      if (std::isnan(expected[i][k])) {
        EXPECT_TRUE(std::isnan(got[i][k]));
      } else {
        EXPECT_EQ(got[i][k], expected[i][k]);
      }
    }
  }
}

TEST(Reduce, CrunchDebugDumpsTheResultToTheLog) {
  ScriptConsole script;
  std::vector<double> x = from_rows<double>(3, 2, {{1}, {1}, {2}});
  int ncol = 1, nout = 0;
  CRUNCH(x.data(), 3, 3, ncol, true, nout, true);
  // The dump shows the merged matrix with its weight column: value 1 with weight 2, then value 2
  // with weight 1.
  const Lines expected{
      " Reduced Matrix Form:",  "  ", "           1       2" + std::string(60, ' '), "    1  1.0000  2.0000 ",
      "    2  2.0000  1.0000 ",
  };
  EXPECT_EQ(script.log_lines(), expected);
  EXPECT_EQ(script.screen_text(), "");
}

TEST(Reduce, CrunchAllocationFailureLeavesTheMatrix) {
  ScriptConsole script;
  std::vector<double> x = from_rows<double>(2, 3, {{1, 2}, {1, 2}});
  const std::vector<double> before = x;
  int ncol = 2, nout = -1;
  {
    testing::FailingAllocations fail;
    CRUNCH(x.data(), 2, 2, ncol, true, nout, false);
  }
  EXPECT_EQ(x, before);
  EXPECT_EQ(nout, -1);
  EXPECT_EQ(ncol, 2);
  EXPECT_EQ(script.log_lines(), Lines{testing::impaired_line("reduce data")});
}

TEST(Reduce, RescaleMapsTheRangeLinearly) {
  struct Case {
    std::vector<double> in;
    std::vector<double> out;  // by hand: ((v - min)*90)/range + 5
  };
  // For {1, 2, 3} the old range is 2, so the value 2 maps to (2 - 1)*90/2 + 5 = 50. When all
  // values are equal the range is 0 and the formula would divide by it; the result is then (5 +
  // 95)/2 = 50.
  const Case cases[] = {
      {{1, 2, 3}, {5, 50, 95}},
      {{2000000, 3000000}, {5, 95}},  // values beyond any start value still find their range
      {{-3000000, -2000000}, {5, 95}},
      {{7}, {50}},  // no old range: the middle of the new one
      {{4, 4, 4}, {50, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.front());
    std::vector<double> v = c.in;
    RESCALE(v.data(), static_cast<int>(v.size()), 5.0, 95.0);
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(kebo::testing::near(v[i], c.out[i], 1e-14));
  }
}

}  // namespace
}  // namespace kebo
