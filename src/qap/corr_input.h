// The input of the association models (codes 7 to 10): each chosen variable's
// value at a record and at the record the current permutation puts in its
// place, one row per record of the chosen groups. The kernels print nothing;
// MAKECORX (qap/make_corr.h) prints from their results.
//
// Per-record arrays (PERMKEY, GPID) are indexed by record from 1 with element
// 0 unused; VARS is the store's table, VARS(v, d) at [(v-1) + (d-1)*MAXVARS];
// X(r, c) is at [(r-1) + (c-1)*LDX].
#pragma once

#include <array>
#include <vector>

#include "kebo_limits.h"
#include "qap/group_arrays.h"

namespace kebo {

// The most variables the association models take at once: their pair
// counters hold 100 pairs, and 14 variables give 91.
constexpr int CORR_MAXVARS = 14;

// What a build of the paired matrix found.
struct CorrReport {
  bool bad_group = false;  // a record's group lies outside 1..100 (error 231)
  int bad_record = 0;      // that record
  int too_many = 0;        // more than CORR_MAXVARS variables chosen: their number
};

// The paired matrix (step 1 of MAKECORX). For each record i = 1..NDYADS of a
// chosen group (DOGROUP(GPID(i))), in store order, the next row of X gets, for
// the k-th chosen variable j (IVDO, ascending), VARS(j, i) in column 2k-1 and
// VARS(j, PERMKEY(i)) in column 2k; VARSTACK(2k-1) = VARSTACK(2k) = j
// (VARSTACK indexed from 1, element 0 unused). Nothing is tested for missing.
// IERR (in/out) is never cleared. More than CORR_MAXVARS chosen variables:
// nothing is written, IERR set, REPORT.too_many. A group outside 1..100: IERR
// set, REPORT.bad_group, the record loop ends. With IERR set on return (also
// when it was set on entry) NCOL and NOBS are not written; otherwise NCOL =
// the number of chosen variables (pairs) and NOBS = the rows.
void corr_rows(const double* VARS, const VarFlags& IVDO, double* X, int LDX, const int* PERMKEY, int NDYADS, int& NCOL,
               int& NOBS, const GroupFlags& DOGROUP, const int* GPID, int NVARS, std::array<int, MAXCOEF + 1>& VARSTACK,
               bool& IERR, CorrReport& REPORT);

// The unpermuted half of the paired matrix, kept once per analysis so that a
// permutation only gathers the permuted values.
struct CorrColumns {
  int nchosen = 0;           // chosen variables
  int nrows = 0;             // rows: the records of the chosen groups
  std::vector<int> rec;      // record of each row (row r at [r-1])
  std::vector<int> rowof;    // row of each record (by record from 1; 0 for a record of no chosen group)
  std::vector<double> cols;  // nrows x nchosen: the k-th chosen variable's value at each row
  std::vector<int> moved;    // per permutation: the row whose values come to row r (0: none)
};

// Fills COLUMNS from the arguments of corr_rows (which the caller has seen
// succeed on them): the rows and the unpermuted values corr_rows writes into
// the columns 2k-1. Throws std::bad_alloc when the storage cannot grow.
void corr_columns(const double* VARS, const VarFlags& IVDO, int NDYADS, const GroupFlags& DOGROUP, const int* GPID,
                  int NVARS, CorrColumns& COLUMNS);

// The paired matrix of corr_rows for PERMKEY from the kept columns, value for
// value the same: column 2k-1 the kept values (written only when UNPERMUTED
// is set: otherwise the caller knows X holds them already), column 2k the
// value at the record PERMKEY gives (read from VARS, as corr_rows reads it,
// when that record is in no chosen group). Rows 1..COLUMNS.nrows.
void corr_rows_kept(CorrColumns& COLUMNS, const double* VARS, const VarFlags& IVDO, int NVARS, const int* PERMKEY,
                    double* X, int LDX, bool UNPERMUTED);

// NOMISS(X, LD, NROW, NCOL, MISSVAL): listwise deletion. Rows 1..NROW (in/out)
// of X (leading dimension LD) holding any of their NCOL values equal to
// MISSVAL (exactly; a value that is not a number keeps its row) are dropped,
// the others packed to the top in their order; NROW becomes the rows kept.
// Rows beyond the new NROW keep what they held. Nothing is allocated.
void NOMISS(double* X, int LD, int& NROW, int NCOL, double MISSVAL);

}  // namespace kebo
