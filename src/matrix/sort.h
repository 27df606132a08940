// Sorting. Every sort puts its elements in ascending order of the key by one
// selection rule: for each position i = 1..N in turn, m is the first position
// from i on holding the strictly smallest key of the current arrangement, and
// the elements at i and m are exchanged. The rule is not stable: equal keys
// need not keep their input order, and the permutations of the QAP test
// depend on exactly this order. N of 0 or less changes nothing.
//
// A pair list is a 2 x N array stored column by column (leading dimension 2):
// column i is one pair and moves as a whole; row 1 holds an identifier and
// row 2 the key (REALSORT2A takes its key from row 1).
#pragma once

namespace kebo {

// LIST is copied into OUTLIST element by element, and OUTLIST is sorted;
// LIST and OUTLIST may be the same array.
void INTSORT(const int* LIST, int* OUTLIST, int N);
void REALSORT(const double* LIST, double* OUTLIST, int N);

// The integer pair list INLIST is copied into OUTLIST, which is then sorted by
// row 2; the two may be the same array.
void INTSORT2(const int* INLIST, int* OUTLIST, int N);

// The pair list LIST sorted in place by row 2 (the QAP permutation of persons).
void REALSORT2(double* LIST, int N);

// The pair list LIST sorted in place by row 1.
void REALSORT2A(double* LIST, int N);

// The pair list LIST sorted in place by row 2; LOOKUP(k) (N entries) receives
// the final position of the pair whose identifier (row 1, truncated to an
// integer) is k. The identifiers must be 1..N, each once; one outside that
// range leaves LOOKUP alone.
void REALSORT3(double* LIST, int* LOOKUP, int N);

// Integer twin of REALSORT3.
void LINTSORT(int* LIST, int* LOOKUP, int N);

// Sorts the first NROW rows of X (leading dimension LD, room for NCOL+1
// columns) by a composite key of the columns chosen in DO_COL (NCOL entries):
// each chosen column is rescaled to 0 .. 9.999999 (the single-precision
// constant), a chosen column whose values are all equal counting 0 in every
// row; the key is the sum of the rescaled values times 10^r, r = 0 for the
// first chosen column, 1 for the second, ...; the rows are ordered by REALSORT2
// on (row, key). LOOKUP(F) (out, NROW entries) is the input row that became row
// F. With GROUPCOL a column NCOL+1 numbers the runs of rows equal in the chosen
// columns (1 for the first row, one more at each change) and NCOL rises by 1.
// DEBUG traces the steps to the log. When the work storage cannot be had,
// ALLERR reports it with the tag "matrix op." and nothing changes.
void REAL_MATSORT(double* X, int LD, int NROW, int& NCOL, const bool* DO_COL, bool GROUPCOL, bool DEBUG, int* LOOKUP);

}  // namespace kebo
