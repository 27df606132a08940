// The parameter vector of the spatial influence model: the person arrays
// (vertical positions, horizontal positions, expansiveness, the power p and
// the diagonal parameter) packed into the one vector the minimisers see, and
// unpacked from it. Person 1 is the reference: its vertical position and its
// horizontal position on every dimension are 1.0 and not in the vector.
//
// Packed order (0-based positions): a(2..N) unless horizontal-only
// (PECKCOM.GSLPFLG); b(2..N, d) for d = 1..NDIM; alpha(1..N), or alpha(1)
// alone under PECKCOM.INDBFLG; p; DELTA(1) when the diagonal is fitted
// (PECKCOM.BFIXFLG false).
#pragma once

#include <array>

#include "status/stores.h"

namespace kebo {

// Horizontal dimensions the model holds.
inline constexpr int SPACE_MAXDIM = 5;

struct SpaceParams {
  std::array<double, NETDIM> A{};                 // vertical positions a(1..N)
  std::array<double, NETDIM * SPACE_MAXDIM> B{};  // horizontal positions b(i, d), leading dimension NETDIM
  std::array<double, NETDIM> ALPHA{};             // expansiveness of each row
  std::array<double, NETDIM> DELTA{};             // the diagonal parameter, the same for every person
  double P = 2.0;                                 // the power of the horizontal distance
  // Whether a distance sum past those taken as they are is taken as it is
  // all the same (spatial/space_pairs.h): a sum that overflows then gives a
  // probability of 0. The simplex rounds search on such values.
  bool PLAIN_SUMS = false;

  double& a(int i) { return A[static_cast<std::size_t>(i - 1)]; }
  double a(int i) const { return A[static_cast<std::size_t>(i - 1)]; }
  double& b(int i, int d) { return B[bcell(i, d)]; }
  double b(int i, int d) const { return B[bcell(i, d)]; }
  double& alpha(int i) { return ALPHA[static_cast<std::size_t>(i - 1)]; }
  double alpha(int i) const { return ALPHA[static_cast<std::size_t>(i - 1)]; }
  double& delta(int i) { return DELTA[static_cast<std::size_t>(i - 1)]; }
  double delta(int i) const { return DELTA[static_cast<std::size_t>(i - 1)]; }
  static std::size_t bcell(int i, int d) {
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(d - 1) * NETDIM;
  }
};

// Where each block of the packed vector starts (0-based) for the switches and
// counts of PECKCOM, and its length.
struct SpaceLayout {
  int N = 0, NDIM = 0;
  int a0 = -1;     // a(2) (-1: no vertical block)
  int b0 = 0;      // b(2, 1)
  int alpha0 = 0;  // alpha(1)
  bool one_alpha = false;
  int p = 0;       // p
  int delta = -1;  // DELTA (-1: the diagonal is not fitted)
  int NFREE = 0;

  int a_at(int i) const { return a0 + i - 2; }                             // i >= 2
  int b_at(int i, int d) const { return b0 + (d - 1) * (N - 1) + i - 2; }  // i >= 2
  int alpha_at(int i) const { return one_alpha ? alpha0 : alpha0 + i - 1; }
};
SpaceLayout space_layout(const PeckCom& pc);

// PARAMFOLD2(PRM, OUT): OUT(0..NFREE-1) (out) from the person arrays of PRM
// (in); entries beyond NFREE are not written. Switches and counts from PECKCOM.
void PARAMFOLD2(const SpaceParams& PRM, double* OUT);

// PARAMUNFOLD2(PRM, IN): the person arrays (out) from IN(0..NFREE-1): a(1) =
// 1.0 (full model; the horizontal-only model leaves A untouched), b(1, d) =
// 1.0, the single alpha and the single DELTA broadcast to all N (DELTA
// untouched when the diagonal is excluded).
void PARAMUNFOLD2(SpaceParams& PRM, const double* IN);

// The same, for the blocks of the layout L rather than those of PECKCOM.
void fold_params(const SpaceLayout& L, const SpaceParams& PRM, double* OUT);
void unfold_params(const SpaceLayout& L, SpaceParams& PRM, const double* IN);

}  // namespace kebo
