#include "fit/nelder_mead.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "matrix/view.h"
#include "platform/interrupt_note.h"
#include "platform/random.h"

namespace kebo {

void SimplexTable::reset() { std::fill(cells.begin(), cells.end(), 0.0); }

namespace {

constexpr double REFLECT = -1.0;
constexpr double EXPAND = 2.0;
constexpr double CONTRACT = 0.5;
constexpr double CLAMPED = 1.0E-100;                  // a clamped non-positive coordinate
constexpr double BIG = static_cast<double>(1.0E21f);  // "no value yet" for the lowest values
constexpr double OVERFLOW_BOUND = 80.0;               // largest shrunk coordinate under OVERFLOWCHK
constexpr int CHECKPOINT_EVERY = 20;                  // counted evaluations between checkpoints
constexpr int STUCK_PAST_LIMIT = 100 * CHECKPOINT_EVERY;  // a count this far past the limit checks anyway
constexpr int DOT_EVERY = 10;                         // a shrink shows progress at multiples of this

// The row of the lowest value among Y(1..mpts), the last of equal lowest.
int best_row(const double* Y, int mpts) {
  int ib = 1;
  for (int i = 1; i <= mpts; ++i) {
    if (Y[i - 1] <= Y[ib - 1]) ib = i;
  }
  return ib;
}

// Exchanges vertex ib with vertex 1, values and coordinates.
void move_to_row_one(const MatrixView<double>& p, double* Y, int npar, int ib) {
  std::swap(Y[0], Y[ib - 1]);
  for (int j = 1; j <= npar; ++j) std::swap(p(1, j), p(ib, j));
}

}  // namespace

double random_contraction_factor(int NFUNK) {
  int seed = 2 * NFUNK + 1;
  const float u = seeded_uniform(seed);
  return 1.0 - 2.0 * static_cast<double>(u);
}

double simplex_trial(double* P, double* Y, double* PSUM, int LDP, int NPAR, const SimplexObjective& FUNK, int IWORST,
                     double FACTOR, int FUNKARG2, int FUNKARG3, bool HOLDLAST, bool POSCLAMP, double* PTRY) {
  const MatrixView<double> p(P, LDP, NPAR + 1, NPAR);
  const bool clamp = POSCLAMP;
  const double fac1 = (1.0 - FACTOR) / NPAR;
  const double fac2 = fac1 - FACTOR;
  for (int j = 1; j <= NPAR; ++j) {
    PTRY[j - 1] = PSUM[j - 1] * fac1 - p(IWORST, j) * fac2;
    if (clamp && PTRY[j - 1] <= 0.0) PTRY[j - 1] = CLAMPED;
  }
  if (HOLDLAST) PTRY[NPAR - 1] = p(1, NPAR);
  const double ytry = FUNK(PTRY, FUNKARG2, FUNKARG3);
  if (ytry < Y[IWORST - 1]) {
    Y[IWORST - 1] = ytry;
    for (int j = 1; j <= NPAR; ++j) {
      PSUM[j - 1] = (PSUM[j - 1] - p(IWORST, j)) + PTRY[j - 1];
      if (clamp && PSUM[j - 1] <= 0.0) PSUM[j - 1] = CLAMPED;
      p(IWORST, j) = PTRY[j - 1];
    }
  }
  return ytry;
}

long long simplex_round_most(int ITMAX, int NPAR) {
  // The count passes the limit by less than a checkpoint's step, the stuck
  // bound or a shrink, and a step adds at most 2 before the test.
  return static_cast<long long>(ITMAX) + STUCK_PAST_LIMIT + CHECKPOINT_EVERY + NPAR + 2;
}

SimplexStatus nelder_mead(double* P, double* Y, int LDP, int NPAR, double FTOL, const SimplexObjective& FUNK, int ITMAX,
                          int FUNKARG2, int FUNKARG3, double* PARAMV, bool HOLDLAST, bool OVERFLOWCHK, bool POSONLY,
                          bool POSCLAMP, SimplexHooks& HOOKS, SimplexReport& report, int CEILING) {
  report = SimplexReport{};
  int& ITER = report.iterations;
  auto finish = [&report](SimplexStatus status) {
    report.status = status;
    return status;
  };
  std::vector<double> psum;
  std::vector<double> ptry;
  std::vector<double> values;  // the uncounted evaluations of the final pass
  try {
    psum.resize(static_cast<std::size_t>(NPAR));
    ptry.resize(static_cast<std::size_t>(NPAR));
    values.resize(static_cast<std::size_t>(NPAR) + 1);
  } catch (const std::bad_alloc&) {
    return finish(SimplexStatus::ALLOC_FAILED);
  }
  const MatrixView<double> p(P, LDP, NPAR + 1, NPAR);
  const int mpts = NPAR + 1;

  ITER = 0;
  int nfunk = 0;
  bool random_next = false;  // the next contraction uses the random factor
  double stall_ref = 0.0;    // worst value before the last shrink; 0.0: not set
  double prev_lowest = BIG;
  double lowest = BIG;
  double ysave = 0.0;
  int ib = 1;
  int iw = 1;
  int is = 1;

  auto form_sums = [&] {
    for (int j = 1; j <= NPAR; ++j) {
      double sum = 0.0;
      for (int i = 1; i <= mpts; ++i) sum += p(i, j);
      psum[j - 1] = sum;
    }
  };

  auto rank = [&] {
    ib = 1;
    if (Y[0] > Y[1]) {
      iw = 1;
      is = 2;
    } else {
      iw = 2;
      is = 1;
    }
    for (int i = 1; i <= mpts; ++i) {
      if (Y[i - 1] <= Y[ib - 1]) ib = i;
      if (Y[i - 1] > Y[iw - 1]) {
        is = iw;
        iw = i;
      } else if (Y[i - 1] > Y[is - 1] && i != iw) {
        is = i;
      }
    }
  };

  auto copy_vertex = [&](int i) {
    for (int j = 1; j <= NPAR; ++j) PARAMV[j - 1] = p(i, j);
  };

  // Every vertex evaluated again (uncounted), traced when asked; gives the
  // lowest value.
  auto checkpoint = [&] {
    HOOKS.checkpoint(nfunk);
    double low = BIG;
    for (int i = 1; i <= mpts; ++i) {
      copy_vertex(i);
      const double value = FUNK(PARAMV, FUNKARG2, FUNKARG3);
      if (!(value > low)) low = value;
      HOOKS.checkpoint_vertex(PARAMV, NPAR, value);
    }
    return low;
  };

  auto final_pass = [&] {
    HOOKS.final_pass();
    for (int i = 1; i <= mpts; ++i) {
      copy_vertex(i);
      values[i - 1] = FUNK(PARAMV, FUNKARG2, FUNKARG3);
      HOOKS.final_vertex(PARAMV, NPAR, values[i - 1]);
    }
  };

  // The evaluation limit: ask whether to go on while the lowest value still
  // falls. Returns true when the minimisation is to go on.
  auto at_limit = [&] {
    ITER += nfunk;
    report.lowest = lowest;
    if (prev_lowest > lowest) {
      if (static_cast<long long>(ITER) + simplex_round_most(ITMAX, NPAR) > CEILING) {
        HOOKS.count_full(ITER);
        report.status = SimplexStatus::COUNT_FULL;
        move_to_row_one(p, Y, NPAR, best_row(Y, mpts));
        final_pass();
        return false;
      }
      if (!HOOKS.keep_going(ITER, lowest, prev_lowest)) {
        report.status = SimplexStatus::STOPPED;
        move_to_row_one(p, Y, NPAR, best_row(Y, mpts));
        final_pass();
        return false;
      }
      prev_lowest = lowest;
      nfunk = 0;
      return true;
    }
    HOOKS.uphill(ITER, lowest, prev_lowest);
    report.status = SimplexStatus::UPHILL;
    final_pass();
    return false;
  };

  auto trial = [&](double factor) {
    return simplex_trial(P, Y, psum.data(), LDP, NPAR, FUNK, iw, factor, FUNKARG2, FUNKARG3, HOLDLAST, POSCLAMP,
                         ptry.data());
  };

  enum class Step { Sums, Rank, Reflect };
  Step next = Step::Sums;
  for (;;) {
    interruption_point();  // Ctrl-C stops the fit between steps
    if (next == Step::Sums) {
      form_sums();
      next = Step::Rank;
    }
    if (next == Step::Rank) {
      rank();
      const double rtol = 2.0 * std::fabs(Y[iw - 1] - Y[ib - 1]) / (std::fabs(Y[iw - 1]) + std::fabs(Y[ib - 1]));
      if (rtol < FTOL) {
        move_to_row_one(p, Y, NPAR, ib);
        ITER += nfunk;
        final_pass();
        return finish(SimplexStatus::CONVERGED);
      }
      nfunk += 2;
      // Checkpoints fall on multiples of CHECKPOINT_EVERY. A count that steps
      // by 2 from an odd value (after a trial between the best and the second
      // worst or not a number, or a shrink of an odd number of vertices) and
      // never turns even again (every trial expanding, as on a flat
      // objective) never meets one. Once the count is STUCK_PAST_LIMIT past
      // the limit, the checkpoint comes anyway, so that the limit always ends
      // the run; a run that meets a multiple before then is as it was. The
      // bound is formed in 64 bits: a limit near the largest int would wrap.
      if (nfunk % CHECKPOINT_EVERY == 0 ||
          static_cast<long long>(nfunk) >= static_cast<long long>(ITMAX) + STUCK_PAST_LIMIT) {
        lowest = checkpoint();
        if (nfunk > ITMAX && !at_limit()) return report.status;
      }
    }
    next = Step::Rank;

    // Reflection through the centroid of the other vertices.
    double ytry = trial(REFLECT);
    if (ytry <= Y[ib - 1]) {
      trial(POSONLY ? REFLECT : EXPAND);
    } else if (ytry >= Y[is - 1]) {
      ysave = Y[iw - 1];
      double factor = CONTRACT;
      if (POSONLY) {
        factor = REFLECT;
      } else if (random_next) {
        factor = random_contraction_factor(nfunk);
        random_next = false;
      }
      ytry = trial(factor);
      if (ytry >= ysave) {
        // Shrink every vertex but the best halfway towards it.
        for (int i = 1; i <= mpts; ++i) {
          if (i == ib) continue;
          for (int j = 1; j <= NPAR; ++j) {
            psum[j - 1] = 0.5 * (p(i, j) + p(ib, j));
            if (OVERFLOWCHK && psum[j - 1] > OVERFLOW_BOUND) {
              HOOKS.overflow();
              ITER += nfunk;
              report.status = SimplexStatus::OVERFLOW;
              final_pass();
              return report.status;
            }
            p(i, j) = psum[j - 1];
          }
          Y[i - 1] = FUNK(psum.data(), FUNKARG2, FUNKARG3);
        }
        nfunk += NPAR;
        if (nfunk % DOT_EVERY == 0) HOOKS.shrink_progress();
        if (nfunk > ITMAX) {
          // The values are all current after the shrink: take the lowest from
          // them, and go on from fresh sums and a fresh ranking.
          lowest = BIG;
          for (int i = 1; i <= mpts; ++i) {
            if (!(Y[i - 1] > lowest)) lowest = Y[i - 1];
          }
          if (!at_limit()) return report.status;
          form_sums();
          rank();
          next = Step::Reflect;
          continue;
        }
        if (stall_ref == 0.0) {
          stall_ref = ysave;
        } else if (stall_ref <= ysave) {
          random_next = true;
          stall_ref = 0.0;
        }
        next = Step::Sums;
      }
    } else {
      // Between the best and the second worst, or not a number.
      nfunk -= 1;
    }
  }
}

}  // namespace kebo
