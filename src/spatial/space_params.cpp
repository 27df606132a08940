/*
 * Assigns each parameter block its offset with a running counter, then copies between person
 * arrays and packed vector through those offsets. Folding and unfolding must use the same layout.
 */
#include "spatial/space_params.h"

namespace kebo {

SpaceLayout space_layout(const PeckCom& pc) {
  SpaceLayout L;
  L.N = pc.NPERS;
  L.NDIM = pc.NDIM;
  int k = 0;
  if (!pc.GSLPFLG) {
    L.a0 = k;
    k += L.N - 1;
  }
  L.b0 = k;
  k += L.NDIM * (L.N - 1);
  L.alpha0 = k;
  L.one_alpha = pc.INDBFLG;
  k += pc.INDBFLG ? 1 : L.N;
  L.p = k++;
  if (!pc.BFIXFLG) L.delta = k++;
  // With N = 4, NDIM = 2 and every block present, b0 = 3, alpha0 = 9, p = 13, delta = 14 and NFREE
  // = 15.
  L.NFREE = k;
  return L;
}

void PARAMFOLD2(const SpaceParams& PRM, double* OUT) { fold_params(space_layout(PECKCOM), PRM, OUT); }

void PARAMUNFOLD2(SpaceParams& PRM, const double* IN) { unfold_params(space_layout(PECKCOM), PRM, IN); }

void fold_params(const SpaceLayout& L, const SpaceParams& PRM, double* OUT) {
  if (L.a0 >= 0) {
    // Person 1's value is dropped unchecked, so it must be 1.0 already, or unfolding changes its
    // differences from the others.
    for (int i = 2; i <= L.N; ++i) OUT[L.a_at(i)] = PRM.a(i);
  }
  for (int d = 1; d <= L.NDIM; ++d) {
    for (int i = 2; i <= L.N; ++i) OUT[L.b_at(i, d)] = PRM.b(i, d);
  }
  const int nalpha = L.one_alpha ? 1 : L.N;
  for (int i = 1; i <= nalpha; ++i) OUT[L.alpha_at(i)] = PRM.alpha(i);
  OUT[L.p] = PRM.P;
  if (L.delta >= 0) OUT[L.delta] = PRM.delta(1);
}

void unfold_params(const SpaceLayout& L, SpaceParams& PRM, const double* IN) {
  if (L.a0 >= 0) {
    PRM.a(1) = 1.0;
    for (int i = 2; i <= L.N; ++i) PRM.a(i) = IN[L.a_at(i)];
  }
  for (int d = 1; d <= L.NDIM; ++d) {
    PRM.b(1, d) = 1.0;
    for (int i = 2; i <= L.N; ++i) PRM.b(i, d) = IN[L.b_at(i, d)];
  }
  // alpha_at ignores i under one_alpha, which gives everyone the single value.
  for (int i = 1; i <= L.N; ++i) PRM.alpha(i) = IN[L.alpha_at(i)];
  PRM.P = IN[L.p];
  if (L.delta >= 0) {
    for (int i = 1; i <= L.N; ++i) PRM.delta(i) = IN[L.delta];
  }
}

}  // namespace kebo
