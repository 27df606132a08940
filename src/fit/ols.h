// Ordinary least squares through the normal equations.
#pragma once

namespace kebo {

// MULTREG(X, Y, NOBS, NCOL, LDX, MAXCOL, B, DEBUG, IERR, WARN)
// The least-squares coefficients b = (X'X)^-1 X'y of the regression of
// Y(1..NOBS) (in) on columns 1..NCOL of X (in; leading dimension LDX, MAXCOL
// columns declared); neither is changed. A constant is whatever column the
// caller put in X. B(1..NCOL) (out) is written only when the fit succeeds.
// The order of the operations is fixed, so that refits of the same design
// agree bit for bit: XT = X' (NCOL x NOBS), X'X = XT X by MATMULT, its
// inverse by INVERT (LU decomposition with scaled partial pivoting), the
// NCOL x NOBS product (X'X)^-1 XT by MATMULT, and only then B = that product
// times Y by VECMULT; X'y is never formed.
// IERR (out) is cleared on entry and set when X'X cannot be inverted (an
// all-zero column of X, or columns that are linearly dependent, fewer rows
// than columns among them): then with WARN the inversion reports error 159,
// with DEBUG error 221 follows and the line "Error inverting matrix" is
// written to the log and then the screen; with neither the failure is
// silent. A failed allocation of the work matrices is reported by ALLERR
// with the tag "Mult Regression" and sets IERR.
// DEBUG also dumps XT, X'X, its inverse and the product to the log (MATDUMP),
// each after its heading line.
void MULTREG(const double* X, const double* Y, int NOBS, int NCOL, int LDX, int MAXCOL, double* B, bool DEBUG,
             bool& IERR, bool WARN);

}  // namespace kebo
