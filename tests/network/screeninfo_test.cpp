#include "network/screeninfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace kebo {
namespace {

TEST(ScreenInfo, WithoutATerminalReportsFailureAndLeavesTheSizes) {
  if (isatty(STDOUT_FILENO)) GTEST_SKIP() << "the screen is a terminal";
  std::int16_t rows = 7, cols = 8, x = 9, y = 10;
  bool ierr = false;
  SCREENINFO(rows, cols, x, y, ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(rows, 7);
  EXPECT_EQ(cols, 8);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 10);
}

}  // namespace
}  // namespace kebo
