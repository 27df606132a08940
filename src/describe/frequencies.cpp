/*
 * Describes one variable over the records of the chosen groups. A single pass splits the values
 * into missing and valid, and sorting the valid ones turns equal values into neighbouring runs.
 * The table, the running shares and the mode then come from one walk over those runs, and the
 * median from positions in the same sorted list.
 */
#include "describe/frequencies.h"

#include <algorithm>
#include <limits>

#include "kebo_limits.h"

namespace kebo {

void describe_values(const DyadStor& STORE, const bool* DOGROUP, int IVAR, double MISSVAL, FrequencyReport& report) {
  report = FrequencyReport{};
  for (int d = 1; d <= STORE.NDYADS; ++d) {
    const int g = STORE.COMID[static_cast<std::size_t>(d)];
    // The range test must come first, since it keeps a group number outside 1..MAXGROUPS from
    // indexing DOGROUP.
    if (g < 1 || g > MAXGROUPS || !DOGROUP[g]) continue;
    const double v = STORE.VARS(IVAR, d);
    if (v == MISSVAL) {
      ++report.m;
      continue;
    }
    ++report.n;
    report.Y.push_back(v);
    report.minimum = std::min(report.minimum, v);
    report.maximum = std::max(report.maximum, v);
  }
  std::sort(report.Y.begin(), report.Y.end());

  const int n = report.n;
  const double total = static_cast<double>(n) + static_cast<double>(report.m);
  double cum_valid = 0, cum_total = 0;
  int longest = 0;
  // With values 2, 2, 3, 5 and one missing, the first row has count 2, pct_valid 50 and pct_total
  // 40. The body runs only when a valid value exists, so n is not 0 in the divisions.
  for (std::size_t k = 0; k < report.Y.size();) {
    std::size_t end = k;
    while (end < report.Y.size() && report.Y[end] == report.Y[k]) ++end;
    FrequencyRow row;
    row.value = report.Y[k];
    row.count = static_cast<int>(end - k);
    row.pct_valid = 100.0 * row.count / n;
    row.pct_total = 100.0 * row.count / total;
    cum_valid += row.pct_valid;
    cum_total += row.pct_total;
    row.cum_valid = cum_valid;
    row.cum_total = cum_total;
    // The strict comparison keeps the earlier, smaller value on a tie.
    if (row.count > longest) {
      longest = row.count;
      report.mode = row.value;
    }
    report.rows.push_back(row);
    k = end;
  }
  report.missing_share =
      total > 0 ? 100.0 * static_cast<double>(report.m) / total : std::numeric_limits<double>::quiet_NaN();
  report.cum_total = cum_total + report.missing_share;
  if (n > 0) {
    const auto Y = [&](int i) { return report.Y[static_cast<std::size_t>(i - 1)]; };
    report.median = n % 2 == 1 ? Y((n + 1) / 2) : (Y(n / 2) + Y(n / 2 + 1)) * 0.5;
  }
}

}  // namespace kebo
