// DGRAM, the Gram-Schmidt rank test of the statistics library as the
// program calls it: gram_rank (numlib/rank.h) with its failure flag and its
// allocation report.
#pragma once

#include "numlib/rank.h"

namespace kebo {

// DGRAM(A, LD, NROW, NCOL, RANK, IERR)
// gram_rank(A, LD, NROW, NCOL, RANK), which gives the method and what is
// left in A and RANK. IERR (out) is cleared on entry and set by any status
// but OK; a failed allocation of the work tables is reported by ALLERR with
// the tag "Gram-Schmidt". Nothing is printed otherwise.
void DGRAM(double* A, int LD, int NROW, int NCOL, int& RANK, bool& IERR);

}  // namespace kebo
