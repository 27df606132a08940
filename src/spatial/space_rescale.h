// The layout of a dichotomous spatial fit's end rescaled: the horizontal
// positions scaled about person 1 by one factor (all axes together, and each
// axis alone), every alpha (the common alpha where there is one) and the
// diagonal factor refitted at each factor (spatial/space_refit.h), from the
// rescaled factors, from the end's own and from those refitted at the factor
// beside it on the search, the lowest kept. At an end
// where persons share coordinates with p at most 1 every coordinate is a
// cusp, which the descents that move coordinates one by one or follow a
// gradient do not leave; a uniform stretch keeps each coincidence. A
// translation does not change the likelihood, so scaling about person 1 (the
// anchor the moving vector holds at 1) is scaling about the layout's centre.
// Nothing here prints.
#pragma once

#include <vector>

#include "spatial/space_problem.h"

namespace kebo {

// The starts from which the factors are refitted at each scale: the refit
// has more than one fixed point where probabilities meet their bounds, so
// each start can end at another. The rescaled factors keep the rows'
// probabilities far out (every alpha times S^(1/p), the diagonal factor over
// it); the end's own are those of the end; the neighbour's are those
// refitted at the point beside it on the search (the one before it on the
// walk out, the lowest point for the golden sections), which follow one
// fixed point as the scale changes. The closing rounds run the searches in
// this order, each going on from the end of the one before only where it
// gains, so each search's end stays a candidate (spatial/space_minimum.h).
enum class RefitStarts {
  RESCALED_ONLY,     // the whole layout from the rescaled factors, a dimension alone from the end's own
  RESCALED_AND_OWN,  // the rescaled factors and the end's own
  WITH_NEIGHBOUR,    // the rescaled factors, the end's own and the neighbour's
};

// What the rescaled layouts from an end found: the lowest point at a finite
// factor where it lies below the end (X empty where none does), and where a
// side of the search falls on to its far edge (factor 2^30 or 2^-30), how
// far below the end the value lies there. The values are the problem's own.
struct RescaleEnd {
  std::vector<double> X;
  double value = 0.0;
  double factor = 1.0;  // the factor of the lowest point
  int axis = 0;         // the axis scaled alone (0: every axis together)
  double far_gain = 0.0;   // the end's value less the value at a far edge the search falls on to (0: none)
  double far_factor = 1.0;  // that edge's factor
  int far_axis = 0;         // that edge's scaling (0: every axis together); the whole layout's edge is the one
                            // kept wherever its fall passes SPACE_BFGS_GAIN, else the largest fall of any
};

// rescaled_layout(P, X, VALUE): from the end X of value VALUE, along the
// logarithm t of the factor for each scaling (all axes, then each axis alone
// where there are two or more): the layout with its factors refitted at
// t = 0, then steps of 1/128 doubling on either side while the value falls,
// up to the far edge 30 log 2; around the lowest point found (not a side that
// falls on to its far edge) golden sections between its neighbours. The
// lowest such point of all the scalings, valued by the problem. The factors
// at each point are refitted from STARTS, the lowest kept (of equal values,
// the first in the order of RefitStarts). With WITH_NEIGHBOUR each side is
// walked whole, whatever the value does (along the neighbour's fixed point
// it can rise at the first steps and fall beyond): the doubling steps and
// factors of 2^(k/4) up to 16 and of 2^k beyond, to the far edge; a side
// falls on to its far edge where its value there is below the end's and
// within STRETCH_LIMIT_TOL of the side's lowest.
RescaleEnd rescaled_layout(const SpaceProblem& P, const std::vector<double>& X, double VALUE,
                           RefitStarts STARTS = RefitStarts::WITH_NEIGHBOUR);

}  // namespace kebo
