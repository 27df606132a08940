// Helpers shared by the files of the status models: the parameters a pair
// (i, j) of the current model has, and their derivative terms.
#pragma once

#include <cmath>

#include "status/paramvec.h"
#include "status/stores.h"

namespace kebo::status_detail {

// Model 3 holds b at the typed value: its gradient entry is 0 and the
// overflow shrink never moves it. (The spatial model gives BFIXFLG a meaning
// of its own, so the rule holds for the status models only.)
inline bool b_held_fixed(const PeckCom& pc) { return pc.BFIXFLG && !pc.SPATIAL; }

// Where the b, c and slope of the pair (i, j) come from: always the row
// person i or its group g(i).
struct PairSource {
  double* b;     // the pair's b in the named parameters
  double* c;     // the pair's c, or null when the model has none (c = 0)
  double m;      // the pair's slope
  bool between;  // model 4, persons of different groups: the statuses are BTWNPARAM
};

inline PairSource pair_source(StatusLayout L, StatusParams& P, const PeckCom& pc, int i, int j) {
  switch (L) {
    case StatusLayout::M0:
      return {&P.BINT, nullptr, 1.0, false};
    case StatusLayout::M1:
      return {&P.BINT, &P.CASYM, 1.0, false};
    case StatusLayout::M2:
      return {&P.BPARAM[static_cast<std::size_t>(i - 1)], nullptr, 1.0, false};
    case StatusLayout::M4:
      return {&P.BINT, nullptr, 1.0, pc.group(i) != pc.group(j)};
    case StatusLayout::M6:
      return {&P.BINT, nullptr, P.GPM[static_cast<std::size_t>(pc.group(i) - 1)], false};
    case StatusLayout::M7:
      return {&P.GPB[static_cast<std::size_t>(pc.group(i) - 1)], nullptr, 1.0, false};
    case StatusLayout::M8: {
      const auto g = static_cast<std::size_t>(pc.group(i) - 1);
      return {&P.GPB[g], &P.GPC[g], 1.0, false};
    }
    case StatusLayout::M9: {
      const auto g = static_cast<std::size_t>(pc.group(i) - 1);
      return {pc.group(i) == pc.group(j) ? &P.WINGPB[g] : &P.GPB[g], nullptr, 1.0, false};
    }
  }
  return {&P.BINT, nullptr, 1.0, false};
}

// One parameter of a pair: its entry k in the vector and the derivatives of
// the pair's odds AN, CN and of Q = 1 + AN + CN by it.
struct Term {
  int k;
  double dAN;
  double dCN;
  double dQ;
};

// The (at most four) parameters of the counted pair (i, j) with odds AN, CN,
// in the order status of i, status of j, b, then c or slope; returns how
// many were written to `out`.
inline int pair_terms(StatusLayout L, StatusParams& P, const PeckCom& pc, int i, int j, double AN, double CN,
                      Term* out) {
  const int N = pc.NPERS;
  const int G = pc.NUMGP;
  const int g = pc.group(i);
  const bool same_group = g == pc.group(j);
  const PairSource s = pair_source(L, P, pc, i, j);
  const double m = s.m;
  int n = 0;

  int ki = 0;
  int kj = 0;
  if (L == StatusLayout::M4) {
    if (same_group) {
      ki = P.PLACE[static_cast<std::size_t>(i - 1)];
      kj = P.PLACE[static_cast<std::size_t>(j - 1)];
    } else {
      ki = i < N ? N + 1 - G + i : 0;
      kj = j < N ? N + 1 - G + j : 0;
    }
  } else {
    ki = i < N ? i : 0;
    kj = j < N ? j : 0;
  }
  if (ki > 0) out[n++] = {ki, m * AN, -m * CN, m * (AN - CN)};
  if (kj > 0) out[n++] = {kj, -m * AN, m * CN, m * (CN - AN)};

  int kb = 0;
  switch (L) {
    case StatusLayout::M0:
    case StatusLayout::M1:
    case StatusLayout::M6:
      kb = b_held_fixed(pc) ? 0 : N;
      break;
    case StatusLayout::M2:
      kb = N - 1 + i;
      break;
    case StatusLayout::M4:
      kb = N + 1 - G;
      break;
    case StatusLayout::M7:
    case StatusLayout::M8:
      kb = N - 1 + g;
      break;
    case StatusLayout::M9:
      kb = same_group ? N - 1 + G + g : N - 1 + g;
      break;
  }
  if (kb > 0) out[n++] = {kb, -AN, -CN, -AN - CN};

  if (L == StatusLayout::M1) {
    out[n++] = {pc.NFREE, 0.0, CN, CN};
  } else if (L == StatusLayout::M8) {
    out[n++] = {N - 1 + G + g, 0.0, CN, CN};
  } else if (L == StatusLayout::M6 && g < G) {
    const double dAN = AN * (P.APARAM[static_cast<std::size_t>(i - 1)] - P.APARAM[static_cast<std::size_t>(j - 1)]);
    const double dCN = CN * (P.APARAM[static_cast<std::size_t>(j - 1)] - P.APARAM[static_cast<std::size_t>(i - 1)]);
    out[n++] = {N + g, dAN, dCN, dAN + dCN};
  }
  return n;
}

// The derivative of the probability of outcome `code` (1: AN/Q, 2: 1/Q,
// 3: CN/Q) by the parameter of term t.
inline double outcome_derivative(int code, double AN, double CN, double Q, const Term& t) {
  switch (code) {
    case 1:
      return (t.dAN * Q - AN * t.dQ) / (Q * Q);
    case 2:
      return -t.dQ / (Q * Q);
    default:
      return (t.dCN * Q - CN * t.dQ) / (Q * Q);
  }
}

}  // namespace kebo::status_detail
