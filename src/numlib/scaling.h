// Dissimilarity standardising and metric multidimensional scaling: the
// numerical library's DMSSTN and DMSIDV, with the library's error-code query
// IERCD. Both routines print nothing; each returns a status and leaves it, as
// a number, for IERCD.
#pragma once

namespace kebo {

// The outcome of a scaling call; its number is the code IERCD returns.
enum class ScalingStatus {
  OK = 0,
  BAD_ARGUMENTS = 1,   // a size, leading dimension or option value the routine does not take
  NOT_FINITE = 2,      // a dissimilarity that is not a finite number
  NEGATIVE = 3,        // a negative dissimilarity (DMSSTN)
  DEGENERATE = 4,      // every off-diagonal dissimilarity is 0, so none can be scaled (DMSSTN)
  NO_CONVERGENCE = 5,  // the eigen-solver did not converge (DMSIDV)
  ALLOC_FAILED = 6,    // work storage could not be had (DMSIDV)
};

// The library's error state: the code of the last DMSSTN or DMSIDV call.
struct LibErrState {
  int code = 0;
  void reset() { code = 0; }
};
extern LibErrState LIBERR;

// IERCD(): the error code of the last DMSSTN or DMSIDV call; greater than 0
// when that call failed.
int IERCD();

// DMSSTN(NROW, NCOL, NSUB, IFORM, X, LDX, ICNVT, ISTRAT, ISCALE, NSTRAT, XOUT)
// Standardises one square dissimilarity matrix as one stratum.
// In:  NROW = NCOL = N >= 2 persons; NSUB = 1 matrix; IFORM = 1 (a full
//      matrix); X the N x N dissimilarities, column-major with leading
//      dimension N, stored in the first LDX >= N*N values; ICNVT = 0 or 1,
//      read alike (the values are dissimilarities as they stand; the MAKE
//      placement passes 1); ISTRAT = 3 (the whole matrix one stratum);
//      ISCALE = 1 (scale to a mean square of 1).
// Out: NSTRAT the number of strata (1); XOUT (N*N values, the layout of X):
//      the off-diagonal entries times c, chosen so that their mean square,
//      the sum of squares over the N(N-1) cells divided by N(N-1), is 1; the
//      diagonal 0 (the diagonal of X is not read).
// Failure (XOUT and NSTRAT then not written): other option values, N < 2 or
// NROW != NCOL, LDX < N*N (BAD_ARGUMENTS); an off-diagonal entry not finite
// (NOT_FINITE) or negative (NEGATIVE); every off-diagonal entry 0 (DEGENERATE).
ScalingStatus DMSSTN(int NROW, int NCOL, int NSUB, int IFORM, const double* X, int LDX, int ICNVT, int ISTRAT,
                     int ISCALE, int& NSTRAT, double* XOUT);

// DMSIDV(NSTIM, NSUB, SIM, ICNVT, MODEL, ISTRS, ITRANS, NDIM, IPRINT, DIST,
//        CFL, LDCFL, W, LDW, TRACE, EIGKEPT, GOF1, GOF2, STRSS, RESID)
// Classical (Torgerson) metric scaling of one matrix of dissimilarities.
// In:  NSTIM = N persons (N >= 2); NSUB = 1; SIM the N(N-1)/2 dissimilarities
//      d(i,j) in pair order (1,2), (1,3), ..., (1,N), (2,3), ..., (N-1,N);
//      ICNVT = 0 or 1, read alike as for DMSSTN; MODEL = 0 (Euclidean),
//      ISTRS = 0, ITRANS = 1 (metric); NDIM
//      dimensions, 1 <= NDIM < N; IPRINT is not read (nothing is printed).
// Method: B = -J D2 J / 2, D2 the squared dissimilarities (diagonal 0) and J
//      the centring matrix; its eigenvalues l(1) >= ... >= l(N) and unit
//      eigenvectors v(k) by cyclic Jacobi (jacobi_eigen: each vector's entry of
//      largest magnitude positive).
// Out: CFL (LDCFL >= N rows, NDIM columns): CFL(p,d) = v(d)(p) *
//      sqrt(max(l(d), 0)), one row per person; W (LDW >= 1, NDIM columns):
//      the one subject's weights, 1.0; DIST (N(N-1)/2) the distances between
//      the rows of CFL in pair order; RESID (N(N-1)/2) SIM - DIST; TRACE the
//      sum of all eigenvalues; EIGKEPT the sum of the NDIM largest; GOF1 =
//      EIGKEPT / sum |l|, GOF2 = EIGKEPT / sum max(l, 0) (0 when that sum is
//      0); STRSS = sqrt(sum RESID^2 / sum SIM^2), 0 when every SIM is 0. DIST,
//      W and RESID may be null.
// Failure (no output written): other option values, N < 2, NDIM < 1,
// NDIM >= N, LDCFL < N, LDW < 1 (BAD_ARGUMENTS); an entry of SIM not finite
// (NOT_FINITE); no convergence (NO_CONVERGENCE).
ScalingStatus DMSIDV(int NSTIM, int NSUB, const double* SIM, int ICNVT, int MODEL, int ISTRS, int ITRANS, int NDIM,
                     int IPRINT, double* DIST, double* CFL, int LDCFL, double* W, int LDW, double& TRACE,
                     double& EIGKEPT, double& GOF1, double& GOF2, double& STRSS, double* RESID);

}  // namespace kebo
