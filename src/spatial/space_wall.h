// The vertical positions of a dichotomous spatial fit's end rearranged with
// the limit on their spread held. Two vertical positions more than 70 apart
// overflow the likelihood's vertical term (its guard), which the fit's
// searches treat as a wall: a move of one person stops there, and BFGS steps
// that cross it fail. Where an end's vertical positions span the whole 70,
// the value can still fall by moving them along the wall, inside the limit:
// this descent does that, so that the drift line says that the value printed
// is where the descents stopped lowering it only where none still lowers it.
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
// nothing for the horizontal-only model), projected gradient steps on the
// vertical positions alone, everything else held, each position kept within
// a window of width SPACE_VERTICAL_LIMIT centred on the positions' mid-range
// (so no two lie more than the limit apart, and person 1, the anchor at 1,
// stays inside it): a step along minus the gradient (probabilities at their
// bound taken as flat, as the test of a minimum's descents take them), each
// position clamped into the window, the step halved until the value falls
// by at least a ten-thousandth of the predicted fall, and doubled after a
// step that took it whole, until a step gains less than 1e-12 (500 steps at
// most); then again in the window centred afresh, while a run gains (20 runs
// at most). Its values are the problem's own; no draws, so the result is
// the same on any number of threads.
WallEnd wall_descent(const SpaceProblem& P, const std::vector<double>& X, double VALUE);

}  // namespace kebo
