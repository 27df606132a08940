// The line after "Stopped, at iteration" of a dichotomous fit, from its
// report: a table of reports over the verdict's outcome, whether persons
// drift, and the gain of the rescaled layout at the far edge of its search
// (just within the bound 0.001 and beyond it, outward and inward).
#include "spatial/space_end_line.h"

#include <gtest/gtest.h>

#include <string>

namespace kebo::testing {
namespace {

TEST(SpaceEndLine, TheStopLineFollowsTheVerdictTheDriftAndTheRescaledLayoutsFarEdge) {
  struct Case {
    const char* what;
    bool converged, drifting;
    SpaceOutcome outcome;
    double far_gain, far_factor;
    std::string line;
  };
  const double OUT = 1073741824.0, IN = 1.0 / OUT;  // 2^30 and 2^-30
  const Case cases[] = {
      {"a minimum", true, false, SpaceOutcome::CONVERGED, 0.0, 1.0, ""},
      {"short, nothing drifts, no far fall", false, false, SpaceOutcome::SHORT, 0.0, 1.0, FIT_NOT_RELIABLE},
      {"short, nothing drifts, a far fall of exactly 0.001", false, false, SpaceOutcome::SHORT, 0.001, OUT,
       FIT_NOT_RELIABLE},
      {"short, nothing drifts, the layout falls on outward", false, false, SpaceOutcome::SHORT, 0.0011, OUT,
       FIT_DRIFTS_STRETCHING},
      {"short, nothing drifts, the layout falls on inward", false, false, SpaceOutcome::SHORT, 1.41, IN,
       FIT_DRIFTS_DRAWING_IN},
      {"drifting, no far fall", false, true, SpaceOutcome::DRIFTS, 0.0, 1.0, FIT_DRIFTS},
      {"drifting, a far fall within the bound", false, true, SpaceOutcome::DRIFTS, 0.0009, OUT, FIT_DRIFTS},
      {"drifting, the layout falls on outward", false, true, SpaceOutcome::DRIFTS, 2.0, OUT, FIT_DRIFTS_STRETCHING},
      {"drifting, the layout falls on inward", false, true, SpaceOutcome::DRIFTS, 2.0, IN, FIT_DRIFTS_DRAWING_IN},
      {"a descent still gains, drifting, the layout falls on", false, true, SpaceOutcome::GOES_ON, 2.0, OUT,
       FIT_DRIFTS_GAINING},
      {"a descent still gains, nothing drifts, the layout falls on", false, false, SpaceOutcome::GOES_ON, 2.0, OUT,
       FIT_NOT_RELIABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpaceFitReport r;
    r.converged = c.converged;
    r.drifting = c.drifting;
    r.verdict.converged = c.converged;
    r.verdict.drifting = c.drifting;
    r.verdict.outcome = c.outcome;
    r.verdict.rescale_far_gain = c.far_gain;
    r.verdict.rescale_far_factor = c.far_factor;
    EXPECT_EQ(dichotomous_stop_line(r), c.line);
  }
}

}  // namespace
}  // namespace kebo::testing
