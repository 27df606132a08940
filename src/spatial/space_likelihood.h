// The likelihood of the spatial influence model and its gradient. The tie
// probability of pair (i, j) is
//   pr(i,j) = A(i) L(a(i) - a(j)) / (1 + (1 + S(i,j))^(1/p^2)),
// times DELTA(i) on the diagonal, kept within [1e-9, 1 - 1e-9], where L is the
// logistic function (1 in the horizontal-only model), S(i,j) the sum over the
// dimensions of |b(i,d) - b(j,d)|^p and A(i) the expansiveness: alpha(i) for
// dichotomous data, 1/ROWTOT(i) for counts (a value not above 0 takes the
// floor); each piece is formed by the one expression of spatial/space_pairs.h.
// The model's switches, the network and its totals are those of PECKCOM
// (status/stores.h) as the spatial driver set them.
//
// Nothing here prints. The work arrays of an evaluation live in SpaceWork,
// which the caller owns.
#pragma once

#include <array>
#include <vector>

#include "spatial/space_pairs.h"
#include "spatial/space_params.h"
#include "status/stores.h"

namespace kebo {

// The horizontal distance terms of every pair as the shortcuts keep them
// (spatial/space_shortcuts.h): each array (N, N), leading dimension N, holds
// a pair's terms at (i, j) with i <= j alone (the terms are the same for
// both orders); the per-dimension arrays have N * N entries for each
// dimension in turn. With these shortcuts the work's BDIF, too, is kept at
// i <= j alone. With S(i,j) and the sum
// T(i,j) = sum over the dimensions of |b(i,d) - b(j,d)|^p log |b(i,d) - b(j,d)|
// (differences 0 left out).
struct SpaceDistances {
  bool valid = false;                // the terms below belong to the positions and p of the key
  int N = 0, NDIM = 0;               // the key: the counts,
  double P = 0.0;                    // p,
  std::vector<double> KEYB;          // and b(i, d), i = 1..N for d = 1, then d = 2, ...
  std::vector<double> POWP;          // |b(i,d) - b(j,d)|^p, per dimension
  std::vector<double> SUM;           // S(i,j)
  std::vector<double> ROOT;          // BDIF(i,j)^(1/p)
  bool gradient = false;             // whether the gradient's terms below are filled for every pair
  std::vector<unsigned char> GRADIENT_OK;  // (i <= j) whether the pair's gradient terms below are filled
  std::vector<unsigned char> MOVED;  // (N) whose horizontal positions differ from the key's (a scratch list)
  std::vector<double> WEIGHT;        // (1 + S)^(1/p^2)
  std::vector<double> SCALE;         // p (1 + S)
  std::vector<double> DP;            // T / (p^2 (1 + S)) - 2 log(1 + S) / p^3
  std::vector<double> POWD;          // |b(i,d) - b(j,d)|^(p-1) where the difference is not 0, per dimension
};

// The vertical terms and the logarithms of the likelihood terms of every
// ordered pair as the shortcuts keep them, each with the argument it came
// from: a term is taken again where its argument is the same bit for bit.
// Every entry is written with its argument at once, so an entry always
// holds a value its argument gives.
struct SpacePairTerms {
  int N = 0;                        // the extent the arrays below were made for
  std::vector<double> AKEY;         // (N) the vertical positions of the last pass that formed every BTP(i,j)
  bool AKEY_OK = false;             // the work's BTP holds the terms of AKEY
  std::vector<unsigned char> DSET;  // (N, N) whether KEYD and BTP hold a pair's entry
  std::vector<double> KEYD;         // the difference a(i) - a(j)
  std::vector<double> BTP;          // and its vertical term
  std::vector<unsigned char> KIND;  // (N, N) which logarithm LOG holds: 1 log pr, 0 log(1 - pr), 255 none
  std::vector<double> KEYPR;        // the probability pr
  std::vector<double> LOG;          // and the logarithm
};

struct SpaceWork {
  SpaceParams prm;                                 // the unpacked vector of the last evaluation
  std::vector<double> BTP, BDIF;                   // (N, N), leading dimension N
  SpaceDistances DIST;                             // the shortcuts' pair terms
  SpacePairTerms TERMS;                            // the shortcuts' kept vertical and log terms
  SpaceParams LAST;                                // the parameters of the evaluation before (their first N entries)
  bool LAST_SET = false;                           // LAST holds them,
  int LAST_N = 0;                                  // for this many persons
  bool SPREAD = false;                             // this evaluation's pair passes run on the pool
  std::vector<double> TERM;                        // (N, N) the likelihood terms of a pass on the pool
  std::vector<double> ROWALPHA;                    // (N) and the expansiveness in effect for each row
  std::array<double, NETDIM * NETDIM> PREDPROB{};  // tie probability of each pair at the last complete evaluation
  double& predprob(int i, int j) { return PREDPROB[PeckCom::cell(i, j)]; }
  double predprob(int i, int j) const { return PREDPROB[PeckCom::cell(i, j)]; }
};

// The likelihood's two switches: a vertical difference passed the guard
// (OVERFLOW) and an evaluation is in progress (INFUNK). They are PECKCOM's,
// except on a thread that holds switches of its own (SpaceOwnFlags): the
// tasks of a fit that run side by side each keep their own, so that one
// task's overflow is not another's.
struct SpaceFlags {
  bool OVERFLOW = false;
  bool INFUNK = false;
};
bool& space_overflow();
bool& space_infunk();
// While it lives, the calling thread's switches are FLAGS.
class SpaceOwnFlags {
 public:
  explicit SpaceOwnFlags(SpaceFlags& FLAGS);
  ~SpaceOwnFlags();
  SpaceOwnFlags(const SpaceOwnFlags&) = delete;
  SpaceOwnFlags& operator=(const SpaceOwnFlags&) = delete;

 private:
  SpaceFlags* before_;
};

// SPACECHUNK(PRM, W, COMPLETE): the vertical terms BTP(i,j) and the distance
// terms BDIF(i,j) = (1 + S(i,j))^(1/p) of W for the N = PECKCOM.NPERS persons.
// A vertical difference beyond OVERFLOW_GUARD (70) sets OVERFLOW;
// while an evaluation is in progress (INFUNK) with HANDLOVF the position of
// larger magnitude is moved so that the pair's difference is exactly 70 (later
// pairs see the moved value); with INFUNK and no handling the pass stops at
// once unless COMPLETE is set. Returns false when it stopped early. With the
// shortcuts on (spatial/space_shortcuts.h) the distance terms of every pair
// are formed, or taken from W.DIST, before the vertical pass.
bool SPACECHUNK(SpaceParams& PRM, SpaceWork& W, bool COMPLETE);

// SPACEFUNK(PARAM, W): minus the log-likelihood at the packed vector
// PARAM(0..NFREE-1) (never changed). Sets INFUNK; after an overflow without
// handling returns 0.0 (the conjugate gradients' protocol). Otherwise writes
// every pair's probability into W.PREDPROB. Dichotomous data: a cell 1 is a
// tie, 0 and 2 no tie, anything else missing; counts: each cell not equal to
// trunc(PMISS) adds (count / GRANDTOT) log pr. Excluded diagonal cells add
// nothing.
double SPACEFUNK(const double* PARAM, SpaceWork& W);

// space_value(W): the same at the person arrays W.prm as they stand (person
// 1 anywhere; the likelihood depends on the positions only through their
// differences), with the same side effects. SPACEFUNK is the vector
// unpacked into W.prm, then this.
double space_value(SpaceWork& W);

// SDFUNC(PARAM, GRAD, W): GRAD(0..NFREE-1) (out) the derivative of SPACEFUNK
// at PARAM. The geometry is always completed (an overflow without handling
// sets OVERFLOW and the minimisers treat the step as failed). A bounded
// probability contributes nothing. Does not touch PREDPROB nor INFUNK.
// With FLAT_PAST_BOUND, neither does a probability at or above
// 1 - SPACE_PROB_BOUND below 1: a tie's term there lies within 1e-9 of the
// bound's and a non-tie's falls to the bound's where the probability
// reaches 1, so a step of any length sees the term as flat as past 1. That
// is the derivative of the likelihood with every probability kept within
// [1e-9, 1 - 1e-9]; at an end where probabilities sit at 1 it points where
// such steps fall, where the plain form's slope of the last 1e-9 does not.
void SDFUNC(const double* PARAM, double* GRAD, SpaceWork& W, bool FLAT_PAST_BOUND = false);

}  // namespace kebo
