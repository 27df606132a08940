#include "matrix/scaled_print.h"

#include <gtest/gtest.h>

#include "matrix_testing.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::from_rows;
using testing::Lines;
using testing::padded;

// Expected lines were laid out with python3's %-formatting from the digit
// counts worked out by hand beside each row.

TEST(ScaledPrint, DecimalsAndPowersOfTenRowByRow) {
  ScriptConsole script;
  std::vector<double> x = from_rows<double>(9, 3,
                                            {
                                                {12.5, -3.25, 0},  // M 12.5, negative: D 3, 3 decimals
                                                {0.5, 0.25, 0},    // D 1: 5 decimals
                                                {0.5, -0.1, 0},    // D 2: 4 decimals
                                                {123456, 1, 0},    // D 6: none
                                                {1000000, 1, 0},   // D 7: none, too wide
                                                {0, 0, 0},         // D of the row before: 7
                                                {2.5e9, 1, 0},     // D 10: divided by 10
                                                {0, 0, 0},         // D 10 again: divided too
                                                {5e-12, 0, 0},     // D -10: multiplied by 10, 9 decimals
                                            });
  REALMATDUMP(x.data(), 9, 3, 9);
  const Lines expected{
      "  ",
      padded("           1       2       3", 80),
      "    1  12.500  -3.250   0.000 ",
      "    2 0.50000 0.25000 0.00000 ",
      "    3  0.5000 -0.1000  0.0000 ",
      "    4 123456.      1.      0. ",
      "    5 *******      1.      0. ",
      "    6      0.      0.      0. ",
      "    7 *******      0.      0. ",
      "    8      0.      0.      0. ",
      "    9 ******* ******* ******* ",
      " Row #   7 divided by 10^ 1 for legibility.",
      " Row #   8 divided by 10^ 1 for legibility.",
      " Row #   9 multiplied by 10^ 1 for legibility.",
  };
  EXPECT_EQ(script.log_lines(), expected);
  EXPECT_EQ(script.screen_text(), "");
}

TEST(ScaledPrint, TheWholeRowSetsTheDecimalsOfEveryBlock) {
  ScriptConsole script;
  std::vector<double> x(10, 1.5);
  x[9] = 500;  // column 10, in the second block: D 3 for both blocks
  REALMATDUMP(x.data(), 1, 10, 1);
  const Lines log = script.log_lines();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[2], "    1   1.500   1.500   1.500   1.500   1.500   1.500   1.500   1.500   1.500 ");
  EXPECT_EQ(log[5], "    1 500.000 ");
}

TEST(ScaledPrint, SinglePrecisionTwin) {
  ScriptConsole script;
  const float x[3] = {12.5f, -3.25f, 0.0f};
  REALMATDUMP4(x, 1, 3, 1);
  EXPECT_EQ(script.log_lines(),
            (Lines{"  ", padded("           1       2       3", 80), "    1  12.500  -3.250   0.000 "}));
}

TEST(ScaledPrint, VectorDumpAndThePowersOfTenBoundaries) {
  ScriptConsole script;
  const double v[5] = {12.5, 0, -0.000005, 2.5e9, -0.5};
  REALVECDUMP(v, 5);
  const Lines expected{
      "  ",
      " Position\tValue",
      "      1        12.5000 ",  // D 2
      "      2         0.0000 ",  // zero: D of the element before
      "      3     -.00000500 ",  // D -4, negative -3: 9 decimals held to 8
      "      4     250000000. ",  // D 10: divided by 10
      "      5        -0.5000 ",  // D 1, negative 2
      " Row #   4 divided by 10^ 1 for legibility.",
  };
  EXPECT_EQ(script.log_lines(), expected);

  // At exact powers of ten: 0.1 has D 0, 10 has D 2, 1000 D 4, 1e9 D 10.
  script.clear_output();
  const double p[4] = {0.1, 10, 1000, 1e9};
  REALVECDUMP(p, 4);
  EXPECT_EQ(script.log_lines(), (Lines{"  ", " Position\tValue", "      1       0.100000 ", "      2        10.0000 ",
                                       "      3        1000.00 ", "      4     100000000. ",
                                       " Row #   4 divided by 10^ 1 for legibility."}));
}

}  // namespace
}  // namespace kebo
