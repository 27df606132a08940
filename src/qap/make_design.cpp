/*
 * Runs build_design and, on request, compress_design, and turns the DesignReport they fill into
 * messages and log dumps. DMAKEXY and MAKEXY both go through build_and_report; they differ in
 * where the fixed-effect switches come from and in the library's extra messages. The order is
 * fixed: build, messages, dumps of the full design, compression, size messages.
 */
#include "qap/make_design.h"

#include "console/messages.h"
#include "data/dyadstore.h"
#include "matrix/printers.h"
#include "matrix/scaled_print.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// A group number in two columns, three for group 100.
std::string group_line(std::string_view text, int g) {
  // Three digits do not fit an I2 field, which by Fortran's rules prints asterisks instead.
  return edit_line(g >= 100 ? "(1X,A,I3,'.')" : "(1X,A,I2,'.')", std::string(text), g);
}

// Builds and reports; `library` adds MAKEXY's own messages.
void build_and_report(DesignWork& WORK, const DesignInput& IN, DesignOutput& OUT, int& WTVAR, int& OFFVAR, int& NGPDO,
                      GroupList& GPSTACK, VarFlags& IVFLAG, bool DEBUG, bool& IERR, bool library) {
  DesignReport rep;
  build_design(WORK, IN, OUT, WTVAR, OFFVAR, NGPDO, GPSTACK, IVFLAG, IERR, rep);

  for (int k = 1; k <= rep.n_empty; ++k) {
    con().both(group_line("There were no valid cases for group ", rep.empty_groups[k]));
    if (IN.FIXEFF) con().log_then_screen(free_form("The corresponding fixed parameter accordingly does not appear."));
  }
  // A throwaway target for ERRMESS and ALLERR, so that showing a message leaves the caller's IERR
  // as the builder set it.
  bool flag = false;
  if (library && rep.no_rows) ERRMESS(143, flag);
  // An attempted repair counts as well, so error 166 comes before the repair messages whatever the
  // repair ended with.
  if (rep.rank_tested && (rep.rank_deficient || rep.repair_tried)) ERRMESS(166, flag);
  if (rep.repair_tried) {
    if (rep.first_build) con().both(free_form("Please wait a moment while KEBO attempts to select a valid model."));
    for (int k = 1; k <= rep.n_dropped; ++k) {
      con().both(group_line("Dropping fixed effect corresponding to group ", rep.dropped_groups[k]));
    }
    if (rep.repair_failed) ERRMESS(169, flag);
  } else if (library && rep.rank_deficient) {
    con().log(free_form("Analysis aborted."));
  }
  if (rep.alloc_failed) ALLERR(ALLOC_FAILED, flag, "compile data");

  // Rank deficiency is not part of this test, so a deficient design can still be dumped and
  // compressed; one without rows, without storage or beyond an extent is not.
  const bool built = !rep.no_rows && !rep.alloc_failed && rep.columns_needed == 0 && rep.rows_needed == 0;
  if (built && DEBUG) {
    con().log(free_form("X matrix:"));
    con().log(free_form());
    REALMATDUMP(OUT.X, OUT.NOBS, OUT.NCOL, OUT.LDX);
    if (IN.DVMODEL) {
      con().log(free_form("Y matrix:"));
      REALMATDUMP(OUT.Y, OUT.NOBS, 1, OUT.LDX);
    }
  }
  if (built && IN.COMPRESSDATA) {
    // Compression reports into the same rep, which is why columns_needed is tested again before
    // the dump and the size messages come last.
    compress_design(WORK, IN, OUT, WTVAR, IERR, rep);
    if (DEBUG && rep.columns_needed == 0) {
      con().log(free_form("Reduced Matrix Form:"));
      MATDUMP(OUT.X, OUT.NOBS, OUT.NCOLBUILT + 1, OUT.LDX);
    }
  }
  if (rep.rows_needed > 0) {
    con().log_then_screen(
        edit_line("(1X,'Number of dyads in model ',I4,' exceeds maximum',' possible in this version=',I4)",
                  rep.rows_needed, OUT.LDX));
  }
  if (rep.columns_needed > 0) {
    con().log_then_screen(
        edit_line("(1X,'Number of IVs in model ',I3,' exceeds maximum',' possible in this version=',I3)",
                  rep.columns_needed, rep.columns_held));
  }
}

}  // namespace

void DMAKEXY(DesignWork& WORK, DesignInput IN, DesignOutput& OUT, int& WTVAR, int& OFFVAR, int& NGPDO,
             GroupList& GPSTACK, VarFlags& IVFLAG, bool DEBUG, bool& IERR) {
  // IN is a copy here, so overwriting its switches leaves the caller's DesignInput alone.
  IN.FIXEFF = DATAOPTS.FIXEFF;
  IN.AUTODROP = DATAOPTS.AUTODROP;
  IN.SAMEPAR = DATAOPTS.SAMEPAR;
  build_and_report(WORK, IN, OUT, WTVAR, OFFVAR, NGPDO, GPSTACK, IVFLAG, DEBUG, IERR, false);
}

void MAKEXY(DesignWork& WORK, const DesignInput& IN, DesignOutput& OUT, int& WTVAR, int& OFFVAR, int& NGPDO,
            GroupList& GPSTACK, VarFlags& IVFLAG, bool DEBUG, bool& IERR, GroupFlags& VALGROUP) {
  // IERR marks a first build only on entry, and the build may change it, so it is read beforehand.
  // A rebuild leaves VALGROUP with what it held.
  const bool first = IERR;
  build_and_report(WORK, IN, OUT, WTVAR, OFFVAR, NGPDO, GPSTACK, IVFLAG, DEBUG, IERR, true);
  if (first) VALGROUP = WORK.VALGROUP;
}

}  // namespace kebo
