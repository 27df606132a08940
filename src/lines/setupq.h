// SETUPQ: the Q* pass (lines/qstar.h) with its listing and pauses.
//
// Listing, each line to the screen and then the log, outside a Monte Carlo
// run or when verbose (the equivalent pairs only when verbose):
//   " Lines " i " and " k " are near-equivalent; Q=" Q* (F10.2)
//   " Lines " i " and " k " are equivalent."
//   " Row " a " included in row " b "; Q is " Q* (F10.2)
// After every 22 listed lines, unless RULEGIVN or PTMONTE is set, the
// listing pause; at the end, unless RULEGIVN is set, the closing pause.
#pragma once

#include "lines/lines_state.h"
#include "matrix/view.h"

namespace kebo {

// SETUPQ: Q* of the related active pairs of lines 1..N into S.QMAT, the marks
// COLME and BEST2COL (with COLLMIN set and COLLEND not), and the least Q* in
// QMIN; lists and pauses as above. Reads PARTOPTS.
void SETUPQ(LinesState& S, VectorView<const int> RAWSCR, MatrixView<const int> MATRIX, VectorView<int> GROUP, int N,
            double& QMIN);

}  // namespace kebo
