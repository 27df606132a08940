/*
 * Runs the rank test, reports a failed allocation, then sets IERR from the status, overriding
 * whatever ALLERR left there.
 */
#include "numlib/rank_dialogue.h"

#include "console/messages.h"

namespace kebo {

void DGRAM(double* A, int LD, int NROW, int NCOL, int& RANK, bool& IERR) {
  IERR = false;
  const RankStatus status = gram_rank(A, LD, NROW, NCOL, RANK);
  if (status == RankStatus::ALLOC_FAILED) ALLERR(ALLOC_FAILED, IERR, "Gram-Schmidt");
  IERR = status != RankStatus::OK;
}

}  // namespace kebo
