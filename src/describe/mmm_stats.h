// Mean, median and mode of a list of values, or of whole numbers given by
// their counts. Nothing here prints; MMM (mmm.h) is the routine with its
// message.
#pragma once

#include <cstdint>

namespace kebo {

enum class MmmStatus {
  OK = 0,
  NO_VALUES,     // nothing to describe (error 224 of MMM)
  ALLOC_FAILED,  // the work copy of the values could not be had
};

// mmm_of_list(X, N, XMISS, USEMISS, XMEAN, XMEDIAN, XMODE)
// The values of X(1..N) (in, not changed), leaving out those exactly equal to
// XMISS when USEMISS is on. XMEAN: their sum, added in order, over their
// number v. They are sorted ascending (REALSORT); XMEDIAN: the middle value
// for odd v, the mean (a + b) * 0.5 of the two middle ones for even v; XMODE:
// the value of the longest run of exactly equal values, the smallest one
// among runs of equal length. The outputs are written only on OK.
MmmStatus mmm_of_list(const double* X, int N, double XMISS, bool USEMISS, double& XMEAN, double& XMEDIAN,
                      double& XMODE);

// mmm_of_counts(COUNTS, NVAL, XMEAN, XMEDIAN, XMODE)
// What mmm_of_list gives on the list holding COUNTS(l) copies of the value l,
// l = 1..NVAL in ascending order (a count of 0 or less gives none), without
// forming the list: totals are held in 128 bits, so no count overflows. The
// mean is the sum of l * COUNTS(l) over the total, each formed exactly and
// rounded once to double. NO_VALUES when every count is 0 or less; the
// outputs are written only on OK.
MmmStatus mmm_of_counts(const std::int64_t* COUNTS, int NVAL, double& XMEAN, double& XMEDIAN, double& XMODE);

}  // namespace kebo
