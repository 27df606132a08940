// The results report of a spatial-model fit: missing pairs, person
// parameters with their normalised forms, the individual-scores records, the
// power, the predicted probabilities and the null model. Everything goes to
// the log except the records.
#pragma once

#include <iosfwd>

#include "spatial/space_likelihood.h"

namespace kebo {

struct SpaceReportIn {
  const double* PARAM = nullptr;  // the fitted vector (NFREE)
  int NETNUM = 0;
  const int* PECKEGO = nullptr;  // (N)
  std::ostream* IND = nullptr;   // the individual-scores file, or null
};

// space_report(IN, W, PFIX, MISSPCT): the report of PECKCOM's network at
// IN.PARAM. W (in/out): its PREDPROB is refreshed when PRTPRED is on and its
// person arrays take the fitted values. PFIX (out): the fitted p. MISSPCT
// (out): 100 times the missing off-diagonal pairs (cells equal to
// trunc(PMISS)) over N(N-1), set when there are any.
void space_report(const SpaceReportIn& IN, SpaceWork& W, double& PFIX, double& MISSPCT);

}  // namespace kebo
