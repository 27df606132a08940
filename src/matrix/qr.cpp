#include "matrix/qr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "matrix/products.h"

namespace kebo {

namespace {

template <class T>
void grow(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

// Element (i, j), both from 0, of a column-major array with leading
// dimension ld.
template <class T>
T& at(std::vector<T>& a, std::size_t ld, int i, int j) {
  return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * ld];
}

double dot(const double* a, const double* b, int n) { return dot_partial(a, b, n); }

// Euclidean norm of n values, scaled so that neither large nor small values
// overflow or underflow on the way.
double scaled_norm2(const double* x, int n) {
  double scale = 0.0;
  double ssq = 1.0;
  for (int i = 0; i < n; ++i) {
    const double v = x[i];
    if (v == 0.0) continue;
    const double absv = std::fabs(v);
    if (scale < absv) {
      const double r = scale / absv;
      ssq = 1.0 + ssq * r * r;
      scale = absv;
    } else {
      const double r = absv / scale;
      ssq += r * r;
    }
  }
  if (!(scale >= 0.0)) return scale;  // not a number passes through
  return scale * std::sqrt(ssq);
}

// Euclidean norm of n values: the plain sum of squares where no square can
// have overflowed or lost its digits to underflow, else (zeros, tiny or huge
// values, not a number) the scaled sum.
double norm2(const double* x, int n) {
  constexpr double SMALLEST_SUM = 1e-280;
  constexpr double LARGEST_SUM = 1e280;
  const double ss = dot(x, x, n);
  if (ss >= SMALLEST_SUM && ss <= LARGEST_SUM) return std::sqrt(ss);
  return scaled_norm2(x, n);
}

// Applies the reflection of position k (I - beta v v', v = (v0, a(k+1..n, k)))
// to the n - k values x[k..n-1].
void reflect(const QrWork& w, int k, double* x) {
  const double b = w.beta[static_cast<std::size_t>(k)];
  if (b == 0.0) return;
  const int n = w.nobs;
  const double* v = w.a.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(n);
  const double v0 = w.v0[static_cast<std::size_t>(k)];
  double s = v0 * x[k] + dot(v + k + 1, x + k + 1, n - k - 1);
  s *= b;
  x[k] -= s * v0;
  for (int i = k + 1; i < n; ++i) x[i] -= s * v[i];
}

// Moves column k of the reduction behind all others (columns k+1..p-1 move
// one place forward), with its pivot entry and original norm.
void move_to_end(QrWork& w, int k, int p) {
  const std::size_t n = static_cast<std::size_t>(w.nobs);
  double* a = w.a.data();
  std::rotate(a + k * n, a + (k + 1) * n, a + p * n);
  std::rotate(w.pivot.begin() + k, w.pivot.begin() + k + 1, w.pivot.begin() + p);
  std::rotate(w.norm0.begin() + k, w.norm0.begin() + k + 1, w.norm0.begin() + p);
}

// R^-1 of the rank columns into w.rinv (rank x rank, upper triangle).
void invert_r(QrWork& w) {
  const int r = w.rank;
  const std::size_t n = static_cast<std::size_t>(w.nobs);
  grow(w.rinv, static_cast<std::size_t>(r) * static_cast<std::size_t>(r));
  auto R = [&](int i, int j) { return at(w.a, n, i, j); };
  auto V = [&](int i, int j) -> double& { return at(w.rinv, static_cast<std::size_t>(r), i, j); };
  for (int j = 0; j < r; ++j) {
    V(j, j) = 1.0 / R(j, j);
    for (int i = j - 1; i >= 0; --i) {
      double s = 0.0;
      for (int k = i + 1; k <= j; ++k) s += R(i, k) * V(k, j);
      V(i, j) = -s / R(i, i);
    }
    for (int i = j + 1; i < r; ++i) V(i, j) = 0.0;
  }
}

}  // namespace

int qr_factor(QrWork& WORK, const double* X, int LDX, int NOBS, int NCOL, const double* WEIGHT) {
  QrWork& w = WORK;
  const int n = NOBS > 0 ? NOBS : 0;
  const int p = NCOL > 0 ? NCOL : 0;
  const std::size_t nn = static_cast<std::size_t>(n);
  w.nobs = n;
  w.ncol = p;
  grow(w.a, nn * static_cast<std::size_t>(p));
  grow(w.v0, static_cast<std::size_t>(p));
  grow(w.beta, static_cast<std::size_t>(p));
  grow(w.norm0, static_cast<std::size_t>(p));
  grow(w.sqw, nn);
  grow(w.pivot, static_cast<std::size_t>(p));
  grow(w.work, nn);

  for (int i = 0; i < n; ++i) w.sqw[static_cast<std::size_t>(i)] = WEIGHT != nullptr ? std::sqrt(WEIGHT[i]) : 1.0;
  for (int j = 0; j < p; ++j) {
    double* col = w.a.data() + static_cast<std::size_t>(j) * nn;
    const double* xj = X + static_cast<std::ptrdiff_t>(j) * LDX;
    for (int i = 0; i < n; ++i) col[i] = w.sqw[static_cast<std::size_t>(i)] * xj[i];
    w.pivot[static_cast<std::size_t>(j)] = j + 1;
    w.norm0[static_cast<std::size_t>(j)] = norm2(col, n);
    w.beta[static_cast<std::size_t>(j)] = 0.0;
    w.v0[static_cast<std::size_t>(j)] = 0.0;
  }

  int last = p;  // columns k..last-1 are still to be reduced
  int k = 0;
  while (k < last) {
    double* col = w.a.data() + static_cast<std::size_t>(k) * nn;
    const double remaining = k < n ? norm2(col + k, n - k) : 0.0;
    double original = w.norm0[static_cast<std::size_t>(k)];
    if (original == 0.0) original = 1.0;  // a column of zeros: its remaining 0 is below the rule
    if (remaining < QR_RANK_TOL * original) {
      move_to_end(w, k, p);
      --last;
      continue;
    }
    // The reflection that maps col[k..n-1] onto (alpha, 0, ..., 0).
    const double akk = col[k];
    const double alpha = akk >= 0.0 ? -remaining : remaining;
    const double v0 = akk - alpha;
    // |v|^2 = (akk - alpha)^2 + remaining^2 - akk^2 = 2 remaining (remaining + |akk|)
    const double b = 1.0 / (remaining * (remaining + std::fabs(akk)));
    w.v0[static_cast<std::size_t>(k)] = v0;
    w.beta[static_cast<std::size_t>(k)] = b;
    col[k] = alpha;
    // The stored vector below the diagonal is col[k+1..n-1] as it stands.
    // Reflect every later column, the collinear ones behind included.
    for (int j = k + 1; j < p; ++j) {
      double* cj = w.a.data() + static_cast<std::size_t>(j) * nn;
      double s = v0 * cj[k] + dot(col + k + 1, cj + k + 1, n - k - 1);
      s *= b;
      cj[k] -= s * v0;
      for (int i = k + 1; i < n; ++i) cj[i] -= s * col[i];
    }
    ++k;
  }
  w.rank = k;
  return w.rank;
}

double qr_solve(QrWork& WORK, const double* Y, double* B) {
  QrWork& w = WORK;
  const int n = w.nobs;
  const std::size_t nn = static_cast<std::size_t>(n);
  double* z = w.work.data();
  for (int i = 0; i < n; ++i) z[i] = w.sqw[static_cast<std::size_t>(i)] * Y[i];
  for (int k = 0; k < w.rank; ++k) reflect(w, k, z);
  const double rss = w.rank < n ? dot(z + w.rank, z + w.rank, n - w.rank) : 0.0;
  // Back substitution R b = z over the rank columns, in place in z.
  for (int k = w.rank - 1; k >= 0; --k) {
    double s = z[k];
    for (int j = k + 1; j < w.rank; ++j) s -= at(w.a, nn, k, j) * z[j];
    z[k] = s / at(w.a, nn, k, k);
  }
  for (int k = 0; k < w.ncol; ++k) {
    B[w.pivot[static_cast<std::size_t>(k)] - 1] = k < w.rank ? z[k] : 0.0;
  }
  return rss;
}

void qr_projector(QrWork& WORK) {
  QrWork& w = WORK;
  const int n = w.nobs;
  const int p = w.rank;
  const std::size_t nn = static_cast<std::size_t>(n);
  grow(w.proj, nn * static_cast<std::size_t>(w.ncol));
  // Row k (position k of the reduction) first receives column k of Q:
  // H(1) H(2) ... H(p) applied to the k-th unit vector.
  for (int k = 0; k < p; ++k) {
    double* q = w.proj.data() + static_cast<std::size_t>(k) * nn;
    std::fill(q, q + n, 0.0);
    q[k] = 1.0;
    // The reflections after position k leave a vector that is zero from
    // position k + 1 on as it is.
    for (int j = k; j >= 0; --j) reflect(w, j, q);
  }
  // Then row j becomes sum over k >= j of R^-1(j, k) Q(:, k), times the
  // square roots of the weights; rows after j still hold columns of Q.
  invert_r(w);
  const std::size_t rr = static_cast<std::size_t>(p);
  double* t = w.work.data();
  for (int j = 0; j < p; ++j) {
    std::fill(t, t + n, 0.0);
    for (int k = j; k < p; ++k) {
      const double r = at(w.rinv, rr, j, k);
      const double* q = w.proj.data() + static_cast<std::size_t>(k) * nn;
      for (int i = 0; i < n; ++i) t[i] += r * q[i];
    }
    double* row = w.proj.data() + static_cast<std::size_t>(j) * nn;
    for (int i = 0; i < n; ++i) row[i] = t[i] * w.sqw[static_cast<std::size_t>(i)];
  }
  // With full rank no column was moved, so position j is design column j + 1
  // and the rows are in the design's column order.
}

void qr_project(const QrWork& WORK, const double* Y, double* B) {
  const std::size_t nn = static_cast<std::size_t>(WORK.nobs);
  for (int j = 0; j < WORK.ncol; ++j) B[j] = dot(WORK.proj.data() + static_cast<std::size_t>(j) * nn, Y, WORK.nobs);
}

void qr_covariance(QrWork& WORK, double* COV, int LDC) {
  QrWork& w = WORK;
  invert_r(w);
  const int r = w.rank;
  const std::size_t rr = static_cast<std::size_t>(r);
  for (int j = 0; j < w.ncol; ++j) {
    for (int i = 0; i < w.ncol; ++i) COV[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * LDC] = 0.0;
  }
  // (R'R)^-1 = R^-1 R^-T: element (i, j) is the sum over k >= max(i, j) of
  // Rinv(i, k) Rinv(j, k).
  for (int i = 0; i < r; ++i) {
    for (int j = i; j < r; ++j) {
      double s = 0.0;
      for (int k = j; k < r; ++k) s += at(w.rinv, rr, i, k) * at(w.rinv, rr, j, k);
      const std::size_t pi = static_cast<std::size_t>(w.pivot[static_cast<std::size_t>(i)] - 1);
      const std::size_t pj = static_cast<std::size_t>(w.pivot[static_cast<std::size_t>(j)] - 1);
      COV[pi + pj * LDC] = s;
      COV[pj + pi * LDC] = s;
    }
  }
}

void qr_variances(QrWork& WORK, double* VAR) {
  QrWork& w = WORK;
  invert_r(w);
  const std::size_t rr = static_cast<std::size_t>(w.rank);
  for (int k = 0; k < w.ncol; ++k) {
    double s = 0.0;
    if (k < w.rank) {
      for (int m = k; m < w.rank; ++m) {
        const double v = at(w.rinv, rr, k, m);
        s += v * v;
      }
    }
    VAR[w.pivot[static_cast<std::size_t>(k)] - 1] = s;
  }
}

double qr_leverage(QrWork& WORK, const double* XROW) {
  QrWork& w = WORK;
  const std::size_t nn = static_cast<std::size_t>(w.nobs);
  double* z = w.work.data();
  // Solve R' z = x (x in pivot order), forward; the leverage is |z|^2.
  double h = 0.0;
  for (int k = 0; k < w.rank; ++k) {
    double s = XROW[w.pivot[static_cast<std::size_t>(k)] - 1];
    for (int i = 0; i < k; ++i) s -= at(w.a, nn, i, k) * z[i];
    z[k] = s / at(w.a, nn, k, k);
    h += z[k] * z[k];
  }
  return h;
}

}  // namespace kebo
