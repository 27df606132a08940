/*
 * Spreads one group's leave-one-out statuses over its ego-by-alter records: the whole block is
 * blanked first, then each ego that has a fit overwrites its own stretch.
 */
#include "status/m12_statuses.h"

#include <algorithm>
#include <cstddef>

namespace kebo {

bool M12FILL(std::vector<double>& COLUMN, int NDYADS, int FIRSTDY, int N, const M12GroupFits& FITS, double MISSVAL) {
  const int fits = std::min(N, static_cast<int>(FITS.size()));
  const bool any = std::any_of(FITS.begin(), FITS.begin() + std::max(fits, 0),
                               [](const std::vector<double>& f) { return !f.empty(); });
  if (!any || N < 2) return false;
  const int first = std::max(FIRSTDY, 1);
  const int last = std::min({FIRSTDY + N * (N - 1) - 1, NDYADS, static_cast<int>(COLUMN.size()) - 1});
  for (int r = first; r <= last; ++r) COLUMN[static_cast<std::size_t>(r)] = MISSVAL;
  for (int I = 1; I <= fits; ++I) {
    const std::vector<double>& statuses = FITS[static_cast<std::size_t>(I - 1)];
    if (statuses.empty()) continue;
    for (int J = 1; J <= N; ++J) {
      if (J == I) continue;
      const int k = J < I ? J : J - 1;
      if (k > static_cast<int>(statuses.size())) continue;
      const int r = FIRSTDY + (I - 1) * (N - 1) + (k - 1);
      if (r >= first && r <= last) COLUMN[static_cast<std::size_t>(r)] = statuses[static_cast<std::size_t>(k - 1)];
    }
  }
  return true;
}

}  // namespace kebo
