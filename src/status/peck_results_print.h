// PECKRESULTS: the results step after each status-model fit, all in the log
// but the two BIC lines: the identifiability check, the chi-squares against
// the null and the saturated model with their probabilities, Raftery's BIC,
// the pseudo-R-square, the covariance matrix with the standard errors of the
// un-normed and the normed parameters, and the fit's record in the group
// results file.
#pragma once

#include "status/peck_run.h"

namespace kebo {

// What the step found, for a Monte Carlo run's own record.
struct PeckResultsSummary {
  bool computed = false;  // the statistics were formed (no early exit)
  int RANK = 0;
  int IDENTIFIED = 0;  // -1 identified, 0 not (or not tested)
  int DFSAT = 0;
  bool HAVE_PSAT = false;
  double PSAT = 0.0;
  double BICTEST = 0.0;
  double BICNULL = 0.0;
};

// PECKRESULTS(FIT, IERR): one results step for the fit FIT, reading NFREE,
// NPERS, the model switches and PARAM from the status stores and ADJDF,
// PRTDERIV of PECKOPTS. IERR (out) is FIT.IERR, or set by an allocation
// failure ("gram-schmidt"), a refused probability, or a failed STDERR.
// Model 3's fixed b takes no part in the rank test, the degrees of freedom
// or the covariance matrix. The rank test may overwrite FIT.DERIV2. With FIT.GPRESULTS and FIT.RESULTS the record is
// written there; a statistic not computed is written as the missing code.
PeckResultsSummary PECKRESULTS(const PeckFitOutcome& FIT, bool& IERR);

}  // namespace kebo
