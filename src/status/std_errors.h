// Standard errors of the status models: the expected information matrix of
// the pair outcomes, its inverse turned into a covariance / correlation
// matrix, and the standard deviation of a vector. The arithmetic here is
// silent; STDERR and INVINFO (status/std_errors_dialogue.h) print the trace.
#pragma once

namespace kebo {

// STDDEV(VEC, N, SD)
// SD (out): the standard deviation with divisor N of VEC(1..N) (in), from
// the raw sums S and Q of one pass: sqrt(Q/N - (S/N)^2). No values (N <= 0)
// give 0, and so does a variance made slightly negative by rounding.
void STDDEV(const double* VEC, int N, double& SD);

// information_matrix(A, LDA, NOBS, N, EXPECT, SCALE, INFO, LD)
// INFO (out, LD x N, N x N block written) = SCALE^2 * sum over the rows k =
// 1..NOBS of A(k,i) * (A(k,j) / EXPECT(k)): the expected information of one
// multinomial trial per pair when A (LDA x N) holds the derivative rows of
// all outcomes and EXPECT (NOBS) their probabilities. Each row adds only its
// nonzero entries, rows in order. A row whose probability is not a positive
// finite number adds nothing (its term tends to 0 with the probability).
// PAIRCOLS (optional, ROW_TERMS per pair): when given, the nonzero entries of
// rows 3p-2, 3p-1 and 3p lie in the columns PAIRCOLS(1..ROW_TERMS, p) (0 after
// the last), and only those are looked at; each entry of INFO still gets one
// addition per row, rows in order, so INFO is the same to the bit.
void information_matrix(const double* A, int LDA, int NOBS, int N, const double* EXPECT, double SCALE, double* INFO,
                        int LD, const int* PAIRCOLS = nullptr);

// The derivative rows of all three outcomes of every counted pair read where
// DFUNC2 left them, in place of a copy of them as one matrix (three_rows):
// row 3p-2 is row 2p-1 of DERIV2 (probability PROB(2p-1)), row 3p-1 row 2p
// (PROB(2p)), row 3p row p of DERIV3 (PROB3(p)); the nonzero entries of
// pair p's rows lie in the columns PAIRCOLS(1..ROW_TERMS, p) (0 after the
// last), as DFUNC2's pattern records them.
struct PairRowTables {
  int PAIRS = 0;
  const double* PROB = nullptr;    // (2 PAIRS)
  const double* DERIV2 = nullptr;  // (LD, columns)
  int LD = 0;
  const double* PROB3 = nullptr;   // (PAIRS)
  const double* DERIV3 = nullptr;  // (LD3, columns)
  int LD3 = 0;
  const int* PAIRCOLS = nullptr;   // (ROW_TERMS, PAIRS)
};

// information_matrix of those rows (NOBS = 3 PAIRS): the same INFO to the
// bit as information_matrix of their copy with the pattern's columns.
void information_matrix(const PairRowTables& R, int N, double SCALE, double* INFO, int LD);

// to_correlations(COV, LD, N): replaces the lower triangle of the inverse
// COV (LD x N) by correlations, COV(j,i) /= sqrt(COV(j,j) * COV(i,i)), for i
// = 1..N and within it j = i+1..N. At the first pair whose variance COV(j,j)
// or COV(i,i) (tested in that order) is not a positive finite number it
// stops and returns false: the pairs before it are converted, the rest of
// the lower triangle still holds covariances. The diagonal and the upper
// triangle are never changed.
bool to_correlations(double* COV, int LD, int N);

}  // namespace kebo
