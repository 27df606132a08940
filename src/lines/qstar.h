// The aggregation cost Q*: the Q distance DOQ between two lines, the Q* pass
// over the related pairs of lines and the pricing of every pair in the forced
// aggregation. These routines print nothing; SETUPQ (lines/setupq.h) lists
// and pauses from what the Q* pass reports.
#pragma once

#include <vector>

#include "lines/lines_state.h"
#include "matrix/view.h"

namespace kebo {

// DOQ(RAWSCR, N, LINEA, LINEB, QDIST, GROUP, MATRIX): the Q distance of two
// lines: the mean of |RAWSCR(p) - RAWSCR(q)| over the persons p of line LINEA
// (GROUP(p) = LINEA) and q of line LINEB, counted once for each nonzero cell
// MATRIX(p,q) and once for each nonzero MATRIX(q,p) (a pair observed both
// ways counts twice); 0 when there is no such cell. Persons are 1..N.
void DOQ(VectorView<const int> RAWSCR, int N, int LINEA, int LINEB, double& QDIST, VectorView<int> GROUP,
         MatrixView<const int> MATRIX);

// The Q distances of every pair of lines at once, for a partition that does
// not change while they are read: the same sums and counts as DOQ, gathered
// in one sweep over the cells of MATRIX.
class QDistances {
 public:
  QDistances(VectorView<const int> RAWSCR, int N, VectorView<int> GROUP, MatrixView<const int> MATRIX);
  double operator()(int a, int b) const;

 private:
  int n_;
  std::vector<long long> sum_;
  std::vector<long long> count_;
};

// A line of the Q* listing: a near-equivalent pair (a, b), an equivalent pair
// (a, b), or line a included in line b; q its Q*.
struct QListed {
  enum class Kind { NearEquivalent, Equivalent, Included };
  Kind kind;
  int a;
  int b;
  double q;
};

// The Q* pass (the computing part of SETUPQ) over lines 1..N of S. For every
// active pair i < k by its relation code: near-equivalent, Q* = DOQ(i,k);
// equivalent, Q* = 0; i included in k (or k in i), Q* = the sum of the Q
// distances of the included line and every line l (active or not) that the
// including line is tied to and the included one is not. QMAT gets Q* in
// both cells, QMIN the least (999999.0 when no pair is related). When
// `collapse` (COLLMIN set, COLLEND not), COLME marks the active lines of fewer
// than MINSIZE persons and BEST2COL(i) of each marked line is the last line
// other than itself that is related to it by inclusion either way (0 when
// none); otherwise COLME is cleared. Returns the pairs in listing order.
std::vector<QListed> qstar_pass(LinesState& S, VectorView<const int> RAWSCR, MatrixView<const int> MATRIX,
                                VectorView<int> GROUP, int N, bool collapse, int MINSIZE, double& QMIN);

// A pair of lines priced by the forced aggregation.
struct PricedPair {
  int i;
  int k;
  double q;
};

// The forced aggregation's pricing: for every pair i < k of candidate lines
// (active, and no union unless IGNUNION), Q*(i,k) = the sum over the lines l
// tied to i and not to k of DOQ(k,l), plus over the lines tied to k and not
// to i of DOQ(i,l). QMAT gets it in both cells; QMIN (out) the least, the
// first pair of least cost setting it (999999.0 without a pair). Then, when
// `collapse` (COLLMIN set), each line marked in COLME gets as BEST2COL the candidate line other than itself
// of least Q* with it, the first on ties (0 when there is none). Returns the
// pairs in order of i, then k.
std::vector<PricedPair> forced_prices(LinesState& S, VectorView<const int> RAWSCR, MatrixView<const int> MATRIX,
                                      VectorView<int> GROUP, int N, bool IGNUNION, bool collapse, double& QMIN);

// QMIN before any pair is priced.
constexpr double QMIN_START = 999999.0;

}  // namespace kebo
