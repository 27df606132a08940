// Element-wise arithmetic under the missing-value rule, symmetrising, and
// clearing the diagonal.
//
// The operands A, B and the result C share one leading dimension LD; only the
// NROW x NCOL block is read or written. C may be the same array as A or B. With
// USEMISS on, a cell equal to XMISS exactly is missing and makes the result
// cell XMISS; with it off, XMISS is an ordinary number.
#pragma once

namespace kebo {

// C(i,j) = A(i,j) + B(i,j), or XMISS under the missing rule.
void RMATADD(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS);
// C(i,j) = A(i,j) - B(i,j), or XMISS under the missing rule.
void RMATSUB(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS);
// C(i,j) = A(i,j) * B(i,j), or XMISS under the missing rule.
void RMATELMULT(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS);
// C(i,j) = A(i,j) / B(i,j), or XMISS under the missing rule; a divisor of zero
// (either sign) gives XMISS whether USEMISS is on or off.
void RMATDIV(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS);

// Integer C(i,j) = A(i,j) + B(i,j), no missing rule; sums wrap as 4-byte
// integers do.
void MATADD(const int* A, int NROW, int NCOL, int LD, const int* B, int* C);
// Integer C(i,j) = A(i,j) * B(i,j), no missing rule; products wrap.
void MATELMULT(const int* A, int NROW, int NCOL, int LD, const int* B, int* C);

// Symmetrises the square block into a mutual 0/1 relation in place: for each
// pair i < j both cells become XMISS when either is missing (USEMISS on), else
// 1.0 when A(i,j)*A(j,i) is nonzero and 0.0 when it is zero; the diagonal is
// kept. A non-square block (NROW != NCOL) reports error 211 and is set to 0.0
// throughout; the message is the caller's only sign of it.
void RMATSYM(double* A, int NROW, int NCOL, int LD, double XMISS, bool USEMISS);

// Sets the diagonal of the square block to 0.0 (missing cells included). A
// non-square block reports error 212 and is left unchanged.
void RMATZ(double* A, int NROW, int NCOL, int LD);

// Integer twin of RMATSYM with the integer missing code IMISS and the relation
// (1 - A(j,i)) * A(i,j) nonzero, that is A(i,j) != 0 and A(j,i) != 1.
void INTMATSYM(int* A, int NROW, int NCOL, int LD, int IMISS, bool USEMISS);

}  // namespace kebo
