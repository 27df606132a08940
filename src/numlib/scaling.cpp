/*
 * Rescales a square dissimilarity matrix to unit mean square, and turns pairwise dissimilarities
 * into coordinates through the eigenvectors of a centred matrix. Each public routine hands its
 * arguments to a worker in the anonymous namespace and passes the result through finish(), which
 * records it in the shared LIBERR before returning it; IERCD reads that record. The workers write
 * to the caller's outputs only after their last failure return.
 */
#include "numlib/scaling.h"

#include <cmath>
#include <new>
#include <vector>

#include "matrix/view.h"
#include "numlib/jacobi.h"

namespace kebo {

LibErrState LIBERR;

int IERCD() { return LIBERR.code; }

namespace {

// The conversion options taken: 0 and 1 both leave the values as
// dissimilarities.
bool known_conversion(int ICNVT) { return ICNVT == 0 || ICNVT == 1; }

ScalingStatus finish(ScalingStatus status) {
  LIBERR.code = static_cast<int>(status);
  return status;
}

ScalingStatus standardise(int NROW, int NCOL, int NSUB, int IFORM, const double* X, int LDX, int ICNVT, int ISTRAT,
                          int ISCALE, int& NSTRAT, double* XOUT) {
  const int n = NROW;
  if (NSUB != 1 || IFORM != 1 || !known_conversion(ICNVT) || ISTRAT != 3 || ISCALE != 1 || n < 2 || NCOL != n ||
      LDX < n * n)
    return ScalingStatus::BAD_ARGUMENTS;
  MatrixView<const double> x(X, n, n, n);
  double biggest = 0.0;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      if (i == j) continue;
      const double v = x(i, j);
      // This test must come first: a NaN compares false with everything, so it would pass both the
      // sign test and the search for the largest value.
      if (!std::isfinite(v)) return ScalingStatus::NOT_FINITE;
      if (v < 0.0) return ScalingStatus::NEGATIVE;
      if (v > biggest) biggest = v;
    }
  }
  // Both the scaled squares and the factor divide by this value.
  if (biggest == 0.0) return ScalingStatus::DEGENERATE;
  // The sum of squares of the values divided by the largest, so that no
  // square overflows.
  double squares = 0.0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (i != j) squares += (x(i, j) / biggest) * (x(i, j) / biggest);
  // For n = 2 with off-diagonal values 3 and 4, squares is 0.5625 + 1 = 1.5625 and cells is 2, so
  // factor is sqrt(1.28) / 4, about 0.2828. The results 0.8485 and 1.1314 have squares 0.72 and
  // 1.28, whose mean is 1.
  const double cells = static_cast<double>(n) * (n - 1);
  const double factor = std::sqrt(cells / squares) / biggest;
  MatrixView<double> out(XOUT, n, n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) out(i, j) = i == j ? 0.0 : x(i, j) * factor;
  NSTRAT = 1;
  return ScalingStatus::OK;
}

ScalingStatus scale(int NSTIM, int NSUB, const double* SIM, int ICNVT, int MODEL, int ISTRS, int ITRANS, int NDIM,
                    double* DIST, double* CFL, int LDCFL, double* W, int LDW, double& TRACE, double& EIGKEPT,
                    double& GOF1, double& GOF2, double& STRSS, double* RESID) {
  const int n = NSTIM;
  if (NSUB != 1 || !known_conversion(ICNVT) || MODEL != 0 || ISTRS != 0 || ITRANS != 1 || n < 2 || NDIM < 1 ||
      NDIM >= n || LDCFL < n || LDW < 1)
    return ScalingStatus::BAD_ARGUMENTS;
  const int npairs = n * (n - 1) / 2;
  for (int k = 0; k < npairs; ++k)
    if (!std::isfinite(SIM[k])) return ScalingStatus::NOT_FINITE;

  std::vector<double> b, vec, val;
  try {
    b.assign(static_cast<std::size_t>(n) * n, 0.0);
    vec.assign(static_cast<std::size_t>(n) * n, 0.0);
    val.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return ScalingStatus::ALLOC_FAILED;
  }
  // The squared dissimilarities, then double centring of -d2/2.
  MatrixView<double> bm(b.data(), n, n, n);
  // k walks SIM in pair order, so for n = 3 the entries 0, 1, 2 are (1,2), (1,3), (2,3). The
  // diagonal keeps its zeros from assign().
  int k = 0;
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const double d2 = SIM[k] * SIM[k];
      ++k;
      bm(i, j) = d2;
      bm(j, i) = d2;
    }
  }
  // The matrix is symmetric, so these row means serve as the column means too. They must be
  // complete before the centring below overwrites bm in place.
  std::vector<double> row(static_cast<std::size_t>(n), 0.0);
  double grand = 0.0;
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += bm(i, j);
    row[static_cast<std::size_t>(i - 1)] = s / n;
    grand += s;
  }
  grand /= static_cast<double>(n) * n;
  // For two points at distance 2 the squares are 0 and 4 and all the means are 2, giving 1 on the
  // diagonal and -1 off it. The eigenvalues are then 2 and 0, and the first axis places the points
  // at 1 and -1, again 2 apart.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      bm(i, j) =
          -0.5 * (bm(i, j) - row[static_cast<std::size_t>(i - 1)] - row[static_cast<std::size_t>(j - 1)] + grand);
  if (!std::isfinite(grand)) return ScalingStatus::NOT_FINITE;  // squares beyond the range of doubles

  int sweeps = 0;
  const JacobiStatus js = jacobi_eigen(b.data(), n, n, val.data(), vec.data(), n, sweeps);
  if (js == JacobiStatus::NOT_FINITE) return ScalingStatus::NOT_FINITE;
  if (js != JacobiStatus::OK) return ScalingStatus::NO_CONVERGENCE;

  MatrixView<double> cfl(CFL, LDCFL, n, NDIM);
  MatrixView<const double> v(vec.data(), n, n, n);
  for (int d = 1; d <= NDIM; ++d) {
    // Dissimilarities that no Euclidean configuration reproduces can give negative eigenvalues;
    // such an axis gets zero coordinates instead of the root of a negative number.
    const double root = std::sqrt(std::fmax(val[static_cast<std::size_t>(d - 1)], 0.0));
    for (int p = 1; p <= n; ++p) cfl(p, d) = v(p, d) * root;
  }
  if (W != nullptr)
    for (int d = 1; d <= NDIM; ++d) W[static_cast<std::size_t>(d - 1) * LDW] = 1.0;

  // The sums use the eigenvalues unclamped, so kept can include negative ones. With eigenvalues 3,
  // 1, 0, -1 and NDIM = 1, GOF1 is 3/5 and GOF2 is 3/4.
  double trace = 0.0, kept = 0.0, absolute = 0.0, positive = 0.0;
  for (int d = 1; d <= n; ++d) {
    const double l = val[static_cast<std::size_t>(d - 1)];
    trace += l;
    if (d <= NDIM) kept += l;
    absolute += std::fabs(l);
    positive += std::fmax(l, 0.0);
  }
  double resid2 = 0.0, sim2 = 0.0;
  // Restarting k keeps SIM, DIST and RESID on the same pair index as the first pass.
  k = 0;
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      double s = 0.0;
      for (int d = 1; d <= NDIM; ++d) s += (cfl(i, d) - cfl(j, d)) * (cfl(i, d) - cfl(j, d));
      const double dist = std::sqrt(s);
      if (DIST != nullptr) DIST[k] = dist;
      if (RESID != nullptr) RESID[k] = SIM[k] - dist;
      resid2 += (SIM[k] - dist) * (SIM[k] - dist);
      sim2 += SIM[k] * SIM[k];
      ++k;
    }
  }
  TRACE = trace;
  EIGKEPT = kept;
  GOF1 = absolute > 0.0 ? kept / absolute : 0.0;
  GOF2 = positive > 0.0 ? kept / positive : 0.0;
  STRSS = sim2 > 0.0 ? std::sqrt(resid2 / sim2) : 0.0;
  return ScalingStatus::OK;
}

}  // namespace

ScalingStatus DMSSTN(int NROW, int NCOL, int NSUB, int IFORM, const double* X, int LDX, int ICNVT, int ISTRAT,
                     int ISCALE, int& NSTRAT, double* XOUT) {
  return finish(standardise(NROW, NCOL, NSUB, IFORM, X, LDX, ICNVT, ISTRAT, ISCALE, NSTRAT, XOUT));
}

ScalingStatus DMSIDV(int NSTIM, int NSUB, const double* SIM, int ICNVT, int MODEL, int ISTRS, int ITRANS, int NDIM,
                     int /*IPRINT*/, double* DIST, double* CFL, int LDCFL, double* W, int LDW, double& TRACE,
                     double& EIGKEPT, double& GOF1, double& GOF2, double& STRSS, double* RESID) {
  return finish(scale(NSTIM, NSUB, SIM, ICNVT, MODEL, ISTRS, ITRANS, NDIM, DIST, CFL, LDCFL, W, LDW, TRACE, EIGKEPT,
                      GOF1, GOF2, STRSS, RESID));
}

}  // namespace kebo
