/*
 * Turns fitted or typed parameters into one StatusTables value and prints nothing. The statuses
 * are centred in place, copied and double-normalised, correlated and averaged by group; only then
 * are the pair probabilities computed and the observed outcomes tallied for the null model. The
 * network and group codes are read from the shared PECKCOM, which must already hold them, and
 * group slopes and means are also left in PECKRES.
 */
#include "status/peck_tables.h"

#include <cmath>
#include <cstddef>

#include "status/person_scores.h"
#include "status/stores.h"

namespace kebo {

namespace {

// The share of a null model that stands in for an empty one (single precision).
constexpr double EMPTY_SHARE = static_cast<double>(0.1f);

// Compares exactly with the first value, so constant scores are caught before rounding in the raw
// sums can fake a small variance. Fewer than two values never vary.
bool varies(const double* v, int n) {
  for (int i = 1; i < n; ++i) {
    if (v[i] != v[0]) return true;
  }
  return false;
}

double log_share(double k, double t) {
  const double p = k / t;
  return std::log(p == 0.0 ? EMPTY_SHARE : p);
}

}  // namespace

double null_loglik(double k1, double k2, double k3, bool ASYMMETRIC) {
  const double t = k1 + k2 + k3;
  if (t == 0.0) return 0.0;
  if (ASYMMETRIC) return k1 * log_share(k1, t) + k2 * log_share(k2, t) + k3 * log_share(k3, t);
  // Above and below split their joint share evenly. Counts 3, 4, 1 give t = 8, hence 4 log(4/8) +
  // 4 log(4/16), about -8.318.
  return k2 * log_share(k2, t) + (k1 + k3) * log_share(k1 + k3, 2.0 * t);
}

// Use r only when this returns true, since the last test comes after r has been written.
bool score_correlation(const double* x, const double* y, int n, double& r) {
  if (n < 2 || !varies(x, n) || !varies(y, n)) return false;
  double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    syy += y[i] * y[i];
    sxy += x[i] * y[i];
  }
  const double den = (n * syy - sy * sy) * (n * sxx - sx * sx);
  // Rounding can bring the product to zero or below, and the negated test also stops a NaN before
  // the square root. For x = 1, 2, 3 and y = 2, 4, 6, den is 24 * 6 = 144 and r is 12 / 12 = 1.
  if (!(den > 0.0)) return false;
  r = (n * sxy - sx * sy) / std::sqrt(den);
  return std::isfinite(r);
}

void status_tables(int MODEL, StatusParams& P, double* PARAM, const int* RAWSCR, bool GROUPS, double& MSLOPE,
                   PairOdds& ODDS, StatusTables& T) {
  PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const auto n = static_cast<std::size_t>(N);
  T = StatusTables{};
  T.model = MODEL;
  T.N = N;
  double* A = P.APARAM.data();
  std::vector<double> NPARAM(n, 0.0);

  // Centred statuses (model 4 keeps them as unpacked until its groups centre them).
  if (MODEL != 4) NORMEM(A, N, MSLOPE, /*DOUBLE=*/false);
  for (int i = 0; i < N; ++i) NPARAM[static_cast<std::size_t>(i)] = A[i];

  std::array<double, GROUP_MEAN_CODES + 1> count{}, sum_single{}, sum_normed{};
  auto code_of = [&](int i) { return pc.group(i); };
  auto code_ok = [](int g) { return g >= 1 && g <= GROUP_MEAN_CODES; };
  if (GROUPS) {
    for (int i = 1; i <= N; ++i) {
      const int g = code_of(i);
      if (!code_ok(g)) continue;
      count[static_cast<std::size_t>(g)] += 1.0;
      // Summed before model 4 centres within groups; afterwards every group's mean would be about
      // zero.
      sum_single[static_cast<std::size_t>(g)] += A[i - 1];
    }
  }

  if (MODEL != 4 && MODEL != 6) {
    MSLOPE = -1.0;
    NORMEM(NPARAM.data(), N, MSLOPE, /*DOUBLE=*/true);
    T.slope = MSLOPE;
    if (GROUPS) {
      for (int i = 1; i <= N; ++i) {
        const int g = code_of(i);
        if (code_ok(g)) sum_normed[static_cast<std::size_t>(g)] += NPARAM[static_cast<std::size_t>(i - 1)];
      }
    }
  }

  // Correlation: with the starting scores, or in model 4 within with between.
  std::vector<double> y(n, 0.0);
  for (int i = 0; i < N; ++i) {
    y[static_cast<std::size_t>(i)] = MODEL == 4 ? P.BTWNPARAM[static_cast<std::size_t>(i)] : RAWSCR[i];
  }
  // Must run before the model 4 block, because centring each group by its own mean shifts persons
  // unequally and would change the correlation.
  T.corr_defined = score_correlation(A, y.data(), N, T.corr);

  if (MODEL == 4) {
    double* B = P.BTWNPARAM.data();
    // A throwaway copy, so that this call cannot alter the caller's MSLOPE.
    double unused = MSLOPE;
    NORMEM(B, N, unused, /*DOUBLE=*/false);
    T.between_single.assign(B, B + N);
    T.between_normed = T.between_single;
    double mb = -1.0;
    NORMEM(T.between_normed.data(), N, mb, /*DOUBLE=*/true);
    T.between_slope = mb;
    for (int g = 1; g <= pc.NUMGP; ++g) {
      WithinGroup w;
      w.g = g;
      for (int i = 1; i <= N; ++i) {
        if (code_of(i) == g) {
          w.persons.push_back(i);
          w.single.push_back(A[i - 1]);
        }
      }
      // A group without persons gets no entry in T.within, and its PECKRES.MGP element is not
      // touched.
      if (w.persons.empty()) continue;
      const int ng = static_cast<int>(w.persons.size());
      double keep = MSLOPE;
      NORMEM(w.single.data(), ng, keep, /*DOUBLE=*/false);
      w.normed = w.single;
      w.slope = -1.0;
      NORMEM(w.normed.data(), ng, w.slope, /*DOUBLE=*/true);
      PECKRES.MGP[static_cast<std::size_t>(g - 1)] = w.slope;
      for (int k = 0; k < ng; ++k) {
        // The list holds positions from 1, so persons {2, 5} scatter back to elements 1 and 4 of A
        // and NPARAM.
        const auto at = static_cast<std::size_t>(w.persons[static_cast<std::size_t>(k)] - 1);
        A[at] = w.single[static_cast<std::size_t>(k)];
        NPARAM[at] = w.normed[static_cast<std::size_t>(k)];
      }
      T.within.push_back(std::move(w));
    }
  }
  T.single.assign(A, A + N);
  T.normed = NPARAM;

  if (GROUPS) {
    for (int g = 1; g <= GROUP_MEAN_CODES; ++g) {
      const double c = count[static_cast<std::size_t>(g)];
      if (c == 0.0) continue;
      GroupMean m;
      m.g = g;
      m.single = sum_single[static_cast<std::size_t>(g)] / c;
      // In models 4 and 6 nothing was added to sum_normed, so this mean is 0 and is not copied to
      // PECKRES.
      m.normed = sum_normed[static_cast<std::size_t>(g)] / c;
      if (g <= MEANGP_DIM) {
        PECKRES.MEANGPA[static_cast<std::size_t>(g - 1)] = m.single;
        if (MODEL != 4 && MODEL != 6) PECKRES.MEANGPAN[static_cast<std::size_t>(g - 1)] = m.normed;
      }
      T.means.push_back(m);
    }
  }

  // Predicted probabilities of every pair at PARAM.
  pc.INFUNK = false;
  DOANCNS(PARAM, ODDS);
  for (int i = 1; i <= N; ++i) {
    // Ordered pairs, so each pair appears in both directions: 3 persons give 6 rows.
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      ProbabilityRow r;
      r.i = i;
      r.j = j;
      const int code = pc.matrix(i, j);
      r.comparable = !pc.PORDFLG || pc.cmat(i, j) != 0;
      if (r.comparable) {
        const double q = ODDS.q(i, j);
        r.p1 = ODDS.an(i, j) / q;
        // Equality is the reference outcome with odds 1; an = 2, cn = 1 and q = 4 give 0.5, 0.25
        // and 0.25.
        r.p2 = 1.0 / q;
        r.p3 = ODDS.cn(i, j) / q;
        switch (code) {
          case 1:
            r.mark1 = '*';
            T.k1 += 1.0;
            T.cooked += std::log(r.p1);
            break;
          case 2:
            r.mark2 = '*';
            T.k2 += 1.0;
            T.cooked += std::log(r.p2);
            break;
          case 3:
            r.mark3 = '*';
            T.k3 += 1.0;
            T.cooked += std::log(r.p3);
            break;
          default:
            r.note = "--Missing";
            break;
        }
      } else {
        // Equality is certain here, so the pair enters neither the counts nor the log sum.
        r.p1 = 0.0;
        r.p2 = 1.0;
        r.p3 = 0.0;
        if (code == 2) {
          r.mark2 = '*';
          r.note = "--A priori equal";
        } else {
          r.note = "--Missing and apriori equal";
        }
      }
      T.rows.push_back(std::move(r));
    }
  }
  T.LLNULL = null_loglik(T.k1, T.k2, T.k3, MODEL == 1 || MODEL == 8);
}

}  // namespace kebo
