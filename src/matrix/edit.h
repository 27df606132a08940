// Row and column editing: deleting, opening, duplicating and appending rows or
// columns in place, taking one out into a vector, and editing integer lists.
//
// An edited matrix X is declared LD x D2 (its capacity) with NROW rows and NCOL
// columns in use; BYROW true works on rows, false on columns. The counts are
// updated through their arguments. Cells are never cleared: opened rows or
// columns keep what the storage held (they read as duplicates of the rows that
// moved away), and storage beyond a lowered count keeps its old values. Only
// INSERTRCINT checks the capacity; elsewhere the caller keeps within it.
#pragma once

namespace kebo {

// Deletes NDEL rows (columns) from IFIRST on, moving the later ones up (left)
// in ascending order; the count falls by NDEL. NDEL of 0 or less changes nothing.
void DELETERCREAL(double* X, int LD, int D2, int& NROW, int& NCOL, int IFIRST, int NDEL, bool BYROW);
// Integer twin of DELETERCREAL.
void DELETERCINT(int* X, int LD, int D2, int& NROW, int& NCOL, int IFIRST, int NDEL, bool BYROW);

// Opens NINS rows (columns) at IAT, moving row (column) IAT and the later ones
// down (right) by NINS in descending order; the count rises by NINS. The opened
// rows are not written. NINS of 0 or less changes nothing.
void INSERTRCREAL(double* X, int LD, int D2, int& NROW, int& NCOL, int IAT, int NINS, bool BYROW);

// Integer twin of INSERTRCREAL that first checks the capacity: when the count
// plus NINS would pass LD (rows) or D2 (columns) it reports error 180, sets
// IERR and changes nothing. IERR is never cleared.
void INSERTRCINT(int* X, int LD, int D2, int& NROW, int& NCOL, int IAT, int NINS, bool BYROW, bool& IERR);

// Copies row (column) ISRC into the row (column) after the last one in use;
// the count rises by 1.
void COPYRCREAL(double* X, int LD, int D2, int& NROW, int& NCOL, int ISRC, bool BYROW);

// Appends the N values of VEC as a new last row (column) of X (leading
// dimension LDX, no second dimension); the count rises by 1 first. When N is
// shorter than the new row (column), its other cells keep their values.
void ADDCOL(double* X, const double* VEC, int LDX, int& NROW, int& NCOL, int N, bool BYROW);

// Copies row K (NCOL values) or column K (NROW values) of MAT (leading
// dimension LD) into VEC (room for NVEC values). Columns come before rows here.
void EXTRACT(double* VEC, const double* MAT, int LD, int NCOL, int NROW, int NVEC, int K, bool BYROW);

// Deletes every row whose cell in column ICOL is zero (either sign), moving
// all D2 columns of the later rows up; NROW falls accordingly. Rows beyond
// NROW are never examined. Note the order LD, NROW, D2.
void ZEROUT(double* X, int LD, int& NROW, int D2, int ICOL);

// Copies the N elements of LISTIN into LISTOUT in order, leaving out every
// element equal to VAL; N becomes the number kept. LISTOUT may be LISTIN
// (compacted in place), and VAL is taken by value, so it may come from the list.
void DELETEINTEL(const int* LISTIN, int VAL, int* LISTOUT, int& N);

// Inserts VAL into the sorted list of N elements (room for N+1) right after the
// last element that comes strictly before it in the list's order, ahead of any
// equal elements; N rises by 1. The order is ascending when the first unequal
// pair rises, descending when it falls; a list without an unequal pair counts
// as ascending. A value that no element precedes goes first.
void INSERTINTEL(int* LIST, int VAL, int& N);

}  // namespace kebo
