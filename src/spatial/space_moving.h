// The moving vector of a dichotomous spatial fit against its person arrays:
// the one from the other, person 1 anchored again after a move, a person's
// coordinate read from the vector, and the spread of the positions. The parts
// of the fit's strategy share them. Nothing here prints.
#pragma once

#include <vector>

#include "spatial/space_params.h"
#include "spatial/space_problem.h"

namespace kebo::strategy {

// The moving vector of the person arrays PRM, and the person arrays of the
// moving vector X.
std::vector<double> moving_of(const SpaceProblem& P, const SpaceParams& prm);
SpaceParams params_of(const SpaceProblem& P, const std::vector<double>& X);

// The moving vector of PRM after every coordinate has been shifted so that
// person 1's are 1.0 again: the likelihood depends on the positions only
// through their differences, so a move may carry person 1 along and the
// shift undoes it.
std::vector<double> anchored(const SpaceProblem& P, SpaceParams prm);

// A coordinate of person I (dimension D; 0: the vertical position) at the
// moving vector X; person 1's are 1.0.
double coordinate(const SpaceProblem& P, const double* X, int I, int D);

// The spread of the positions along axis D (0: the vertical one) of PRM:
// the largest coordinate less the smallest. The single-person moves take the
// largest over the horizontal axes (1 where that is 0); the kicks take each
// axis's own (1 where it is 0) before the largest, so their draws scale as
// they always have.
double axis_range(const SpaceNetwork& net, const SpaceParams& prm, int D);

// How far the persons lie from person 1: the largest distance of a
// coordinate from person 1's (the test of whether runs carried persons out).
double spread_of(const SpaceProblem& P, const std::vector<double>& X);

}  // namespace kebo::strategy
