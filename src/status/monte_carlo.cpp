/*
 * Generates one artificial data set and scores a partitioning against it. draw_lines gives each
 * person a raw status and a product-of-primes code, comparability turns the codes into the true
 * matrix in STATE, and draw_pairs reads that matrix and STATE.M to draw outcomes. score_partition
 * later compares CMAT with the same matrix, so it must still belong to the current set.
 */
#include "status/monte_carlo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/random.h"

namespace kebo {

namespace {

double next_uniform() { return static_cast<double>(runtime_uniform()); }

std::size_t idx(int i) { return static_cast<std::size_t>(i - 1); }

}  // namespace

void draw_lines(const MonteSettings& SET, MonteState& STATE, double* PARAM, int* LASTGP) {
  STATE.JOINED.clear();
  for (int i = 1; i <= SET.NPERS; ++i) {
    PARAM[i - 1] = next_uniform() * SET.NPERS;
    double best = -1.0;
    int bestline = 1;
    LASTGP[i - 1] = 1;
    for (int l = 1; l <= SET.L; ++l) {
      const double u = next_uniform();
      if (u > best) {
        best = u;
        bestline = l;
      }
      if (u > SET.T) {
        LASTGP[i - 1] *= STATE.PRIMES[idx(l)];
        STATE.JOINED.emplace_back(i, l);
      }
    }
    // A person below the threshold on all lines still gets the line of the largest draw, so the
    // code is not left at 1, which divides every other code.
    if (best < SET.T) {
      LASTGP[i - 1] = STATE.PRIMES[idx(bestline)];
      STATE.JOINED.emplace_back(i, bestline);
    }
  }
}

void comparability(int N, const int* LASTGP, MonteState& STATE) {
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      int& m = STATE.MMAT[PeckCom::cell(i, j)];
      if (i == j) {
        m = 1;
        continue;
      }
      const int a = std::min(LASTGP[i - 1], LASTGP[j - 1]);
      const int b = std::max(LASTGP[i - 1], LASTGP[j - 1]);
      // Divisibility means one person's lines include all the other's: codes 2 and 6 give 6 % 2 =
      // 0, comparable; 6 and 10 give 10 % 6 = 4, not comparable.
      m = b % a == 0 ? 1 : 0;
    }
}

void draw_pairs(const MonteSettings& SET, const MonteState& STATE, const double* PARAM, PeckCom& pc) {
  for (int i = 1; i <= SET.NPERS; ++i)
    for (int j = i + 1; j <= SET.NPERS; ++j) {
      if (STATE.mmat(i, j) == 0) {
        pc.matrix(i, j) = 2;
        pc.matrix(j, i) = 2;
        continue;
      }
      const double d = (PARAM[i - 1] - PARAM[j - 1]) * STATE.M;
      const double e1 = std::exp(d - SET.BINT);
      const double e2 = std::exp(-d - SET.BINT);
      const double Q = e1 + 1.0 + e2;
      const double p1 = e1 / Q;
      const double p3 = e2 / Q;
      const double u = next_uniform();
      // With p1 = 0.5 and p3 = 0.2, u = 0.3 gives 1, 0.6 gives 2 and 0.9 gives 3. The mirror cell
      // below swaps 1 and 3, because it sees the pair from j's side.
      pc.matrix(i, j) = u < p1 ? 1 : (p3 <= 1.0 - u ? 2 : 3);
      const double v = next_uniform();
      pc.matrix(j, i) = v < p1 ? 3 : (p3 <= 1.0 - v ? 2 : 1);
    }
}

MonteScore score_partition(const PeckCom& pc, const MonteState& STATE) {
  MonteScore s;
  for (int i = 1; i <= pc.NPERS; ++i)
    for (int j = i + 1; j <= pc.NPERS; ++j) {
      if (pc.matrix(i, j) != 2 || pc.matrix(j, i) != 2) continue;
      ++s.N;
      if (pc.cmat(i, j) == STATE.mmat(i, j)) ++s.K;
    }
  if (s.N > 0) s.PERCENT = static_cast<double>(s.K) / s.N * 100.0;
  return s;
}

void count_score(const MonteScore& s, MonteState& STATE) {
  // Such a set has PERCENT = -1.0, which must not enter the sum P.
  if (s.N == 0) {
    ++STATE.F;
    return;
  }
  STATE.P += s.PERCENT;
  if (s.PERCENT == 100.0) ++STATE.E;
}

}  // namespace kebo
