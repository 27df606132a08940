#include "numlib/rank.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "matrix/view.h"
#include "platform/work_storage.h"

namespace kebo {

double DMXSP(const double* VECT1, const double* VECT2, int N) {
  double sum = 0.0;
  for (int i = 0; i < N; ++i) sum += VECT1[i] * VECT2[i];
  return sum;
}

RankStatus gram_rank(double* A, int LD, int NROW, int NCOL, int& RANK) {
  std::vector<double> aflag_store;
  std::vector<double> atemp_store;
  try {
    aflag_store = work_array<double>(NCOL);
    atemp_store = work_array<double>(NCOL);
  } catch (const std::bad_alloc&) {
    return RankStatus::ALLOC_FAILED;
  }
  MatrixView<double> a(A, LD, NROW, NCOL);
  VectorView<double> aflag(aflag_store.data(), NCOL);
  VectorView<double> atemp(atemp_store.data(), NCOL);
  auto column = [&](int j) { return &a(1, j); };
  auto scale = [&](int j, double f) {
    for (int m = 1; m <= NROW; ++m) a(m, j) = a(m, j) * f;
  };

  for (int o = 1; o <= NCOL; ++o) {
    const double s0 = DMXSP(column(o), column(o), NROW);
    if (s0 == 0.0) return RankStatus::ZERO_COLUMN;
    if (o == 1) {
      // The first column is scaled to unit length, so that the projections of
      // the later columns on it are exact.
      aflag(1) = 1.0;
      scale(1, 1.0 / std::sqrt(s0));
      continue;
    }
    for (int pass = 1; pass <= 2; ++pass) {
      for (int h = 1; h < o; ++h) atemp(h) = DMXSP(column(o), column(h), NROW);
      for (int h = 1; h < o; ++h) {
        for (int m = 1; m <= NROW; ++m) a(m, o) = a(m, o) - (atemp(h) * a(m, h)) * aflag(h);
      }
    }
    const double s1 = DMXSP(column(o), column(o), NROW);
    if (std::isnan(s1)) return RankStatus::NOT_A_NUMBER;
    if (s1 / s0 - GRAM_TOLERANCE <= 0.0) {
      aflag(o) = 0.0;
    } else {
      aflag(o) = 1.0;
      scale(o, 1.0 / std::sqrt(s1));
    }
  }

  RANK = 0;
  for (int o = 1; o <= NCOL; ++o) {
    if (aflag(o) > 0.5) ++RANK;
    scale(o, aflag(o));
  }
  return RankStatus::OK;
}

namespace {

// Safety factor on the rounding bounds of inner_product_rank: the bounds are
// of first order and their constants are rounded up by this much.
constexpr long double BOUND_SAFETY = 16.0L;
// The largest share of the smallest eigenvalue of the normalised products
// that their perturbation bound may take, so that first-order bounds hold.
constexpr long double FIRST_ORDER_SHARE = 0.01L;

}  // namespace

bool inner_product_rank(const long double* G, int LD, int NCOL, int NROW, int TERMS, int& RANK) {
  using real = long double;
  if (NCOL <= 0) {
    RANK = 0;
    return true;
  }
  const auto n = static_cast<std::size_t>(NCOL);
  auto g = [&](int i, int j) -> real {
    if (i > j) std::swap(i, j);
    return G[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(LD)];
  };
  // Unit roundoffs of the products' type and of gram_rank's.
  const real u = std::numeric_limits<real>::epsilon() / 2;
  const real ud = std::numeric_limits<double>::epsilon() / 2;

  // The products of the columns scaled to unit length: the test is unchanged
  // by the scaling and the bounds below are in its terms.
  std::vector<real> len(n);
  for (int j = 1; j <= NCOL; ++j) {
    const real s = g(j, j);
    if (!(std::isfinite(s) && s > 0)) return false;
    len[static_cast<std::size_t>(j - 1)] = std::sqrt(s);
  }
  auto h = [&](int i, int j) {
    return g(i, j) / (len[static_cast<std::size_t>(i - 1)] * len[static_cast<std::size_t>(j - 1)]);
  };
  // A bound of the error of each normalised product: its accumulation over
  // at most TERMS rows, the scaling, and the backward error of the factor and
  // its solves over at most NCOL columns.
  const real eta = (static_cast<real>(std::max(TERMS, 1)) + 2 * static_cast<real>(NCOL) + 8) * u;
  // gram_rank's passes: a bound of the error of its squared residual share,
  // for independent columns whose residual shares are at least rho_min^2.
  const real dgram_unit = BOUND_SAFETY * static_cast<real>(std::max(NROW, 1)) * static_cast<real>(NCOL + 1) * ud;
  const real tol = GRAM_TOLERANCE;

  std::vector<int> kept;  // the independent columns
  kept.reserve(n);
  // The lower triangular factor over the independent columns, packed row by
  // row: entry (a, b), b <= a, at a(a+1)/2 + b.
  std::vector<real> L(n * (n + 1) / 2, 0);
  auto l = [&](std::size_t a, std::size_t b) -> real& { return L[a * (a + 1) / 2 + b]; };
  std::vector<real> r(n), y(n);
  real rho_min = 1;

  for (int o = 1; o <= NCOL; ++o) {
    const real hoo = h(o, o);
    const std::size_t t = kept.size();
    if (o == 1) {
      // gram_rank takes the first column without a test.
      l(0, 0) = std::sqrt(hoo);
      kept.push_back(1);
      continue;
    }
    // r solves L r = the products of column o with the independent ones; the
    // squared distance is h(o,o) - r'r.
    real rr = 0;
    for (std::size_t a = 0; a < t; ++a) {
      real v = h(kept[a], o);
      for (std::size_t b = 0; b < a; ++b) v -= l(a, b) * r[b];
      r[a] = v / l(a, a);
      rr += r[a] * r[a];
    }
    const real share = (hoo - rr) / hoo;
    // y = L^-T r: the coefficients of the projection, which scale the
    // first-order effect of the products' errors on the distance.
    real ny = 0;
    for (std::size_t a = t; a-- > 0;) {
      real v = r[a];
      for (std::size_t b = a + 1; b < t; ++b) v -= l(b, a) * y[b];
      y[a] = v / l(a, a);
      ny += std::fabs(y[a]);
    }
    const real bound = BOUND_SAFETY * eta * (1 + ny) * (1 + ny) + dgram_unit / rho_min;
    if (!(std::fabs(share - tol) > bound)) return false;
    if (share <= tol) continue;
    for (std::size_t b = 0; b < t; ++b) l(t, b) = r[b];
    l(t, t) = std::sqrt(hoo - rr);
    kept.push_back(o);
    rho_min = std::min(rho_min, std::sqrt(share));
  }

  // The bounds above are of first order in the products' errors: they hold
  // while those errors are small beside the smallest eigenvalue of the
  // independent columns' normalised products, whose inverse is at most the
  // squared Frobenius norm of L^-1 (each decision used a leading block of it),
  // taken column by column (a column of L^-1 needs only its own entries).
  const std::size_t k = kept.size();
  std::vector<real>& inv = r;  // column c of L^-1, rows c..k-1
  real fro = 0;
  for (std::size_t c = 0; c < k; ++c) {
    for (std::size_t a = c; a < k; ++a) {
      real v = a == c ? 1 : 0;
      for (std::size_t b = c; b < a; ++b) v -= l(a, b) * inv[b];
      inv[a] = v / l(a, a);
      fro += inv[a] * inv[a];
    }
  }
  if (!(static_cast<real>(k) * eta * fro <= FIRST_ORDER_SHARE)) return false;
  RANK = static_cast<int>(k);
  return true;
}

}  // namespace kebo
