/*
 * Builds the matrix that pairs each variable's value at a record with its value at the record a
 * permutation puts there. corr_rows checks the input and writes the whole matrix; once it has
 * succeeded, corr_columns keeps the row list and observed values, from which corr_rows_kept
 * rebuilds the matrix for further permutations. NOMISS packs X in place, so after it has dropped
 * rows the next corr_rows_kept needs UNPERMUTED set.
 */
#include "qap/corr_input.h"

#include <algorithm>
#include <cstddef>

#include "matrix/view.h"

namespace kebo {

void corr_rows(const double* VARS, const VarFlags& IVDO, double* X, int LDX, const int* PERMKEY, int NDYADS, int& NCOL,
               int& NOBS, const GroupFlags& DOGROUP, const int* GPID, int NVARS, std::array<int, MAXCOEF + 1>& VARSTACK,
               bool& IERR, CorrReport& REPORT) {
  REPORT = CorrReport{};
  int nchosen = 0;
  for (int v = 1; v <= NVARS; ++v) {
    if (IVDO[v]) ++nchosen;
  }
  if (nchosen > CORR_MAXVARS) {
    REPORT.too_many = nchosen;
    IERR = true;
    return;
  }
  auto value = [&](int v, int d) {
    return VARS[static_cast<std::size_t>(v - 1) + static_cast<std::size_t>(d - 1) * MAXVARS];
  };
  MatrixView<double> x(X, LDX, LDX, 2 * nchosen);
  int r = 0;
  for (int i = 1; i <= NDYADS; ++i) {
    const int g = GPID[i];
    // The group must be in range before it can index DOGROUP. Rows written before the bad record
    // stay in X.
    if (g < 1 || g > MAXGROUPS) {
      REPORT.bad_group = true;
      REPORT.bad_record = i;
      IERR = true;
      break;
    }
    if (!DOGROUP[g]) continue;
    ++r;
    const int p = PERMKEY[i];
    int c = 0;
    for (int v = 1; v <= NVARS; ++v) {
      if (!IVDO[v]) continue;
      x(r, ++c) = value(v, i);
      VARSTACK[c] = v;
      x(r, ++c) = value(v, p);
      VARSTACK[c] = v;
    }
  }
  if (IERR) return;
  NCOL = nchosen;
  NOBS = r;
}

void corr_columns(const double* VARS, const VarFlags& IVDO, int NDYADS, const GroupFlags& DOGROUP, const int* GPID,
                  int NVARS, CorrColumns& C) {
  C.nchosen = 0;
  for (int v = 1; v <= NVARS; ++v) {
    if (IVDO[v]) ++C.nchosen;
  }
  C.rec.clear();
  // One element more than the records, so that a record number indexes it directly; corr_rows_kept
  // gets the record count back from this size.
  C.rowof.assign(static_cast<std::size_t>(NDYADS) + 1, 0);
  for (int i = 1; i <= NDYADS; ++i) {
    const int g = GPID[i];
    if (g < 1 || g > MAXGROUPS || !DOGROUP[g]) continue;
    C.rec.push_back(i);
    C.rowof[static_cast<std::size_t>(i)] = static_cast<int>(C.rec.size());
  }
  C.nrows = static_cast<int>(C.rec.size());
  // Sized here so that corr_rows_kept can fill it for each permutation without allocating.
  C.moved.assign(C.rec.size(), 0);
  C.cols.assign(C.rec.size() * static_cast<std::size_t>(C.nchosen), 0.0);
  int k = 0;
  for (int v = 1; v <= NVARS; ++v) {
    if (!IVDO[v]) continue;
    double* col = C.cols.data() + static_cast<std::size_t>(k++) * C.rec.size();
    for (int r = 0; r < C.nrows; ++r) {
      col[r] = VARS[static_cast<std::size_t>(v - 1) +
                    static_cast<std::size_t>(C.rec[static_cast<std::size_t>(r)] - 1) * MAXVARS];
    }
  }
}

void corr_rows_kept(CorrColumns& C, const double* VARS, const VarFlags& IVDO, int NVARS, const int* PERMKEY, double* X,
                    int LDX, bool UNPERMUTED) {
  const auto nrows = static_cast<std::size_t>(C.nrows);
  const int nd = static_cast<int>(C.rowof.size()) - 1;
  for (std::size_t r = 0; r < nrows; ++r) {
    const int key = PERMKEY[C.rec[r]];
    // The lookup is done once for all variables. With records 2 and 5 as rows 1 and 2, a key of 5
    // for record 2 makes moved[0] 2, and row 1 receives col[1].
    C.moved[r] = key >= 1 && key <= nd ? C.rowof[static_cast<std::size_t>(key)] : 0;
  }
  int k = 0;
  for (int v = 1; v <= NVARS; ++v) {
    if (!IVDO[v]) continue;
    const double* col = C.cols.data() + static_cast<std::size_t>(k) * nrows;
    // Here k counts from 0, so the second variable (k = 1) starts at offset 2 * LDX, the third
    // column.
    double* same = X + static_cast<std::size_t>(2 * k) * static_cast<std::size_t>(LDX);
    double* permuted = same + LDX;
    if (UNPERMUTED) std::copy(col, col + nrows, same);
    for (std::size_t r = 0; r < nrows; ++r) {
      const int from = C.moved[r];
      permuted[r] =
          from > 0 ? col[from - 1]
                   : VARS[static_cast<std::size_t>(v - 1) + static_cast<std::size_t>(PERMKEY[C.rec[r]] - 1) * MAXVARS];
    }
    ++k;
  }
}

void NOMISS(double* X, int LD, int& NROW, int NCOL, double MISSVAL) {
  MatrixView<double> x(X, LD, LD, NCOL);
  int kept = 0;
  for (int r = 1; r <= NROW; ++r) {
    bool missing = false;
    for (int c = 1; c <= NCOL && !missing; ++c) missing = x(r, c) == MISSVAL;
    if (missing) continue;
    ++kept;
    // The target row never lies below the one being read, so no untested row is overwritten: if
    // row 2 of 4 is dropped, row 3 moves to 2 and row 4 to 3.
    if (kept != r) {
      for (int c = 1; c <= NCOL; ++c) x(kept, c) = x(r, c);
    }
  }
  NROW = kept;
}

}  // namespace kebo
