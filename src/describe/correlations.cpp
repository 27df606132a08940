/*
 * Computes Pearson correlations from running sums kept in CorrWork, which a last loop turns into
 * coefficients pair by pair. Listwise deletion first makes a row pass that marks dropped rows and
 * sums each variable once; pairwise deletion gathers separate sums for each pair, since pairs may
 * use different rows. The sums stay in CorrWork until the next call clears them.
 */
#include "describe/correlations.h"

#include <algorithm>
#include <cmath>

#include "matrix/view.h"

namespace kebo {

namespace {

// r from the sums of one pair, or UNDEF.
double coefficient(double n, double sx, double sy, double sxx, double syy, double sxy, double undef) {
  if (!(n > 0.0)) return undef;
  const double dx = sxx * n - sx * sx;
  const double dy = syy * n - sy * sy;
  // The threshold is relative, so a variable's scale does not matter: values 5, 5, 5 give 75 * 3 -
  // 15 * 15 = 0, not above 225e-12, hence undef. The negated form also catches sums that are not a
  // number.
  if (!(dx > CORR_ZERO_VARIANCE * sxx * n) || !(dy > CORR_ZERO_VARIANCE * syy * n)) return undef;
  const double r = (n * sxy - sy * sx) / std::sqrt(dx * dy);
  // Tested before the clamp, which would turn an infinite r into 1 or -1.
  if (!std::isfinite(r)) return undef;
  return std::clamp(r, -1.0, 1.0);
}

}  // namespace

void CorrWork::prepare(int NVDIM, int NROW) {
  // nvdim is the stride of pair(), so growth moves the indices: pair(1, 3) is 6 with nvdim 3 but
  // 10 with nvdim 5. Sums from before a growth are therefore discarded.
  if (NVDIM > nvdim) {
    nvdim = NVDIM;
    const auto nv = static_cast<std::size_t>(NVDIM);
    for (auto* v : {&xsum, &xsumsq, &ysum, &ysumsq}) v->assign(nv, 0.0);
    for (auto* v : {&pxsum, &pysum, &pxsumsq, &pysumsq, &pnum, &sxy}) v->assign(nv * nv, 0.0);
  }
  if (NROW > nrow) {
    nrow = NROW;
    toss.assign(static_cast<std::size_t>(NROW), 0);
  }
}

void pearson_pairs(CorrWork& W, const double* X, int LDX, int STRIDE, int NOBS, int NVAR, bool LISTWISE, double MISSVAL,
                   double UNDEF, double* CORR, int LDC, double* CORVEC) {
  W.prepare(std::max(NVAR, 1), std::max(NOBS, 1));
  MatrixView<const double> x(X, LDX, NOBS, STRIDE * NVAR);
  MatrixView<double> corr(CORR, LDC, NVAR, NVAR);
  auto xcol = [STRIDE](int v) { return STRIDE * (v - 1) + 1; };
  auto ycol = [STRIDE](int v) { return STRIDE * v; };

  std::fill(W.xsum.begin(), W.xsum.begin() + NVAR, 0.0);
  std::fill(W.xsumsq.begin(), W.xsumsq.begin() + NVAR, 0.0);
  std::fill(W.ysum.begin(), W.ysum.begin() + NVAR, 0.0);
  std::fill(W.ysumsq.begin(), W.ysumsq.begin() + NVAR, 0.0);
  W.kept = 0.0;
  for (int k = 2; k <= NVAR; ++k)
    for (int j = 1; j < k; ++j) {
      const auto p = static_cast<std::size_t>(W.pair(j, k));
      // Cleared pair by pair, because with nvdim above NVAR the pairs in use do not lie side by
      // side.
      W.sxy[p] = 0.0;
      W.pxsum[p] = W.pysum[p] = W.pxsumsq[p] = W.pysumsq[p] = W.pnum[p] = 0.0;
    }
  std::fill(W.toss.begin(), W.toss.begin() + NOBS, 0);

  if (LISTWISE) {
    // The row pass: a row with the code in any column of any variable is
    // dropped from every pair.
    for (int i = 1; i <= NOBS; ++i) {
      for (int v = 1; v <= NVAR; ++v) {
        if (x(i, xcol(v)) == MISSVAL || x(i, ycol(v)) == MISSVAL) {
          W.toss[static_cast<std::size_t>(i - 1)] = v;
          break;
        }
      }
      if (W.toss[static_cast<std::size_t>(i - 1)] != 0) continue;
      W.kept += 1.0;
      for (int v = 1; v <= NVAR; ++v) {
        const double a = x(i, xcol(v));
        const double b = x(i, ycol(v));
        const auto u = static_cast<std::size_t>(v - 1);
        W.xsum[u] += a;
        W.xsumsq[u] += a * a;
        W.ysum[u] += b;
        W.ysumsq[u] += b * b;
      }
    }
  }

  // The pair pass.
  for (int i = 1; i <= NOBS; ++i) {
    if (LISTWISE && W.toss[static_cast<std::size_t>(i - 1)] != 0) continue;
    for (int k = 2; k <= NVAR; ++k) {
      const double b = x(i, ycol(k));
      // In listwise mode the rows that get here hold no code, so neither missing test skips
      // anything.
      if (b == MISSVAL) continue;
      for (int j = 1; j < k; ++j) {
        const double a = x(i, xcol(j));
        if (a == MISSVAL) continue;
        const auto p = static_cast<std::size_t>(W.pair(j, k));
        W.sxy[p] += a * b;
        if (!LISTWISE) {
          W.pxsum[p] += a;
          W.pysum[p] += b;
          W.pxsumsq[p] += a * a;
          W.pysumsq[p] += b * b;
          W.pnum[p] += 1.0;
        }
      }
    }
  }

  // The coefficients in pair order.
  int m = 0;
  for (int j = 1; j < NVAR; ++j) {
    for (int k = j + 1; k <= NVAR; ++k) {
      const auto p = static_cast<std::size_t>(W.pair(j, k));
      const auto uj = static_cast<std::size_t>(j - 1);
      const auto uk = static_cast<std::size_t>(k - 1);
      const double r =
          LISTWISE ? coefficient(W.kept, W.xsum[uj], W.ysum[uk], W.xsumsq[uj], W.ysumsq[uk], W.sxy[p], UNDEF)
                   : coefficient(W.pnum[p], W.pxsum[p], W.pysum[p], W.pxsumsq[p], W.pysumsq[p], W.sxy[p], UNDEF);
      // With STRIDE 2 this is x of the lower variable with y of the higher; the mirrored cell is a
      // copy, not the reverse pairing.
      corr(j, k) = r;
      corr(k, j) = r;
      CORVEC[m++] = r;
    }
  }
}

}  // namespace kebo
