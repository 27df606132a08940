// Matrix products. Each sum is accumulated in one double (4-byte integer in
// the integer twins) that starts at 0 and takes its terms in ascending order
// of the inner index (dot_partial: eight partial sums, as it says), so results
// are the same bit for bit on every run. With
// an inner size K of 0 or less every used cell of the result becomes 0. The
// result must be a different array from the operands (DIAGMULT excepted).
#pragma once

namespace kebo {

// The sum of A(i)*B(i), i = 1..N (0 for N < 1), in eight interleaved partial
// sums (term i goes to sum (i-1) mod 8) added pairwise at the end: a fixed
// order, so the same values always give the same sum, and eight independent
// chains of additions, which the long sums of the fitters need for speed.
double dot_partial(const double* A, const double* B, int N);

// C(i,j) = sum over k = 1..K of A(i,k)*B(k,j), i <= N, j <= M. A is LDA x K,
// B is LDB x M, and C is stored with A's leading dimension LDA.
void MATMULT(const double* A, int N, int K, int LDA, const double* B, int M, int LDB, double* C);

// MATMULT under the missing rule: with USEMISS on, the cell becomes XMISS at the
// first term with a factor equal to XMISS, and its remaining terms are skipped.
void MATMISSMULT(const double* A, int N, int K, int LDA, const double* B, int M, int LDB, double* C, double XMISS,
                 bool USEMISS);

// Integer twin of MATMULT; sums wrap as 4-byte integers do.
void INTMATMULT(const int* A, int N, int K, int LDA, const int* B, int M, int LDB, int* C);

// C(i) = sum over k = 1..K of A(i,k)*B(k), i <= N: A (LDA x K) times the vector B.
void VECMULT(const double* A, int N, int K, int LDA, const double* B, double* C);

// C(i,j) = A(i)*B(i,j), i <= N, j <= M: the rows of B (LDB x M) scaled by the
// vector A into C (leading dimension LDC, the third argument). C may be B when
// LDC = LDB.
void DIAGMULT(const double* A, int N, int LDC, const double* B, int M, int LDB, double* C);

// C = A'B: C(i,j) = sum over k = 1..K of A(k,i)*B(k,j), i <= N, j <= M, with A
// stored K x N (LDA), B stored K x M (LDB) and C N x M (LDC). K comes before N.
void TRANMULT(const double* A, int K, int N, int LDA, const double* B, int M, int LDB, double* C, int LDC);

// C = AB': C(i,j) = sum over k = 1..K of A(i,k)*B(j,k), i <= N, j <= M, with A
// stored N x K (LDA), B stored M x K (LDB) and C N x M (LDC).
void TRANMULT2(const double* A, int N, int K, int LDA, const double* B, int M, int LDB, double* C, int LDC);

// Integer twin of TRANMULT2; sums wrap.
void INTTRANMULT2(const int* A, int N, int K, int LDA, const int* B, int M, int LDB, int* C, int LDC);

// tri_self_mult(INMAT, LD, N, OUT): for an upper-triangular V in INMAT
// (LD x N), OUT (LD x N) receives the upper triangle, diagonal included, of
// V*V': OUT(i,j) = sum over k = j..N of INMAT(i,k)*INMAT(j,k), i <= j. Only
// cells on and above the diagonal of INMAT are read; OUT below the diagonal is
// set to 0. Works through an N x N work matrix (so OUT may be INMAT); when it
// cannot be had, returns false with OUT unchanged, and prints nothing.
bool tri_self_mult(const double* INMAT, int LD, int N, double* OUT);

// TRISELFMULT(INMAT, LD, N, OUT): tri_self_mult, a failed allocation of the
// work matrix being reported by ALLERR with the tag "triselfmult" (OUT is
// then left unchanged).
void TRISELFMULT(const double* INMAT, int LD, int N, double* OUT);

}  // namespace kebo
