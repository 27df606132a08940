/*
 * Drives the permutations through the caller's step and decides when to stop. The fixed rule makes
 * one pass over a single bin; the variable rule repeats passes over all bins, has each judged and
 * reported, and pools the bins at the end. A FAILED step ends the run at once, with the bins left
 * unpooled.
 */
#include "app/qap_run.h"

#include <algorithm>

#include "console/messages.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

PermOutcome settle_refit(RefitTrouble TROUBLE, bool DROP_VAR, int& NUNDER) {
  switch (TROUBLE) {
    case RefitTrouble::NONE:
      return PermOutcome::COUNTED;
    case RefitTrouble::FIT:
      return PermOutcome::FAILED;
    case RefitTrouble::DESIGN:
      if (DROP_VAR) {
        bool ierr = false;
        ERRMESS(157, ierr);
        return PermOutcome::NOT_COUNTED;
      }
      // Without DROP_VAR a design failure is counted in NUNDER like the other failed refits.
      break;
    case RefitTrouble::START:
    case RefitTrouble::OLS:
    case RefitTrouble::GLM:
      break;
  }
  ++NUNDER;
  return PermOutcome::NOT_COUNTED;
}

int watched_coefficients(bool DVMODEL, bool IGNCONST, int NIVCOL, int NCOL, bool GLMFLAG, bool OFFSET_COLUMN) {
  // Each unordered pair counts once: 4 variables give 4 * 3 / 2 = 6.
  if (!DVMODEL) return NCOL * (NCOL - 1) / 2;
  if (IGNCONST) return NIVCOL;
  return NCOL - (GLMFLAG ? 1 : 0) - (OFFSET_COLUMN ? 1 : 0);
}

RunResult run_permutations(const RunSettings& S, PValueCounts& COUNTS, std::span<double> PRANGE,
                           const PermutationStep& STEP) {
  std::fill(PRANGE.begin(), PRANGE.end(), 0.0);
  const int nbins = S.VARPERM ? PVALUE_BINS : 1;
  const int perbin = !S.VARPERM ? S.NFIXPERM : (S.GLMFLAG ? VARIABLE_BIN_SIZE_GLM : VARIABLE_BIN_SIZE);
  RunResult result;
  for (;;) {
    for (int bin = 1; bin <= nbins; ++bin) {
      for (int j = 1; j <= perbin; ++j) {
        if (S.PERMDOT) con().screen_open(".");
        // Set before the step, which receives it. Under the variable rule it grows only after a
        // whole pass, so the steps of a first pass see 0.
        if (!S.VARPERM) result.NPERM = j;
        if (S.DEBUGPERM) {
          if (S.VARPERM) {
            con().log(edit("(1X,'Bin ',I2,', Permutation number ',I10)", bin, j));
          } else {
            con().log(edit("(1X,'Permutation number ',I10)", j));
          }
        }
        if (STEP(bin, j, result.NPERM) == PermOutcome::FAILED) {
          result.failed = true;
          return result;
        }
      }
      con().screen_open("*");
    }
    // The fixed rule passes only bin 1 to the step, so there is nothing to pool.
    if (!S.VARPERM) return result;
    result.NPERM += nbins * perbin;
    const PassJudgement judgement = judge_pass(COUNTS, S.NCOEFP, S.RULE, result.NPERM, PRANGE);
    report_pass(judgement, result.NPERM, S.PERMLOG);
    if (judgement.verdict != PassVerdict::ANOTHER_PASS) break;
  }
  // Pools all NCOL coefficients, not just the NCOEFP watched ones, and does so at the maximum as
  // well as on convergence.
  pool_bins(COUNTS, S.NCOL);
  return result;
}

}  // namespace kebo
