/*
 * Runs BOING on a three-node path and checks the flags, pixels, console lines and terminal bytes
 * it leaves behind. The window, screen and layout settings are globals, so the fixture sets them
 * before each test and resets them afterwards. A test changes the setting it is about, calls BOING
 * and then reads the globals back. The circle flag is both input and output: a call that starts
 * from the circle clears it, so a second such call must set it again.
 */
#include "network/springs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "network/screeninfo.h"
#include "network/three_node_trace.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/console.h"
#include "platform/terminal.h"
#include "support/text.h"

namespace kebo {
namespace {

class BoingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WINDOW.reset(640, 480);
    // Highest pixel index, one less than the window's 640 by 480 size.
    SCREEN.XPIXELS = 639;
    SCREEN.YPIXELS = 479;
    LAYOUT.reset();
    LAYOUT.SLOWFAC = 0.0;  // a pause of 10 ns
  }
  void TearDown() override {
    WINDOW.reset();
    SCREEN.reset();
    LAYOUT.reset();
  }
  // A path 1-2-3.
  std::vector<double> x = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  // Two coordinates for each of the three nodes; all zero, so a nonzero value afterwards shows
  // that the layout wrote here.
  std::vector<double> pos = std::vector<double>(6, 0.0);
  static int lit() {
    int n = 0;
    for (std::uint8_t p : WINDOW.pixels) n += p != 0;
    return n;
  }
};

TEST_F(BoingTest, WithoutIntermediatePicturesTheCanvasIsOnlyPrepared) {
  ScriptConsole console;
  SETCOLOR(4);
  RECTANGLE_W(GFILLINTERIOR, 0, 0, 10, 10);  // something to clear
  bool ierr = false, circle = true;
  BOING(x.data(), 3, pos.data(), ierr, circle, false, 0.0, 3, 5);
  EXPECT_FALSE(ierr);
  EXPECT_FALSE(circle);
  EXPECT_EQ(lit(), 0);
  // The plotting area leaves 20 pixels free at the left and at the bottom: x runs from 20 to 639,
  // y from 0 to 479 - 20 = 459.
  EXPECT_EQ(WINDOW.vx1, 20);
  EXPECT_EQ(WINDOW.vy1, 0);
  EXPECT_EQ(WINDOW.vx2, 639);
  EXPECT_EQ(WINDOW.vy2, 459);
  EXPECT_FALSE(WINDOW.cursor);
  EXPECT_EQ(console.screen_text(), "");
  EXPECT_EQ(console.log_text(), "");
  EXPECT_NE(pos[0], 0.0) << "laid out from the circle";
}

TEST_F(BoingTest, IntermediatePicturesShowFrameTiesAndDots) {
  ScriptConsole console;
  bool ierr = false, circle = true;
  BOING(x.data(), 3, pos.data(), ierr, circle, true, 0.0, 3, 3);
  // The last picture is of the positions before the last pass: every axis
  // stretched to 0..100, so some node sits on each edge of the frame.
  EXPECT_EQ(WINDOW.pixel(20, 459), 2);
  EXPECT_EQ(WINDOW.pixel(639, 0), 2);
  // Counts pixels of colour 3, which sets the dots apart from the frame checked above in colour 2.
  int dots = 0;
  for (std::uint8_t p : WINDOW.pixels) dots += p == 3;
  EXPECT_GT(dots, 0);
  EXPECT_TRUE(WINDOW.texts.empty());
  EXPECT_EQ(console.screen_text(), "");
}

TEST_F(BoingTest, AWindowThatCannotBeReadFailsOnlyWithoutAPicture) {
  // The error line is printed in all three cases; only the flag differs. It ends false when passes
  // are drawn, and stays true when pictures are off or when zero passes leave nothing to draw.
  struct Case {
    bool plotint;
    int maxiter;
    bool ierr_after;
  } cases[] = {{false, 3, true}, {true, 3, false}, {true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.plotint << " " << c.maxiter);
    ScriptConsole console;
    // SetUp runs once per test, not once per case, so each case rebuilds the window before it sets
    // the fault.
    WINDOW.reset(640, 480);
    WINDOW.faults.config_unreadable = true;
    bool ierr = false, circle = true;
    BOING(x.data(), 3, pos.data(), ierr, circle, c.plotint, 0.0, 3, c.maxiter);
    EXPECT_EQ(ierr, c.ierr_after);
    EXPECT_FALSE(circle);
    EXPECT_EQ(console.screen_lines(), testing::Lines{" Error:  cannot set graphics mode"});
  }
}

TEST_F(BoingTest, StartPositionsKeepTheScreenSize) {
  ScriptConsole console;
  // Smaller than the 640 by 480 window on purpose: limits of 319 and 239 - 20 = 219 show that the
  // area came from SCREEN and not from the window.
  SCREEN.XPIXELS = 319;
  SCREEN.YPIXELS = 239;
  pos = {10, 20, 30, 10, 50, 10};
  // The error flag starts true, so the check below proves that BOING clears it.
  bool ierr = true, circle = false;
  BOING(x.data(), 3, pos.data(), ierr, circle, false, 0.0, 3, 0);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(WINDOW.vx2, 319);
  EXPECT_EQ(WINDOW.vy2, 219);
  EXPECT_FALSE(WINDOW.cursor) << "the cursor goes off though the size is not read";
}

TEST_F(BoingTest, NoNodesReturnAtOnce) {
  ScriptConsole console;
  bool ierr = true, circle = true;
  BOING(x.data(), 0, pos.data(), ierr, circle, true, 0.0, 3, 5);
  EXPECT_FALSE(ierr);
  EXPECT_FALSE(circle);
  EXPECT_EQ(console.screen_text(), "");
}

TEST_F(BoingTest, DebugTraceGoesToTheLog) {
  ScriptConsole console;
  bool ierr = false, circle = true;
  BOING(x.data(), 3, pos.data(), ierr, circle, false, 0.0, 3, 1, /*DEBUG=*/true);
  EXPECT_EQ(console.log_lines(), testing::THREE_NODE_TRACE);
  EXPECT_EQ(console.screen_text(), "");
}

TEST_F(BoingTest, PauseCount) {
  EXPECT_EQ(pause_count(6.5), 3162277);  // trunc(10^6.5)
  EXPECT_EQ(pause_count(0.0), 1);
  EXPECT_EQ(pause_count(-1.0), 0);
  // 10^9.5 is about 3.16e9, beyond a 32-bit int, so the count stops at the largest int.
  EXPECT_EQ(pause_count(9.5), 2147483647);
  EXPECT_EQ(pause_count(1e300), 2147483647);
}

TEST_F(BoingTest, OnATerminalEachIntermediatePictureIsShownAndNothingElse) {
  std::istringstream in;
  std::ostringstream screen;
  Console terminal_console(in, screen, true);
  ScopedConsole scope(terminal_console);
  ScopedTerminal terminal(screen, 12, 40);
  bool ierr = false, circle = true;
  BOING(x.data(), 3, pos.data(), ierr, circle, false, 0.0, 3, 3);
  EXPECT_EQ(screen.str(), "") << "no picture, no byte";
  // The call above cleared the flag; without this the second run would not start from the circle.
  circle = true;
  BOING(x.data(), 3, pos.data(), ierr, circle, true, 0.0, 3, 3);
  const std::string out = screen.str();
  EXPECT_TRUE(out.starts_with("\x1b[?1049h\x1b[?25l\x1b[2J\x1b[1;1H"));
  std::size_t frames = 0;
  // The opening sequence ends with the same cursor-home code, so the search counts it as the first
  // frame.
  for (std::size_t at = out.find("\x1b[1;1H"); at != std::string::npos; at = out.find("\x1b[1;1H", at + 1)) ++frames;
  EXPECT_EQ(frames, 3u) << "three passes drawn, the fourth ends the layout";
  EXPECT_TRUE(picture_shown());
  terminal_console.screen("next");
  // Ordinary text closes the picture first: attributes reset, alternate screen left, cursor shown,
  // and only then the text.
  EXPECT_TRUE(screen.str().ends_with("\x1b[0m\x1b[?1049l\x1b[?25hnext\n"));
}

}  // namespace
}  // namespace kebo
