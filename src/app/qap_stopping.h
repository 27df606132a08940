// The variable stopping rule of the QAP permutation run: after each whole
// pass over the five bins, the spread of each watched coefficient's p-value
// across the bins decides whether the run has converged, needs another pass
// or has reached its maximum. The judgement is a function of the counts; the
// report of a pass prints the progress mark and the lines of the verdict.
#pragma once

#include <span>

#include "qap/pvalue_counts.h"

namespace kebo {

// The settings the rule reads.
struct StoppingRule {
  double PERMTOL = 0.0;              // largest spread of a p-value across the bins
  bool CRITFOCUS = false;            // only a spread around a critical value matters
  bool WAITZERO = true;              // off: also wait near a critical value
  std::span<const double> CRITVALS;  // the first NCRIT critical values
  int MINPERM = 0;                   // least number of permutations
  int MAXPERM = 0;                   // largest number of permutations
};

enum class PassVerdict { ANOTHER_PASS, CONVERGED, MAXIMUM };

struct PassJudgement {
  PassVerdict verdict = PassVerdict::ANOTHER_PASS;
  bool DONE = true;     // every watched spread is within the rule
  bool WAIT = false;    // a watched p-value is 0 (or near a critical value)
  double MAXDEV = 0.0;  // largest spread of a watched coefficient
};

// Judges the counts after a pass. NPERM: permutations made so far, this pass
// included. Coefficients 1..NCOEFP are watched; PRANGE(k) (PRANGE[k-1])
// receives each one's spread PMAX - PMIN over the bins with counts (PMIN 1,
// PMAX 0 when no bin has any). Converged when DONE, unless NPERM is below
// MINPERM and WAIT; the maximum when not DONE and NPERM is not below MAXPERM.
PassJudgement judge_pass(const PValueCounts& COUNTS, int NCOEFP, const StoppingRule& RULE, int NPERM,
                         std::span<double> PRANGE);

// Writes ">" (screen, line left open) and the lines of the verdict: the
// convergence line (screen and log); for another pass the deviation line to
// the log when PERMLOG; at the maximum the deviation line to the log and
// "Exceeded maximum number of permutations" (log and screen).
void report_pass(const PassJudgement& J, int NPERM, bool PERMLOG);

// Pools the five bins into bin 1 for coefficients 1..NCOL: each count becomes
// the bins' sum divided by 5, so that PNUM(1,k)/PDEN(1,k) is the p-value over
// all permutations.
void pool_bins(PValueCounts& COUNTS, int NCOL);

}  // namespace kebo
