// The test of a minimum of a dichotomous spatial fit: whether an end is a
// minimum of the likelihood, and the evidence for the verdict. Nothing here
// prints; the driver prints from the verdict.
#pragma once

#include <limits>
#include <vector>

#include "spatial/space_problem.h"
#include "spatial/space_search.h"

namespace kebo {

// The largest slope at X along which the value falls, over these moves:
// - every parameter whose analytic gradient entry is above
//   SPACE_GRADIENT_BOUND;
// - every coordinate equal to another person's, whatever its gradient entry
//   (with p at most 1 the distance has a kink there, where the gradient leaves
//   the pair out: a kink maximum has a gradient entry of 0);
// - the joint move of each group of persons that share a horizontal
//   coordinate (one person alone may meet the kink where the group falls).
// Each move is judged by one-sided differences of the objective each way, at
// steps of 1e-7, 1e-6, 1e-5 and 1e-4 times max(1, |x|): it falls when the
// value falls by more than the bound per unit step at every step; the slope
// is the least such fall, the larger of the two ways. So on a steep
// coordinate the test asks for no fall, not for a small gradient entry: at a
// kink (a probability held at its bound, an alpha at its floor, two persons
// sharing a coordinate with p at most 1) a minimum has a large gradient entry
// and no fall. At a smooth point a single parameter's slope is its gradient
// entry; gradient entries within the bound count as no fall. Infinite when a
// fall is not finite.
double descent_slope(const SpaceProblem& P, const double* X);

// The descents that go on from an end before the verdict. None stops on a
// relative rule where the valley is flat: each is judged by what it gains.
// The first five step in the model's own parameters; the rest move the
// scaled vector of spatial/space_scaled.h (each alpha as its logarithm, p
// too where it is free, the positions in units of the layout's spread), on
// which a step in alpha means the same at 1e-3 as at 1e10. The earlier ones
// stay as candidates, so no end the test goes on from is above theirs.
enum class SpaceDescent : int {
  TIGHT_BFGS = 0,      // BFGS to the relative rule 1e-12
  NELDER_MEAD = 1,     // the downhill simplex as R's optim runs it (steps of 0.1 times the largest |x|, 500 evaluations)
  PERSON_OUTWARD = 2,  // one person moved outward along one axis (the vertical one too), its alpha to match
  PAIR_MERGE = 3,      // a near-coincident pair put at one place (any p), or all such pairs at once
  STRETCH_PATH = 4,    // the whole end stretched, alphas and the diagonal factor to match
  SCALED_BFGS = 5,     // BFGS on the scaled vector to the relative rule 1e-12
  SCALED_SIMPLEX = 6,  // the downhill simplex on the scaled vector, then BFGS on it to 1e-12
  PERSON_REFIT = 7,    // one person's alpha refitted, or the person moved along one axis, its alpha refitted
  SHAKEN_BFGS = 8,     // BFGS on the scaled vector to 1e-12 from the end moved by small and tiny seeded steps
  EDGE_PROBE = 9,      // the lowest move of the one-sided differences or of the moves of fixed size, its step
                       // doubled while the value falls
  OPTIM_SIMPLEX = 10,  // R's optim's Nelder-Mead on the scaled vector, on the positions as they are and on
                       // them centred, each run once, then BFGS on the scaled vector to 1e-12
  ANCHOR_MOVES = 11,   // person 1 (the anchor: every other person moved the other way) moved along one axis, its
                       // alpha refitted, each step valued whole
  GROUP_SHIFT = 12,    // the persons beyond one of the widest gaps along an axis shifted together, the gap widened
                       // or narrowed
  PERSONS_IN_TURN = 13,  // every person's lowest move of PERSON_REFIT made in turn, each kept where the value falls
  RESCALED = 14,       // the horizontal layout scaled about person 1 (all axes, each axis alone), every alpha and the
                       // diagonal factor refitted at each factor from three starts: the lowest at a finite factor
                       // (spatial/space_rescale.h)
  WALL = 15,           // the vertical positions alone moved with their spread held within the limit
                       // (spatial/space_wall.h), run where the other descents would stop the fit (item 14)
};
inline constexpr int SPACE_DESCENTS = 16;
// The descents before OPTIM_SIMPLEX: the closing rounds by them alone run
// first, as they always did, and their end is where the rounds by all go on.
inline constexpr int SPACE_FIRST_DESCENTS = 10;

// What one descent from the end found: the lowest value it reached, and
// where (empty where it reached nothing finite).
struct SpaceDescentEnd {
  double gain = 0.0;  // the end's value less the lowest value reached (0 where nothing lower)
  double value = 0.0;
  std::vector<double> at;
};

// What the test of a minimum says of an end: a minimum; not one, and the
// fit goes on from the lowest descent end; or not one, while no descent
// reaches a point lower by more than SPACE_BFGS_GAIN: persons drift ever
// further out (the value falls on only at the far end of an outward path)
// or the network falls apart, and the fit stops there; or not one, the value
// falling at the end along a move no trial point can follow (SHORT: the fit
// stops there).
enum class SpaceOutcome { CONVERGED, GOES_ON, DRIFTS, SHORT };

// The verdict on descents D[0..COUNT-1] from an end. GOES_ON, with the index
// of the lowest end, where one gains more than SPACE_BFGS_GAIN; else, where
// the value still falls at the end at a slope above SPACE_GRADIENT_BOUND,
// GOES_ON from descent STEEP (the one that follows that fall), however
// little it gains, where FOLLOW_STEEP; else DRIFTS where DRIFTS is true;
// else SHORT where the slope is above its bound; else CONVERGED (STEEP is
// -1 where the slope is within the bound). The one rule by which the fit
// both says "Converged" and decides whether it goes on, so the two never
// disagree. The rounds by the first descents follow a steep slope however
// little it gains, as they always did; the rounds by every descent go on
// only where a descent gains more than the bound (a crawl along a kink
// gains some 1e-4 a round, for hundreds of rounds).
struct SpaceJudgement {
  SpaceOutcome outcome = SpaceOutcome::CONVERGED;
  int lowest = -1;  // the descent the fit goes on from (GOES_ON only)
};
SpaceJudgement judge_descents(const SpaceDescentEnd* D, int COUNT, bool DRIFTS, int STEEP, bool FOLLOW_STEEP = true);

// The verdict on an end and its evidence.
struct SpaceVerdict {
  SpaceOutcome outcome = SpaceOutcome::CONVERGED;  // judge_descents over the descents below
  bool converged = false;     // outcome is CONVERGED
  bool drifting = false;      // persons drift ever further out: the network falls apart, the stretch path
                              // falls on to its far end below the end by more than SPACE_BFGS_GAIN, or a
                              // single person's outward path does
  bool apart = false;         // the network falls apart (falls_apart): no finite minimum
  double slope = 0.0;         // descent_slope at the end, or the larger fall per unit of a move of a position
                              // (or of the horizontal layout's scale) by 1e-4, 1e-3 or 1e-2 either way where
                              // that is above the bound (the edge-probe descent acts on it)
  double bfgs_gain = 0.0;     // what a BFGS run from the end to optim's rule gained (evidence)
  double stretch_gain = 0.0;  // how far below the end the stretch path goes
  bool outward = false;       // the stretch path's lowest point lies at its far end, below by more than the bound
  SpaceDescentEnd descents[SPACE_DESCENTS];  // each descent's gain (bound SPACE_BFGS_GAIN) and end
  double rescale_far_gain = 0.0;  // how far below the end the rescaled layout lies at a far edge its search falls
                                  // on to (RESCALED ran; 0 where it falls on to none)
  double rescale_far_factor = 1.0;  // that edge's factor
  int rescale_far_axis = 0;         // that edge's scaling (0: the whole layout; d: dimension d alone)
  // How far below the end the vertical positions rearranged with their
  // spread held within the limit reach (spatial/space_wall.h): run by the
  // whole test where the other descents would stop the fit (DRIFTS, SHORT),
  // in the full model; 0 elsewhere. Where it gains more than
  // SPACE_BFGS_GAIN the fit goes on from its end (descent WALL).
  double wall_gain = 0.0;
  double person_gain = 0.0;   // how far below the end a single person's outward path goes (its lowest point)
  bool person_outward = false;  // that path's lowest point lies at its far end, below by more than the bound
  // The lowest end the descents reached, where one gained more than
  // SPACE_BFGS_GAIN (the fit goes on from there): which, and its index.
  int lowest = -1;
  // The descents the verdict rests on (SpaceDescents::ALL, FIRST_TEN, ...).
  int which = 0;
  // The value of the end they ran from (NaN before a test).
  double judged_value = std::numeric_limits<double>::quiet_NaN();
  const SpaceDescentEnd* lowest_end() const { return lowest < 0 ? nullptr : &descents[lowest]; }
};

// test_of_minimum(P, X, VALUE, BFGS_GAIN): the verdict on the end X of
// value VALUE, where a BFGS run from X to optim's rule gained BFGS_GAIN
// (kept as evidence): the descents of SpaceDescent from X, judged by
// judge_descents, drifting where the network falls apart or an outward path
// (the whole end stretched, or one person) falls on to its far end below the
// end by more than SPACE_BFGS_GAIN. Any end will do: the test makes no use of
// how the fit got there. The descents' draws have fixed seeds. P.options
// say which descents the whole test runs (SpaceFitOptions: every one, unless
// a test leaves RESCALED out or has it refit from the rescaled factors
// alone).
//
// With FIRST_FIVE the test runs only the descents that step in the model's
// own parameters (TIGHT_BFGS to STRETCH_PATH), and the end it goes on from is
// the lowest of theirs below VALUE by more than SPACE_BFGS_GAIN: the closing
// rounds as they were before the scaled descents, whose end the fit keeps as
// a candidate (each round goes to the lowest end it sees, so another series
// of descents can end higher than that one). Its outcome is never CONVERGED:
// only the whole test says so.
//
// With FIRST_TEN the test runs the descents before OPTIM_SIMPLEX and judges
// by them alone (the closing rounds before the later descents, which the fit
// runs first, so that it ends where it did or lower); its CONVERGED is not
// the whole test's. With ALL_BUT_RESCALED it runs every descent but RESCALED
// (the closing rounds before that descent, which the fit runs first, so that
// it ends where it did or lower); its CONVERGED is not the whole test's
// either. With ALL and KNOWN, a verdict by FIRST_TEN or ALL_BUT_RESCALED at
// the same end and value, those descents are taken from KNOWN and only the
// others run.
//
// With ALL_ONE_START every descent runs, as with ALL, but RESCALED refits
// the factors at each scale from the rescaled factors alone, as it did
// before it refitted from the end's own too; with ALL_TWO_STARTS, from the
// rescaled factors and the end's own, as it did before it refitted from the
// neighbour's too (spatial/space_rescale.h, RefitStarts). The closing rounds
// run by each in turn first, so that a fit ends where it did or lower; their
// CONVERGED is not the whole test's. With ALL or ALL_TWO_STARTS and a KNOWN
// verdict by ALL_ONE_START (or with ALL, by ALL_TWO_STARTS) at the same end
// and value, only RESCALED runs again.
enum class SpaceDescents { ALL, FIRST_TEN, FIRST_FIVE, ALL_BUT_RESCALED, ALL_ONE_START, ALL_TWO_STARTS };
SpaceVerdict test_of_minimum(const SpaceProblem& P, const std::vector<double>& X, double VALUE, double BFGS_GAIN,
                             SpaceDescents WHICH = SpaceDescents::ALL, const SpaceVerdict* KNOWN = nullptr);

}  // namespace kebo
