#include "qap/corr_input.h"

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

void NOMISS(double* X, int LD, int& NROW, int NCOL, double MISSVAL) {
  MatrixView<double> x(X, LD, LD, NCOL);
  int kept = 0;
  for (int r = 1; r <= NROW; ++r) {
    bool missing = false;
    for (int c = 1; c <= NCOL && !missing; ++c) missing = x(r, c) == MISSVAL;
    if (missing) continue;
    ++kept;
    if (kept != r) {
      for (int c = 1; c <= NCOL; ++c) x(kept, c) = x(r, c);
    }
  }
  NROW = kept;
}

}  // namespace kebo
