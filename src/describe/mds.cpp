/*
 * Turns an integer network into pairwise dissimilarities and scales these into coordinates.
 * mds_prepare fills a packed list of pairs and two full symmetric matrices, from either summed
 * distances or row profiles. MDSCAGE uses the row-profile form, has DMSSTN standardise the full
 * matrix, packs the result back into the pair list and hands that to DMSIDV. Each library call is
 * followed by a look at IERCD before its results are used further, and success and failure after
 * the argument check both end in RENORM.
 */
#include "describe/mds.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "describe/renorm.h"
#include "matrix/view.h"

namespace kebo {

namespace {

// The distance form's share of the range added to every shifted sum.
constexpr double RANGE_SHARE = 20.0;

void set_both(MatrixView<double>& x, MatrixView<double>& x2, int i, int j, double v) {
  x(i, j) = v;
  x(j, i) = v;
  x2(i, j) = v;
  x2(j, i) = v;
}

}  // namespace

bool mds_prepare(const int* MATRIX, int LD, int N, double* SIM, double& SMIN, double& SMAX, double* X, double* X2,
                 double XMISS, bool DISTANCE) {
  // The product is formed in 64 bits, because N * (N - 1) leaves the 32-bit range from N = 46342
  // on.
  const long long npairs = static_cast<long long>(N) * (N - 1) / 2;
  // The test on N matters because npairs is positive for a negative N: N = -2 gives 3, and SIM
  // would be written for pairs that do not exist.
  if (N >= 2)
    for (long long k = 0; k < npairs; ++k) SIM[k] = 0.0;
  SMIN = MDS_SMIN_START;
  SMAX = MDS_SMAX_START;
  MatrixView<const int> m(MATRIX, LD, N, N);
  // The leading dimension is kept at 1 or more when N is 0 or negative.
  MatrixView<double> x(X, N > 0 ? N : 1, N, N);
  MatrixView<double> x2(X2, N > 0 ? N : 1, N, N);
  auto missing = [&](int i, int j) { return static_cast<double>(m(i, j)) == XMISS; };
  for (int i = 1; i <= N; ++i) {
    x(i, i) = 0.0;
    x2(i, i) = 0.0;
  }

  long long k = 0;
  if (DISTANCE) {
    for (int i = 1; i < N; ++i) {
      for (int j = i + 1; j <= N; ++j) {
        const double a = missing(i, j) ? 0.0 : static_cast<double>(m(i, j));
        const double b = missing(j, i) ? 0.0 : static_cast<double>(m(j, i));
        if (!missing(i, j)) SIM[k] += a;
        if (!missing(j, i)) SIM[k] += b;
        if (SIM[k] < SMIN) SMIN = SIM[k];
        if (SIM[k] > SMAX) SMAX = SIM[k];
        // X and X2 keep the plain sums; the shift below is applied to SIM alone.
        set_both(x, x2, i, j, a + b);
        ++k;
      }
    }
    if (k != npairs) return false;
    // Sums of 2, 6 and 10 have the range 8, whose share is 0.4, and become 0.4, 4.4 and 8.4. The
    // added share keeps the smallest one above 0 unless all the sums are equal.
    for (k = 0; k < npairs; ++k) SIM[k] = (SIM[k] - SMIN) + (SMAX - SMIN) / RANGE_SHARE;
    return true;
  }

  for (int i = 1; i < N; ++i) {
    for (int j = i + 1; j <= N; ++j) {
      double d = 0.0;
      for (int t = 1; t <= N; ++t) {
        if (t == i || t == j || missing(i, t) || missing(j, t)) continue;
        // Widening the first operand makes the subtraction 64-bit, so cells of opposite sign and
        // large size cannot overflow.
        const double diff = static_cast<double>(static_cast<std::int64_t>(m(i, t)) - m(j, t));
        d += diff * diff;
      }
      SIM[k] = std::sqrt(d);
      set_both(x, x2, i, j, SIM[k]);
      ++k;
    }
  }
  return true;
}

ScalingStatus MDSCAGE(const int* MATRIX, int LD, int N, double* CFL, int LDC, int NDIM, double& SCALRES, double XMISS) {
  if (N < 1) return ScalingStatus::BAD_ARGUMENTS;
  // RENORM finds a first entry of 0, so s is -1 and each zero becomes 1.0.
  auto fail = [&](ScalingStatus status) {
    MatrixView<double> cfl(CFL, LDC, N, NDIM);
    for (int d = 1; d <= NDIM; ++d)
      for (int p = 1; p <= N; ++p) cfl(p, d) = 0.0;
    RENORM(CFL, LDC, N, NDIM);
    return status;
  };
  const std::size_t nn = static_cast<std::size_t>(N) * N;
  std::vector<double> sim, xout, x, x2, dist, resid, w;
  try {
    // The extra element keeps the list from being empty when N is 1.
    sim.assign(static_cast<std::size_t>(N) * (N - 1) / 2 + 1, 0.0);
    xout.assign(nn, 0.0);
    x.assign(nn, 0.0);
    x2.assign(nn, 0.0);
    dist.assign(sim.size(), 0.0);
    resid.assign(sim.size(), 0.0);
    w.assign(static_cast<std::size_t>(NDIM > 0 ? NDIM : 1), 0.0);
  } catch (const std::bad_alloc&) {
    return fail(ScalingStatus::ALLOC_FAILED);
  }
  double smin = 0.0, smax = 0.0;
  // The result can be ignored because the row-profile form has no false return.
  mds_prepare(MATRIX, LD, N, sim.data(), smin, smax, x.data(), x2.data(), XMISS, /*DISTANCE=*/false);

  int nstrat = 0;
  DMSSTN(N, N, /*NSUB=*/1, /*IFORM=*/1, x.data(), /*LDX=*/N * N, /*ICNVT=*/0, /*ISTRAT=*/3, /*ISCALE=*/1, nstrat,
         xout.data());
  MatrixView<const double> out(xout.data(), N, N, N);
  std::size_t k = 0;
  // The packing follows the pair order of mds_prepare, (1,2), (1,3) and so on.
  for (int i = 1; i < N; ++i)
    for (int j = i + 1; j <= N; ++j) sim[k++] = out(i, j);
  if (IERCD() > 0) return fail(static_cast<ScalingStatus>(IERCD()));

  double trace = 0.0, kept = 0.0, gof1 = 0.0, gof2 = 0.0;
  DMSIDV(N, /*NSUB=*/1, sim.data(), /*ICNVT=*/0, /*MODEL=*/0, /*ISTRS=*/0, /*ITRANS=*/1, NDIM, /*IPRINT=*/0,
         dist.data(), CFL, LDC, w.data(), /*LDW=*/1, trace, kept, gof1, gof2, SCALRES, resid.data());
  if (IERCD() > 0) return fail(static_cast<ScalingStatus>(IERCD()));
  // Each column is only translated, so the distances between persons stay as scaled.
  RENORM(CFL, LDC, N, NDIM);
  return ScalingStatus::OK;
}

}  // namespace kebo
