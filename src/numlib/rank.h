// The Gram-Schmidt rank test of the statistics library.
#pragma once

namespace kebo {

// The relative residual below which a column counts as dependent on the
// columns before it: a squared residual of at most this share of the
// column's squared length, 25 x 2^-22 = (10 x 0.5^12)^2, so a residual
// length of at most 0.00244140625 of the column's length.
inline constexpr double GRAM_TOLERANCE = 5.9604644775390625e-06;

// DMXSP(VECT1, VECT2, N): the dot product of VECT1(1..N) and VECT2(1..N)
// (in), summed from 0.0 in ascending order; N of 0 or less gives 0.0.
double DMXSP(const double* VECT1, const double* VECT2, int N);

// The outcome of the rank test.
enum class RankStatus {
  OK = 0,
  ZERO_COLUMN,   // a column of squared length exactly 0
  NOT_A_NUMBER,  // a residual's squared length is not a number
  ALLOC_FAILED,  // the work tables (2 x NCOL values) could not be had
};

// gram_rank(A, LD, NROW, NCOL, RANK): the column rank of columns 1..NCOL of A
// (in/out; leading dimension LD, rows 1..NROW used) by Gram-Schmidt
// orthogonalisation in the given order, without pivoting, printing nothing.
// Each column, the first included, is tested for a squared length of exactly
// 0; each later column is orthogonalised against the earlier independent ones
// by two full passes of the classical procedure (every coefficient of a pass
// taken from the column as it stood at the start of the pass) and is dependent
// when its squared residual is at most GRAM_TOLERANCE of its squared length.
// On OK, RANK (out) is the number of independent columns, each independent
// column holds its unit-length residual (the first column: itself scaled to
// unit length) and each dependent column zeros; of a dependent set the later
// column is the one flagged. NCOL of 0 gives RANK 0.
// Any other status returns at once with RANK not written: ZERO_COLUMN and
// NOT_A_NUMBER leave the columns before the failing one processed and it and
// the later ones untouched; ALLOC_FAILED leaves A untouched.
RankStatus gram_rank(double* A, int LD, int NROW, int NCOL, int& RANK);

// inner_product_rank(G, LD, NCOL, NROW, TERMS, RANK): the rank gram_rank
// gives columns 1..NCOL of a matrix A of NROW rows, taken from their inner
// products G (in, LD x NCOL; the diagonal and upper triangle are read), G(i,j)
// the sum over the rows of A(r,i) A(r,j) accumulated in long double over at
// most TERMS rows where both entries are nonzero. This is the same test in
// that inner product: in order, each column after the first is dependent when
// its squared distance from the span of the earlier independent columns is at
// most GRAM_TOLERANCE of its squared length; the distances come from a
// Cholesky factor of the independent columns' products, so the work is of the
// order of NCOL^3 whatever NROW. The products lose accuracy in proportion to
// the columns' conditioning where gram_rank's passes do not, so every
// decision is checked against a bound of both computations' rounding errors
// (the products, the factor and its solves in long double; gram_rank's two
// passes over NROW rows in double) and of the first-order regime of that
// bound. Returns true and sets RANK, which then equals gram_rank's, when
// every decision is clear of the tolerance by more than the bound. Returns
// false, RANK not written, when a decision is too close to call or a column's
// squared length is not a positive finite number: the caller then runs
// gram_rank on the columns themselves. NCOL of 0 gives RANK 0.
bool inner_product_rank(const long double* G, int LD, int NCOL, int NROW, int TERMS, int& RANK);

}  // namespace kebo
