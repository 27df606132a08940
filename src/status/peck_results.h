// The arithmetic of the results step of a status-model fit: the three
// outcome rows of every counted pair, the columns the rank test sees, the
// degrees of freedom and the fit statistics. PECKRESULTS
// (status/peck_results_print.h) prints them and writes the record.
#pragma once

#include <vector>

namespace kebo {

struct RowPattern;

// The derivative rows of all three outcomes, three rows per counted pair p:
// PROB3(3p-2) = PROB(2p-1) (ego above), PROB3(3p-1) = PROB(2p) (equal),
// PROB3(3p) = the third probability of the pair (CN/Q, formed from the odds)
// and DERIHOLD the matching rows (NOBS3 x NCOL, leading dimension NOBS3).
struct ThreeRows {
  int NOBS3 = 0;
  int NCOL = 0;
  std::vector<double> PROB3;
  std::vector<double> DERIHOLD;
  // What the last fill by a pattern wrote: CLEAN when DERIHOLD holds zeros at
  // every entry but the columns COLS (ROW_TERMS per pair, as RowPattern) of
  // the three rows of pairs 1..PAIRS, leading dimension LDH.
  std::vector<int> COLS;
  int PAIRS = 0;
  int LDH = 0;
  bool CLEAN = false;
};

// three_rows(NOBS, PROB, DERIV2, LD, THIRD, DERIV3, LD3, NCOL, PATTERN, OUT)
// The three rows of each of the NOBS/2 pairs, one matrix: PROB, DERIV2 (LD x
// NCOL) the two rows per pair of the probability rows; THIRD, DERIV3 (LD3 x
// NCOL) the third outcome of each pair. When THIRD is null the third row is
// 1 - p1 - p2 and minus the sum of the two derivative rows. PATTERN null: every
// entry of OUT is written. PATTERN the entries DFUNC2 wrote into DERIV2 and
// DERIV3 (clean): only those entries are copied into DERIHOLD, after clearing
// the ones OUT's last fill by a pattern wrote (the whole of DERIHOLD when OUT
// is not clean), and OUT records them (CLEAN). Both give the same rows.
// Throws std::bad_alloc when the room cannot be had.
void three_rows(int NOBS, const double* PROB, const double* DERIV2, int LD, const double* THIRD, const double* DERIV3,
                int LD3, int NCOL, const RowPattern* PATTERN, ThreeRows& OUT);

// pattern_rank(DERIV2, LD, NOBS, PATTERN, COLS, RANK): the rank gram_rank
// gives the columns COLS (in order) of rows 1..NOBS of DERIV2, whose nonzero
// entries all lie in PATTERN (clean, as DFUNC2 left it), taken by
// inner_product_rank from the columns' inner products accumulated pair by
// pair over the pattern's entries. False (RANK not written) when an entry is
// not a finite number of magnitude 1e-140 to 1e140 (beyond them gram_rank's
// squares may underflow or overflow) or inner_product_rank cannot decide:
// the caller runs gram_rank. Throws std::bad_alloc when the room cannot be had.
bool pattern_rank(const double* DERIV2, int LD, int NOBS, const RowPattern& PATTERN, const std::vector<int>& COLS,
                  int& RANK);

// The columns among 1..NCOL of A (LD x NCOL, rows 1..NROW) with a nonzero
// entry: a parameter with an all-zero column (a person without a counted
// pair) cannot be identified.
std::vector<int> nonzero_columns(const double* A, int LD, int NROW, int NCOL);

// The parameters that the null model of the run has: the b, and the c of
// the asymmetric models 1 and 8.
int null_parameters(int MODEL);

struct FitStatistics {
  int DFNS = 0, DFSAT = 0, DFNULL = 0;
  double X2NULL = 0.0, X2SAT = 0.0, X2NS = 0.0;
  double LNPAIRS = 0.0, BICNULL = 0.0, BICTEST = 0.0, PSEUDOR2 = 0.0;
};

// fit_statistics(NOBS, P, K0, RANK, ADJDF, LLNULL, FRET)
// P estimated parameters, K0 of the null model. DFNS = NOBS - K0, DFNULL =
// P - K0, DFSAT = NOBS - P; when RANK < P and ADJDF, RANK takes P's place.
// X2NULL = -2 (LLNULL + FRET), X2SAT = 2 FRET, X2NS = -2 LLNULL; Raftery's
// BIC = X2 - df ln(NOBS/2); PSEUDOR2 = X2NULL / X2NS.
FitStatistics fit_statistics(int NOBS, int P, int K0, int RANK, bool ADJDF, double LLNULL, double FRET);

}  // namespace kebo
