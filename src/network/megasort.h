// The reduced form of a matrix of observation rows: rows sorted by their
// leading columns, rows that agree in all of them merged into one row whose
// frequency weight is the sum of theirs.
#pragma once

namespace kebo {

// MEGASORT(X, LDX, NROW, NCOL, ADDWT, NOUT, DEBUG): X (in/out) holds rows
// 1..NROW (leading dimension LDX, from 1). With ADDWT, column NCOL+1 becomes a
// weight of 1.0 for every row and columns 1..NCOL are compared; otherwise
// column NCOL is the weight, columns 1..NCOL-1 are compared and NCOL comes
// back one smaller. A selection sort with merging: for each position I, the
// rows after it are compared with the smallest so far, column by column, the
// first unequal column deciding; a row equal in all compared columns is added
// into that row's weight and taken out (the rows below move up). A value that
// is not a number counts as equal to whatever it meets. NOUT (out): the rows
// left, in ascending order, no two equal. DEBUG writes "Before second
// aggregation Reduced Matrix Form:" and "Reduced Matrix Form:", each with the
// rows and the weight column (MATDUMP), to the log.
void MEGASORT(double* X, int LDX, int NROW, int& NCOL, bool ADDWT, int& NOUT, bool DEBUG);

}  // namespace kebo
