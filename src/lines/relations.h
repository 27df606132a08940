// Relations between lines and unions, computed from the image matrix YMAT:
// the relation pass SETUPR, the union search and the union pass. These
// routines print nothing; the union print lines are written by DOUNION and
// ALLUNION (lines/unions.h) from what they report.
//
// Arrays are those of lines/lines_state.h: YMAT and RMAT column-major, all
// indexed from 1 over lines 1..N (N <= LINES_MAX).
#pragma once

#include <vector>

#include "matrix/view.h"

namespace kebo {

// SETUPR(YMAT, RMAT, RELFOUND, NUMINC, N, NEARMODE): the relation pass. For
// every pair j < k of active lines (RMAT diagonal nonzero) it rewrites both
// RMAT cells: j is included in k when no compared column l has YMAT(j,l) = 1
// and YMAT(k,l) other than 1; the compared columns are the active lines, less
// j and k in near mode. Codes: one-way inclusion 2 (near mode 1) in the cell
// (included, including); both ways 3 (near mode 4) in both cells. NUMINC(k)
// (out, 1..N) counts the one-way inclusions of active lines in k; RELFOUND
// (out) is true when some pair has a relation. Pairs with an inactive line
// keep their codes.
void SETUPR(MatrixView<const int> YMAT, MatrixView<int> RMAT, bool& RELFOUND, VectorView<int> NUMINC, int N,
            bool NEARMODE);

// The largest combination size of a union search: UNILIMIT, or UNILEVEL when
// RESTUNI is set and UNILEVEL is smaller.
int union_size_limit(int UNILIMIT, bool RESTUNI, int UNILEVEL);

// What a union search found.
struct UnionFound {
  bool ISUNION = false;
  // With the members listed: the distinct members of the combinations that
  // reproduce the line, in the order the search meets them.
  std::vector<int> members;
};

// The union search for line t = TESTLINE: whether some combination of 2 to L
// candidates (active lines x other than t with RMAT(x,t) 1 or 2) reproduces
// t's ties: YMAT(t,r) = 1 exactly when a member m has YMAT(m,r) = 1, for every
// active line r. Combinations are met size by size from 2, each size in
// lexicographic order of the candidates. With LIST set every reproducing
// combination's new members are collected (in position order); otherwise the
// search answers at the first. A candidate tied to a line that t is not tied
// to cannot be a member, and the members' ties are then within t's, so the
// search reasons on covers of t's ties instead of trying every combination:
// the answer and the members are those of trying them all, in far less time.
UnionFound union_search(int TESTLINE, MatrixView<const int> RMAT, MatrixView<const int> YMAT, int N, bool LIST, int L);

// One union search of the union pass whose members are to be printed.
struct UnionListing {
  int line = 0;
  std::vector<int> members;
};

// The union pass (the computing part of ALLUNION): clears UNCHECK(1..N); for
// every active line i and every line k > i (active or not) with a relation
// other than 3 between them, runs the union search of i (when NUMINC(i) > 1
// and not yet run) and then, when i is no union, that of k (the same
// condition), each with the size limit least of NUMINC, UNILEVEL and NLPOW
// and then union_size_limit; a union sets UNCHECK, and a pair with a union
// line loses its relation (both cells 0). With LIST the searches that found
// members are returned in order, for printing.
std::vector<UnionListing> union_pass(MatrixView<const int> YMAT, MatrixView<int> RMAT, VectorView<int> NUMINC,
                                     bool LIST, int NLPOW, int UNILEVEL, bool RESTUNI, int N, VectorView<bool> UNCHECK);

}  // namespace kebo
