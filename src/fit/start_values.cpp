/*
 * Puts the console messages around the start values that start_values_fit computes. DOSTART passes
 * methods other than 1 straight through, while the least-squares start is bracketed: design dumps
 * first, then the fit, then its report, and after a failure the messages gathered in a
 * StartReport. DOSTART1 runs DOSTART on a packed copy of the design and then rearranges BSTART
 * into BTORVEL.
 */
#include "fit/start_values.h"

#include <algorithm>
#include <new>
#include <vector>

#include "console/messages.h"
#include "fit/ols.h"
#include "fit/start_values_fit.h"
#include "matrix/storage.h"
#include "platform/work_storage.h"

namespace kebo {

namespace {

// The messages of a failed least-squares start, after MULTREG's own.
void print_failed_fit(const StartReport& report, bool& IERR) {
  if (report.rank_status == RankStatus::ALLOC_FAILED) ALLERR(ALLOC_FAILED, IERR, "Gram-Schmidt");
  for (int number : report.messages) ERRMESS(number, IERR);
  IERR = true;
}

}  // namespace

void DOSTART(int METHOD, double* X, const double* Y, int LDX, int /*MAXCOL*/, int NOBS, int NCOL, double* BSTART,
             bool DEBUG, bool& IERR, int& STARTSTATE, double* COEF, const double* BSAVE, bool /*ALTLOG*/, bool FIRSTFIT,
             bool NBFLAG1, bool /*NBFLAG2*/, bool WARN) {
  QrWork work;
  StartReport report;
  if (METHOD != 1) {
    start_values_fit(work, METHOD, X, Y, LDX, NOBS, NCOL, BSTART, STARTSTATE, COEF, BSAVE, FIRSTFIT, NBFLAG1, WARN,
                     report);
    return;
  }
  // The least-squares start prints what MULTREG prints for its fit, then
  // the messages of a failure.
  const int nk = NBFLAG1 ? NCOL : NCOL - 1;
  IERR = false;
  std::vector<double> xt;
  // Keeps the caller's values, because start_values_fit may already have written BSTART when the
  // later report runs out of memory. A negative nk would make the range invalid, so it counts as
  // 0.
  std::vector<double> kept(BSTART, BSTART + (nk > 0 ? nk : 0));
  try {
    // Dumped before the fit, because the rank test after a failed fit overwrites X.
    if (DEBUG) multreg_design_dumps(X, NOBS, nk, LDX, xt);
  } catch (const std::bad_alloc&) {
    multreg_allocation_failed(IERR);
    STARTSTATE = 0;
    // The fit has not run at this point, so the failure report is built directly here.
    start_values_failed_fit(X, LDX, NOBS, NCOL, FIRSTFIT, WARN, report);
    print_failed_fit(report, IERR);
    return;
  }
  start_values_fit(work, METHOD, X, Y, LDX, NOBS, NCOL, BSTART, STARTSTATE, COEF, BSAVE, FIRSTFIT, NBFLAG1, WARN,
                   report);
  bool fitted = false;
  try {
    fitted = multreg_fit_report(report.ols, work, xt, NOBS, nk, DEBUG, WARN, IERR);
  } catch (const std::bad_alloc&) {
    // MULTREG leaves its coefficients unwritten when its dumps fail.
    multreg_allocation_failed(IERR);
    std::copy(kept.begin(), kept.end(), BSTART);
    start_values_failed_fit(X, LDX, NOBS, NCOL, FIRSTFIT, WARN, report);
  }
  // False after a failed fit and after a failed allocation alike.
  if (fitted) return;
  print_failed_fit(report, IERR);
}

void DOSTART1(int STARTMETHOD, const double* X, const double* Y, int LDX, int MAXCOL, int NOBS, int NCOL,
              double* BSTART, bool DEBUG, bool& IERR, int& STARTSTATE, double* COEF, const double* BSAVE, bool ALTLOG,
              bool FIRSTFIT, bool NBFLAG1, bool NBFLAG2, int NSTART, double* BTORVEL, bool WARN) {
  IERR = false;
  std::vector<double> copy;
  try {
    copy = work_array<double>(static_cast<long long>(NOBS) * NCOL);
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, "Initial start value");
    return;
  }
  MATCOPY(X, copy.data(), LDX, NOBS, NOBS, NCOL);
  DOSTART(STARTMETHOD, copy.data(), Y, NOBS, MAXCOL, NOBS, NCOL, BSTART, DEBUG, IERR, STARTSTATE, COEF, BSAVE, ALTLOG,
          FIRSTFIT, NBFLAG1, NBFLAG2, WARN);
  // With NSTART = 3, BSTART[0..2] go to BTORVEL[1..3] and BSTART[3] becomes BTORVEL[0].
  for (int i = 1; i <= NSTART; ++i) BTORVEL[i] = BSTART[i - 1];
  BTORVEL[0] = BSTART[NSTART];
}

}  // namespace kebo
