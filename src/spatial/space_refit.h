// The refits of the expansiveness of a dichotomous spatial fit at given
// positions: one row's alpha (the single-person moves of the test of a
// minimum), and every alpha (the common alpha where there is one) with the
// diagonal factor (the layout rescaled, spatial/space_rescale.h). Each refit
// is a one-dimensional search over the logarithm of the factor, on the terms
// of the cells it multiplies, formed from the strategy's pair pieces
// (spatial/space_pairs.h). Nothing here prints.
#pragma once

#include <functional>
#include <vector>

#include "spatial/space_params.h"
#include "spatial/space_problem.h"

namespace kebo::strategy {

// Cells whose tie probabilities one factor multiplies: each cell's
// probability over the factor and its code, in the cells' order, and the
// terms of a cell whose probability is held at a bound (the same for every
// factor past it, formed once). From row_cells, also each pair's distance
// root (ROOT[j], formed where cell (I, j) or (j, I) is scored, for the
// person's terms too).
struct RowCells {
  std::vector<double> root;
  std::vector<double> scale;
  std::vector<int> code;
  double at_top[3] = {}, at_bottom[3] = {};
};

// The bounds' terms of CELLS formed (at_top, at_bottom).
void bound_terms(RowCells& CELLS);

// Person I's pairs at the positions of PRM: the roots of every pair with a
// scored cell in row I or column I, and the scored cells of row I over the
// expansiveness (the diagonal factor in).
RowCells row_cells(const SpaceNetwork& net, const SpaceParams& prm, int I);

// Minus the log-likelihood of CELLS with the factor e^U: each cell's term as
// dichotomous_term(code, bounded_probability(e^U scale)) gives it, summed in
// the cells' order.
double row_value(const RowCells& CELLS, double U);

// The abscissa of the least of F over [LO, HI] by STEPS golden sections (of
// two equal values, the left one).
double golden_least(const std::function<double(double)>& F, double LO, double HI, int STEPS);

// The factor of CELLS refitted from OLD (above 0): golden sections over its
// logarithm, the bracket moved on where the least lies at its edge, and a grid
// of unit steps then golden sections as a second candidate (refit_alpha tells
// why). The lowest, where it is lower than OLD's value; else OLD.
double refit_factor(const RowCells& CELLS, double OLD);

// Person I's alpha refitted at the positions of PRM (in/out), the cells of
// its row there being CELLS (row_cells): refit_factor from the alpha in
// effect (floored).
void refit_alpha(SpaceParams& prm, int I, const RowCells& cells);

// Every alpha of PRM (in/out; the common alpha where NET has one alpha for
// all rows) and the diagonal factor where it is fitted, refitted at PRM's
// positions, p and vertical positions: the diagonal factor, then each alpha,
// in passes while a pass lowers the value (the two meet only in the diagonal
// cells). ROOTS: each pair's distance root at PRM's positions (N x N, pair
// (i, j) at (i - 1) + (j - 1) N). Returns minus the log-likelihood there by
// the strategy's pair terms.
double refit_expansiveness(const SpaceNetwork& net, SpaceParams& prm, const std::vector<double>& ROOTS);

// Every pair's distance root at PRM's positions, as refit_expansiveness takes them.
std::vector<double> pair_roots(const SpaceNetwork& net, const SpaceParams& prm);

}  // namespace kebo::strategy
