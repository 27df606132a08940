// The lines-of-power state: the persons' lines, the image matrix between
// lines, the relation codes, the Q* costs, the union and collapse marks and
// the prime table. One process-wide store, LINESTATE, kept between calls of
// the driver BLOCKIT, so that a continuing call takes up the same lines.
//
// Lines are numbered 1 to N like the persons: line i starts as person i's
// own line and keeps its number when it absorbs others. A line is active
// while RMAT(i,i) is nonzero. Matrices are column-major with leading
// dimension LINES_MAX and indexed from 1.
//
//   YMAT(a,b)   1 when lines a and b are tied, else 0; symmetric, 1 on the diagonal
//   RMAT(a,b)   diagonal: 1 active, 0 merged away; off it the relation codes
//               0 none, 1 a near-included in b, 2 a included in b,
//               3 equivalent (both cells), 4 near-equivalent (both cells)
//   QMAT(a,b)   Q* cost of merging a related pair (symmetric)
//   GPSIZE(i)   persons in line i (0 for an inactive line)
//   NUMINC(i)   active lines that line i includes (one-way inclusions)
//   UNCHECK(i)  line i is a union of lines it includes (not a line of power)
//   COLME(i)    line i is undersized and marked for collapse into BEST2COL(i)
//   PRIMES(j)   the j-th prime
//
// Invariants after the first call and after every merge: every person's line
// is active; the sizes of the active lines add up to N, each the count of its
// persons; YMAT is symmetric, 0 or 1, with 1 on the diagonal.
#pragma once

#include <array>

#include "kebo_limits.h"
#include "matrix/view.h"

namespace kebo {

// Persons and lines of one partitioned network.
constexpr int LINES_MAX = MAXNETPERS;

struct LinesState {
  std::array<int, LINES_MAX * LINES_MAX> ymat{};
  std::array<int, LINES_MAX * LINES_MAX> rmat{};
  std::array<double, LINES_MAX * LINES_MAX> qmat{};
  std::array<int, LINES_MAX> gpsize{};
  std::array<int, LINES_MAX> numinc{};
  std::array<bool, LINES_MAX> uncheck{};
  std::array<bool, LINES_MAX> colme{};
  std::array<int, LINES_MAX> best2col{};
  std::array<int, LINES_MAX> primes{};

  MatrixView<int> YMAT() { return MatrixView<int>(ymat.data(), LINES_MAX, LINES_MAX, LINES_MAX); }
  MatrixView<int> RMAT() { return MatrixView<int>(rmat.data(), LINES_MAX, LINES_MAX, LINES_MAX); }
  MatrixView<double> QMAT() { return MatrixView<double>(qmat.data(), LINES_MAX, LINES_MAX, LINES_MAX); }
  VectorView<int> GPSIZE() { return VectorView<int>(gpsize.data(), LINES_MAX); }
  VectorView<int> NUMINC() { return VectorView<int>(numinc.data(), LINES_MAX); }
  VectorView<bool> UNCHECK() { return VectorView<bool>(uncheck.data(), LINES_MAX); }
  VectorView<bool> COLME() { return VectorView<bool>(colme.data(), LINES_MAX); }
  VectorView<int> BEST2COL() { return VectorView<int>(best2col.data(), LINES_MAX); }
  VectorView<int> PRIMES() { return VectorView<int>(primes.data(), LINES_MAX); }
  bool active(int i) const { return rmat[static_cast<std::size_t>((i - 1) * (LINES_MAX + 1))] != 0; }

  void reset() { *this = LinesState{}; }
};
extern LinesState LINESTATE;

// The first call's setup for the N persons of MATRIX (ego in the row): every
// person a line of its own (GROUP(p) = p, size 1, active), the union marks and
// every relation code between lines 1..N cleared, and YMAT(i,k) = YMAT(k,i) =
// 1 exactly when MATRIX(i,k) or MATRIX(k,i) is 1 or 3 (one person above the
// other), with 1 on the diagonal. Cells beyond N are left as they are.
void start_lines(LinesState& S, MatrixView<const int> MATRIX, int N, VectorView<int> GROUP);

// Merge of line b into line a as the relations phase makes it: b becomes
// inactive, its persons (of 1..N) and its size move to a; YMAT is unchanged.
void merge_lines(LinesState& S, int b, int a, int N, VectorView<int> GROUP);

// Merge of line k into line i as the forced aggregation makes it: as
// merge_lines, and line k's row and column of YMAT are ORed into line i's.
void join_lines(LinesState& S, int k, int i, int N, VectorView<int> GROUP);

// The comparability of persons: CMAT(p,q) = 1 when p = q or the lines of p and
// q are tied (YMAT(GROUP(q),GROUP(p)) = 1), else 0, for p, q = 1..N.
void comparability(LinesState& S, int N, VectorView<int> GROUP, MatrixView<int> CMAT);

}  // namespace kebo
