#include "spatial/hierarchy.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kebo {

namespace {

// Neumaier's compensated sum.
struct Sum {
  double s = 0.0, c = 0.0;
  void add(double x) {
    const double t = s + x;
    c += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
    s = t;
  }
  double value() const { return s + c; }
};

// The work (M times the largest part) up to which partitions_at_most counts exactly.
constexpr double EXACT_WORK = 5.0E7;

}  // namespace

double partitions_at_most(long long M, long long B, double CAP) {
  if (M < 0) return 0.0;
  if (M == 0) return 1.0;
  if (B < 1) return 0.0;
  const long long K = std::min(M, B);
  std::vector<double> q(static_cast<std::size_t>(M) + 1, 0.0);
  q[0] = 1.0;
  for (long long k = 1; k <= K; ++k) {
    for (long long m = k; m <= M; ++m) q[static_cast<std::size_t>(m)] += q[static_cast<std::size_t>(m - k)];
    // Counted to the end while that is cheap; otherwise it is enough to know the cap is passed.
    if (q[static_cast<std::size_t>(M)] > CAP && static_cast<double>(M) * static_cast<double>(K) > EXACT_WORK) {
      return q[static_cast<std::size_t>(M)];
    }
  }
  return q[static_cast<std::size_t>(M)];
}

HierarchyResult hierarchy_cell(const std::vector<int>& VALUES, const HierarchyVisit& VISIT) {
  HierarchyResult r;
  r.B = static_cast<int>(VALUES.size());
  for (int v : VALUES) r.M += v;
  if (r.M < 2) {
    r.outcome = HierarchyOutcome::FEW_CHOICES;
    return r;
  }
  const long long M = r.M;
  const int B = r.B;
  r.partitions = partitions_at_most(M, B, HIERARCHY_MAX_PARTITIONS);
  if (r.partitions > HIERARCHY_MAX_PARTITIONS) {
    r.outcome = HierarchyOutcome::TOO_MANY;
    return r;
  }
  // ln k! for k = 0..max(M, B).
  const long long top = std::max<long long>(M, B);
  std::vector<double> LF(static_cast<std::size_t>(top) + 1, 0.0);
  for (long long k = 2; k <= top; ++k)
    LF[static_cast<std::size_t>(k)] = LF[static_cast<std::size_t>(k - 1)] + std::log(static_cast<double>(k));
  auto lf = [&LF](long long k) { return LF[static_cast<std::size_t>(k)]; };
  // ln k for the places within a run.
  std::vector<double> LOGN(static_cast<std::size_t>(top) + 1, 0.0);
  for (long long k = 1; k <= top; ++k) LOGN[static_cast<std::size_t>(k)] = std::log(static_cast<double>(k));

  // The observed W0, its values taken in descending order as the parts are.
  std::vector<int> sorted = VALUES;
  std::sort(sorted.begin(), sorted.end(), std::greater<int>());
  double s0 = 0.0;
  for (int v : sorted) {
    if (v == 0) break;
    s0 += lf(v);
  }
  r.logW0 = lf(M) - s0;
  const double logBM = static_cast<double>(M) * std::log(static_cast<double>(B));

  // The partition x[1..np] with prefix sums: PS (of the parts), P1 (of
  // ln part!) and RT (of ln c, c the place within its run of equal parts).
  const int cap = static_cast<int>(std::min<long long>(M, B)) + 2;
  std::vector<int> x(static_cast<std::size_t>(cap), 0), run(static_cast<std::size_t>(cap), 0);
  std::vector<long long> PS(static_cast<std::size_t>(cap), 0);
  std::vector<double> P1(static_cast<std::size_t>(cap), 0.0), RT(static_cast<std::size_t>(cap), 0.0);
  auto refresh = [&](int from, int to) {
    for (int t = from; t <= to; ++t) {
      const auto u = static_cast<std::size_t>(t);
      PS[u] = PS[u - 1] + x[u];
      P1[u] = P1[u - 1] + lf(x[u]);
      run[u] = (t > 1 && x[u] == x[u - 1]) ? run[u - 1] + 1 : 1;
      RT[u] = RT[u - 1] + LOGN[static_cast<std::size_t>(run[u])];
    }
  };
  x[1] = static_cast<int>(M);
  int np = 1;
  int h = M > 1 ? 1 : 0;  // the last part above 1
  refresh(1, 1);
  Sum below, above, equal;
  const double lfM = lf(M), lfB = lf(B);
  const double tol = HIERARCHY_EQUAL_TOL * std::max(1.0, std::fabs(r.logW0));
  for (;;) {
    const double logW = lfM - P1[static_cast<std::size_t>(np)];
    const double logC = lfB - RT[static_cast<std::size_t>(np)] - lf(B - np);
    const double share = std::exp(logW + logC - logBM);
    const double d = logW - r.logW0;
    if (d < -tol) {
      below.add(share);
    } else if (d > tol) {
      above.add(share);
    } else {
      equal.add(share);
    }
    r.visited += 1.0;
    if (VISIT) VISIT(x.data() + 1, np, logW, logC);
    // The successor: the rightmost part that can give up one unit with the
    // rest laid out in parts no larger within B parts.
    int k = h;
    long long R = 0;
    int v = 0;
    for (; k >= 1; --k) {
      const auto u = static_cast<std::size_t>(k);
      if (x[u] <= 1) continue;
      v = x[u] - 1;
      R = M - PS[u - 1] - v;
      if (R <= static_cast<long long>(v) * (B - k)) break;
    }
    if (k < 1) break;
    x[static_cast<std::size_t>(k)] = v;
    int t = k;
    while (R > 0) {
      const int part = static_cast<int>(std::min<long long>(R, v));
      x[static_cast<std::size_t>(++t)] = part;
      R -= part;
    }
    np = t;
    refresh(k, np);
    if (v == 1) {
      h = k - 1;
    } else {
      h = x[static_cast<std::size_t>(np)] > 1 ? np : np - 1;
    }
  }
  r.below = below.value();
  r.above = above.value();
  r.equal = equal.value();
  r.total = r.below + r.above + r.equal;
  if (std::fabs(r.total - 1.0) > HIERARCHY_TOTAL_TOL) r.outcome = HierarchyOutcome::COUNT_MISMATCH;
  return r;
}

}  // namespace kebo
