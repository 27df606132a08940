// Matrix storage, copies and reshaping: moving values between matrices,
// vectors and layouts without arithmetic.
//
// Matrices are column-major with a leading dimension (see view.h) and indexed
// from 1; only the cells that the counts and positions name are read or
// written. Counts of 0 or less write nothing. Sizes are not checked: used rows
// within leading dimensions and positions within the declared shapes are the
// caller's duty.
#pragma once

namespace kebo {

// --- Copies and conversions (source first, destination second) ---

// B(i,j) = A(i,j) for the N x N block; A and B share the leading dimension LD.
void SQUARECOPY(const double* A, double* B, int LD, int N);
// Integer twin of SQUARECOPY.
void INTSQUARECOPY(const int* A, int* B, int LD, int N);

// B(i,j) = A(i,j) for the NROW x NCOL block; A read with LDA, B written with LDB.
void MATCOPY(const double* A, double* B, int LDA, int LDB, int NROW, int NCOL);

// B (LDB rows, at least NROWA columns) receives the NCOLA x NROWA transpose of
// the NROWA x NCOLA block of A (leading dimension LDA): B(i,j) = A(j,i).
void TMATCOPY(const double* A, double* B, int LDA, int LDB, int NROWA, int NCOLA);

// B(i) = A(i) for i = 1..N; A and B may be the same array.
void VECCOPY(const double* A, double* B, int N);

// INTMAT(i,j) = REALMAT(i,j) truncated toward zero (2.7 -> 2, -2.7 -> -2); a
// value outside the 4-byte range, or not a number, gives -2147483648. Both
// arrays have the leading dimension LD.
void REAL2INT(const double* REALMAT, int* INTMAT, int LD, int NROW, int NCOL);

// REALMAT(i,j) = INTMAT(i,j), exactly.
void INT2REAL(const int* INTMAT, double* REALMAT, int LD, int NROW, int NCOL);

// --- Square blocks reworked in place (order N, leading dimension LD) ---

// Complement of the N x N block: a cell equal to 0.0 (either sign) becomes 1.0,
// every other cell (the missing code and NaN included) 0.0. Works through an
// N x N work matrix; when it cannot be had, ALLERR reports it with the tag
// "matrix op." and A is left unchanged.
void SQUARECOMP(double* A, int LD, int N);
// Integer twin of SQUARECOMP: 0 becomes 1, every other value 0.
void INTSQUARECOMP(int* A, int LD, int N);

// Transpose of the N x N block in place (A(i,j) and A(j,i) exchange), through
// an N x N work matrix; allocation failure as in SQUARECOMP.
void SQUAREPOSE(double* A, int LD, int N);

// X(j,i) = X(i,j) for every i < j: the upper triangle is mirrored into the
// lower. N is both the order and the leading dimension.
void FLIPDOWN(double* X, int N);
// X(i,j) = X(j,i) for every i < j: the lower triangle is mirrored into the upper.
void FLIPUP(double* X, int N);

// For i <= N, j <= M: B(i,j) = 1 when A(i,j) = 0, else 0. A and B (leading
// dimension LD each) must be different arrays.
void INTCOMPLEMENT(const int* A, int LD, int N, int M, int* B);

// --- Rows and columns to and from vectors (the vector always comes first) ---

// MATRIX(IROW, j) = VEC(j) for j = 1..N.
void VECTOMATR(const double* VEC, double* MATRIX, int LD, int N, int IROW);
// MATRIX(i, ICOL) = VEC(i) for i = 1..N; D2 is MATRIX's declared column count.
void VECTOMATC(const double* VEC, double* MATRIX, int LD, int N, int D2, int ICOL);
// VEC(j) = MATRIX(IROW, j) for j = 1..N.
void MATTOVECR(double* VEC, const double* MATRIX, int LD, int N, int IROW);
// VEC(i) = MATRIX(i, ICOL) for i = 1..N; D2 is MATRIX's declared column count.
void MATTOVECC(double* VEC, const double* MATRIX, int LD, int N, int D2, int ICOL);

// Integer twins of the four above, same arguments.
void IVECTOMATR(const int* VEC, int* MATRIX, int LD, int N, int IROW);
void IVECTOMATC(const int* VEC, int* MATRIX, int LD, int N, int D2, int ICOL);
void IMATTOVECR(int* VEC, const int* MATRIX, int LD, int N, int IROW);
void IMATTOVECC(int* VEC, const int* MATRIX, int LD, int N, int D2, int ICOL);

// --- Reshaping and filling ---

// Strings the integer block X(1..NROW, 1..NCOL) (leading dimension LDX) row by
// row into column ICOL of Z (leading dimension LDZ, D2Z columns declared):
// Z((i-1)*NCOL + j, ICOL) = X(i,j). Note D2Z comes before LDZ.
void THREAD1(const int* X, int NROW, int NCOL, int LDX, int* Z, int D2Z, int LDZ, int ICOL);

// W(i, j, K) = X(i,j) for i <= N, j <= M: copies X (leading dimension LDX) into
// layer K of the D1 x D2 x D3 array W. The seven sizes are single-precision
// reals, each truncated toward zero before use (K = 2.9 fills layer 2).
void LAYERIN(const double* X, float N, float M, float LDX, double* W, float D1, float D2, float D3, float K);

// Fills the NROW x NCOL block with cell numbers: MAT(i,j) = i when BYROW,
// j otherwise (the matrix language's EGO and ALT matrices).
void RCNUM(double* MAT, int NROW, int NCOL, int LD, bool BYROW);

}  // namespace kebo
