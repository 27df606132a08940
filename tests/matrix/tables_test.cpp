/*
 * Compares printed tables line by line: cross tabulations from MAT4DUMP and correlation-style
 * matrices from DUMPCORR. A ScriptConsole stands in for screen and log and can feed replies to
 * pauses, and since the two outputs are not always alike they are often checked apart. The
 * DumpCorr fixture supplies labels, selection flags and a matrix with only its upper triangle
 * filled. DUMPCORR changes the matrix it is given, so some tests check the array as well as the
 * text.
 */
#include "matrix/tables.h"

#include <gtest/gtest.h>

#include "matrix_testing.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Lines;
using testing::padded;
using testing::Rows;
using testing::to_rows;

// Expected lines were laid out with python3's %-formatting.

TEST(Tables, CrossTabulationWithAllLines) {
  // The expected counts and percentages are passed in ready-made, so the test covers layout and
  // not arithmetic. The three flags at the end of the call turn on the three extra lines under
  // each row of counts.
  ScriptConsole script;
  // Tables of categories 0..1 by 0..1, column by column.
  const double counts[4] = {12, 0, 3, 5};
  const double expected_counts[4] = {9.6, 2.4, 5.4, 2.6};
  const double row_pct[4] = {80, 0, 20, 100};
  const double col_pct[4] = {100, 0, 37.5, 62.5};
  MAT4DUMP(counts, expected_counts, row_pct, col_pct, 0, 1, 0, 1, true, true, true);
  // The rule takes 6 for the label and 8 for each column: 6 + 2 * 8 = 22.
  const std::string rule = testing::rule(22);
  const Lines expected{
      "  ",
      padded("           0       1", 80),
      rule,
      "    0|   12.00|   3.00|",
      "Expct|    9.60|   5.40|",
      "% Row|  80.00%| 20.00%|",
      "% Col| 100.00%| 37.50%|",
      rule,
      "    1|    0.00|   5.00|",
      "Expct|    2.40|   2.60|",
      "% Row|   0.00%|100.00%|",
      "% Col|   0.00%| 62.50%|",
      rule,
  };
  EXPECT_EQ(script.log_lines(), expected);
  EXPECT_EQ(script.screen_lines(), expected);
}

TEST(Tables, CrossTabulationBlocksOfNineAndWideCounts) {
  ScriptConsole script;
  // Row categories -1..0 by column categories 1..12; count 12345 needs a wider field.
  std::vector<double> counts(2 * 12, 1.0);
  counts[0] = 12345;
  // The null tables go with the three false flags that leave their lines out.
  MAT4DUMP(counts.data(), nullptr, nullptr, nullptr, -1, 0, 1, 12, false, false, false);
  const Lines log = script.log_lines();
  // Twelve columns make two blocks, 1 to 9 and 10 to 12. Each has a blank line, a heading and a
  // rule, then a count line and a rule for both rows: 3 + 4 lines.
  ASSERT_EQ(log.size(), 2u * (3u + 4u));
  EXPECT_EQ(log[2], testing::rule(78));
  // 12345.00 does not fit the usual field, so this cell widens by one character and pushes the
  // rest of its row to the right; row 0 keeps the normal width.
  EXPECT_EQ(log[3], "   -1| 12345.00|   1.00|   1.00|   1.00|   1.00|   1.00|   1.00|   1.00|   1.00|");
  EXPECT_EQ(log[5], "    0|    1.00|   1.00|   1.00|   1.00|   1.00|   1.00|   1.00|   1.00|   1.00|");
  EXPECT_EQ(log[8], padded("          10      11      12", 80));
  EXPECT_EQ(log[9], testing::rule(30));
  EXPECT_EQ(log[10], "   -1|    1.00|   1.00|   1.00|");
  EXPECT_EQ(script.screen_lines(), log);
}

class DumpCorr : public ::testing::Test {
 protected:
  // Three variables of five in the store: numbers 1, 3 and 4.
  std::string names[5] = {"VAR1", "OTHER", "VAR2", "VAR3", "MORE"};
  // Picks the names that become labels: the three true entries must match the three matrix rows,
  // or DUMPCORR logs an error.
  bool ivdo[5] = {true, false, true, true, false};
  bool ignore[5] = {false, false, false, false, false};
  // LD 5: the upper triangle holds the data; the lower holds junk.
  std::vector<double> corrs = from_rows<double>(
      5, 5, {{7, 0.5, -0.25, 0, 0}, {9, 7, 0.125, 0, 0}, {9, 9, 7, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
  // Three blank lines that end a dump on both screen and log.
  const Lines closing{"  ", "  ", "  "};
};

TEST_F(DumpCorr, CorrelationMatrixWithoutPValues) {
  ScriptConsole script;
  DUMPCORR(corrs.data(), 3, 5, false, nullptr, ivdo, names, 5, false, false, false, ignore, false);
  const std::string header = "__________VAR1      VAR2      VAR3       ";
  const std::string separator = testing::rule(37);
  // Screen and log differ in one place: the line under the heading holds two spaces here and is
  // empty in the log.
  Lines screen{" *** CORRELATION MATRIX ***",
               "   ",
               header,
               "  ",
               "VAR1       1.000     0.500    -0.250  ",
               separator,
               "VAR2       0.500     1.000     0.125  ",
               separator,
               "VAR3      -0.250     0.125     1.000  "};
  screen.insert(screen.end(), closing.begin(), closing.end());
  EXPECT_EQ(script.screen_lines(), screen);
  Lines log{" *** CORRELATION MATRIX ***",
            "   ",
            header,
            "",
            "VAR1       1.000     0.500    -0.250  ",
            separator,
            "VAR2       0.500     1.000     0.125  ",
            separator,
            "VAR3      -0.250     0.125     1.000  "};
  log.insert(log.end(), closing.begin(), closing.end());
  EXPECT_EQ(script.log_lines(), log);
  // The caller's matrix: diagonal 1 and mirrored.
  EXPECT_EQ(to_rows(corrs.data(), 5, 3, 3), (Rows<double>{{1, 0.5, -0.25}, {0.5, 1, 0.125}, {-0.25, 0.125, 1}}));
}

TEST_F(DumpCorr, PValuesUnderEachRowAndBracketedRowsWithout) {
  ScriptConsole script;
  const double pvec[3] = {0.01, 0.5, 1.0};  // cells (1,2), (1,3), (2,3)
  // ignore is indexed by matrix row, not by place in the store: entry 1 brackets VAR2, which is
  // names[2], and not OTHER. A bracketed row also loses its p-value line.
  ignore[1] = true;
  DUMPCORR(corrs.data(), 3, 5, true, pvec, ivdo, names, 5, false, false, false, ignore, false);
  const std::string separator = testing::rule(37);
  Lines log{" *** CORRELATION MATRIX ***",
            "   ",
            "__________VAR1      [VAR2]    VAR3       ",
            "",
            "VAR1       1.000     0.500    -0.250  ",
            "  p-val:   0.00000   0.01000   0.50000",
            separator,
            "[VAR2    ]  0.500     1.000     0.125   ",
            separator,
            "VAR3      -0.250     0.125     1.000  ",
            "  p-val:   0.50000   1.00000   0.00000"};
  log.insert(log.end(), closing.begin(), closing.end());
  EXPECT_EQ(script.log_lines(), log);
}

TEST_F(DumpCorr, WideAndScaledChiSquares) {
  {
    ScriptConsole script;
    // Offset row + column * 5, both from 0, so these three lines fill the upper triangle.
    corrs[0 + 1 * 5] = 123456.7;
    corrs[0 + 2 * 5] = 5;
    corrs[1 + 2 * 5] = -20;
    ignore[2] = true;
    DUMPCORR(corrs.data(), 3, 5, false, nullptr, ivdo, names, 5, false, true, false, ignore, false);
    const Lines log = script.log_lines();
    EXPECT_EQ(log[0], " *** Chi-Squares ***");
    // Chi-squares this large print without decimals: 123456.7 becomes 123457.
    EXPECT_EQ(log[4], "VAR1          1.  123457.       5. ");
    // These columns are wider than those of a correlation matrix: 10 + 3 * 12 = 46 against 10 + 3
    // * 9 = 37.
    EXPECT_EQ(log[5], testing::rule(46));
    EXPECT_EQ(log[8], "[VAR3  ]      5.     -20.       1. ");
  }
  {
    ScriptConsole script;
    std::vector<double> c = from_rows<double>(2, 2, {{0, 2.5e7}, {0, 0}});
    // Moving both pointers by 2 makes VAR2 and VAR3 the first two entries of a store of two.
    // ignore[2] is still true from the block above, but a matrix of two rows does not reach it.
    DUMPCORR(c.data(), 2, 2, false, nullptr, ivdo + 2, names + 2, 2, false, false, true, ignore, false);
    // K = trunc(ln 2.5e7 / ln 10 + 1) = 8: every cell divided by 1e8.
    EXPECT_EQ(to_rows(c.data(), 2, 2, 2), (Rows<double>{{1e-8, 0.25}, {0.25, 1e-8}}));
    const Lines log = script.log_lines();
    // Title, blank, heading, blank, two rows with a rule between them, blank, note and the three
    // closing lines make 12.
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log[0], " *** Log-Odds Ratios ***");
    EXPECT_EQ(log[4], "VAR2          0.00     0.25 ");
    EXPECT_EQ(log[7], "  ");
    EXPECT_EQ(log[8], " NOTE:  Values (other than p) divided by the 8.th power of 10 for ease of display.");
  }
  {
    // Log odds ratios all negative: no scaling, the plain chi-square layout.
    ScriptConsole script;
    std::vector<double> c = from_rows<double>(2, 2, {{0, -3e8}, {0, 0}});
    DUMPCORR(c.data(), 2, 2, false, nullptr, ivdo + 2, names + 2, 2, false, false, true, ignore, false);
    EXPECT_EQ(script.log_lines()[4], "VAR2          1.00 -300000000.00 ");  // widened, not asterisks
  }
}

TEST_F(DumpCorr, DifferencesModeAddsTheConstantAndWidensLargeValues) {
  ScriptConsole script;
  std::vector<double> c(4 * 4, 0.0);
  c[0 + 3 * 4] = 1234.5;  // cell (1, 4): too wide for F7.3
  // The p-values run along the rows of the upper triangle: (1,2), (1,3), (1,4), (2,3) and so on.
  // The third entry therefore belongs to cell (1, 4); counted down the columns it would be (2, 3).
  const double pvec[6] = {0, 0, 0.25, 0, 0, 0};
  // Only three of the four flags in use are true; the last argument adds the Constant label, which
  // makes four labels for four rows.
  DUMPCORR(c.data(), 4, 4, true, pvec, ivdo, names, 4, false, false, false, ignore, true);
  const Lines log = script.log_lines();
  EXPECT_EQ(log[0], " *** P-values of Differences ***");
  EXPECT_EQ(log[2], "__________VAR1      VAR2      VAR3      Constant   ");
  EXPECT_EQ(log[4], "VAR1       1.000     0.000     0.000   1234.500  ");
  EXPECT_EQ(log[5], "  p-val:   0.00000   0.00000   0.00000   0.25000");
  // The added label counts, so no mismatch may be reported.
  EXPECT_EQ(std::find(log.begin(), log.end(), " ERROR AT DUMPCORR"), log.end());
}

TEST_F(DumpCorr, LabelsThatDoNotNumberNAreLogged) {
  ScriptConsole script;
  ivdo[3] = false;  // two labels for three rows
  DUMPCORR(corrs.data(), 3, 5, false, nullptr, ivdo, names, 5, false, false, false, ignore, false);
  const Lines log = script.log_lines();
  EXPECT_EQ(log[0], " ERROR AT DUMPCORR");
  // The dump goes on after the error. The missing label is left blank in the heading and in front
  // of row 3, and the other lines move down by one.
  EXPECT_EQ(log[3], "__________VAR1      VAR2                 ");
  EXPECT_EQ(log[9], "          -0.250     0.125     1.000  ");
  const Lines screen = script.screen_lines();
  EXPECT_EQ(std::find(screen.begin(), screen.end(), " ERROR AT DUMPCORR"), screen.end());
}

TEST_F(DumpCorr, MoreThanNineVariablesGoInBlocksWithPauses) {
  // One empty reply for each of the three pauses between the four blocks.
  ScriptConsole script("\n\n\n");
  const int n = 11;
  std::vector<std::string> many;
  for (int i = 1; i <= n; ++i) many.push_back(std::string("V").append(std::to_string(i)));
  // Plain arrays, because std::vector<bool> packs its elements and has no bool array to pass.
  bool all[n], none[n];
  for (int i = 0; i < n; ++i) {
    all[i] = true;
    none[i] = false;
  }
  std::vector<double> c(n * n, 0.0);
  DUMPCORR(c.data(), n, n, false, nullptr, all, many.data(), n, false, false, false, none, false);
  const Lines screen = script.screen_lines();
  const Lines log = script.log_lines();
  // Columns 1-9 for rows 1-9 and 10-11, then columns 10-11 the same way.
  const std::string head1 =
      "__________V1        V2        V3        V4        V5        V6        V7        V8        "
      "V9         ";
  const std::string head2 = "__________V10       V11        ";
  // Each heading appears twice, as its columns are printed for rows 1 to 9 and again for rows 10
  // and 11.
  EXPECT_EQ(std::count(log.begin(), log.end(), head1), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), head2), 2);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), " Press <CR> to continue"), 3);
  // The prompt belongs to the screen alone.
  EXPECT_EQ(std::count(log.begin(), log.end(), " Press <CR> to continue"), 0);
  // Between blocks of rows: a blank, the prompt and " ? "; between blocks of
  // columns the prompt and " ? ".
  auto first = std::find(screen.begin(), screen.end(), " Press <CR> to continue");
  ASSERT_NE(first, screen.end());
  // Stepping back one line is valid since the title and first block come before the prompt.
  EXPECT_EQ(*(first - 1), "  ");
  EXPECT_EQ(*(first + 1), "  ? ");
  EXPECT_EQ(*(first + 2), head1);
  auto second = std::find(first + 1, screen.end(), " Press <CR> to continue");
  ASSERT_NE(second, screen.end());
  EXPECT_NE(*(second - 1), "  ");
  EXPECT_EQ(*(second + 2), head2);
  // Row 11 in the second block of columns: 0 for column 10 and the diagonal 1 for column 11.
  EXPECT_EQ(std::count(log.begin(), log.end(), "V11        0.000     1.000  "), 1);
  // Rules stand between rows, not after the last: 8 for rows 1 to 9 and 1 for rows 10 and 11. The
  // two-column blocks use a shorter rule and are not counted.
  EXPECT_EQ(std::count(log.begin(), log.end(), testing::rule(9 * 9 + 10)), 8 + 1);
}

TEST_F(DumpCorr, FailedWorkMatrixPrintsNothing) {
  ScriptConsole script;
  const std::vector<double> before = corrs;
  const double pvec[3] = {0, 0, 0};
  {
    testing::FailingAllocations fail;
    DUMPCORR(corrs.data(), 3, 5, true, pvec, ivdo, names, 5, false, false, false, ignore, false);
  }
  // Not even the diagonal has been set to 1, so the allocation must be tried before the matrix is
  // touched.
  EXPECT_EQ(corrs, before);
  EXPECT_EQ(script.log_lines(), Lines{testing::impaired_line("print corr")});
}

}  // namespace
}  // namespace kebo
