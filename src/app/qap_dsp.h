// Double semi-partialling of the QAP permutation run: the pivotal
// variable's residual on the other columns of the observed design is kept
// per record (a record without a design row holds the missing code), so that
// a permutation hands every row the residual of the record the permutation
// puts in its place; a row whose new record has no residual leaves the
// permuted design, as a missing value would.
#pragma once

#include <vector>

#include "matrix/qr.h"

namespace kebo {

// The least-squares residual of column PIVOTCOL of X (leading dimension LDX,
// rows 1..NOBS) on the columns OTHERS(0..NOTHER-1), stored by record:
// RESID_REC(ROWREC(r)) for each row r (RESID_REC indexed by record from 1,
// element 0 unused; records without a row are set to MISSVAL first, for
// records 1..NDYADS). WORK and AUX are the caller's storage. False when the
// regression fails (the other columns are collinear).
bool pivotal_residuals(const double* X, int LDX, int NOBS, int PIVOTCOL, const int* OTHERS, int NOTHER,
                       const int* ROWREC, int NDYADS, double MISSVAL, QrWork& WORK, std::vector<double>& AUX,
                       double* RESID_REC);

// The design of one permutation from the observed rows: each row r of the
// base design (BX: leading dimension LDB, NCOL columns; BY, BGP, BOFF and
// BREC its response, group, offset and record) whose permuted residual
// MOVED(BREC(r)) is not MISSVAL becomes the next row of X, Y, GPLIST and
// OFFSET (X: leading dimension LDX) with MOVED(BREC(r)) in column PIVOTCOL.
// Returns the rows written.
int permuted_pivot_rows(const double* BX, int LDB, int NBASE, int NCOL, const double* BY, const int* BGP,
                        const double* BOFF, const int* BREC, const double* MOVED, int PIVOTCOL, double MISSVAL,
                        double* X, int LDX, double* Y, int* GPLIST, double* OFFSET);

}  // namespace kebo
