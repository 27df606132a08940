#include "describe/chains.h"

#include <cmath>
#include <limits>

#include "describe/matbin.h"
#include "describe/mmm_stats.h"
#include "matrix/arith.h"
#include "matrix/products.h"
#include "matrix/view.h"

namespace kebo {

namespace {

constexpr std::size_t CHAIN_CELLS = static_cast<std::size_t>(CHAIN_LD) * CHAIN_LD;

// A sum truncated toward zero into 64 bits; not a number gives 0 and values
// beyond the range the nearest end of it.
std::int64_t truncate_count(double x) {
  constexpr double TOP = 9223372036854775808.0;  // 2^63
  if (std::isnan(x)) return 0;
  if (x >= TOP) return std::numeric_limits<std::int64_t>::max();
  if (x <= -TOP) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// Zeroes XMAT2(i,j) for each pair with cond(i,j) that is no maximal chain,
// then returns the sum of XMAT2 over the group.
template <class Cond>
double filtered_sum(ChainWork& w, int n, Cond cond) {
  MatrixView<double> x2(w.XMAT2.data(), CHAIN_LD, n, n);
  MatrixView<char> ends(w.ENDS.data(), CHAIN_LD, n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (cond(i, j) && !ends(i, j)) x2(i, j) = 0.0;
  double s = 0.0;
  MATSUM(w.XMAT2.data(), CHAIN_LD, n, n, s);
  return s;
}

}  // namespace

ChainWork::ChainWork()
    : XMAT(CHAIN_CELLS, 0.0),
      XMASK(CHAIN_CELLS, 0.0),
      XMATP(CHAIN_CELLS, 0.0),
      XMAT2(CHAIN_CELLS, 0.0),
      ENDS(CHAIN_CELLS, 0) {}

ChainStatus chain_counts(const double* MAT, int LD, int N, double MISSVAL, ChainWork& work, ChainReport& report) {
  report = ChainReport{};
  report.n = N;
  if (N < 1) return report.status = ChainStatus::NO_PERSONS;
  const int n = N;
  MatrixView<const double> in(MAT, LD, n, n);
  MatrixView<double> xmat(work.XMAT.data(), CHAIN_LD, n, n);
  MatrixView<double> xmatp(work.XMATP.data(), CHAIN_LD, n, n);
  MatrixView<char> ends(work.ENDS.data(), CHAIN_LD, n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) xmat(i, j) = (i == j || in(i, j) == MISSVAL) ? 0.0 : in(i, j);

  double s = 0.0;
  MATSUM(work.XMAT.data(), CHAIN_LD, n, n, s);
  report.links = truncate_count(s);
  if (report.links <= 0) return report.status = ChainStatus::NO_TIES;

  // The maximal-chain test of each pair, once for all lengths: no third person
  // k with XMAT(k,i) + XMAT(j,k) truncated above 0.
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      bool end = true;
      for (int k = 1; k <= n && end; ++k)
        if (k != i && k != j && xmat(k, i) + xmat(j, k) >= 1.0) end = false;
      ends(i, j) = end ? 1 : 0;
    }
  }

  // Length 1.
  work.XMASK = work.XMAT;
  MATBINC(work.XMASK.data(), CHAIN_LD, n, n);
  work.XMAT2 = work.XMAT;
  report.counts.push_back(truncate_count(filtered_sum(work, n, [&](int i, int j) { return xmat(i, j) > 0.0; })));

  // Lengths 2 to N.
  int L = 2;
  work.XMATP = work.XMAT;
  while (L <= n) {
    MATMULT(work.XMATP.data(), n, n, CHAIN_LD, work.XMAT.data(), n, CHAIN_LD, work.XMAT2.data());
    work.XMATP.swap(work.XMAT2);
    xmatp = MatrixView<double>(work.XMATP.data(), CHAIN_LD, n, n);
    RMATZ(work.XMATP.data(), n, n, CHAIN_LD);
    // Element products without the missing rule: the ties hold no missing
    // cell any more, and a path count equal to the missing code is a count.
    RMATELMULT(work.XMATP.data(), n, n, CHAIN_LD, work.XMASK.data(), work.XMATP.data(), MISSVAL, false);
    work.XMAT2 = work.XMATP;
    MATBINC(work.XMAT2.data(), CHAIN_LD, n, n);
    RMATELMULT(work.XMAT2.data(), n, n, CHAIN_LD, work.XMASK.data(), work.XMASK.data(), MISSVAL, false);
    MATSUM(work.XMATP.data(), CHAIN_LD, n, n, s);
    if (s < 1.0) break;
    work.XMAT2 = work.XMATP;
    report.counts.push_back(truncate_count(filtered_sum(work, n, [&](int i, int j) { return xmatp(i, j) > 0.0; })));
    ++L;
  }
  report.longest = L - 1;

  if (mmm_of_counts(report.counts.data(), report.longest, report.mean, report.median, report.mode) != MmmStatus::OK) {
    report.mean = report.median = report.mode = MISSVAL;
    return report.status = ChainStatus::NO_CHAINS;
  }
  return report.status = ChainStatus::DESCRIBED;
}

}  // namespace kebo
