/*
 * Checks log-gamma, the beta function and the integer combination count against known values, with
 * a tolerance for floating-point results and exactly for counts. Warning text is checked on both
 * console streams.
 */
#include "fit/special.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using kebo::testing::near;

TEST(Special, GammlnAgreesWithTheLogGammaFunction) {
  // Python math.lgamma; the six-term Lanczos series is good to about 2e-10.
  struct Case {
    double x, want;
  };
  const Case cases[] = {{0.5, 0.5723649429247004},   {1.0, 0.0},
                        {1.5, -0.12078223763524543}, {10.3, 13.48203678613836},
                        {100.0, 359.1342053695754}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_TRUE(near(GAMMLN(c.x, false), c.want, 2e-10));
  }
}

TEST(Special, GammlnOfZeroUsesASmallValueAndWarnsOnlyWhenAsked) {
  ScriptConsole script;
  double x = 0.0;
  EXPECT_TRUE(near(GAMMLN(x, false), 23.025850929882736, 1e-10));  // math.lgamma(1e-10)
  EXPECT_EQ(x, 0.0);  // the caller's value is not changed
  EXPECT_EQ(script.screen_text(), "");
  EXPECT_TRUE(near(GAMMLN(x, true), 23.025850929882736, 1e-10));
  std::string warning = " WARNING # 65: Gammln given zero argument; replaced with small value.";
  // The warning is written padded with blanks to 95 characters, so the expected line needs them
  // too.
  warning.resize(95, ' ');
  EXPECT_EQ(script.screen_lines(), std::vector<std::string>{warning});
  EXPECT_EQ(script.log_lines(), std::vector<std::string>{warning});
}

// The third argument is the log-gamma of the second, worked out by the caller: GAMMLN(3.0) goes
// with BETAFCTN(2.0, 3.0).
TEST(Special, BetaFunctionFromLogGammas) {
  // B(2,3) = 1!2!/4! = 1/12; B(0.5,0.5) = pi.
  EXPECT_TRUE(near(BETAFCTN(2.0, 3.0, GAMMLN(3.0, false), false), 1.0 / 12.0, 1e-9));
  EXPECT_TRUE(near(BETAFCTN(0.5, 0.5, GAMMLN(0.5, false), false), 3.141592653589793, 1e-9));
}

TEST(Special, CombCountsInFourByteIntegers) {
  EXPECT_EQ(COMB(5, 2), 10);
  EXPECT_EQ(COMB(5, 0), 1);
  EXPECT_EQ(COMB(5, -1), 1);
  EXPECT_EQ(COMB(3, 5), 0);
  EXPECT_EQ(COMB(12, 6), 924);
  // 34! contains the factor 2 exactly 17 + 8 + 4 + 2 + 1 = 32 times, so its low 32 bits are all
  // zero.
  EXPECT_EQ(COMB(40, 34), 0);  // 34! wraps to 0: no quotient, and no crash
}

}  // namespace
}  // namespace kebo
