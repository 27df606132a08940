/*
 * Pins the exact text of the matrix printers: column headers, row labels, field widths, trailing
 * blanks and the split of wide matrices into blocks. Each test fills a column-major array, calls a
 * printer and compares the lines caught by a ScriptConsole that must exist before the call. Where
 * one test prints several times, clear_output comes between the calls, since the captured text
 * would otherwise run on. Values that do not fit their field are part of the contract too and come
 * out as asterisks.
 */
#include "matrix/printers.h"

#include <gtest/gtest.h>

#include "matrix_testing.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Lines;
using testing::padded;

// Expected lines below were laid out with python3's %-formatting.

TEST(Printers, MatDumpInBlocksOfNine) {
  ScriptConsole script;
  std::vector<double> x(3 * 10);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 10; ++j) x[(i - 1) + (j - 1) * 3] = i + j / 100.0;
  }
  // 100.0000 and -10.0000 both take eight places, one more than the field has, so cells (1, 3) and
  // (2, 4) print as seven asterisks and the columns stay aligned.
  x[0 + 2 * 3] = 100.0;  // too wide for F7.4
  x[1 + 3 * 3] = -10.0;
  MATDUMP(x.data(), 2, 10, 3);
  const Lines expected{
      "  ",
      padded("           1       2       3       4       5       6       7       8       9", 80),
      "    1  1.0100  1.0200 *******  1.0400  1.0500  1.0600  1.0700  1.0800  1.0900 ",
      "    2  2.0100  2.0200  2.0300 *******  2.0500  2.0600  2.0700  2.0800  2.0900 ",
      "  ",
      padded("          10", 80),
      "    1  1.1000 ",
      "    2  2.1000 ",
  };
  EXPECT_EQ(script.log_lines(), expected);
  EXPECT_EQ(script.screen_text(), "");
}

TEST(Printers, IntegerAndZeroBasedBlocks) {
  ScriptConsole script;
  std::vector<int> x = from_rows<int>(2, 2, {{5, -12345678}, {10000000, 0}});
  // -12345678 needs nine places and 10000000 needs eight, so both overflow the seven-place field,
  // while 5 and 0 are right-aligned in it.
  INT7MATDUMP(x.data(), 2, 2, 2);
  EXPECT_EQ(script.log_lines(),
            (Lines{"  ", padded("           1       2", 80), "    1       5 ******* ", "    2 *******       0 "}));

  script.clear_output();
  // A 3 x 3 table of rows and columns 0..2 (LD = 2): element (i, j) at i + 3j.
  std::vector<double> z(9, 99.0);
  // Only cells with both subscripts at least 1 are set. Row 0 and column 0 keep 99.0, which would
  // show in the output if the printer started at subscript 0 or took 2 as the column stride.
  z[1 + 3 * 1] = 0.25;
  z[2 + 3 * 1] = 0.5;
  z[1 + 3 * 2] = 1.0;
  z[2 + 3 * 2] = 2.0;
  ZMATDUMP(z.data(), 2, 2, 2);
  EXPECT_EQ(script.log_lines(),
            (Lines{"  ", padded("           1       2", 80), "    1  0.2500  1.0000 ", "    2  0.5000  2.0000 "}));

  script.clear_output();
  MATDUMP(z.data(), 0, 1, 2);  // no rows: the block's opening only
  EXPECT_EQ(script.log_lines(), (Lines{"  ", padded("           1", 80)}));
}

TEST(Printers, DigitHeaderGrid) {
  ScriptConsole script;
  std::vector<int> x(2 * 12);
  for (int j = 1; j <= 12; ++j) {
    // Row 1 holds the last digit of its column number, so its printed line must match the units
    // line of the header.
    x[(j - 1) * 2] = j % 10;
    x[1 + (j - 1) * 2] = 1;
  }
  x[1 + 11 * 2] = 10;  // outside 0..9
  BIMATDUMP(x.data(), 2, 12, 2, false);
  EXPECT_EQ(script.log_lines(), (Lines{"  ", padded("     000000000111", 221), padded("     123456789012", 221),
                                       "   1|123456789012", "   2|11111111111*"}));

  script.clear_output();
  const int w[2] = {1, 0};
  // The last argument puts a blank after each digit. With fewer than ten columns the header is a
  // single line, without one for the tens.
  BIMATDUMP(w, 1, 2, 1, true);
  EXPECT_EQ(script.log_lines(), (Lines{"  ", padded("     1 2", 221), "   1|1 0 "}));
}

TEST(Printers, DigitHeaderGridOfManyColumnsGoesInBlocks) {
  ScriptConsole script;
  std::vector<int> x(203, 0);
  x[202] = 7;
  BIMATDUMP(x.data(), 1, 203, 1, false);
  const Lines log = script.log_lines();
  ASSERT_EQ(log.size(), 10u);  // per block: a blank line, three header lines, one row
  EXPECT_EQ(log[1].substr(0, 8), "     000");
  // Five places of row label come first, so column c stands at index 5 + c - 1, and column 100 at
  // 104.
  EXPECT_EQ(log[1].substr(104, 3), "111");  // columns 100 to 102
  EXPECT_EQ(log[3].substr(5, 10), "1234567890");
  EXPECT_EQ(log[4].size(), 5u + 202u);
  EXPECT_EQ(log[5], "  ");
  // The first block ends at column 202. The second holds column 203 alone, its number read
  // downwards as 2, 0, 3.
  EXPECT_EQ(log[6], padded("     2", 221));
  EXPECT_EQ(log[7], padded("     0", 221));
  EXPECT_EQ(log[8], padded("     3", 221));
  EXPECT_EQ(log[9], "   1|7");
}

TEST(Printers, DigitGridUnderARuler) {
  ScriptConsole script;
  std::vector<int> x(2 * 9, 1);
  x[1] = 12;  // (2, 1) outside 0..9
  INTMATDUMP(x.data(), 2, 2, 9, false, nullptr, false);
  EXPECT_EQ(script.log_lines(),
            (Lines{"   |1 2 3 4 5 6 7 8 9 ", testing::rule(21), "  1|1 1 1 1 1 1 1 1 1 ", "  2|* 1 1 1 1 1 1 1 1 "}));
  EXPECT_EQ(script.screen_text(), "");

  script.clear_output();
  std::vector<int> y(10, 3);
  const int group[1] = {4};
  // Both flags are now on: the group code 4 follows the row under GP, and the output goes to the
  // screen and leaves the log empty. Column 10 brings in a tens line above the units.
  INTMATDUMP(y.data(), 1, 1, 10, true, group, true);
  EXPECT_EQ(script.screen_lines(), (Lines{"                      1   ", "   |1 2 3 4 5 6 7 8 9 0 GP", testing::rule(25),
                                          "  1|3 3 3 3 3 3 3 3 3 3 4 "}));
  EXPECT_EQ(script.log_text(), "");
}

TEST(Printers, WideDigitGridsGoInBlocksOfFifty) {
  ScriptConsole script;
  std::vector<int> x(60, 0);
  x[59] = 9;
  INTMATDUMP(x.data(), 1, 1, 60, false, nullptr, false);
  const Lines log = script.log_lines();
  // Each block takes a tens line, a units line, a rule and the one matrix row; a blank line parts
  // the two blocks.
  ASSERT_EQ(log.size(), 4u + 1u + 4u);
  EXPECT_EQ(log[0].size(), 1u + 103u);  // the ruler of columns 1-50
  EXPECT_EQ(log[1].substr(0, 8), "   |1 2 ");
  EXPECT_EQ(log[4], "  ");
  EXPECT_EQ(log[5], "    5 5 5 5 5 5 5 5 5 6 ");
  EXPECT_EQ(log[6], "   |1 2 3 4 5 6 7 8 9 0 ");
  EXPECT_EQ(log[8], "  1|0 0 0 0 0 0 0 0 0 9 ");

  // Past 99 columns a hundreds line, and row numbers in three places.
  script.clear_output();
  std::vector<int> big(120 * 120, 1);
  INTMATDUMP(big.data(), 120, 120, 120, false, nullptr, false);
  const Lines b = script.log_lines();
  std::string hundreds = "     ";  // columns 101 to 120
  for (int k = 0; k < 20; ++k) hundreds += "1 ";
  // The two lines are searched for, not indexed, so the check does not depend on how many lines
  // the earlier blocks take.
  EXPECT_NE(std::find(b.begin(), b.end(), hundreds), b.end());
  EXPECT_NE(std::find(b.begin(), b.end(), " 120|1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "), b.end());
}

TEST(Printers, LogicalGrid) {
  ScriptConsole script;
  const bool x[3] = {true, false, true};
  const int group[1] = {2};
  LOGMATDUMP(x, 1, 1, 3, true, group, false);
  // True prints as 1 and false as a dot, with the group code after the last column.
  EXPECT_EQ(script.log_lines(), (Lines{"   |1 2 3 GP", testing::rule(11), padded(" 1 1 . 1 2", 105)}));
}

}  // namespace
}  // namespace kebo
