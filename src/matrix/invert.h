// Inversion and decompositions: the inverse of a general square matrix by LU
// decomposition (Crout's method with implicit, row-scaled partial pivoting;
// Press, Teukolsky, Vetterling and Flannery, Numerical Recipes, section 2.3),
// the Cholesky factorisation of a symmetric positive definite matrix, and the
// inverse of an upper-triangular matrix.
#pragma once

namespace kebo {

// A pivot whose row-scaled merit VV(p)*|A(j,j)| falls below this marks the
// matrix as singular: no inverse is formed from it.
inline constexpr double SINGULAR_MERIT = 1e-12;

// The value that replaces an exactly zero pivot: 1.0E-20 in single precision.
inline constexpr double LU_TINY = static_cast<double>(1.0e-20f);

// Y (leading dimension NP) receives the inverse of the N x N matrix A (leading
// dimension NP). Y is first set to the identity; A is replaced by its LU form
// (see LUDCMP) and INDX (N entries) by its interchanges. IERR (out) is true
// when the decomposition fails (a row of zeros, or a singular matrix, see
// LUDCMP): then A and INDX are unchanged, Y holds the identity, and error 221
// "Unable to invert matrix." follows unless QUIET. MSGLU lets the
// decomposition report error 159 first. N = 0 writes nothing, IERR false.
void INVERT(double* A, double* Y, int* INDX, int NP, int N, bool& IERR, bool MSGLU, bool QUIET);

// LU decomposition in place of the N x N matrix A (leading dimension NP): A
// receives, for its rows interchanged as INDX records, the unit lower factor
// below the diagonal and the upper factor on and above it. INDX(j) is the row
// exchanged with row j at column j (j itself when none); D is +1.0 or -1.0 for
// an even or odd number of exchanges. Rows are scaled by 1/(largest absolute
// value); the pivot of column j is the row with the largest merit VV(i)*|A(i,j)|,
// the last one among equals. IERR is cleared on entry and set when a row is all
// zeros, when the chosen pivot's merit is below SINGULAR_MERIT (or no merit is
// a number); then A and INDX are unchanged and, when MSG, error 159 is
// reported. An exactly zero pivot that passes becomes LU_TINY.
void LUDCMP(double* A, int N, int NP, int* INDX, double& D, bool& IERR, bool MSG);

// Solves A x = B in place for the LU form and INDX of one LUDCMP call: B (N
// entries) holds the right-hand side on entry and the solution on return. The
// forward sums start at the first nonzero element of the interchanged B.
void LUBKSB(const double* A, int N, int NP, const int* INDX, double* B);

// Cholesky factorisation in place (the leading dimension comes first): the
// upper triangle of S (N x N) holds the symmetric matrix on entry and the
// upper factor U with positive diagonal, U'U = S, on return; the lower triangle
// is neither read nor written. At the first row i whose pivot S(i,i) minus the
// sum of the squares above it is not a finite positive number (not a number
// included) error 216 is reported, IERR is set and rows i onward are left as
// they were. IERR is never cleared.
void CHFCE(int LD, int N, double* S, bool& IERR);

// Inverse in place of the upper-triangular S (leading dimension LD, order N),
// column by column. At the first column whose diagonal element is not a
// finite number above the smallest normal double (zero, negative, infinite or
// not a number), error 217 is reported, IERR is set, and that column and the
// later ones are left as they were. IERR is never cleared.
void BKSLV(double* S, int LD, int N, bool& IERR);

// The arithmetic of the routines above without their messages.
enum class LuOutcome { OK, ZERO_ROW, SINGULAR };
// LUDCMP's decomposition; A and INDX are written only on OK. Throws
// std::bad_alloc when its work storage cannot be had.
LuOutcome lu_factor(double* A, int N, int NP, int* INDX, double& D);
// CHFCE's factorisation: 0 on success, else the row whose pivot failed.
int cholesky_factor(int LD, int N, double* S);
// BKSLV's inversion: 0 on success, else the column whose diagonal vanished.
int upper_inverse(double* S, int LD, int N);

}  // namespace kebo
