// DMAKEXY: the design builder with its messages and debug dumps.
#pragma once

#include "qap/design.h"

namespace kebo {

// DMAKEXY(WORK, IN, OUT, WTVAR, OFFVAR, NGPDO, GPSTACK, IVFLAG, DEBUG, IERR)
// Builds the design of one regression-type model from the dyad records of the
// chosen groups (build_design, then compress_design with IN.COMPRESSDATA) and
// writes what the build found. The fixed-effect switches FIXEFF, AUTODROP and
// SAMEPAR are read from DATAOPTS (IN's own are ignored).
//
// IERR (in/out) is true on entry for a first build (the observed fit), false
// for a rebuild (each permutation, VIEW, p*); on return it is set when the
// design must not be fitted. WTVAR and OFFVAR hold variable numbers on entry
// (0: none) and column positions on return, so a caller building again passes
// the numbers anew:
//   OFFVAR: the offset column's position (model 11: unchanged, the offsets are
//     in OUT.OFFSET); WTVAR: the weight column's position unless the weights
//     are aggregated (then OUT.PARMCOL); after compression the frequency column.
// Column layout of OUT.X: independent variables in ascending variable number,
// constant, offset, weight, fixed-effect dummies (the last group of GPSTACK is
// the reference), [constant moved last for the logit model under ALTLOG],
// response (models other than 6, 11 and 13; first with YFIRST), distribution
// parameter (model 1 with DISTPARM not 1.0). With YFIRST the positions handed
// back are those counted before the response was put first.
// WORK (the caller's, one per analysis) keeps the saved group list of the
// first build: with SAMEPAR and FIXEFF a rebuild starts from it and skips the
// rank test, so the refits use the observed fit's fixed effects.
//
// Messages, in this order:
// - first build: per chosen group without rows, "There were no valid cases
//   for group gg." (screen, log), with FIXEFF followed by "The corresponding
//   fixed parameter accordingly does not appear." (log, screen);
// - error 166 for a rank-deficient design; with AUTODROP and FIXEFF the repair:
//   "Please wait a moment while KEBO attempts to select a valid model." (first
//   build only), "Dropping fixed effect corresponding to group gg." per
//   dropped group, error 169 when the design stays deficient;
// - ALLERR with the tag "compile data" when the rank test's copy cannot be had;
// - with DEBUG, the log dumps "X matrix:" and "Y matrix:" (REALMATDUMP), and
//   after compression "Reduced Matrix Form:" (MATDUMP);
// - "Number of IVs in model nnn exceeds maximum possible in this version=mmm"
//   (log, screen) when the design needs more than its 100 columns: nnn the
//   coefficients the model needs, mmm the most it can hold (100 less the
//   response, distribution and frequency columns the model adds).
void DMAKEXY(DesignWork& WORK, DesignInput IN, DesignOutput& OUT, int& WTVAR, int& OFFVAR, int& NGPDO,
             GroupList& GPSTACK, VarFlags& IVFLAG, bool DEBUG, bool& IERR);

// MAKEXY(WORK, IN, OUT, WTVAR, OFFVAR, NGPDO, GPSTACK, IVFLAG, DEBUG, IERR, VALGROUP)
// The library form of the same builder: the fixed-effect switches come from
// IN (IN.FIXEFF, IN.AUTODROP, IN.SAMEPAR) and the extents from OUT (OUT.LDX
// rows, OUT.MAXCOL columns); VALGROUP (out) gets, on a first build, which
// groups kept at least one row. The layout and the messages are DMAKEXY's,
// and further: no row, error 143 ("No case had valid data on all
// variables."); a rank-deficient design without the repair, "Analysis
// aborted." to the log; more records than OUT.LDX rows, "Number of dyads in
// model nnnn exceeds maximum possible in this version=nnnn" (log, screen),
// with the rows beyond the extent not stored, and IERR set.
void MAKEXY(DesignWork& WORK, const DesignInput& IN, DesignOutput& OUT, int& WTVAR, int& OFFVAR, int& NGPDO,
            GroupList& GPSTACK, VarFlags& IVFLAG, bool DEBUG, bool& IERR, GroupFlags& VALGROUP);

}  // namespace kebo
