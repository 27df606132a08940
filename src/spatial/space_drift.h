// Whether a dichotomous network's spatial likelihood has no finite minimum
// because the network falls apart. When the persons split into groups such
// that every scored pair between two groups is a non-tie, moving the groups
// apart (each as a whole, horizontally) lowers each such pair's tie
// probability, which falls as the distance grows but never reaches 0, and
// leaves every other term as it was: at any point of the parameters the
// value can still fall, so no point is a minimum, and the fit's persons
// drift ever further out. Far out the slopes are tiny, so neither the slope
// test of a minimum nor a BFGS run sees the fall. Nothing here prints.
#pragma once

#include "spatial/space_problem.h"

namespace kebo {

// falls_apart(NET): true when the ties of NET (scored pairs coded 1, the
// diagonal left out, either direction) leave the persons in two groups or
// more and some scored pair lies between two of them (so it is a non-tie).
// Persons without a scored pair belong to no group: their places do not
// enter the likelihood.
bool falls_apart(const SpaceNetwork& NET);

}  // namespace kebo
