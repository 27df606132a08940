// BLOCKIT: the lines-of-power driver with its forced aggregation.
//
// It partitions the persons of one network into lines of power. A first call
// starts from one line per person; lines are then merged by their logical
// relations (equivalent lines always; near-equivalent and included lines by
// the options' rule or by asking), and, when the relations are used up, by
// the forced aggregation, which prices every pair of lines by Q* and joins
// the ties of merged lines. It stops by the options' stopping tests, when
// nothing more is merged or when the user declines to go on, and then writes
// the comparability of persons. With the hand-back after each reduction it
// returns as soon as the number of lines has fallen, and a continuing call
// (FIRSTCALL false) goes on from where it left off: the lines persist in
// LINESTATE between calls. Reads and writes PARTOPTS (MINSIZE, MAXLINES from
// the ratios; NEARMODE; PTVERBOS around one quiet rebuild).
//
// Stopping tests: S1, STOPATN set and the lines of power at or below
// NSTOPLIN; S2, STOPATN set, fewer lines of power than at entry (99 on a
// first call), at most MAXLINES of them, and NOFITRED not set.
#pragma once

#include "matrix/view.h"

namespace kebo {

// The line count at entry of a first call.
constexpr int FIRST_CALL_LINE_COUNT = 99;

// BLOCKIT(RAWSCR, FIRSTCALL, NLPOW, MATRIX, NPERS, GROUP, CMAT, LASTGP):
//   RAWSCR (in, 1..NPERS): each person's score, read for score differences;
//   FIRSTCALL (in): start a new partition of MATRIX, or go on from the last;
//   NLPOW (in/out): the lines of power; on a continuing call the count the
//     previous call returned; on return the count of the last rebuild;
//   MATRIX (in, NPERS x NPERS, ego in the row): status codes, 1 and 3 tie two
//     persons, every nonzero cell counts in the Q distance;
//   NPERS (in): the persons, at most LINES_MAX;
//   GROUP (out, 1..NPERS): each person's line;
//   CMAT (out, NPERS x NPERS): 1 when two persons are the same or in tied lines;
//   LASTGP (out): the code of each active line (a prime for each line of
//     power in order, 1 for a union line).
void BLOCKIT(VectorView<const int> RAWSCR, bool FIRSTCALL, int& NLPOW, MatrixView<const int> MATRIX, int NPERS,
             VectorView<int> GROUP, MatrixView<int> CMAT, VectorView<int> LASTGP);

}  // namespace kebo
