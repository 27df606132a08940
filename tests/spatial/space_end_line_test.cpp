// The lines that say what holds at a dichotomous fit's end, from its report:
// a table of reports over the verdict (converged, short, drifting, a descent
// still gaining), whether persons drift, the gain of the rescaled layout at
// the far edge of its search (just within the bound 0.001 and beyond it,
// outward and inward, the whole layout or a dimension alone) and the gain of
// the vertical positions rearranged within their limit.
#include "spatial/space_end_line.h"

#include <gtest/gtest.h>

#include <string>

namespace kebo::testing {
namespace {

TEST(SpaceEndLine, TheLinesFollowTheVerdictTheDriftTheRescaledLayoutsFarEdgeAndTheWall) {
  struct Case {
    const char* what;
    bool converged, drifting;
    SpaceOutcome outcome;
    double far_gain, far_factor;
    int far_axis;
    double wall_gain;
    std::string stop, stretch;  // the line after "Stopped, at iteration"; the stretch line of its own
  };
  const double OUT = 1073741824.0, IN = 1.0 / OUT;  // 2^30 and 2^-30
  const std::string drifts =
      "The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. ";
  const std::string whole_out = "The value printed still falls as the whole horizontal layout is stretched further "
                                "out with every alpha refitted (at 2^30 times its size it lies ";
  const std::string whole_in = "The value printed still falls as the whole horizontal layout is drawn further "
                               "together with every alpha refitted (at 2^-30 times its size it lies ";
  const std::string dim2_out = "The value printed still falls as dimension 2 of the horizontal layout is stretched "
                               "further out with every alpha refitted (at 2^30 times its size it lies ";
  const std::string none = "; no other descent from the end lowers it by more than 0.001. The estimates are not "
                           "reliable.";
  const std::string walled = ". The estimates are not reliable.";
  const Case cases[] = {
      {"a minimum", true, false, SpaceOutcome::CONVERGED, 0.0, 1.0, 0, 0.0, "", ""},
      {"a minimum, a far fall of exactly 0.001", true, false, SpaceOutcome::CONVERGED, 0.001, OUT, 0, 0.0, "", ""},
      {"a minimum, the layout falls on outward", true, false, SpaceOutcome::CONVERGED, 1.018123456, OUT, 0, 0.0, "",
       whole_out + "1.01812 lower)."},
      {"a minimum, the layout falls on outward by just over 0.001", true, false, SpaceOutcome::CONVERGED, 0.0011,
       OUT, 0, 0.0, "", whole_out + "0.00110 lower)."},
      {"a minimum, the layout falls on inward", true, false, SpaceOutcome::CONVERGED, 0.538, IN, 0, 0.0, "",
       whole_in + "0.53800 lower)."},
      {"a minimum, dimension 2 alone falls on outward", true, false, SpaceOutcome::CONVERGED, 0.056, OUT, 2, 0.0, "",
       dim2_out + "0.05600 lower)."},
      {"short, nothing drifts, no far fall", false, false, SpaceOutcome::SHORT, 0.0, 1.0, 0, 0.0, FIT_NOT_RELIABLE,
       ""},
      {"short, nothing drifts, a far fall of exactly 0.001", false, false, SpaceOutcome::SHORT, 0.001, OUT, 0, 0.0,
       FIT_NOT_RELIABLE, ""},
      {"short, nothing drifts, the layout falls on outward", false, false, SpaceOutcome::SHORT, 0.0011, OUT, 0, 0.0,
       drifts + whole_out + "0.00110 lower)" + none, ""},
      {"short, nothing drifts, the layout falls on inward", false, false, SpaceOutcome::SHORT, 1.41, IN, 0, 0.0,
       drifts + whole_in + "1.41000 lower)" + none, ""},
      {"drifting, no far fall", false, true, SpaceOutcome::DRIFTS, 0.0, 1.0, 0, 0.0, FIT_DRIFTS, ""},
      {"drifting, a far fall within the bound", false, true, SpaceOutcome::DRIFTS, 0.0009, OUT, 0, 0.0, FIT_DRIFTS,
       ""},
      {"drifting, the wall's descent gains exactly 0.001", false, true, SpaceOutcome::DRIFTS, 0.0, 1.0, 0, 0.001,
       FIT_DRIFTS, ""},
      {"drifting, the wall's descent gains more than 0.001", false, true, SpaceOutcome::DRIFTS, 0.0, 1.0, 0, 0.039,
       FIT_DRIFTS_GAINING, ""},
      {"short, nothing drifts, the wall's descent gains", false, false, SpaceOutcome::SHORT, 0.0, 1.0, 0, 0.039,
       FIT_NOT_RELIABLE, ""},
      {"drifting, the layout falls on outward", false, true, SpaceOutcome::DRIFTS, 2.0, OUT, 0, 0.0,
       drifts + whole_out + "2.00000 lower)" + none, ""},
      {"drifting, the layout falls on outward, the wall's descent gains", false, true, SpaceOutcome::DRIFTS, 2.0, OUT,
       0, 0.039, drifts + whole_out + "2.00000 lower)" + walled, ""},
      {"drifting, the layout falls on inward", false, true, SpaceOutcome::DRIFTS, 2.0, IN, 0, 0.0,
       drifts + whole_in + "2.00000 lower)" + none, ""},
      {"a descent still gains, drifting, the layout falls on", false, true, SpaceOutcome::GOES_ON, 2.0, OUT, 0, 0.0,
       FIT_DRIFTS_GAINING, whole_out + "2.00000 lower)."},
      {"a descent still gains, nothing drifts, the layout falls on", false, false, SpaceOutcome::GOES_ON, 2.0, OUT, 0,
       0.0, FIT_NOT_RELIABLE, whole_out + "2.00000 lower)."},
      {"a descent still gains, no far fall", false, true, SpaceOutcome::GOES_ON, 0.0, 1.0, 0, 0.0,
       FIT_DRIFTS_GAINING, ""},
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
    r.verdict.rescale_far_axis = c.far_axis;
    r.verdict.wall_gain = c.wall_gain;
    // The verdict of every descent, made at the printed end.
    r.value = 222.56368;
    r.verdict.which = static_cast<int>(SpaceDescents::ALL);
    r.verdict.judged_value = r.value;
    EXPECT_EQ(dichotomous_stop_line(r), c.stop);
    EXPECT_EQ(dichotomous_stretch_line(r), c.stretch);
  }
}

// The words that no descent lowers the value further (the sentence on the
// value printed, "no other descent ...") hold only of a verdict of every
// descent made at the printed end: a verdict made at another value, or by
// fewer descents, leaves them out, and the line says only what was done.
TEST(SpaceEndLine, NoDescentIsSaidToGainNoMoreUnlessEveryDescentRanFromThePrintedEnd) {
  struct Case {
    const char* what;
    SpaceDescents which;
    double judged_value;
    double far_gain;
    std::string stop;
  };
  const double printed = 110.80064;
  const std::string drifts_out =
      "The fit ended short of a minimum: some persons drift ever further out; there is no finite minimum. The value "
      "printed still falls as the whole horizontal layout is stretched further out with every alpha refitted (at "
      "2^30 times its size it lies 0.50000 lower)";
  const Case cases[] = {
      {"every descent at the printed end", SpaceDescents::ALL, printed, 0.0, FIT_DRIFTS},
      {"every descent at the printed end, a far fall", SpaceDescents::ALL, printed, 0.5,
       drifts_out + "; no other descent from the end lowers it by more than 0.001. The estimates are not reliable."},
      {"every descent at a higher end", SpaceDescents::ALL, 110.85276, 0.0, FIT_DRIFTS_GAINING},
      {"every descent at a higher end, a far fall", SpaceDescents::ALL, 110.85276, 0.5,
       drifts_out + ". The estimates are not reliable."},
      {"all but the rescaled layout at the printed end", SpaceDescents::ALL_BUT_RESCALED, printed, 0.0,
       FIT_DRIFTS_GAINING},
      {"the first ten at the printed end, a far fall", SpaceDescents::FIRST_TEN, printed, 0.5,
       drifts_out + ". The estimates are not reliable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpaceFitReport r;
    r.value = printed;
    r.drifting = true;
    r.verdict.drifting = true;
    r.verdict.outcome = SpaceOutcome::DRIFTS;
    r.verdict.which = static_cast<int>(c.which);
    r.verdict.judged_value = c.judged_value;
    r.verdict.rescale_far_gain = c.far_gain;
    r.verdict.rescale_far_factor = 1073741824.0;
    EXPECT_EQ(dichotomous_stop_line(r), c.stop);
  }
}

}  // namespace
}  // namespace kebo::testing
