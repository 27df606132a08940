/*
 * Judges a pass by how far each coefficient's p-value differs between bins, reports the verdict
 * and pools the bins. DONE and WAIT are gathered over all watched coefficients before the verdict
 * is chosen, so a single wide spread can keep the run going. Pooling belongs after the last
 * judgement, since it overwrites bin 1.
 */
#include "app/qap_stopping.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr double NEAR_LOW = 0.75;  // a p-value this far below a critical value is near it
constexpr double NEAR_HIGH = 1.5;  // and this far above

bool within(double low, double v, double high) { return low <= v && v <= high; }

}  // namespace

PassJudgement judge_pass(const PValueCounts& COUNTS, int NCOEFP, const StoppingRule& RULE, int NPERM,
                         std::span<double> PRANGE) {
  PassJudgement j;
  for (int k = 1; k <= NCOEFP; ++k) {
    // Starting from the reversed limits lets the first bin with counts set both. With no such bin
    // the range is -1 and pmax stays 0, which sets WAIT.
    double pmin = 1.0;
    double pmax = 0.0;
    for (int bin = 1; bin <= PVALUE_BINS; ++bin) {
      const double den = COUNTS.PDEN(bin, k);
      if (den <= 0.0) continue;
      const double p = COUNTS.PNUM(bin, k) / den;
      pmin = std::min(pmin, p);
      pmax = std::max(pmax, p);
    }
    const double range = pmax - pmin;
    if (static_cast<std::size_t>(k) <= PRANGE.size()) PRANGE[static_cast<std::size_t>(k - 1)] = range;
    j.MAXDEV = std::max(j.MAXDEV, range);
    if (pmax == 0.0) j.WAIT = true;
    if (range > RULE.PERMTOL) {
      if (!RULE.CRITFOCUS) {
        j.DONE = false;
      } else {
        for (double q : RULE.CRITVALS) {
          // A wide spread matters here only if it straddles a critical value: 0.04 to 0.07 leaves
          // 0.05 undecided, 0.20 to 0.30 does not.
          if (within(pmin, q, pmax)) j.DONE = false;
          // For a critical value of 0.05, near means 0.0375 to 0.075.
          if (!RULE.WAITZERO &&
              (within(NEAR_LOW * q, pmax, NEAR_HIGH * q) || within(NEAR_LOW * q, pmin, NEAR_HIGH * q))) {
            j.WAIT = true;
          }
        }
      }
    }
  }
  if (j.DONE) {
    // WAIT can only delay convergence until MINPERM is reached; it does not extend a run beyond
    // that.
    j.verdict = (NPERM < RULE.MINPERM && j.WAIT) ? PassVerdict::ANOTHER_PASS : PassVerdict::CONVERGED;
  } else {
    j.verdict = NPERM < RULE.MAXPERM ? PassVerdict::ANOTHER_PASS : PassVerdict::MAXIMUM;
  }
  return j;
}

void report_pass(const PassJudgement& J, int NPERM, bool PERMLOG) {
  con().screen_open(">");
  const char* deviation = "(1X,'Maximum estimate deviation is ',F8.6,' at permutation number ',I10)";
  switch (J.verdict) {
    case PassVerdict::CONVERGED:
      con().both(edit("(1X,'Converged at permutation ',I10)", NPERM));
      break;
    case PassVerdict::ANOTHER_PASS:
      // A pass that is DONE but waiting for MINPERM gets no deviation line.
      if (!J.DONE && PERMLOG) con().log(edit(deviation, J.MAXDEV, NPERM));
      break;
    case PassVerdict::MAXIMUM:
      con().log(edit(deviation, J.MAXDEV, NPERM));
      con().log(free_form("Exceeded maximum number of permutations"));
      con().screen(free_form("Exceeded maximum number of permutations"));
      break;
  }
}

void pool_bins(PValueCounts& COUNTS, int NCOL) {
  for (int k = 1; k <= NCOL; ++k) {
    double num = 0.0;
    double den = 0.0;
    for (int bin = 1; bin <= PVALUE_BINS; ++bin) {
      num += COUNTS.PNUM(bin, k);
      den += COUNTS.PDEN(bin, k);
    }
    // The common divisor leaves the quotient unchanged. The other bins keep their counts, so a
    // second call would add them again.
    COUNTS.PNUM(1, k) = num / PVALUE_BINS;
    COUNTS.PDEN(1, k) = den / PVALUE_BINS;
  }
}

}  // namespace kebo
