// The two roads of a status-model fit with their dialogue and outcome
// lines: the ordinary road (method question, simplex passes with restarts or
// conjugate gradients, the outcome lines, the gradient and probability rows,
// the unpacking) and the trial road (the parameters typed in, then packed).
#pragma once

#include "status/paramvec.h"
#include "status/peck_fit.h"

namespace kebo {

struct FitRecord {
  int ITER = 0;       // iterations (evaluations of the simplex) used
  double FRET = 0.0;  // the objective at the solution
  bool IERR = false;  // the minimiser failed or did not converge; or no room for the rows
  int NOBS = 0;       // probability rows made
  bool ROWS = false;  // the probability rows were made (room was had)
};

// The ordinary road for the model switches now set. P (in/out): the named
// parameters, from the starting statuses in P.APARAM to the fitted ones.
// ASK: the run is neither a batch nor a Monte Carlo run, so the method and
// restart questions are asked; otherwise PECKRUN.METHODCH chooses. QUIET_WAIT:
// the line search's wait is skipped. FIXED_B_ASKED: model 3 asks its b (else
// takes PECKRUN.FIXEDB; the log tells it either way). The method question is
// followed by the prompt " ? "; the conjugate gradients' row of progress
// marks is ended before anything else is shown.
void fit_ordinary(StatusParams& P, PeckFitWork& W, bool ASK, bool QUIET_WAIT, bool FIXED_B_ASKED, FitRecord& R);

// The trial road: "Input Parameters:" and the model's prompts; each number is
// read from its own line (an empty or unreadable answer keeps the value).
// The typed values are packed into PECKWORK.PARAM.
void trial_parameters(StatusParams& P, double& MSLOPE);

}  // namespace kebo
