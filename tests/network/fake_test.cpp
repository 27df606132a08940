#include "network/fake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/screeninfo.h"
#include "platform/canvas.h"
#include "platform/console.h"
#include "platform/random.h"
#include "support/numeric.h"

namespace kebo {
namespace {

using testing::near;

TEST(Getrand, EachTypeDrawsAndTestsItsDeviate) {
  // Library seed 1234567 (s1 = 1422014746 after one draw). R: M <- 2^31-1;
  // s <- (16807*s) %% M; u <- s/M; z <- qnorm(u); r <- A + B*z; the first r
  // the type accepts. Type 1 from run-time seed 42: 48271*42 * 2^-31 in
  // single precision (python3 struct 'f'): 0.000944073311984539.
  struct Case {
    int type;
    double A, B, UPPER;
    int seed;
    double R;
  };
  const Case cases[] = {
      {1, 1, 2, 0, 1234567, 1.0 + 2.0 * 0.000944073311984539},
      {2, 1, 2, 0, 1234567, 1.8368249559548548},      // 1 + 2*qnorm(u1)
      {3, 1, 2, 0, 1234567, 1.8244441174348056},      // 1 + 2*(-log(u1))
      {4, 1, 2, 0, 1422014746, 3.072782971121661},    // four negative z, then 1.0363914855608305
      {5, 1, 2, 1.5, 1234567, -0.59559129114928289},  // the second: the first is 1.84 > 1.5
      {6, 1, 2, 1.5, 1234567, 1.4385267582614198},    // the 14th
      {7, 1, 2, 4.0, 1234567, 3.072782971121661},     // the 5th
      {8, 1, 2, 0, 1234567, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ScriptConsole console;
    seed_runtime_random(42);
    RNSET(c.seed);
    double r = -7.0;
    bool ierr = true;
    GETRAND(c.A, c.B, c.UPPER, r, c.type, ierr);
    EXPECT_FALSE(ierr);
    EXPECT_TRUE(near(r, c.R, 1e-12));
    EXPECT_EQ(console.log_text(), "");
  }
}

TEST(Getrand, TheRejectionAfter500RedrawsAndAnUnknownTypeFail) {
  ScriptConsole console;
  RNSET(1234567);
  double r = -7.0;
  bool ierr = false;
  GETRAND(1.0, 2.0, /*UPPER=*/2.0, r, 7, ierr);  // 3 <= R <= 2 never holds
  EXPECT_TRUE(ierr);
  EXPECT_EQ(r, -7.0);
  EXPECT_EQ(console.screen_lines(), (std::vector<std::string>{" Too many screw ups in Choose"}));
  // R: 1 + 2*qnorm(u501) = 3.4155941046517309, shown with 7 digits.
  EXPECT_EQ(console.log_lines(), (std::vector<std::string>{" Too many screw ups in Choose", " last r2 3.415594"}));
  // 501 deviates were drawn: the next is the 502nd.
  double next = 0.0, expected = 0.0;
  DRNUN(1, &next);
  RNSET(1234567);
  std::vector<double> skip(501);
  DRNUN(501, skip.data());
  DRNUN(1, &expected);
  EXPECT_EQ(next, expected);

  ierr = false;
  RNSET(1234567);
  GETRAND(1.0, 2.0, 0.0, r, 9, ierr);
  EXPECT_TRUE(ierr);
  EXPECT_EQ(r, -7.0);
  DRNUN(1, &next);
  RNSET(1234567);
  DRNUN(1, &expected);
  EXPECT_EQ(next, expected) << "nothing drawn";
}

TEST(FakePicture, ACycleIsDrawnOnAClearedCanvasWithItsOwnFrame) {
  WINDOW.reset(640, 480);
  SCREEN.XPIXELS = 639;
  SCREEN.YPIXELS = 479;
  SETVIEWPORT(0, 0, 100, 100);  // whatever an earlier picture left
  SETCOLOR(4);
  RECTANGLE_W(GFILLINTERIOR, 0, 0, 100, 100);
  // Nodes (x, y): 1 (25, 40), 2 (75, 40), 3 (50, 90); tie 1-2.
  const int posmat[] = {40, 25, 40, 75, 90, 50};
  const int matrix[] = {0, 1, 0, 1, 0, 0, 0, 0, 0};
  draw_cycle(posmat, matrix, 3);
  // Viewport (20, 0)-(639, 459), world 0..100 y upward:
  // px = 20 + round(x * 6.19), py = 459 - round(y * 4.59).
  EXPECT_EQ(WINDOW.pixel(330, 275), 2) << "the tie's midpoint (50, 40)";
  EXPECT_EQ(WINDOW.pixel(484, 275), 3) << "node 2 (75, 40)";
  EXPECT_EQ(WINDOW.pixel(330, 46), 3) << "node 3 (50, 90)";
  EXPECT_EQ(WINDOW.pixel(20, 200), 2) << "frame, left";
  EXPECT_EQ(WINDOW.pixel(639, 200), 2) << "frame, right";
  EXPECT_EQ(WINDOW.pixel(300, 0), 2) << "frame, top";
  EXPECT_EQ(WINDOW.pixel(300, 459), 2) << "frame, bottom";
  EXPECT_EQ(WINDOW.pixel(50, 400), 0) << "the old fill is gone";
  EXPECT_EQ(WINDOW.pixel(400, 150), 0);
  WINDOW.reset();
  SCREEN.reset();
}

}  // namespace
}  // namespace kebo
