/*
 * Passes a vector to mmm_of_list and turns a failing status into its message. The error flag is
 * local, so the caller gets no status back.
 */
#include "describe/mmm.h"

#include "console/messages.h"
#include "describe/mmm_stats.h"

namespace kebo {

namespace {

constexpr int DIVIDE_BY_ZERO = 224;

}  // namespace

void MMM(const double* X, int N, double& XMEAN, double& XMEDIAN, double& XMODE, double XMISS, bool USEMISS) {
  bool ierr = false;
  switch (mmm_of_list(X, N, XMISS, USEMISS, XMEAN, XMEDIAN, XMODE)) {
    case MmmStatus::OK:
      break;
    case MmmStatus::NO_VALUES:
      ERRMESS(DIVIDE_BY_ZERO, ierr);
      break;
    case MmmStatus::ALLOC_FAILED:
      ALLERR(ALLOC_FAILED, ierr, "MMM");
      break;
  }
}

}  // namespace kebo
