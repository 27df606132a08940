// Two placements that no command calls: the Kamada-Kawai layout and the
// spreading of nodes by simplex minimisation of a spring energy. Both turn a
// matrix of tie weights into a configuration of N nodes: N x 2, x in column
// 1, y in column 2 (leading dimension N). Nothing here prints; the
// Kamada-Kawai routines with their messages are in network/kamada.h.
#pragma once

#include <vector>

namespace kebo {

// Kamada-Kawai: the gradient length below which the layout stops, and the
// most Newton moves it makes.
constexpr double KK_SMALLEST_GRADIENT = 1.0;
constexpr int KK_MOST_MOVES = 10;

// How a Kamada-Kawai layout ended.
enum class KamadaEnd {
  Settled,          // every gradient length below KK_SMALLEST_GRADIENT
  MostMoves,        // KK_MOST_MOVES moves made
  Coinciding,       // a node sits on another: no derivative (NODE)
  ZeroDeterminant,  // the Newton step of NODE has no solution
};

// The work and the outcome of one Kamada-Kawai layout, N x N matrices from 1
// (leading dimension N).
struct KamadaReport {
  std::vector<int> D;     // graph distances; N + 2 between nodes that do not reach each other
  std::vector<double> L;  // ideal lengths: UNIT x D
  std::vector<double> K;  // spring strengths: 1 / D^2 (0 where D is 0)
  int DIAMETER = 0;
  double UNIT = 0.0;  // 100 div DIAMETER (integer quotient), or 100 / DIAMETER above 100
  int MOVES = 0;      // Newton moves made
  KamadaEnd END = KamadaEnd::Settled;
  int NODE = 0;  // the node of a Coinciding or ZeroDeterminant end
};

// The partial derivatives of the Kamada-Kawai energy for node M (POS N x 2,
// K and L N x N, all from 1). dedxym: first partials, SEL 1 = x, 2 = y;
// dedxym2: second partials, SEL 1 = xx, 2 = yy, 3 = xy. Each sums over the
// nodes i other than M and returns false, with RESULT the sum so far, when
// node i sits exactly on node M.
bool dedxym(int M, const double* POS, int SEL, const double* K, int N, const double* L, double& RESULT);
bool dedxym2(int M, const double* POS, int SEL, const double* K, int N, const double* L, double& RESULT);

// The Kamada-Kawai layout (Kamada and Kawai, Information Processing Letters
// 31, 1989). X (N x N, in/out) becomes 0/1: diagonal 0, every other nonzero
// cell 1. The graph distances come from ties in either direction (powers of
// the symmetric 0/1 matrix). POS (N x 2, in/out): with CIRCSTART node i
// starts at (50 + 50 sin a, 50 + 50 cos a), a = 6.28 i / N (6.28 in single
// precision); otherwise POS is the start. Then, at most KK_MOST_MOVES times,
// the first node with the longest energy gradient moves by a Newton step,
// until every gradient is shorter than KK_SMALLEST_GRADIENT. A coinciding
// pair or a zero determinant ends the layout with the positions reached.
void kamada_layout(double* X, int N, double* POS, bool CIRCSTART, KamadaReport& report);

// The store of tie weights that SPREAD fills and FUNK2 reads: MAT(i, j), i
// and j from 1 to LD. Allocated when SPREAD first needs it; reset() empties it
// (an empty store reads as 0).
struct SpreadMat {
  static constexpr int LD = 999;
  std::vector<double> MAT;
  double at(int i, int j) const;
  void reset() {
    MAT.clear();
    MAT.shrink_to_fit();
  }
};
extern SpreadMat SPREADMAT;

// FUNK2(PARAM, FUNKARG2, N): the spreading energy of PARAM (2N values: x of
// nodes 1..N, then y): over the pairs i < j at distance d, SPREADMAT.MAT(i,j)
// x d, plus (R - d)^2 when d < R, R = 5 sqrt(100 / N). FUNKARG2 is not read.
double FUNK2(const double* PARAM, int FUNKARG2, int N);

// The tolerance SPREAD hands the simplex (0.001 in single precision).
constexpr double SPREAD_TOLERANCE = static_cast<double>(0.001F);
// The most evaluations of the simplex in SPREAD.
constexpr int SPREAD_MOST_EVALUATIONS = 10000;

// SPREAD(X2, N, CFL, IERR): places N nodes (N >= 1) by minimising FUNK2 with
// the downhill simplex from the circle (node i at 50 + 50 sin a, 50 + 50 cos
// a, a = 6.28 i / N). X2 (N x N, in): tie weights, copied into SPREADMAT.
// CFL (N x 2, out): the best vertex of the simplex. The simplex runs with its
// positivity clamp off, the tolerance SPREAD_TOLERANCE (the saved DS_TOL is
// not changed) and at most SPREAD_MOST_EVALUATIONS evaluations; IERR (out)
// is what the simplex reports, and is set without a layout when N exceeds
// SpreadMat::LD.
void SPREAD(const double* X2, int N, double* CFL, bool& IERR);

}  // namespace kebo
