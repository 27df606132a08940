#include "spatial/space_end_line.h"

#include <cmath>
#include <cstdio>

#include "spatial/space_search.h"

namespace kebo {

namespace {

bool far_fall(const SpaceVerdict& v) { return v.rescale_far_gain > SPACE_BFGS_GAIN; }

// Every descent of the test of a minimum ran from the printed end (of value
// VALUE) and none gained more than SPACE_BFGS_GAIN, the wall's included: what
// the words that no descent lowers the value further claim.
bool descents_spent(const SpaceVerdict& v, double VALUE) {
  return v.which == static_cast<int>(SpaceDescents::ALL) && v.judged_value == VALUE &&
         v.outcome != SpaceOutcome::GOES_ON && !(v.wall_gain > SPACE_BFGS_GAIN);
}

// The stop goes on past the far fall's sentence: no other descent gains, where that holds.
std::string no_other_descent(const SpaceVerdict& v, double VALUE) {
  return descents_spent(v, VALUE) ? "; no other descent from the end lowers it by more than 0.001." : ".";
}

}  // namespace

std::string stretch_sentence(const SpaceVerdict& V) {
  if (!far_fall(V)) return "";
  const bool out = V.rescale_far_factor > 1.0;
  const std::string what =
      V.rescale_far_axis == 0 ? "the whole horizontal layout"
                              : "dimension " + std::to_string(V.rescale_far_axis) + " of the horizontal layout";
  char tail[96];
  std::snprintf(tail, sizeof tail, " (at 2^%d times its size it lies %.5f lower)",
                static_cast<int>(std::lround(std::log2(V.rescale_far_factor))), V.rescale_far_gain);
  return "The value printed still falls as " + what + " is " +
         (out ? "stretched further out" : "drawn further together") + " with every alpha refitted" + tail;
}

std::string dichotomous_stop_line(const SpaceFitReport& R) {
  if (R.converged) return "";
  const SpaceVerdict& v = R.verdict;
  if (v.outcome == SpaceOutcome::GOES_ON) return R.drifting ? FIT_DRIFTS_GAINING : FIT_NOT_RELIABLE;
  if (far_fall(v)) {
    return FIT_DRIFTS_OPENING + stretch_sentence(v) + no_other_descent(v, R.value) + " The estimates are not reliable.";
  }
  if (!R.drifting) return FIT_NOT_RELIABLE;
  return descents_spent(v, R.value) ? FIT_DRIFTS : FIT_DRIFTS_GAINING;
}

std::string dichotomous_stretch_line(const SpaceFitReport& R) {
  const bool told_apart = R.converged || R.verdict.outcome == SpaceOutcome::GOES_ON;
  if (!told_apart || !far_fall(R.verdict)) return "";
  return stretch_sentence(R.verdict) + ".";
}

}  // namespace kebo
