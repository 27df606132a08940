#include "spatial/space_end_line.h"

#include "spatial/space_search.h"

namespace kebo {

std::string dichotomous_stop_line(const SpaceFitReport& R) {
  if (R.converged) return "";
  const SpaceVerdict& v = R.verdict;
  if (v.outcome == SpaceOutcome::GOES_ON) return R.drifting ? FIT_DRIFTS_GAINING : FIT_NOT_RELIABLE;
  if (v.rescale_far_gain > SPACE_BFGS_GAIN) {
    return v.rescale_far_factor > 1.0 ? FIT_DRIFTS_STRETCHING : FIT_DRIFTS_DRAWING_IN;
  }
  return R.drifting ? FIT_DRIFTS : FIT_NOT_RELIABLE;
}

}  // namespace kebo
