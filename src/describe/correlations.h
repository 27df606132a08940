// Pearson correlations of every pair of variables of a case-by-column matrix,
// with listwise or pairwise deletion of a missing code: the arithmetic that
// the library routine DOCORRS and the association routine DOCORRS2 share.
// Prints nothing.
#pragma once

#include <vector>

namespace kebo {

// A variance factor n*Sxx - Sx*Sx at or below this share of n*Sxx is taken as
// zero: the variable is constant over the rows used (up to rounding).
inline constexpr double CORR_ZERO_VARIANCE = 1e-12;

// The sums of one call, kept by the caller from call to call so that a
// permutation loop allocates nothing. Per variable v (index v-1): the sums of
// its x column and of its y column over the rows kept by listwise deletion;
// per pair (j, k), j < k (index (j-1) + (k-1)*nvdim): the pairwise sums of x
// of j and y of k, their squares, the count, and the cross products (both
// modes). toss(i) (index i-1) is the variable that made listwise deletion
// drop row i, 0 for a row kept.
struct CorrWork {
  int nvdim = 0;
  int nrow = 0;
  std::vector<double> xsum, xsumsq, ysum, ysumsq;
  double kept = 0.0;
  std::vector<double> pxsum, pysum, pxsumsq, pysumsq, pnum, sxy;
  std::vector<int> toss;
  // Room for NVDIM variables and NROW rows; grows only. Throws
  // std::bad_alloc when the storage cannot be had.
  void prepare(int NVDIM, int NROW);
  int pair(int j, int k) const { return (j - 1) + (k - 1) * nvdim; }
};

// pearson_pairs(WORK, X, LDX, STRIDE, NOBS, NVAR, LISTWISE, MISSVAL, UNDEF,
//               CORR, LDC, CORVEC)
// Variable v (1..NVAR) of X (in; leading dimension LDX, rows 1..NOBS) has its
// x column STRIDE*(v-1)+1 and its y column STRIDE*v: with STRIDE 1 both are
// column v; with STRIDE 2 the association design's observed column 2v-1 and
// permuted column 2v. r(j, k), j < k, is the correlation of x of j with y of
// k, over
// - LISTWISE: the rows where none of the variables' x and y columns holds
//   MISSVAL (exact equality);
// - otherwise: the rows where neither x of j nor y of k holds MISSVAL.
// Sums, squares and cross products are taken from those very columns and
// rows, so r lies in [-1, 1] (rounding beyond it is clamped). Undefined
// correlations, over no row or with a variable constant over the rows used
// (CORR_ZERO_VARIANCE), or not a finite number, are UNDEF (in).
// CORR(j, k) = CORR(k, j) = r (CORR: leading dimension LDC; the diagonal and
// the cells beyond NVAR are not touched) and CORVEC(m) = r of the m-th pair in
// the order (1,2), (1,3), ..., (1,NVAR), (2,3), ..., (NVAR-1,NVAR).
// WORK is prepared here (it grows only when NVAR or NOBS exceed its room).
void pearson_pairs(CorrWork& WORK, const double* X, int LDX, int STRIDE, int NOBS, int NVAR, bool LISTWISE,
                   double MISSVAL, double UNDEF, double* CORR, int LDC, double* CORVEC);

}  // namespace kebo
