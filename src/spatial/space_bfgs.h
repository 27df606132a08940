// A variable-metric (BFGS) minimiser with backtracking line searches, the
// method of R's optim(method = "BFGS") (Nash, Compact Numerical Methods for
// Computers, 2nd ed., algorithm 21). The spatial driver hands a dichotomous
// fit to it where the conjugate gradients stopped short of a minimum.
// Nothing here prints.
#pragma once

#include <functional>
#include <vector>

namespace kebo {

struct BfgsOutcome {
  double value = 0.0;    // the objective at the result
  int iterations = 0;    // gradient evaluations less one
  bool limit = false;    // stopped at the iteration limit
};

// variable_metric(X, F, GRAD, RELTOL, MAXIT): minimises F from X (in/out,
// the result). GRAD(x, g) writes the gradient at x into g. Each line search
// starts at step 1 along -B g and shrinks the step by 0.2 until the value
// falls by at least 1e-4 times the step's projected gradient; the search
// ends when a step changes nothing, or when a step gains no more than
// RELTOL (|F| + RELTOL) with the metric just reset. A value that is not
// finite never counts as a gain.
BfgsOutcome variable_metric(std::vector<double>& X, const std::function<double(const double*)>& F,
                            const std::function<void(const double*, double*)>& GRAD, double RELTOL, int MAXIT);

}  // namespace kebo
