/*
 * Prices the merging of lines by how far apart the raw scores of their tied persons lie.
 * qstar_pass prices pairs that hold a relation code, forced_prices every pair of candidates, and
 * both read a QDistances table built once from the current GROUP. Each writes its costs to both
 * halves of QMAT and restarts QMIN. forced_prices reads the COLME marks without setting them, so
 * they must be in place before it runs, and each qstar_pass rewrites them.
 */
#include "lines/qstar.h"

#include <cstdlib>

namespace kebo {

namespace {
// SETUPR writes 1 for inclusion in a near pass and 2 in an exact one; the mutual codes 3 and 4 are
// handled separately.
bool included_code(int code) { return code == 1 || code == 2; }
}  // namespace

void DOQ(VectorView<const int> RAWSCR, int N, int LINEA, int LINEB, double& QDIST, VectorView<int> GROUP,
         MatrixView<const int> MATRIX) {
  long long sum = 0;
  long long count = 0;
  for (int p = 1; p <= N; ++p) {
    if (GROUP(p) != LINEA) continue;
    for (int q = 1; q <= N; ++q) {
      if (GROUP(q) != LINEB) continue;
      // Widening before the subtraction keeps two int scores of opposite sign from overflowing.
      long long d = std::llabs(static_cast<long long>(RAWSCR(p)) - RAWSCR(q));
      // Scores 10 and 14 tied both ways give sum 8 and count 2, a mean of 4; a one-way tie gives 4
      // over 1, the same mean but less weight beside other pairs.
      if (MATRIX(p, q) != 0) {
        sum += d;
        ++count;
      }
      if (MATRIX(q, p) != 0) {
        sum += d;
        ++count;
      }
    }
  }
  QDIST = count > 0 ? static_cast<double>(sum) / static_cast<double>(count) : 0.0;
}

// The table is a snapshot, so a change to GROUP calls for a new object. GROUP of each tied person
// must lie in 1..N, because it becomes an index without a check.
QDistances::QDistances(VectorView<const int> RAWSCR, int N, VectorView<int> GROUP, MatrixView<const int> MATRIX)
    : n_(N),
      sum_(static_cast<std::size_t>(N) * static_cast<std::size_t>(N), 0),
      count_(static_cast<std::size_t>(N) * static_cast<std::size_t>(N), 0) {
  // The cell (p,q) counts in DOQ(GROUP(p), GROUP(q)) as MATRIX(p,q) and in
  // DOQ(GROUP(q), GROUP(p)) as MATRIX(q,p) of the pair read the other way.
  for (int p = 1; p <= N; ++p) {
    for (int q = 1; q <= N; ++q) {
      if (MATRIX(p, q) == 0) continue;
      long long d = std::llabs(static_cast<long long>(RAWSCR(p)) - RAWSCR(q));
      std::size_t a = static_cast<std::size_t>(GROUP(p) - 1);
      std::size_t b = static_cast<std::size_t>(GROUP(q) - 1);
      std::size_t n = static_cast<std::size_t>(N);
      sum_[a + b * n] += d;
      count_[a + b * n] += 1;
      sum_[b + a * n] += d;
      count_[b + a * n] += 1;
    }
  }
}

double QDistances::operator()(int a, int b) const {
  std::size_t c = static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(b - 1) * static_cast<std::size_t>(n_);
  return count_[c] > 0 ? static_cast<double>(sum_[c]) / static_cast<double>(count_[c]) : 0.0;
}

std::vector<QListed> qstar_pass(LinesState& S, VectorView<const int> RAWSCR, MatrixView<const int> MATRIX,
                                VectorView<int> GROUP, int N, bool collapse, int MINSIZE, double& QMIN) {
  MatrixView<int> Y = S.YMAT();
  MatrixView<int> R = S.RMAT();
  MatrixView<double> Q = S.QMAT();
  QDistances dist(RAWSCR, N, GROUP, MATRIX);
  // The Q* of `in` included in `out`: the lines `out` is tied to and `in` is not.
  auto inclusion_cost = [&](int in, int out) {
    double q = 0.0;
    for (int l = 1; l <= N; ++l) {
      // If `out` is tied to 2, 3 and 5 and `in` only to 2, the cost is dist(in, 3) + dist(in, 5).
      if (Y(out, l) == 1 && Y(in, l) == 0) q += dist(in, l);
    }
    return q;
  };
  std::vector<QListed> listed;
  QMIN = QMIN_START;
  for (int i = 1; i <= N; ++i) {
    // Assigned before the activity test so that inactive lines lose old marks too.
    S.COLME()(i) = collapse && S.active(i) && S.GPSIZE()(i) < MINSIZE;
    if (!S.active(i)) continue;
    for (int k = i + 1; k <= N; ++k) {
      if (!S.active(k)) continue;
      double q = 0.0;
      // Mutual codes stand in both cells, so (i, k) is enough here; inclusion stands in the
      // included line's row and must be sought both ways.
      if (R(i, k) == 4) {
        q = dist(i, k);
        listed.push_back({QListed::Kind::NearEquivalent, i, k, q});
      } else if (R(i, k) == 3) {
        listed.push_back({QListed::Kind::Equivalent, i, k, 0.0});
      } else if (included_code(R(i, k))) {
        q = inclusion_cost(i, k);
        listed.push_back({QListed::Kind::Included, i, k, q});
      } else if (included_code(R(k, i))) {
        q = inclusion_cost(k, i);
        listed.push_back({QListed::Kind::Included, k, i, q});
      } else {
        // Skips the writes below, so QMAT keeps its earlier values for unrelated pairs.
        continue;
      }
      Q(i, k) = q;
      Q(k, i) = q;
      if (q < QMIN) QMIN = q;
    }
  }
  if (collapse) {
    for (int i = 1; i <= N; ++i) {
      if (!S.COLME()(i)) continue;
      S.BEST2COL()(i) = 0;
      for (int k = 1; k <= N; ++k) {
        if (k != i && S.active(k) && (included_code(R(i, k)) || included_code(R(k, i)))) S.BEST2COL()(i) = k;
      }
    }
  }
  return listed;
}

std::vector<PricedPair> forced_prices(LinesState& S, VectorView<const int> RAWSCR, MatrixView<const int> MATRIX,
                                      VectorView<int> GROUP, int N, bool IGNUNION, bool collapse, double& QMIN) {
  MatrixView<int> Y = S.YMAT();
  MatrixView<double> Q = S.QMAT();
  QDistances dist(RAWSCR, N, GROUP, MATRIX);
  auto candidate = [&](int i) { return S.active(i) && (!S.UNCHECK()(i) || IGNUNION); };
  std::vector<PricedPair> pairs;
  QMIN = QMIN_START;
  for (int i = 1; i <= N; ++i) {
    if (!candidate(i)) continue;
    for (int k = i + 1; k <= N; ++k) {
      if (!candidate(k)) continue;
      double q = 0.0;
      for (int l = 1; l <= N; ++l) {
        if (Y(l, l) == 0) continue;
        // The line lacking the tie pays for it: with i tied to 1 and 3 and k to 3 and 4, q =
        // dist(k, 1) + dist(i, 4).
        if (Y(i, l) == 1 && Y(k, l) == 0) {
          q += dist(k, l);
        } else if (Y(i, l) == 0 && Y(k, l) == 1) {
          q += dist(i, l);
        }
      }
      Q(i, k) = q;
      Q(k, i) = q;
      if (q < QMIN) QMIN = q;
      pairs.push_back({i, k, q});
    }
  }
  for (int i = 1; i <= N && collapse; ++i) {
    if (!S.COLME()(i)) continue;
    int best = 0;
    for (int k = 1; k <= N; ++k) {
      if (k == i || !candidate(k)) continue;
      if (best == 0 || Q(i, k) < Q(i, best)) best = k;
    }
    S.BEST2COL()(i) = best;
  }
  return pairs;
}

}  // namespace kebo
