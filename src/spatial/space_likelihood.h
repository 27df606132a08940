// The likelihood of the spatial influence model and its gradient. The tie
// probability of pair (i, j) is
//   pr(i,j) = A(i) L(a(i) - a(j)) / (1 + (1 + S(i,j))^(1/p^2)),
// times DELTA(i) on the diagonal, kept within [1e-9, 1 - 1e-9], where L is the
// logistic function (1 in the horizontal-only model), S(i,j) the sum over the
// dimensions of |b(i,d) - b(j,d)|^p and A(i) the expansiveness: alpha(i) for
// dichotomous data, 1/ROWTOT(i) for counts (a value not above 0 takes the
// floor). The model's switches, the network and its totals are those of
// PECKCOM (status/stores.h) as the spatial driver set them.
//
// Nothing here prints. The work arrays of an evaluation live in SpaceWork,
// which the caller owns.
#pragma once

#include <array>
#include <vector>

#include "spatial/space_params.h"
#include "status/stores.h"

namespace kebo {

// The bound that keeps a probability off 0 and 1 (single-precision 1e-9).
inline constexpr double SPACE_PROB_BOUND = static_cast<double>(1.0E-9f);
// The floor of the expansiveness: dichotomous (single-precision 0.001) and count data.
inline constexpr double SPACE_ALPHA_FLOOR_DICHOT = static_cast<double>(0.001f);
inline constexpr double SPACE_ALPHA_FLOOR_COUNT = 1.0;

struct SpaceWork {
  SpaceParams prm;                                 // the unpacked vector of the last evaluation
  std::vector<double> BTP, BDIF;                   // (N, N), leading dimension N
  std::array<double, NETDIM * NETDIM> PREDPROB{};  // tie probability of each pair at the last complete evaluation
  double& predprob(int i, int j) { return PREDPROB[PeckCom::cell(i, j)]; }
  double predprob(int i, int j) const { return PREDPROB[PeckCom::cell(i, j)]; }
};

// SPACECHUNK(PRM, W, COMPLETE): the vertical terms BTP(i,j) and the distance
// terms BDIF(i,j) = (1 + S(i,j))^(1/p) of W for the N = PECKCOM.NPERS persons.
// A vertical difference beyond OVERFLOW_GUARD (70) sets PECKCOM.OVERFLOW;
// while an evaluation is in progress (INFUNK) with HANDLOVF the position of
// larger magnitude is moved so that the pair's difference is exactly 70 (later
// pairs see the moved value); with INFUNK and no handling the pass stops at
// once unless COMPLETE is set. Returns false when it stopped early.
bool SPACECHUNK(SpaceParams& PRM, SpaceWork& W, bool COMPLETE);

// SPACEFUNK(PARAM, W): minus the log-likelihood at the packed vector
// PARAM(0..NFREE-1) (never changed). Sets INFUNK; after an overflow without
// handling returns 0.0 (the conjugate gradients' protocol). Otherwise writes
// every pair's probability into W.PREDPROB. Dichotomous data: a cell 1 is a
// tie, 0 and 2 no tie, anything else missing; counts: each cell not equal to
// trunc(PMISS) adds (count / GRANDTOT) log pr. Excluded diagonal cells add
// nothing.
double SPACEFUNK(const double* PARAM, SpaceWork& W);

// SDFUNC(PARAM, GRAD, W): GRAD(0..NFREE-1) (out) the derivative of SPACEFUNK
// at PARAM. The geometry is always completed (an overflow without handling
// sets OVERFLOW and the minimisers treat the step as failed). A bounded
// probability contributes nothing. Does not touch PREDPROB nor INFUNK.
void SDFUNC(const double* PARAM, double* GRAD, SpaceWork& W);

}  // namespace kebo
