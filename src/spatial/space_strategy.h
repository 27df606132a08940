// How a dichotomous spatial fit goes on after its minimiser: the hand-over to
// variable-metric (BFGS) steps on the analytic gradient, the nested null
// model, the extra starts, the single-person moves, the rounds of the
// downhill simplex, the steps across the edges, the moves of many persons at
// once, the runners-up, the kicks of basin hopping, and the test of a minimum
// (no parameter along which the value falls). The likelihood of dichotomous
// data has many valleys and edges (a probability held at its bound, and with
// p below 1 the cusps of |d|^p), so where a fit ends depends on where it
// starts; these steps look further, and say whether the end is a minimum.
// Draws come from a generator of our own with a fixed seed: the same data
// give the same fit.
//
// Nothing here prints; the driver prints from the report. The problem
// (spatial/space_problem.h) is the strategy's only input: the network, the
// model's switches, the layout and the objective.
#pragma once

#include <vector>

#include "spatial/space_params.h"
#include "spatial/space_problem.h"

namespace kebo {

// The largest entry of the analytic gradient, in the scale the minimisers
// move the parameters, at which an end counts as a minimum. An absolute
// bound: it does not grow with the likelihood's size.
inline constexpr double SPACE_GRADIENT_BOUND = 1.0E-3;
// The hand-over's stopping rule, that of R's optim(method = "BFGS"): a run
// stops when a step changes the value by no more than RELTOL (|f| + RELTOL),
// or after MAXIT iterations.
inline constexpr double SPACE_BFGS_RELTOL = 1.0E-8;
inline constexpr int SPACE_BFGS_MAXIT = 100;
// An end is a minimum only where a BFGS run from it, to that rule, lowers the
// value by at most this.
inline constexpr double SPACE_BFGS_GAIN = 1.0E-3;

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
  double slope = 0.0;       // the largest slope along which the value falls at the end (descent_slope)
  double bfgs_gain = 0.0;   // what the last BFGS run from the end gained
  double stretch_gain = 0.0;  // how far below the end the path of the whole end stretched (alphas to match) goes
  bool converged = false;   // slope, bfgs_gain and stretch_gain within their bounds, and the network does not fall apart
  bool drifting = false;    // the network falls apart (falls_apart), or not converged and the last runs carried
                            // persons further out
};

// Dichotomous data, the start alphas: alpha(i) such that row i's
// probabilities at the positions of PRM add up to its ties (one alpha: all
// rows together), lowered where a probability of the row would pass 0.9 (so
// that none starts at its bound, where its derivative is 0). A row without
// ties starts at 0 (the floor); a row without a scored cell keeps its value.
void dichotomous_alphas(const SpaceNetwork& NET, SpaceParams& PRM);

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

// edge_steps(P, X, FX, ITER, RUNS): steps across the likelihood's edges from
// X (value FX; both in/out; ITER gains the iterations): with p at most 1, a
// horizontal coordinate within 1% of another person's is set to it where
// that lowers the value; then the lowest trial point of descent_slope is
// taken where it lowers the value, its step doubled while the value falls,
// and BFGS goes on (at most RUNS runs); rounds repeat while they gain. True
// when the value was lowered.
bool edge_steps(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int RUNS);

// person_moves(P, X, FX, ITER, ROUNDS, PERSON_ONE): single-person moves from
// X (value FX; both in/out; ITER gains the iterations): each person in turn,
// with PERSON_ONE person 1 too (the others then shifted back so that person
// 1's coordinates stay at 1.0), tried at, mirrored through and half-way to
// every other person's place, the lowest places going on by the downhill
// simplex over the person's own parameters; kept where the value falls;
// passes followed by BFGS, at most ROUNDS. True when the value was lowered.
bool person_moves(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int ROUNDS, bool PERSON_ONE);

// group_moves(P, X, FX, ITER, ROUNDS): moves of many persons at once from X
// (value FX; both in/out; ITER gains the iterations), which neither gradient
// steps nor a single person's move can make: with the persons sorted along
// each horizontal axis (and, with two dimensions or more, the diagonals of
// each pair of axes), everyone past a cut mirrored through it, and a run of
// neighbours reversed in place; and two persons swapping their places. The
// lowest moves of each kind go on by BFGS; the lowest end is kept where it
// lowers the value; at most ROUNDS rounds, while a round gains. True when the
// value was lowered.
bool group_moves(const SpaceProblem& P, std::vector<double>& X, double& FX, int& ITER, int ROUNDS);

// finish_dichotomous_fit(P, END, VALUE, ITERATIONS, AFTER_CG, START): from
// the minimiser's end END (objective VALUE, ITERATIONS so far):
// - the first road: after the conjugate gradients (AFTER_CG) an end where
//   the analytic gradient's largest entry is above the bound goes on by BFGS,
//   and BFGS also runs from START (the better end kept); an end above the
//   null model (nested in this one) goes on from the null model's values;
//   BFGS fits from spread copies of START, evenly spread positions, other
//   powers when p is free and reshaped dimensions; rounds of the downhill
//   simplex. Every later stage goes on from its end, so no fit ends above it;
// - BFGS fits from starts drawn at random with a fixed seed, as many as the
//   size allows;
// - single-person moves from the best end and from the next best ends of the
//   extra starts in other valleys (two; one for large fits): each person
//   tried at, mirrored through and half-way to the other persons' places,
//   the best places refined on the person's own terms, kept where the value
//   falls, BFGS after each pass;
// - rounds of the downhill simplex from the best end, each followed by BFGS;
// - rounds of edge_steps, each followed by a BFGS run to optim's rule from
//   the end: while that run gains more than SPACE_BFGS_GAIN the fit goes on
//   from its end (at most ten rounds);
// - from that end, which stays the candidate (each stage below replaces it
//   only by a lower one, so no fit ends above it): group_moves; BFGS fits
//   from more of the runners-up of the extra starts, as many as the size
//   allows; basin hopping (kicks of some persons or of all positions, each
//   followed by BFGS; the draws from a generator with a fixed seed), as many
//   as the size allows. Where these gained, the rounds of edge_steps and BFGS
//   runs go on from their end;
// - stretches of the whole end (2, 4 and 8 times, alphas to match), each
//   followed by BFGS and single-person moves (person 1's too), then steps
//   along the scale while the path of the end stretched by 1/8 to 2^30 has
//   a lowest point inside it below the end by more than SPACE_BFGS_GAIN (or,
//   where it falls on to its far end, a stretch by 2 to 8 has); where they
//   gained, the rounds go on again;
// - the end is a minimum when descent_slope there is at most the bound, the
//   last BFGS run from it gained at most SPACE_BFGS_GAIN and no point of that
//   stretch path lies lower by more than that, unless the
//   network falls apart (falls_apart: no finite minimum). Where it falls
//   apart, where the stretch path falls on to its far end below the end by
//   more than SPACE_BFGS_GAIN, or where the runs were still gaining and
//   carried persons further out, the report says they drift.
SpaceFitReport finish_dichotomous_fit(const SpaceProblem& P, const std::vector<double>& END, double VALUE,
                                      int ITERATIONS, bool AFTER_CG, const std::vector<double>& START);

}  // namespace kebo
