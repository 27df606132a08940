// The downhill simplex of Nelder and Mead as R's optim(method =
// "Nelder-Mead") runs it (Nash, Compact Numerical Methods for Computers, 2nd
// ed., algorithm 19): its own start simplex (each vertex moves one parameter
// by a tenth of the largest |x|, 0.1 where all are 0), reflection 1,
// contraction 0.5, expansion 2, a shrink toward the lowest vertex where a
// contraction fails, and its stop when the highest vertex's value lies
// within RELTOL (|f(start)| + RELTOL) of the lowest's, or after EVALUATIONS
// evaluations. The test of a minimum of a dichotomous spatial fit runs it
// from an end, where the simplex of the fit's own minimiser (fit/simplex.h,
// another arithmetic) can stand still while this one leaves. Nothing here
// prints.
#pragma once

#include <functional>
#include <vector>

namespace kebo {

// What one run reached: the lowest vertex and its value, and the
// evaluations it took.
struct OptimSimplexEnd {
  std::vector<double> x;
  double value = 0.0;
  int evaluations = 0;
};

// optim_nelder_mead(F, X, RELTOL, EVALUATIONS): the simplex from X (F's
// value there finite; a value that is not finite elsewhere counts as 1e35,
// as optim's does).
OptimSimplexEnd optim_nelder_mead(const std::function<double(const double*)>& F, const std::vector<double>& X,
                                  double RELTOL, int EVALUATIONS);

}  // namespace kebo
