/*
 * Finds mean, median and mode in two ways that share the same definitions. The list form copies
 * the values taking part, adds them up, then sorts the copy and reads median and mode from it. The
 * count form treats the counts as an already sorted list and finds a median position by
 * accumulating them.
 */
#include "describe/mmm_stats.h"

#include <new>
#include <vector>

#include "matrix/sort.h"

namespace kebo {

MmmStatus mmm_of_list(const double* X, int N, double XMISS, bool USEMISS, double& XMEAN, double& XMEDIAN,
                      double& XMODE) {
  std::vector<double> x2;
  try {
    // Reserving for all N values here means that the later push_back calls do not allocate, so
    // this is the one place where storage can run out.
    x2.reserve(static_cast<std::size_t>(N > 0 ? N : 0));
  } catch (const std::bad_alloc&) {
    return MmmStatus::ALLOC_FAILED;
  }
  for (int i = 0; i < N; ++i)
    if (!(USEMISS && X[i] == XMISS)) x2.push_back(X[i]);
  const int v = static_cast<int>(x2.size());
  if (v == 0) return MmmStatus::NO_VALUES;
  double sum = 0.0;
  for (double value : x2) sum += value;
  XMEAN = sum / v;
  // Sorting waits until the sum is done, since it would change the order of addition and so the
  // rounding.
  REALSORT(x2.data(), x2.data(), v);
  int best = 0, best_run = 0;
  for (int start = 0; start < v;) {
    int end = start + 1;
    while (end < v && x2[end] == x2[start]) ++end;
    if (end - start > best_run) {
      best_run = end - start;
      best = start;
    }
    start = end;
  }
  XMODE = x2[best];
  // Indices are 0-based: v = 5 takes x2[2], and v = 4 averages x2[1] and x2[2].
  XMEDIAN = v % 2 == 1 ? x2[(v + 1) / 2 - 1] : (x2[v / 2 - 1] + x2[v / 2]) * 0.5;
  return MmmStatus::OK;
}

MmmStatus mmm_of_counts(const std::int64_t* COUNTS, int NVAL, double& XMEAN, double& XMEDIAN, double& XMODE) {
  using Wide = __int128;
  Wide total = 0, weighted = 0;
  int mode = 0;
  std::int64_t mode_count = 0;
  for (int l = 1; l <= NVAL; ++l) {
    const std::int64_t c = COUNTS[l - 1];
    if (c <= 0) continue;
    total += c;
    weighted += static_cast<Wide>(c) * l;
    if (c > mode_count) {
      mode_count = c;
      mode = l;
    }
  }
  if (total == 0) return MmmStatus::NO_VALUES;
  // The value at position pos (1-based) of the ascending list.
  auto value_at = [&](Wide pos) {
    Wide seen = 0;
    for (int l = 1; l <= NVAL; ++l) {
      if (COUNTS[l - 1] <= 0) continue;
      seen += COUNTS[l - 1];
      if (seen >= pos) return static_cast<double>(l);
    }
    // Reached only for a position beyond the total, which the calls below do not ask for.
    return static_cast<double>(NVAL);
  };
  // Counts 2, 0, 3 give total 5 and weighted 11, so the mean is 2.2; position 3 is passed at l =
  // 3, which makes the median 3, and the mode is 3 too.
  XMEAN = static_cast<double>(weighted) / static_cast<double>(total);
  XMEDIAN = total % 2 == 1 ? value_at((total + 1) / 2) : (value_at(total / 2) + value_at(total / 2 + 1)) * 0.5;
  XMODE = mode;
  return MmmStatus::OK;
}

}  // namespace kebo
