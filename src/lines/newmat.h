// NEWMAT: the rebuild of the partition (lines/rebuild.h) with its listing.
//
// Outside a Monte Carlo run or when verbose the rebuild lists:
//   " Current Partitioning:", then " Person " p " is in line of power " g "."
//   for each person (the listing pause after every 23rd, the closing pause at
//   the end); " Current Image Matrix:", a header of the active lines' numbers
//   and the row of YMAT of each active line. Below 21 active lines the header
//   is six blanks and each number in two columns and a blank, a row a blank,
//   the line in two columns, three blanks and each cell in two columns and a
//   blank; from 21 on the numbers and cells are in two columns without blanks,
//   36 numbers and 20 cells a printed line, further lines holding only them.
//   The listing pause follows the 22nd row and every 23rd further one.
// Then, unless RULEGIVN: the closing pause; when listed, " There were " n
// " lines of power found so far."; unless RULEGIVN, the closing pause again.
// The union members are printed first when PTVERBOS is set. No pause comes
// while RULEGIVN is set.
#pragma once

#include "lines/lines_state.h"
#include "matrix/view.h"

namespace kebo {

// NEWMAT(GROUP, S, N, AGGMADE, NLPOW, LASTGP, RELFOUND): rebuild_lines with
// the options of PARTOPTS (NEARMODE, PTVERBOS for the union print, UNILEVEL,
// RESTUNI), the listing above, and AGGMADE (out) cleared.
void NEWMAT(VectorView<int> GROUP, LinesState& S, int N, bool& AGGMADE, int& NLPOW, VectorView<int> LASTGP,
            bool& RELFOUND);

}  // namespace kebo
