// The two roads of a status-model fit with their dialogue and outcome
// lines: the ordinary road (method question, simplex passes with restarts or
// conjugate gradients, the outcome lines, the gradient and probability rows,
// the unpacking) and the trial road (the parameters typed in, then packed).
#pragma once

#include "status/paramvec.h"
#include "status/peck_fit.h"

namespace kebo {

// The lines that tell a fit's end is not a minimum.
inline constexpr const char* FIT_SHORT = "The fit stopped before the minimum; the estimates are not reliable.";
inline constexpr const char* FIT_GRADIENT_FAR =
    "The gradient at the end of the fit is far from zero; the estimates are not reliable.";
inline constexpr const char* FIT_STATUSES_RUN_OFF =
    "Some statuses are not finite: some persons won, or lost, every comparison with the rest.";
inline constexpr const char* FIT_B_NO_EQUAL = "A b parameter is not finite: none of its pairs was equal.";
inline constexpr const char* FIT_B_ALL_EQUAL = "A b parameter is not finite: all of its pairs were equal.";

struct FitRecord {
  int ITER = 0;        // iterations (evaluations of the simplex) used
  double FRET = 0.0;   // the objective at the solution
  bool IERR = false;   // the minimiser failed or did not converge; or no room for the rows
  bool SHORT = false;  // the minimiser stopped before its convergence test held (an error, the
                       // simplex told to stop at its limit, the conjugate gradients' limit or overflow)
  int NOBS = 0;        // probability rows made
  bool ROWS = false;   // the probability rows were made (room was had)
};

// The ordinary road for the model switches now set. P (in/out): the named
// parameters, from the starting statuses in P.APARAM to the fitted ones.
// ASK: the run is neither a batch nor a Monte Carlo run, so the method and
// restart questions are asked; otherwise PECKRUN.METHODCH chooses. QUIET_WAIT:
// the line search's wait is skipped. FIXED_B_ASKED: model 3 asks its b (else
// takes PECKRUN.FIXEDB; the log tells it either way). The method question is
// followed by the prompt " ? "; the conjugate gradients' row of progress
// marks is ended before anything else is shown. "Converged at iteration: "
// only when the minimiser's test held; otherwise "Stopped, at iteration " and
// FIT_SHORT on the screen and in the log. Then, from the gradient at the end
// and the data (status/fit_end.h), a line for statuses or a b parameter
// without a finite estimate, and, when no stop was told, a line for a
// gradient far from zero.
void fit_ordinary(StatusParams& P, PeckFitWork& W, bool ASK, bool QUIET_WAIT, bool FIXED_B_ASKED, FitRecord& R);

// The trial road: "Input Parameters:" and the model's prompts; each number is
// read from its own line (an empty or unreadable answer keeps the value).
// The typed values are packed into PECKWORK.PARAM.
void trial_parameters(StatusParams& P, double& MSLOPE);

}  // namespace kebo
