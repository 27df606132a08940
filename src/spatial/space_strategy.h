// How a dichotomous spatial fit goes on after its minimiser: the hand-over to
// variable-metric (BFGS) steps on the analytic gradient, the nested null
// model, the extra starts, the single-person moves, the rounds of the
// downhill simplex, the steps across the edges, and the test of a minimum
// (no parameter along which the value falls). The likelihood of dichotomous
// data has many valleys and edges (a probability held at its bound, and with
// p below 1 the cusps of |d|^p), so where a fit ends depends on where it
// starts; these steps look further, and say whether the end is a minimum.
// Draws come from a generator of our own with a fixed seed: the same data
// give the same fit.
//
// Nothing here prints; the driver prints from the report. The model's
// switches and the network are those of PECKCOM (status/stores.h).
#pragma once

#include <functional>
#include <vector>

#include "spatial/space_params.h"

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

// The minimisers' view of one dichotomous fit: the vector they move (p left
// out when it is held fixed) and how it maps onto the packed vector.
struct SpaceProblem {
  int n = 0;          // moving parameters
  int nfree = 0;      // entries of the packed vector
  double pvalue = 0;  // the start value of p (its fixed value when held)
  // The objective at a moving vector (an unhandled overflow gives a large value).
  std::function<double(const double*)> value;
  // The analytic gradient at a moving vector.
  std::function<void(const double*, double*)> gradient;
  // The packed vector from a moving one, and back.
  std::function<void(const double* moving, double* packed)> expand;
  std::function<void(const double* packed, double* moving)> reduce;
  // The person arrays whose entries the vector does not hold (the vertical
  // positions of the horizontal-only model, DELTA when not fitted).
  SpaceParams base;
  bool fixp = false;
};

struct SpaceFitReport {
  std::vector<double> end;  // the best moving vector found
  double value = 0.0;       // the objective there
  int iterations = 0;       // the minimisers' iterations, all together
  bool handed = false;      // the minimiser's end was short of a minimum and BFGS went on
  bool from_null = false;   // the fit ended above the null model and went on from there
  bool moved = false;       // single-person moves lowered the value
  bool polished = false;    // the simplex rounds lowered the value
  bool edged = false;       // steps across the edges at the end lowered the value
  double slope = 0.0;       // the largest slope along which the value falls at the end (descent_slope)
  bool converged = false;   // slope <= SPACE_GRADIENT_BOUND
};

// Dichotomous data, the start alphas: alpha(i) such that row i's
// probabilities at the positions of PRM add up to its ties (one alpha: all
// rows together), lowered where a probability of the row would pass 0.9 (so
// that none starts at its bound, where its derivative is 0). A row without
// ties starts at 0 (the floor); a row without a scored cell keeps its value.
void dichotomous_alphas(SpaceParams& PRM);

// The largest slope at X along one parameter in which the value falls: the
// entries of the analytic gradient, except that an entry above
// SPACE_GRADIENT_BOUND is taken from one-sided differences each way (the
// steeper fall, 0 when the value rises both ways). At the likelihood's edges
// (a probability held at its bound, an alpha at its floor, p below 1 where two
// persons share a coordinate) the value has a kink, and the gradient on one
// side is not the slope towards the other: a minimum at a kink has no fall
// although its gradient entry is large. At a smooth point both ways give the
// gradient entry. Infinite when a fall is not finite.
double descent_slope(const SpaceProblem& P, const double* X);

// finish_dichotomous_fit(P, END, VALUE, ITERATIONS, AFTER_CG, START): from
// the minimiser's end END (objective VALUE, ITERATIONS so far):
// - after the conjugate gradients (AFTER_CG) an end that is not a minimum
//   goes on by BFGS, and BFGS also runs from START; the better end is kept;
// - an end above the null model (nested in this one) goes on from the null
//   model's values;
// - BFGS fits from extra starts (spread copies of START, evenly spread
//   positions, other powers when p is free, reshaped dimensions, starts drawn
//   at random with a fixed seed, as many as the size allows);
// - single-person moves from the best end and from the next best ends of the
//   extra starts in other valleys (two; one for large fits): each person
//   tried at, mirrored through and half-way to the other persons' places,
//   the best places refined on the person's own terms, kept where the value
//   falls, BFGS after each pass;
// - rounds of the downhill simplex from the best end, each followed by BFGS;
// - steps along single parameters across the edges (see edge_steps);
// - the end is a minimum when descent_slope there is at most the bound.
// Every BFGS fit runs to optim's rule and goes on, from a fresh metric, while
// the gradient test fails and a run still gains.
SpaceFitReport finish_dichotomous_fit(const SpaceProblem& P, const std::vector<double>& END, double VALUE,
                                      int ITERATIONS, bool AFTER_CG, const std::vector<double>& START);

}  // namespace kebo
