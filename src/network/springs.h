// BOING, the spring embedder with its pictures: lays one network out in the
// plane (network/spring_layout.h holds the arithmetic) and, when asked, draws
// the layout after every pass that does not end it.
#pragma once

namespace kebo {

// The longest pause after an intermediate picture, in seconds.
constexpr double LONGEST_PAUSE = 1.0;

// The pause count NPAUSE = trunc(10^SLOWFAC), held to 0..2147483647.
long long pause_count(double SLOWFAC);

// BOING(X, N, POS, IERR, CIRCLE, PLOTINT, MINMOVE, NMOVE, MAXITER, DEBUG):
// X is the N x N tie matrix, POS (N x 2, in/out) the positions. IERR is set to
// CIRCLE, and GRAPHICSMODE with it reads the window's size when CIRCLE is
// set (the size of SCREEN otherwise); the canvas is cleared and given the
// pictures' viewport and world. The layout runs as spring_layout says with the
// rules of LAYOUT. With PLOTINT, after every pass that does not end it, the
// canvas shows the frame, the ties (solid, colour 2) and the nodes (colour 3)
// at the positions stretched to 0..100; IERR becomes false; on a terminal the
// picture is shown and a pause of NPAUSE x 10 ns (at most LONGEST_PAUSE)
// follows. CIRCLE is false on return. N below 1 returns at once with IERR
// and CIRCLE false. DEBUG writes the trace of every pass and spring to the log.
void BOING(const double* X, int N, double* POS, bool& IERR, bool& CIRCLE, bool PLOTINT, double MINMOVE, int NMOVE,
           int MAXITER, bool DEBUG = false);

}  // namespace kebo
