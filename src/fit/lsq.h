// The least-squares module LSQ: weighted linear least squares by orthogonal
// reduction, one observation at a time (algorithm AS 274, A. J. Miller,
// "Least squares routines to supplement those of Gentleman", Applied
// Statistics 41 (1992) 458-478, in its module form).
//
// Rows are added by square-root-free planar (Givens) rotations into a unit
// upper-triangular factor U with a multiplier D(i) per row: after rows x_k
// with weights w_k and responses y_k, sum w_k x_k x_k' = U' diag(D) U,
// sum w_k y_k x_k = U' diag(D) RHS, and sum w_k y_k^2 = SSERR + sum D(i) RHS(i)^2.
// Coefficients, residual sums of squares, covariances and leverages are read
// off the reduction. The reduction is an object its caller owns and passes to
// every routine as STATE (the first argument), so that two fits can run side
// by side; no routine prints anything except VARPRD's one log line.
//
// Arrays handed to the routines are indexed from 1 (pointers to element 1)
// and must be at least as long as stated.
#pragma once

#include <vector>

namespace kebo::LSQ {

// Below this a weight, an element of a row or a multiplier counts as zero
// (ten times the smallest positive normal double).
inline constexpr double VSMALL = 2.2250738585072014e-307;
// Machine epsilon of double precision, and the default relative tolerance.
inline constexpr double MACHINE_EPSILON = 2.220446049250313e-16;
inline constexpr double DEFAULT_TOLERANCE = 10.0 * MACHINE_EPSILON;
// The standard error COV reports for a coefficient whose variance is not
// positive (the one departure from AS 274).
inline constexpr double NO_STANDARD_ERROR = -99.0;

// The reduction. Vectors are indexed from 0 here (element i of the algorithm
// at [i-1]); use the accessors for the algorithm's indices.
struct Reduction {
  int NOBS = 0;              // INCLUD calls since STARTUP (the re-inclusions of SING excepted)
  int NCOL = 0;              // columns: NVAR + 1 with a constant, else NVAR
  int R_DIM = 0;             // NCOL*(NCOL-1)/2
  std::vector<double> D;     // row multipliers
  std::vector<double> R;     // U above its unit diagonal, by rows
  std::vector<double> RHS;   // projections of the response
  std::vector<int> ROW_PTR;  // position in R (from 1) of row i's first element; 0 for row NCOL
  std::vector<double> TOL;   // singularity tolerance of each column
  std::vector<double> RSS;   // RSS(i): residual sum of squares of the first i columns
  std::vector<int> VORDER;   // variable held in each position: 0 the constant, then 1, 2, ...
  double SSERR = 0.0;        // residual sum of squares of all columns
  bool INITIALIZED = false;  // the arrays exist
  bool TOL_SET = false;      // TOL computed since the last STARTUP
  bool RSS_SET = false;      // RSS agrees with the reduction

  // Element (i, j), j > i, of U.
  double& r(int i, int j) { return R[static_cast<std::size_t>(ROW_PTR[i - 1] + j - i - 2)]; }
  // Elements of the vectors by the algorithm's indices, from 1.
  double& d(int i) { return D[static_cast<std::size_t>(i - 1)]; }
  double& rhs(int i) { return RHS[static_cast<std::size_t>(i - 1)]; }
  double& tol(int i) { return TOL[static_cast<std::size_t>(i - 1)]; }
  double& rss(int i) { return RSS[static_cast<std::size_t>(i - 1)]; }
  int& vorder(int i) { return VORDER[static_cast<std::size_t>(i - 1)]; }
  // Drops the arrays: back to the state before the first STARTUP.
  void reset() { *this = Reduction{}; }
};

// STARTUP(NVAR, FIT_CONST): a new, empty reduction of NCOL = NVAR + 1 columns
// when FIT_CONST (in) is set, else NVAR (in); the previous one is discarded
// even when the size is the same. With a constant the caller supplies its
// value (normally 1) as element 1 of every row. D, RHS, R and SSERR start at
// 0, VORDER at 0, 1, 2, ... with a constant (1, 2, ... without); TOL and RSS
// hold zeros but count as not computed. A size below 1 gives a reduction of
// no columns. Throws std::bad_alloc when the storage cannot be had (the
// previous reduction then stays).
void STARTUP(Reduction& STATE, int NVAR, bool FIT_CONST);

// INCLUD(WEIGHT, XROW, YELEM): adds the observation XROW(1..NCOL) (in/out:
// overwritten by what is left of it after the rotations, so rebuild it for
// every row) with weight WEIGHT and response YELEM (in). NOBS counts every
// call. A weight whose magnitude is below VSMALL (also one that falls below
// it on the way) ends the call without adding to SSERR; an element below
// VSMALL is skipped. Validates nothing.
void INCLUD(Reduction& STATE, double WEIGHT, double* XROW, double YELEM);

// TOLSET(EPS): the tolerances TOL(j) = eps1 (sqrt D(j) + sum over i < j of
// |R(i,j)| sqrt D(i)), eps1 = max(|EPS|, DEFAULT_TOLERANCE) (EPS in, optional;
// a NaN or an absent EPS gives DEFAULT_TOLERANCE). Sets TOL_SET.
void TOLSET(Reduction& STATE);
void TOLSET(Reduction& STATE, double EPS);

// SING(LINDEP, IFAULT): finds the columns that depend linearly on the ones
// before them: column i when sqrt D(i) <= TOL(i) (the square roots taken once
// before anything changes; TOLSET first when the tolerances are not set).
// LINDEP(1..NCOL) (out) flags them; each such row but the last is folded
// into the rows below it (re-included with its multiplier as weight, its own
// position 0), the last one's share goes to SSERR. IFAULT (out) is 0 or minus
// the number of dependent columns.
void SING(Reduction& STATE, bool* LINDEP, int& IFAULT);

// REGCF(BETA, NREQ, IFAULT): the coefficients BETA(1..NREQ) (out) of the
// regression on the first NREQ columns, by back substitution. A column with
// sqrt D(i) < TOL(i) gets BETA(i) = 0 and D(i) = 0 and IFAULT (out) = -i (the
// smallest such i); NREQ outside 1..NCOL gives IFAULT = 4 and nothing else.
void REGCF(Reduction& STATE, double* BETA, int NREQ, int& IFAULT);

// SS: brings RSS(1..NCOL) up to date with the reduction.
void SS(Reduction& STATE);

// COV(NREQ, VAR, COVMAT, DIMCOV, STERR, IFAULT): for the first NREQ columns
// (in, 1..NCOL, not checked) the residual variance VAR (out) =
// RSS(NREQ)/(NOBS - NREQ), the covariance matrix COVMAT (out; upper triangle
// by rows with the diagonal, NREQ(NREQ+1)/2 values) = VAR (U' diag(D) U)^-1
// and the standard errors STERR(1..NREQ) (out; NO_STANDARD_ERROR where the
// variance is not positive or not a number). IFAULT (out): 1 when DIMCOV (in)
// is below NREQ(NREQ+1)/2; -j when |D(j)| < VSMALL (j the largest such);
// 2 when NOBS <= NREQ; nothing is written in these cases. Throws
// std::bad_alloc when its work triangle cannot be had.
void COV(Reduction& STATE, int NREQ, double& VAR, double* COVMAT, int DIMCOV, double* STERR, int& IFAULT);

// INV(NREQ, RINV): the elements above the unit diagonal of the inverse of the
// leading NREQ x NREQ block of U, by rows, into RINV (out; NREQ(NREQ-1)/2
// values), filled from the last position backwards.
void INV(Reduction& STATE, int NREQ, double* RINV);

// HDIAG(XROW, NREQ, HII, IFAULT): the leverage HII (out) = x'(X'WX)^-1 x of
// the row XROW(1..NREQ) (in) over the first NREQ columns, the columns with
// sqrt D(i) <= TOL(i) left out (TOL as last computed). IFAULT (out) = 4, HII
// not written, when NREQ > NCOL; NREQ below 1 gives HII = 0.
void HDIAG(Reduction& STATE, const double* XROW, int NREQ, double& HII, int& IFAULT);

// PARTIAL_CORR(IN, CORMAT, DIMC, YCORR, IFAULT): the partial correlations,
// given the first IN (in, 0..NCOL-1) columns, among columns IN+1..NCOL into
// CORMAT (out; upper triangle by rows without the diagonal,
// (NCOL-IN)(NCOL-IN-1)/2 values, DIMC (in) usable) and of each of them with the
// response into YCORR(IN+1..NCOL) (out; YCORR(1..IN) = 0). With IN = 1 and a
// constant first these are the ordinary weighted correlations. IFAULT (out):
// 4 for IN out of range plus 8 for DIMC too small (nothing written); else 0,
// or -col for the largest column without a positive sum of squares (its
// correlations are 0).
void PARTIAL_CORR(Reduction& STATE, int IN, double* CORMAT, int DIMC, double* YCORR, int& IFAULT);

// VMOVE(FROM, TO, IFAULT): moves the column at position FROM (in) to position
// TO (in), the columns between shifting by one place, by exchanges of
// neighbours with planar rotations; VORDER, TOL (as last computed) and RSS
// follow. IFAULT (out): 4 for FROM outside 1..NCOL plus 8 for TO outside it
// (nothing changed), else 0. FROM = TO changes nothing.
void VMOVE(Reduction& STATE, int FROM, int TO, int& IFAULT);

// REORDR(LIST, N, POS1, IFAULT): brings the variables LIST(1..N) (in; numbers
// as in VORDER) to positions POS1..POS1+N-1 (POS1 in, 1..NCOL, not checked),
// in no particular order among themselves. IFAULT (out): 4 when N < 1 or
// N > NCOL + 1 - POS1 (nothing changed); 8 when a listed variable is not at
// or after POS1 (the moves made stay); else 0.
void REORDR(Reduction& STATE, const int* LIST, int N, int POS1, int& IFAULT);

// VARPRD(X, NREQ): the variance of the prediction x'b at X(1..NREQ) (in),
// b the coefficients of the first NREQ (in) columns, with the residual
// variance SSERR/(NOBS - NREQ) of the model of all columns; columns whose D
// is at most TOL are left out. NREQ outside 1..NCOL (code 4) or NOBS <= NREQ
// (code 8; the codes add up) writes (1X,'Error in function VARPRD: ifault =',I4)
// to the log only and returns 0. (The line is VARPRD's, in
// fit/lsq_dialogue.cpp; prediction_variance gives the same without it.)
double VARPRD(Reduction& STATE, const double* X, int NREQ);

// VARPRD without the log line: IFAULT (out) gets the code (0 when the
// variance is given).
double prediction_variance(Reduction& STATE, const double* X, int NREQ, int& IFAULT);

// BKSUB2(X, B, NREQ): the solution B(1..NREQ) (out) of U' B = X(1..NREQ) (in)
// over the first NREQ rows and columns of U.
void BKSUB2(Reduction& STATE, const double* X, double* B, int NREQ);

}  // namespace kebo::LSQ
