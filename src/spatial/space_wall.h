// The vertical positions of a dichotomous spatial fit's end rearranged with
// the limit on their spread held. Two vertical positions more than 70 apart
// overflow the likelihood's vertical term (its guard), which the fit's
// searches treat as a wall: a move of one person stops there, and BFGS steps
// that cross it fail. Where an end's vertical positions span the whole 70,
// the value can still fall by moving them along the wall, inside the limit:
// this descent does that. The test of a minimum runs it where it would stop
// the fit, and the fit goes on from its end where it gains more than the
// bound, as from any descent's.
// Nothing here prints.
#pragma once

#include <vector>

#include "spatial/space_problem.h"

namespace kebo {

// The widest spread of the vertical positions that the likelihood takes
// without overflowing (its guard).
inline constexpr double SPACE_VERTICAL_LIMIT = 70.0;

// What the descent found: the lowest value reached and where (X empty and
// gain 0 where it reached nothing lower).
struct WallEnd {
  std::vector<double> X;
  double value = 0.0;
  double gain = 0.0;  // the end's value less the lowest value reached
};

// wall_descent(P, X, VALUE): from the end X of value VALUE (item 14 only;
// nothing for the horizontal-only model; nothing where X's vertical
// positions already lie more than the limit apart), the vertical positions
// alone moved, everything else held, their spread (person 1, the anchor at 1,
// among them) kept within SPACE_VERTICAL_LIMIT. In rounds: projected
// gradient steps (probabilities at their bound taken as flat, as the test of
// a minimum's descents take them), each trial point put in the window of
// width SPACE_VERTICAL_LIMIT that holds person 1 and lies nearest it (so the
// window moves with the positions, and a position pressing on the limit can
// go on where the others make room), the step halved until the value falls
// by at least a ten-thousandth of the predicted fall and doubled after a step
// that took it whole, until a step gains less than 1e-12 (500 steps at
// most); then, since at a kink (a probability meeting its bound) the
// gradient does not lead, a step along the falls of the one-sided
// differences of every position, and each position moved alone the way its
// value falls, the move doubled while it falls on; while a round gains (20
// rounds at most). Its values are the problem's own; no draws, so the result
// is the same on any number of threads.
WallEnd wall_descent(const SpaceProblem& P, const std::vector<double>& X, double VALUE);

}  // namespace kebo
