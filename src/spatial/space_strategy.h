// How a dichotomous spatial fit goes on after its minimiser: the order of
// the strategy's stages, from the minimiser's end to the verdict. The start
// values and extra starts are in spatial/space_starts.h, the stages that look
// for lower valleys in spatial/space_stages.h, the test of a minimum in
// spatial/space_minimum.h. The likelihood of dichotomous data has many
// valleys and edges, so where a fit ends depends on where it starts; the
// stages look further, each replacing the end only by a lower one, and the
// test says whether the end is a minimum. The same data give the same fit,
// whatever the threads its independent tasks run on.
//
// Nothing here prints; the driver prints from the report. The problem
// (spatial/space_problem.h) is the strategy's only input: the network, the
// model's switches, the layout and the objective.
#pragma once

#include <functional>
#include <vector>

#include "spatial/space_minimum.h"
#include "spatial/space_params.h"
#include "spatial/space_problem.h"
#include "spatial/space_stages.h"
#include "spatial/space_starts.h"

namespace kebo {

struct SpaceFitReport {
  std::vector<double> end;  // the best moving vector found
  double value = 0.0;       // the objective there
  int iterations = 0;       // the minimisers' iterations, all together
  bool handed = false;      // the minimiser's end was short of a minimum and BFGS went on
  bool from_null = false;   // the fit ended above the null model and went on from there
  bool moved = false;       // single-person moves lowered the value
  bool polished = false;    // the simplex rounds lowered the value
  bool edged = false;       // steps across the edges at the end lowered the value
  bool regrouped = false;   // moves of many persons at once (mirrors, reversals, swaps) lowered the value
  bool runners_up = false;  // BFGS from the next best ends of the extra starts led lower
  bool kicked = false;      // basin hopping (kicks, each followed by BFGS) lowered the value
  bool stretched = false;   // the whole end stretched (then BFGS and single-person moves) lowered the value
  bool went_on = false;     // a BFGS run from an end still gained more than SPACE_BFGS_GAIN, and the fit went on
  bool closed = false;      // a descent of the test of a minimum gained more than SPACE_BFGS_GAIN, and the fit went on
  bool rescaled = false;    // the layout rescaled with its factors refitted (RESCALED) gained more than
                            // SPACE_BFGS_GAIN, and the fit went on
  SpaceVerdict verdict;     // the test of a minimum at the end, and its evidence
  bool walled = false;      // the vertical positions moved within the limit on their spread (WALL) gained more
                            // than SPACE_BFGS_GAIN, and the fit went on
  bool converged = false;   // the verdict's
  bool drifting = false;    // the verdict's, or not converged and the last runs carried persons further out
};

// finish_dichotomous_fit(P, END, VALUE, ITERATIONS, AFTER_CG, START): from
// the minimiser's end END (objective VALUE, ITERATIONS so far; AFTER_CG: the
// minimiser was the conjugate gradients; START: the start values) the stages
// of the strategy in their order (the tables MAIN_ROAD and LAST_STAGES of
// space_strategy.cpp),
// then the test of a minimum at the end. No stage leaves an end above the
// one it was given, so no fit ends above the minimiser's end, the start's
// BFGS fit or the null model. Where the verdict is not converged and the last
// BFGS runs were still gaining and carried persons further out, the report
// says they drift.
SpaceFitReport finish_dichotomous_fit(const SpaceProblem& P, const std::vector<double>& END, double VALUE,
                                      int ITERATIONS, bool AFTER_CG, const std::vector<double>& START);

// A test seam: where set, called by the two roads' tasks with one of the
// events below and the iterations of the road's state at that moment, so
// that a test can order them and count the iterations the fit folds in.
enum class RoadEvent {
  FIRST_ROAD_ENDED,        // the first road's end is reached, the other task not yet told
  FIRST_ROAD_TOLD,         // and told
  MAIN_ROAD_AHEAD,         // the main road's end is reached before the first road's, and the last stages start from it
  MAIN_LAST_STAGES_ENDED,  // those last stages ended, the first road's end still not reached when they began
};
std::function<void(RoadEvent, int)>& road_events();

}  // namespace kebo
