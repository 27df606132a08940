/*
 * Connects the spring layout to the canvas, the terminal and the log. BOING sets up the canvas
 * first, then passes spring_layout a picture callback and a trace, either of which may be absent.
 * Both live on BOING's stack and are used only during that call. Each picture scales the current
 * positions into posmat, draws them and may pause.
 */
#include "network/springs.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "network/drawing.h"
#include "network/posmat.h"
#include "network/screeninfo.h"
#include "network/spring_layout.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/terminal.h"

namespace kebo {

namespace {

constexpr int LEFT_STRIP = 20;
constexpr int BOTTOM_STRIP = 20;
constexpr int TIE_COLOUR = 2;
constexpr int DOT_COLOUR = 3;
constexpr double NANOSECONDS_PER_COUNT = 10.0;
constexpr long long LARGEST_COUNT = 2147483647;

// The debug trace, written to the log.
class LogTrace final : public SpringTrace {
 public:
  void positions(const double* POS, int N) override {
    con().log(free_form("Positions (x,y):"));
    // POS is stored by columns: with N = 5, node 2 has its x in POS[1] and its y in POS[6].
    for (int i = 1; i <= N; ++i) con().log(edit("(1X,I3,2X,F9.4,3X,F9.4)", i, POS[i - 1], POS[N + i - 1]));
  }
  void reverting(int node, double vx, double vy) override {
    con().log(edit("(1X,'Reverting vector for P',I3,' to ',F9.4,', ',F9.4)", node, vx, vy));
  }
  void distances(double DX, double DY) override {
    con().log(edit("(1X,'And their x and y distances are ',F9.4,' and ',F9.4)", DX, DY));
  }
  void spring_end(double ENDX, double ENDY) override {
    con().log(edit("(1X,'The spring end is at ',F9.4,', ',F9.4)", ENDX, ENDY));
  }
  void stretch(double STRX, double STRY) override {
    con().log(edit("(1X,'So stretch is ',F9.4,', ',F9.4)", STRX, STRY));
  }
  void component(int node, char axis, double part, double net) override {
    const std::string a(1, axis);
    con().log(edit("(1X,'And so for node P',I3,' the ',A,' compontent of ',F9.4,' leads to an ',A,' vector of ',F10.4)",
                   node, a, part, a, net));
  }
};

}  // namespace

long long pause_count(double SLOWFAC) {
  const double count = std::pow(10.0, SLOWFAC);
  // Both limits are tested before the cast, which is undefined for NaN or a value too large for
  // the type. SLOWFAC 2.5 gives 316; a negative one gives 0.
  if (!(count >= 1.0)) return 0;
  if (count >= static_cast<double>(LARGEST_COUNT)) return LARGEST_COUNT;
  return static_cast<long long>(count);
}

void BOING(const double* X, int N, double* POS, bool& IERR, bool& CIRCLE, bool PLOTINT, double MINMOVE, int NMOVE,
           int MAXITER, bool DEBUG) {
  if (N < 1) {
    IERR = false;
    CIRCLE = false;
    return;
  }
  IERR = CIRCLE;
  std::int16_t cell1 = 0, cell2 = 0, xmax = SCREEN.XPIXELS, ymax = SCREEN.YPIXELS;
  GRAPHICSMODE(IERR, cell1, cell2, xmax, ymax);
  CLEARSCREEN(0);
  SETVIEWPORT(LEFT_STRIP, 0, xmax, ymax - BOTTOM_STRIP);
  SETWINDOW(true, 0.0, 0.0, 100.0, 100.0);
  // Copied before CIRCLE is cleared for the caller, since the layout still needs the choice.
  const bool circle = CIRCLE;
  CIRCLE = false;

  const long long npause = pause_count(LAYOUT.SLOWFAC);
  // A SLOWFAC of 7 gives 10000000 counts, or 0.1 s; 8 gives 1 s, and 9 is held to LONGEST_PAUSE.
  const auto pause = std::chrono::duration<double>(
      std::min(LONGEST_PAUSE, static_cast<double>(npause) * NANOSECONDS_PER_COUNT * 1e-9));
  std::vector<int> posmat(2 * static_cast<std::size_t>(N));
  auto picture = [&](const SpringWork& work, const double* pos) {
    CLEARSCREEN(0);
    SETCOLOR(TIE_COLOUR);
    RECTANGLE_W(GBORDER, 0.0, 0.0, 100.0, 100.0);
    // Set only when a picture is drawn; without one, IERR keeps the value it had after
    // GRAPHICSMODE.
    IERR = false;
    CFL2POSMAT(pos, posmat.data(), N, N);
    DRAWMAT(work.MAT.data(), N, posmat.data(), TIE_COLOUR, /*ARROWWID=*/0.0, /*ARROWLEN=*/0.0, /*LD=*/N,
            /*DASHED=*/false, /*SIZE=*/0.0, /*DOTS=*/true, DOT_COLOUR);
    if (show_picture(window_picture())) std::this_thread::sleep_for(pause);
  };
  LogTrace trace;
  SpringWork work;
  std::function<void(const SpringWork&, const double*)> between;
  // Left empty otherwise, which spring_layout tests before each call. The callback refers to
  // posmat, pause and IERR, so it must not outlive this function.
  if (PLOTINT) between = picture;
  spring_layout(X, N, POS, circle, MINMOVE, NMOVE, MAXITER, LAYOUT, work, between, DEBUG ? &trace : nullptr);
}

}  // namespace kebo
