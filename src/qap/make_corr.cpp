/*
 * Builds the paired matrix through corr_rows, turns what its CorrReport holds into messages, and
 * drops incomplete rows on request. The first dump has to come before NOMISS, which works on the
 * same X and would leave nothing of the unscreened rows to show.
 */
#include "qap/make_corr.h"

#include "console/messages.h"
#include "matrix/printers.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

void MAKECORX(const double* VARS, const VarFlags& IVDO, double* X, int LDX, const int* PERMKEY, int NDYADS, bool DEBUG,
              int& NCOL, int& NOBS, const GroupFlags& DOGROUP, const int* GPID, int NVARS, double MISSVAL,
              std::array<int, MAXCOEF + 1>& VARSTACK, bool LISTWISE, bool& IERR) {
  CorrReport rep;
  corr_rows(VARS, IVDO, X, LDX, PERMKEY, NDYADS, NCOL, NOBS, DOGROUP, GPID, NVARS, VARSTACK, IERR, rep);
  if (rep.too_many > 0) {
    con().both(
        edit_line("(1X,'At most ',I2,' variables can be analysed together in these models; ',I0,' were chosen.')",
                  CORR_MAXVARS, rep.too_many));
    return;
  }
  if (rep.bad_group) ERRMESS(231, IERR);
  // IERR is not cleared on entry, so a flag set by an earlier step also ends the work here, before
  // the dumps and the row dropping.
  if (IERR) return;
  if (DEBUG) {
    con().log(free_form("Matrix constructed by MAKEXCOR"));
    MATDUMP(X, NOBS, 2 * NCOL, LDX);
  }
  // Each chosen variable fills two columns, so NCOL 3 means six columns to screen.
  if (LISTWISE) NOMISS(X, LDX, NOBS, 2 * NCOL, MISSVAL);
  if (DEBUG) {
    con().log(free_form("Matrix constructed by NOMISS"));
    MATDUMP(X, NOBS, 2 * NCOL, LDX);
  }
}

}  // namespace kebo
