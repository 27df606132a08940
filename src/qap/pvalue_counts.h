// Permutation p-value counts: after each permuted refit, how often each
// permuted coefficient lies beyond the observed one, and how often each
// pairwise difference does. The counts are the caller's and live for one
// analysis; count_permutation is the silent kernel, DOPS (qap/dops.h) adds
// the debug trace.
#pragma once

#include <cstddef>
#include <vector>

#include "kebo_limits.h"
#include "qap/group_arrays.h"

namespace kebo {

// Bins the caller may run its permutations in.
constexpr int PVALUE_BINS = 5;

// PNUM(bin, k) and PDEN(bin, k): numerators and denominators, bins 1..5,
// coefficients 1..100, whole-number counts in doubles. The p-value of
// coefficient k is PNUM(1, k) / PDEN(1, k).
struct PValueCounts {
  std::vector<double> pnum = std::vector<double>(PVALUE_BINS * MAXCOEF, 0.0);
  std::vector<double> pden = std::vector<double>(PVALUE_BINS * MAXCOEF, 0.0);
  double& PNUM(int bin, int k) { return pnum[cell(bin, k)]; }
  double& PDEN(int bin, int k) { return pden[cell(bin, k)]; }
  double PNUM(int bin, int k) const { return pnum[cell(bin, k)]; }
  double PDEN(int bin, int k) const { return pden[cell(bin, k)]; }
  void reset() { *this = PValueCounts{}; }

 private:
  static std::size_t cell(int bin, int k) { return static_cast<std::size_t>((bin - 1) + (k - 1) * PVALUE_BINS); }
};

// BDIF(i, j) = B(i) - B(j) of the observed fit (the caller's, set once), and
// CONFIDN(i, j) / CONFIDD(i, j), the counts of the pairwise differences, for
// 1 <= i < j <= 100.
struct PairCounts {
  std::vector<double> bdif = std::vector<double>(MAXCOEF * MAXCOEF, 0.0);
  std::vector<double> confidn = std::vector<double>(MAXCOEF * MAXCOEF, 0.0);
  std::vector<double> confidd = std::vector<double>(MAXCOEF * MAXCOEF, 0.0);
  double& BDIF(int i, int j) { return bdif[cell(i, j)]; }
  double& CONFIDN(int i, int j) { return confidn[cell(i, j)]; }
  double& CONFIDD(int i, int j) { return confidd[cell(i, j)]; }
  void reset() { *this = PairCounts{}; }

 private:
  static std::size_t cell(int i, int j) { return static_cast<std::size_t>((i - 1) + (j - 1) * MAXCOEF); }
};

// The beyond test: with TWO_TAIL, |p| > |o| (also when o is 0); otherwise
// p < o when o <= 0 and p > o when o > 0. Strict, and a comparison with a
// value that is not a number is false.
bool beyond(double o, double p, bool TWO_TAIL);

// A coefficient that takes part in a count: a number other than the missing code.
inline bool countable(double v, double MISSVAL) { return v == v && v != MISSVAL; }

// count_permutation(B, BPERM, COUNTS, NCOEF, DROP_VAR, IVFLAG, NVARS, IVDO,
//                   BIN, TWO_TAIL, MISSVAL, CONFIDENCE, PAIRS)
// Counts one permutation into bin BIN (1..5). B(i) and BPERM(i) are at
// [i-1]: the observed and the permuted coefficients in the fit's order.
// - Without DROP_VAR, for i = 1..NCOEF: when B(i) and BPERM(i) are both
//   countable, PDEN(BIN, i) gains 1 and PNUM(BIN, i) gains 1 when BPERM(i)
//   is beyond B(i); otherwise nothing is counted for i.
// - With DROP_VAR only the chosen independent variables are counted: the
//   variables v = 1..NVARS with IVDO(v) take the observed indices i = 1, 2,
//   ...; those not eliminated in this permutation (IVFLAG(v) off) also take
//   the permuted indices k = 1, 2, ... (the permuted fit lists only the kept
//   ones); BPERM(k) is counted against B(i) as above. The constant and the
//   group effects get no count in this mode.
// - With CONFIDENCE, for every pair i < j of 1..NCOEF whose permuted
//   difference d = BPERM(i) - BPERM(j) and observed BDIF(i, j) are numbers:
//   CONFIDD(i, j) gains 1 and CONFIDN(i, j) gains 1 when d is beyond BDIF(i,
//   j) (always one-tailed). BPERM is used as it stands (no mapping of
//   eliminated variables, the missing code not screened).
// Without DROP_VAR the caller counts only permutations whose design has the
// observed design's columns, so that BPERM(k) and B(k) are one coefficient.
// Nothing is allocated; nothing is printed.
void count_permutation(const double* B, const double* BPERM, PValueCounts& COUNTS, int NCOEF, bool DROP_VAR,
                       const VarFlags& IVFLAG, int NVARS, const VarFlags& IVDO, int BIN, bool TWO_TAIL, double MISSVAL,
                       bool CONFIDENCE, PairCounts& PAIRS);

}  // namespace kebo
