// The close of a QAP permutation run: the end of the progress line, "Done."
// and the completion tones, and the p-values the results print: those of the
// pairs of an association model and the matrix of p-values of the
// differences between coefficients.
#pragma once

#include <span>

#include "qap/pvalue_counts.h"

namespace kebo {

// Shown for a pair or a difference that no permutation counted.
inline constexpr double NEVER_COUNTED = -1.0;

// Two blank lines (the first ends the line of progress marks), "Done." on the
// screen only, and with BEEP the tones 600 Hz then 500 Hz, 200 ms each.
void results_opening(bool BEEP);

// PVALS(k) = PNUM(1,k)/PDEN(1,k) for the pairs k = 1..NPAIRS (PVALS[k-1]);
// NEVER_COUNTED for a pair without counts.
void pair_pvalues(const PValueCounts& COUNTS, int NPAIRS, std::span<double> PVALS);

// The p-values of the differences between coefficients 1..NC: BP (100 x 100,
// leading dimension 100) gets 0 on the diagonal, CONFIDN(i,j)/CONFIDD(i,j)
// for i < j (NEVER_COUNTED when CONFIDD(i,j) is 0), mirrored into the lower
// triangle; PACKED receives the upper triangle without the diagonal, row by
// row, and NPACKED its length.
void difference_pvalues(PairCounts& PAIRS, int NC, std::span<double> BP, std::span<double> PACKED, int& NPACKED);

}  // namespace kebo
