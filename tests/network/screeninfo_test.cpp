/*
 * Checks that, with no terminal on standard output, the direct query flags failure and leaves its
 * arguments alone, while the fallback takes the screen's extents from the window.
 */
#include "network/screeninfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/canvas.h"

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

TEST(ScreenInfo, WithoutATerminalTheScreenTakesTheWindowsSize) {
  WINDOW.reset(640, 480);
  SCREEN.reset();
  screen_from_window();
  EXPECT_EQ(SCREEN.XPIXELS, 639);
  EXPECT_EQ(SCREEN.YPIXELS, 479);
  WINDOW.faults.config_unreadable = true;
  SCREEN.reset();
  screen_from_window();
  EXPECT_EQ(SCREEN.XPIXELS, 0);
  // WINDOW and SCREEN are shared globals, so the injected fault must not outlive this test.
  WINDOW.reset();
  SCREEN.reset();
}

}  // namespace
}  // namespace kebo
