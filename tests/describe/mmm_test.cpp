/*
 * Checks MMM's results together with its messages: with valid values it fills mean, median and
 * mode and prints nothing; with none it reports error 224 on screen and log and leaves the three
 * results as they were.
 */
#include "describe/mmm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

namespace kebo {
namespace {

TEST(Mmm, DescribesQuietly) {
  ScriptConsole script;
  const std::vector<double> x = {2, 3, 3, 2};
  double mean = 0, median = 0, mode = 0;
  MMM(x.data(), 4, mean, median, mode, -99.0, true);
  // By hand: 2, 2, 3, 3.
  EXPECT_EQ(mean, 2.5);
  EXPECT_EQ(median, 2.5);
  EXPECT_EQ(mode, 2.0);
  EXPECT_EQ(script.log_text(), "");
  EXPECT_EQ(script.screen_text(), "");
}

TEST(Mmm, NoValueReportsError224AndWritesNothing) {
  ScriptConsole script;
  const std::vector<double> x = {-99, -99};
  double mean = 7, median = 7, mode = 7;
  MMM(x.data(), 2, mean, median, mode, -99.0, true);
  EXPECT_EQ(mean, 7);
  EXPECT_EQ(median, 7);
  EXPECT_EQ(mode, 7);
  ASSERT_EQ(script.screen_lines().size(), 1u);
  // Searching backwards from position 0 matches a prefix only, so the rest of the line is free.
  EXPECT_EQ(script.screen_lines()[0].rfind(" ERROR #224: Divide by zero problem.", 0), 0u);
  EXPECT_EQ(script.log_lines(), script.screen_lines());
}

}  // namespace
}  // namespace kebo
