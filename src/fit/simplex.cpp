#include "fit/simplex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "console/messages.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/random.h"

namespace kebo {

SimpFlags SIMPFLAGS;
SimplexTable SIMPLEX;

void SimplexTable::reset() { std::fill(std::begin(cells), std::end(cells), 0.0); }

namespace {

constexpr double REFLECT = -1.0;
constexpr double EXPAND = 2.0;
constexpr double CONTRACT = 0.5;
constexpr double CLAMPED = 1.0E-100;                  // a clamped non-positive coordinate
constexpr double BIG = static_cast<double>(1.0E21f);  // "no value yet" for the lowest values
constexpr double OVERFLOW_BOUND = 80.0;               // largest shrunk coordinate under OVERFLOWCHK
constexpr int CHECKPOINT_EVERY = 20;                  // counted evaluations between checkpoints
constexpr int DOT_EVERY = 10;                         // a shrink shows a dot at multiples of this

constexpr const char* START_LAYOUT = "(8(F8.4,1X))";
constexpr const char* VERTEX_LAYOUT = "(1X,6(F12.4,1X))";
constexpr const char* DOWNHILL_LAYOUT =
    "(1X,'At iteration ',I8,' the lowest value is ',F12.6,' as opposed to before, ',F12.6)";
constexpr const char* UPHILL_LAYOUT = "(1X,'At iteration ',I8,' the lowest value is ',F12.6,' above previous ',F12.6)";

// The vertex table seen through its leading dimension: t(i, j) is parameter
// j of vertex i, both from 1. (A private helper until the matrix toolkit's
// view can be used here.)
struct VertexTable {
  double* base;
  int ld;
  double& operator()(int i, int j) const {
    return base[static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
  }
};

// The move of start parameter k in the vertex (or coordinate) of index j:
// +-50% of it, or an additive step when it is exactly 0.
double start_step(double k, int j) {
  const double sign = (j % 2 == 0) ? 1.0 : -1.0;
  if (k == 0.0) return sign * ZERO_START_STEP;
  return sign * k * 0.5;
}

// A vertex and its value as one record of `layout`.
EditOutput vertex_record(const char* layout, const double* param, int npar, double value) {
  std::vector<EditValue> values;
  values.reserve(static_cast<std::size_t>(npar) + 1);
  for (int j = 0; j < npar; ++j) values.emplace_back(param[j]);
  values.emplace_back(value);
  return edit(layout, values);
}

// The row of the lowest value among Y(1..mpts), the last of equal lowest.
int best_row(const double* Y, int mpts) {
  int ib = 1;
  for (int i = 1; i <= mpts; ++i) {
    if (Y[i - 1] <= Y[ib - 1]) ib = i;
  }
  return ib;
}

// Exchanges vertex ib with vertex 1, values and coordinates.
void move_to_row_one(const VertexTable& p, double* Y, int npar, int ib) {
  std::swap(Y[0], Y[ib - 1]);
  for (int j = 1; j <= npar; ++j) std::swap(p(1, j), p(ib, j));
}

}  // namespace

double random_contraction_factor(int NFUNK) {
  int seed = 2 * NFUNK + 1;
  const float u = seeded_uniform(seed);
  return 1.0 - 2.0 * static_cast<double>(u);
}

void INITAMOB(const double* KPARAM, double* SIMPLEX, double* STARTLLS, bool PERTURB, bool FIXLAST, bool QUIET, int NPAR,
              int FUNKARG2, int FUNKARG3, int NPV, int MAXPAR, const SimplexObjective& FUNK) {
  std::vector<double> paramv;
  try {
    paramv.resize(static_cast<std::size_t>(NPV));
  } catch (const std::bad_alloc&) {
    bool failed = false;
    ALLERR(ALLOC_FAILED, failed, "INITAMOB");
    return;
  }
  const VertexTable s{SIMPLEX, MAXPAR + 2};
  const int mpts = NPV + 1;

  // Rows kept as the caller filled them, then the rows built here.
  const int first_built = PERTURB ? 1 : std::clamp(NPAR, 0, mpts) + 1;
  for (int j = first_built; j <= NPV; ++j) {
    for (int i = 1; i <= NPV; ++i) s(j, i) = KPARAM[i - 1];
    s(j, j) = KPARAM[j - 1] + start_step(KPARAM[j - 1], j);
  }
  if (first_built <= mpts) {
    for (int i = 1; i <= NPV; ++i) {
      s(mpts, i) = FIXLAST ? KPARAM[i - 1] : KPARAM[i - 1] + start_step(KPARAM[i - 1], i);
    }
  }

  if (!QUIET) {
    con().log(free_form("starting simplex"));
    con().log(free_form());
  }
  for (int j = 1; j <= mpts; ++j) {
    for (int i = 1; i <= NPV; ++i) paramv[i - 1] = s(j, i);
    STARTLLS[j - 1] = FUNK(paramv.data(), FUNKARG2, FUNKARG3);
    if (!QUIET) con().log(vertex_record(START_LAYOUT, paramv.data(), NPV, STARTLLS[j - 1]));
  }
  if (!QUIET) con().log(free_form());
}

double AMOTRY(double* P, double* Y, double* PSUM, int LDP, int /*NPCOL*/, int NPAR, const SimplexObjective& FUNK,
              int IWORST, double FACTOR, int FUNKARG2, int FUNKARG3, bool HOLDLAST, double* PTRY) {
  const VertexTable p{P, LDP};
  const bool clamp = SIMPFLAGS.POSCLAMP;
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

void AMOEBA(double* P, double* Y, int LDP, int NPCOL, int NPAR, double FTOL, const SimplexObjective& FUNK, int& ITER,
            bool& IERR, int ITMAX, int FUNKARG2, int FUNKARG3, double* PARAMV, bool HOLDLAST, bool QUIET,
            bool OVERFLOWCHK, bool POSONLY) {
  std::vector<double> psum;
  std::vector<double> ptry;
  std::vector<double> values;  // the uncounted evaluations of the final pass
  try {
    psum.resize(static_cast<std::size_t>(NPAR));
    ptry.resize(static_cast<std::size_t>(NPAR));
    values.resize(static_cast<std::size_t>(NPAR) + 1);
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, "AMOEBA");
    return;
  }
  const VertexTable p{P, LDP};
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
    con().screen_open(".");
    const bool trace = SIMPFLAGS.SIMPDBG;
    if (trace) {
      con().log(free_form("simplex at iteration ", nfunk));
      con().log(free_form());
      con().log(free_form());
    }
    double low = BIG;
    for (int i = 1; i <= mpts; ++i) {
      copy_vertex(i);
      const double value = FUNK(PARAMV, FUNKARG2, FUNKARG3);
      if (!(value > low)) low = value;
      if (trace) con().log(vertex_record(VERTEX_LAYOUT, PARAMV, NPAR, value));
    }
    return low;
  };

  auto final_pass = [&] {
    if (!QUIET) con().log(free_form("Final Simplex:"));
    for (int i = 1; i <= mpts; ++i) {
      copy_vertex(i);
      values[i - 1] = FUNK(PARAMV, FUNKARG2, FUNKARG3);
      if (SIMPFLAGS.POSCLAMP) con().log(vertex_record(VERTEX_LAYOUT, PARAMV, NPAR, values[i - 1]));
    }
  };

  // The evaluation limit: ask whether to go on while the lowest value still
  // falls. Returns true when the minimisation is to go on.
  auto at_limit = [&] {
    ITER += nfunk;
    if (prev_lowest > lowest) {
      const EditOutput line = edit(DOWNHILL_LAYOUT, ITER, lowest, prev_lowest);
      con().screen(free_form("Still Going Downhill!"));
      con().screen(line);
      con().screen(free_form("Keep going?"));
      con().screen_open(" ? ");
      const char answer = con().read_char();
      con().log(free_form("Still Going Downhill!"));
      con().log(line);
      con().log(free_form("Keep going?"));
      con().log_open(std::string(" ? ") + answer);
      if (answer == 'N' || answer == 'n') {
        IERR = false;
        move_to_row_one(p, Y, NPAR, best_row(Y, mpts));
        final_pass();
        return false;
      }
      prev_lowest = lowest;
      nfunk = 0;
      return true;
    }
    con().screen(free_form("Going uphill"));
    con().log(free_form("going uphill"));
    con().log(edit(UPHILL_LAYOUT, ITER, lowest, prev_lowest));
    IERR = true;
    final_pass();
    return false;
  };

  auto trial = [&](double factor) {
    return AMOTRY(P, Y, psum.data(), LDP, NPCOL, NPAR, FUNK, iw, factor, FUNKARG2, FUNKARG3, HOLDLAST, ptry.data());
  };

  enum class Step { Sums, Rank, Reflect };
  Step next = Step::Sums;
  for (;;) {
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
        return;
      }
      nfunk += 2;
      if (nfunk % CHECKPOINT_EVERY == 0) {
        lowest = checkpoint();
        if (nfunk > ITMAX && !at_limit()) return;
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
              con().log(free_form("Psum(j)>80...about to overflow..."));
              ITER += nfunk;
              IERR = true;
              final_pass();
              return;
            }
            p(i, j) = psum[j - 1];
          }
          Y[i - 1] = FUNK(psum.data(), FUNKARG2, FUNKARG3);
        }
        nfunk += NPAR;
        if (nfunk % DOT_EVERY == 0) con().screen_open(".");
        if (nfunk > ITMAX) {
          // The values are all current after the shrink: take the lowest from
          // them, and go on from fresh sums and a fresh ranking.
          lowest = BIG;
          for (int i = 1; i <= mpts; ++i) {
            if (!(Y[i - 1] > lowest)) lowest = Y[i - 1];
          }
          if (!at_limit()) return;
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
