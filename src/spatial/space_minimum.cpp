#include "spatial/space_minimum.h"

#include <algorithm>
#include <cmath>

#include "spatial/space_drift.h"

namespace kebo {

using namespace strategy;

double descent_slope(const SpaceProblem& P, const double* X) { return probe_edges(P, X).fall; }

SpaceVerdict test_of_minimum(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double BFGS_GAIN) {
  SpaceVerdict v;
  v.bfgs_gain = BFGS_GAIN;
  v.slope = descent_slope(P, X.data());
  const StretchPath path = stretch_path(P, X);
  v.stretch_gain = std::isfinite(path.lowest) ? std::max(0.0, VALUE - path.lowest) : 0.0;
  // The value falls on along the stretch path to a limit below the end: the
  // persons drift ever further out along it.
  v.outward = !path.inside && v.stretch_gain > SPACE_BFGS_GAIN;
  // A network that falls apart into groups with no tie between them has no
  // finite minimum, whatever the end looks like: far out its slopes are tiny.
  v.apart = falls_apart(P.net);
  v.converged = !v.apart && v.slope <= SPACE_GRADIENT_BOUND && !(v.bfgs_gain > SPACE_BFGS_GAIN) &&
                !(v.stretch_gain > SPACE_BFGS_GAIN);
  v.drifting = v.apart || v.outward;
  return v;
}

}  // namespace kebo
