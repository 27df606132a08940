#include "status/odds.h"

#include <algorithm>
#include <cmath>

#include "status/shortcuts.h"
#include "status/status_internal.h"

namespace kebo {

namespace {

using status_detail::PairSource;

// s(x) = |x| / x of a nonzero x.
double sign_of(double x) { return x > 0.0 ? 1.0 : -1.0; }

// x moved toward zero by d with its sign kept (past zero when |x| < d); an
// exact 0 stays 0.
double toward_zero(double x, double d) {
  if (x == 0.0) return 0.0;
  return sign_of(x) * (std::fabs(x) - d);
}

// A status moved as its product with the slope: m A toward zero by d.
void shrink_status(double& A, double m, double d) {
  const double mA = m * A;
  if (mA == 0.0) return;
  A = sign_of(mA) * (std::fabs(mA) - d) / m;
}

bool trips(double t) { return std::fabs(t) > OVERFLOW_GUARD; }

// Whether the pair loop computes the odds of (i, j).
bool odds_wanted(const PeckCom& pc, int i, int j) { return i != j && (!pc.PORDFLG || pc.cmat(i, j) != 0); }

// The odds of model 0's layout (one b, no c, a slope of 1) by the pair and
// its mirror: with c = 0 and m = 1, CN(j,i) = exp(c + m(A(i) - A(j)) - b) is
// AN(i,j) = exp(m(A(i) - A(j)) - b) bit for bit (0 + x is x but for x = -0,
// whose exponent is the same), and CN(i,j) is AN(j,i) likewise, so one
// exponential serves two ordered pairs; the same two exponents decide the
// guard for both. When any exponent of a wanted pair passes the guard nothing
// is written and false returned: the pair loop then shrinks in its order.
bool mirrored_odds(PairOdds& ODDS) {
  const PeckCom& pc = PECKCOM;
  const int N = pc.NPERS;
  const double* A = ODDS.P.APARAM.data();
  const double b = ODDS.P.BINT;
  const double c = 0.0;
  const double m = 1.0;
  for (int i = 1; i <= N; ++i) {
    const double Ai = A[i - 1];
    for (int j = i + 1; j <= N; ++j) {
      if (!odds_wanted(pc, i, j) && !odds_wanted(pc, j, i)) continue;
      const double Aj = A[j - 1];
      if (trips(c + m * (Ai - Aj) - b) || trips(c + m * (Aj - Ai) - b)) return false;
    }
  }
  for (int i = 1; i <= N; ++i) {
    const double Ai = A[i - 1];
    for (int j = i + 1; j <= N; ++j) {
      const bool ij = odds_wanted(pc, i, j);
      const bool ji = odds_wanted(pc, j, i);
      if (!ij && !ji) continue;
      const double Aj = A[j - 1];
      const double up = std::exp(m * (Ai - Aj) - b);        // AN(i,j), CN(j,i)
      const double down = std::exp(c + m * (Aj - Ai) - b);  // CN(i,j), AN(j,i)
      if (ij) {
        ODDS.an(i, j) = up;
        ODDS.cn(i, j) = down;
        ODDS.q(i, j) = 1.0 + up + down;
      }
      if (ji) {
        ODDS.an(j, i) = down;
        ODDS.cn(j, i) = up;
        ODDS.q(j, i) = 1.0 + down + up;
      }
    }
  }
  return true;
}

}  // namespace

void DOANCNS(double* PARAM, PairOdds& ODDS) {
  PeckCom& pc = PECKCOM;
  StatusParams& P = ODDS.P;
  PARAMUNFOLD(P, PARAM);
  ODDS.hold();
  const StatusLayout L = status_layout();
  if (L == StatusLayout::M0 && status_shortcuts().MIRRORED_ODDS && mirrored_odds(ODDS)) {
    PARAMFOLD(P, PARAM, false);
    return;
  }
  const int N = pc.NPERS;
  const bool b_fixed = status_detail::b_held_fixed(pc);
  const bool within_between = L == StatusLayout::M4;

  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (i == j) continue;
      if (pc.PORDFLG && pc.cmat(i, j) == 0) continue;
      const PairSource s = status_detail::pair_source(L, P, pc, i, j);
      double& Ai = P.APARAM[static_cast<std::size_t>(i - 1)];
      double& Aj = P.APARAM[static_cast<std::size_t>(j - 1)];
      {
        const double b = *s.b;
        const double c = s.c != nullptr ? *s.c : 0.0;
        const double m = s.m;
        const double t1 = c + m * (Ai - Aj) - b;
        const double t2 = c + m * (Aj - Ai) - b;
        if (trips(t1) || trips(t2)) {
          pc.OVERFLOW = true;
          if (pc.INFUNK) {
            if (!pc.HANDLOVF) return;
            const double d = std::max(std::fabs(OVERFLOW_GUARD - std::fabs(m * (Ai - Aj) - b)),
                                      std::fabs(OVERFLOW_GUARD - std::fabs(t2)));
            const double mAi = std::fabs(m * Ai);
            const double mAj = std::fabs(m * Aj);
            const double ab = std::fabs(b);
            const double ac = std::fabs(c);
            if (!b_fixed && ab > mAi && ab > mAj && ab > ac) {
              *s.b = toward_zero(b, d);
            } else if (s.c != nullptr && ac > mAi && ac > mAj && ac > ab) {
              *s.c = toward_zero(c, d);
            } else if (mAi > mAj) {
              shrink_status(Ai, m, d);
            } else {
              shrink_status(Aj, m, d);
            }
          }
        }
      }
      if (within_between) {
        double& Bi = P.BTWNPARAM[static_cast<std::size_t>(i - 1)];
        double& Bj = P.BTWNPARAM[static_cast<std::size_t>(j - 1)];
        const double t3 = Bi - Bj - P.BINT;
        if (trips(t3)) {
          pc.OVERFLOW = true;
          if (pc.INFUNK) {
            if (!pc.HANDLOVF) return;
            const double d = std::fabs(t3) - OVERFLOW_GUARD;
            const double ab = std::fabs(P.BINT);
            if (ab > std::fabs(Bi) && ab > std::fabs(Bj)) {
              P.BINT = toward_zero(P.BINT, d);
            } else if (std::fabs(Bi) > std::fabs(Bj)) {
              Bi = toward_zero(Bi, d);
            } else {
              Bj = toward_zero(Bj, d);
            }
          }
        }
      }
      const double b = *s.b;
      const double c = s.c != nullptr ? *s.c : 0.0;
      const double m = s.m;
      double an = 0.0;
      double cn = 0.0;
      if (s.between) {
        const double Bi = P.BTWNPARAM[static_cast<std::size_t>(i - 1)];
        const double Bj = P.BTWNPARAM[static_cast<std::size_t>(j - 1)];
        an = std::exp(Bi - Bj - b);
        cn = std::exp(Bj - Bi - b);
      } else {
        an = std::exp(m * (Ai - Aj) - b);
        cn = std::exp(c + m * (Aj - Ai) - b);
      }
      ODDS.an(i, j) = an;
      ODDS.cn(i, j) = cn;
      ODDS.q(i, j) = 1.0 + an + cn;
    }
  }
  PARAMFOLD(P, PARAM, false);
}

}  // namespace kebo
