// The spring embedder's arithmetic: every tie is a spring of one natural
// length; pass after pass the nodes under the largest net spring force move
// along it. Nothing here prints or draws: the pictures between passes come
// through a callback, the debug trace through an observer.
#pragma once

#include <functional>
#include <vector>

#include "options.h"

namespace kebo {

// Receives the debug trace of a layout, one call per trace line.
class SpringTrace {
 public:
  virtual ~SpringTrace() = default;
  // At the start of every pass: the positions (POS, N x 2).
  virtual void positions(const double* POS, int N) = 0;
  // For the spring I-J: a node's net force after the spring's old part was
  // taken away ("Reverting vector"), first for I, then for J.
  virtual void reverting(int node, double vx, double vy) = 0;
  virtual void distances(double DX, double DY) = 0;
  virtual void spring_end(double ENDX, double ENDY) = 0;
  virtual void stretch(double STRX, double STRY) = 0;
  // After the spring was added back: for I (x, y), then J (x, y), the
  // spring's component on that node and the node's net force along the axis.
  virtual void component(int node, char axis, double part, double net) = 0;
};

// The work state of one layout, sized by N; the caller owns it.
struct SpringWork {
  int N = 0;
  std::vector<int> MAT;          // N x N: 1 where a spring joins i and j
  std::vector<double> VEC;       // N x 2: net force on each node (x, y)
  std::vector<double> XVECCOMP;  // N x N: force of the spring I-J on I, along x
  std::vector<double> YVECCOMP;  // N x N: along y
  std::vector<double> TENSION;   // 2 x N: node number and its tension, by rank
  std::vector<int> LOOKUP;       // N: the TENSION column of each node
  double SPRLEN = 0.0;           // natural length of every spring
  double STEP = 0.0;             // move per unit of force
  int PASS = 0;                  // pass counter of the spring exponent
  int ITER = 0;                  // passes completed
  int COLL = 0;                  // clip events since the step was last halved
  double MAXMOVE = 0.0;          // largest move of the pass
  void resize(int n);
};

// The natural spring length for N nodes: 100 / (LENA + LENB * N^LENC), and 3
// where that is below 3, not finite, or the rule is 0 or below.
double spring_length(const LayoutOpts& rules, int N);

// The tension of node i (from 1): sqrt(|VEC(i,1)| + |VEC(i,2)|), which only
// ranks the nodes.
double spring_tension(const SpringWork& work, int i);

// UPDATEVEC(POS, I, J, VEC, SPRLEN, XVECCOMP, YVECCOMP, FIRST, N, SPRPOW,
// PASS, POWINC, COMPRESS, TRACE): recomputes the spring between nodes I and
// J (I != J) and brings VEC of both up to date. POS and VEC are N x 2,
// XVECCOMP and YVECCOMP N x N, all from 1. Unless FIRST, the spring's old
// part is first taken off both nodes. The spring pulls along the line from I
// to J, measured in the first quadrant (a right angle when DX = 0 and DY is
// not, 0 when the nodes coincide), by its stretch beyond the point at SPRLEN
// from I towards J, each axis's stretch weighted by cos or sin of the angle
// and raised to SPRPOW * (1 + PASS * POWINC), or to COMPRESS when J lies
// short of that point along both axes. The J-I part is the negative.
void UPDATEVEC(const double* POS, int I, int J, double* VEC, double SPRLEN, double* XVECCOMP, double* YVECCOMP,
               bool FIRST, int N, double SPRPOW, int PASS, double POWINC, double COMPRESS, SpringTrace* TRACE);

// The layout. X: the N x N tie matrix (a spring joins distinct i and j when
// X(i,j) > 0; X symmetric). POS: N x 2, in/out: start positions, or, with
// CIRCLE, node i starts at (50 + 50 sin a, 50 + 50 cos a), a = 6.28 i / N with
// 6.28 in single precision. The NMOVE (held to 0..N) nodes of highest tension
// at the start of a pass move by STEP times their force; STEP starts at
// (TENSA + TENSB N^TENSC) / 400 and halves for a move beyond 100 (and again
// for each later move of that pass) and when more than MAXCOLL coordinates
// were clipped to [-100, 200] since it last halved. The layout ends when the
// largest move of a pass is below MINMOVE, or after pass MAXITER + 1.
// `between_passes`, when given, is called after every pass that does not end
// the layout. N below 1 does nothing.
void spring_layout(const double* X, int N, double* POS, bool CIRCLE, double MINMOVE, int NMOVE, int MAXITER,
                   const LayoutOpts& rules, SpringWork& work,
                   const std::function<void(const SpringWork&, const double* POS)>& between_passes, SpringTrace* trace);

}  // namespace kebo
