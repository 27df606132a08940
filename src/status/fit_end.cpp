#include "status/fit_end.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

#include "status/paramvec.h"
#include "status/status_internal.h"
#include "status/stores.h"

namespace kebo {

namespace {

// Outcome codes of a pair (i, j): i above j, equal, j above i.
constexpr int ROW_ABOVE = 1;
constexpr int EQUAL = 2;
constexpr int COLUMN_ABOVE = 3;

// Whether the counted pairs that KEEP selects let some set of persons win
// every comparison with the rest. An edge a -> b says: when a is in a set
// that won every comparison with the rest, b is in it too (b beat a or was
// equal to a). The closure of each person under the edges is the smallest
// such set holding it; it is a proper one when a counted pair crosses it.
template <class Keep>
bool statuses_run_off(const PeckCom& pc, Keep KEEP) {
  const int N = pc.NPERS;
  const auto n = static_cast<std::size_t>(N);
  std::vector<char> edge(n * n, 0);  // edge(a, b) at (a-1) + (b-1) N
  std::vector<char> involved(n, 0);
  auto link = [&](int a, int b) { edge[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(b - 1) * n] = 1; };
  bool any = false;
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (!counted_pair(pc, i, j) || !KEEP(i, j)) continue;
      const int code = pc.matrix(i, j);
      if (code == ROW_ABOVE || code == EQUAL) link(j, i);
      if (code == COLUMN_ABOVE || code == EQUAL) link(i, j);
      involved[static_cast<std::size_t>(i - 1)] = involved[static_cast<std::size_t>(j - 1)] = 1;
      any = true;
    }
  }
  if (!any) return false;
  std::vector<char> in(n);
  std::vector<int> stack;
  for (int p = 1; p <= N; ++p) {
    if (!involved[static_cast<std::size_t>(p - 1)]) continue;
    std::fill(in.begin(), in.end(), 0);
    in[static_cast<std::size_t>(p - 1)] = 1;
    stack.assign(1, p);
    while (!stack.empty()) {
      const int a = stack.back();
      stack.pop_back();
      for (int b = 1; b <= N; ++b) {
        if (in[static_cast<std::size_t>(b - 1)] ||
            !edge[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(b - 1) * n])
          continue;
        in[static_cast<std::size_t>(b - 1)] = 1;
        stack.push_back(b);
      }
    }
    for (int i = 1; i <= N; ++i) {
      for (int j = 1; j <= N; ++j) {
        if (in[static_cast<std::size_t>(i - 1)] != in[static_cast<std::size_t>(j - 1)] && counted_pair(pc, i, j) &&
            KEEP(i, j))
          return true;
      }
    }
  }
  return false;
}

}  // namespace

FitEnd fit_end(const double* GRAD, int NFREE) {
  const PeckCom& pc = PECKCOM;
  FitEnd e;
  for (int k = 1; k <= NFREE; ++k) {
    const double g = std::fabs(GRAD[k - 1]);
    if (std::isnan(e.GRADMAX)) break;  // a NaN stays
    if (!(g <= e.GRADMAX)) e.GRADMAX = g;
  }
  int counted = 0;
  for (int i = 1; i <= pc.NPERS; ++i)
    for (int j = 1; j <= pc.NPERS; ++j) counted += counted_pair(pc, i, j) ? 1 : 0;
  e.GRADLIMIT = FIT_GRADIENT_UNIT * std::sqrt(static_cast<double>(counted));
  e.GRADIENT_FAR = !(e.GRADMAX <= e.GRADLIMIT);

  const StatusLayout L = status_layout();
  if (L == StatusLayout::M4) {
    e.STATUSES_RUN_OFF = statuses_run_off(pc, [&](int i, int j) { return pc.group(i) == pc.group(j); }) ||
                         statuses_run_off(pc, [&](int i, int j) { return pc.group(i) != pc.group(j); });
  } else {
    e.STATUSES_RUN_OFF = statuses_run_off(pc, [](int, int) { return true; });
  }

  if (!status_detail::b_held_fixed(pc)) {
    // The counted pairs of each b parameter: equal, and not equal.
    StatusParams P;
    std::map<const double*, std::pair<int, int>> pairs;
    for (int i = 1; i <= pc.NPERS; ++i) {
      for (int j = 1; j <= pc.NPERS; ++j) {
        if (!counted_pair(pc, i, j)) continue;
        auto& c = pairs[status_detail::pair_source(L, P, pc, i, j).b];
        if (pc.matrix(i, j) == EQUAL)
          ++c.first;
        else
          ++c.second;
      }
    }
    for (const auto& [b, c] : pairs) {
      if (c.first == 0) e.B_NO_EQUAL = true;
      if (c.second == 0) e.B_ALL_EQUAL = true;
    }
  }
  return e;
}

}  // namespace kebo
