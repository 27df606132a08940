// Data reduction: the rows of one group, dropping constant columns, merging
// identical rows with frequency weights, and rescaling a vector.
#pragma once

namespace kebo {

// Copies the columns of X (LDX x NCOL, NROW rows in use) that vary, and with
// KEEPONE one constant column, into XKEEP (leading dimension LDX) in their
// original order; NKEEP (out) is their number and COLGONE(j) (out, NCOL
// entries) is true for each dropped column. A column is constant when its
// smallest value is not below its largest (a column with no rows is
// constant); the columns are examined from NCOL down to 1, so with KEEPONE the
// highest-numbered constant column is the one kept. XKEEP may be X: the kept
// columns pass through a work copy. When that copy cannot be had, ALLERR
// reports it with the tag "reduce data" and the outputs are untouched.
void SMUSHMAT(const double* X, int LDX, int NROW, int NCOL, double* XKEEP, int& NKEEP, bool* COLGONE, bool KEEPONE);

// Copies, in order, every row i <= N of X (LDX x NCOL) whose LIST(i) equals
// VALUE into the next row of Y (LDY x NCOL); NOUT (out) is the number found.
// IERR is cleared first; when more than LDY rows are found, " OVERFLOW in
// SLICEMAT--more valids than expected." goes to the screen and the log, IERR
// is set, NOUT is LDY+1 and Y holds the first LDY rows.
void SLICEMAT(const double* X, double* Y, int LDX, int LDY, int N, int NCOL, const int* LIST, int VALUE, int& NOUT,
              bool& IERR);

// Merges identical rows of X (leading dimension LDX, NROW rows) in place. With
// ADDWT, columns 1..NCOL are compared and a weight column NCOL+1 of 1.0 is
// added; without it, columns 1..NCOL-1 are compared, column NCOL holds the
// weights and NCOL is lowered by one on return (so the weights stand in column
// NCOL+1 either way). The distinct rows come out in the order of their first
// occurrence, each with the weights of all rows equal to it added onto its own
// in ascending row order; NOUT (out) is their number. Values match only when
// exactly equal (NaN matches nothing). DEBUG writes "Reduced Matrix Form:" and
// a MATDUMP of the result to the log. The row grouping is by hashing; its work
// storage failing is reported by ALLERR with the tag "reduce data" and X is
// then untouched.
void CRUNCH(double* X, int LDX, int NROW, int& NCOL, bool ADDWT, int& NOUT, bool DEBUG);

// Integer twin of CRUNCH (its DEBUG dump is an INT7MATDUMP); NCOL is only read.
void INTCRUNCH(int* X, int LDX, int NROW, int NCOL, bool ADDWT, int& NOUT, bool DEBUG);

// Maps the N values of VECTOR linearly so that the smallest becomes NEWMIN and
// the largest NEWMAX: ((v - min)*(NEWMAX - NEWMIN))/(max - min) + NEWMIN,
// evaluated in that order. When all values are equal (the old range is zero)
// every value becomes the middle of the new range, (NEWMIN + NEWMAX)/2.
void RESCALE(double* VECTOR, int N, double NEWMIN, double NEWMAX);

}  // namespace kebo
