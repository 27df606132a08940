/*
 * Turns permutation counts into printable p-values, each a numerator over its denominator, with
 * NEVER_COUNTED where there is nothing to divide by. Pairs are read from bin 1 alone, so bins
 * filled separately must be pooled first.
 */
#include "app/qap_results.h"

#include <array>

#include "console/questions.h"
#include "matrix/packed.h"
#include "matrix/storage.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {
constexpr int BP_ORDER = MAXCOEF;  // order and leading dimension of BP
}

void results_opening(bool BEEP) {
  LINES(2);
  con().screen(free_form("Done."));
  if (BEEP) {
    const std::array<Tone, 2> tones = {Tone{600, 200}, Tone{500, 200}};
    con().play(tones);
  }
}

void pair_pvalues(const PValueCounts& COUNTS, int NPAIRS, std::span<double> PVALS) {
  for (int k = 1; k <= NPAIRS && static_cast<std::size_t>(k) <= PVALS.size(); ++k) {
    const double den = COUNTS.PDEN(1, k);
    PVALS[static_cast<std::size_t>(k - 1)] = den > 0.0 ? COUNTS.PNUM(1, k) / den : NEVER_COUNTED;
  }
}

void difference_pvalues(PairCounts& PAIRS, int NC, std::span<double> BP, std::span<double> PACKED, int& NPACKED) {
  NPACKED = 0;
  // Sizes that do not fit end the call with NPACKED 0 and both arrays unwritten.
  if (NC < 1 || NC > BP_ORDER || BP.size() < static_cast<std::size_t>(BP_ORDER * BP_ORDER) ||
      PACKED.size() < static_cast<std::size_t>(NC * NC)) {
    return;
  }
  // Column by column with 1-based indices: element (2,3) lies at 1 + 2 * 100 = 201.
  auto bp = [&](int i, int j) -> double& { return BP[static_cast<std::size_t>((i - 1) + (j - 1) * BP_ORDER)]; };
  for (int i = 1; i <= NC; ++i) {
    bp(i, i) = 0.0;
    for (int j = i + 1; j <= NC; ++j) {
      const double den = PAIRS.CONFIDD(i, j);
      bp(i, j) = den != 0.0 ? PAIRS.CONFIDN(i, j) / den : NEVER_COUNTED;
    }
  }
  FLIPDOWN(BP.data(), BP_ORDER);
  // Must follow the filling of the upper triangle; for NC 3 it packs (1,2), (1,3), (2,3).
  MAT2LIN(BP.data(), NC, NC, BP_ORDER, PACKED.data(), /*DEBUG=*/false, /*UPPERONLY=*/true, /*DIAG=*/false, NPACKED);
}

}  // namespace kebo
