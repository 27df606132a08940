// STDERR and INVINFO: the covariance matrix of a status-model fit from its
// derivative rows, with the trace of its forming ("Print out process of
// formation of Std. Errs?", SETRACE of SIMPFLAGS) in the log.
#pragma once

#include "status/std_errors.h"

namespace kebo {

// STDERR(A, N, EXPECT, SCALE, COV, LDA, NOBS, IERR, LD)
// A (in, LDA x N): the derivative rows of all outcomes of the counted pairs;
// EXPECT (in, NOBS): their probabilities; SCALE (in): its square multiplies
// the information; COV (out, LD x N): variances on the diagonal, covariances
// above it, correlations below it (see INVINFO). IERR (out) is set by an
// allocation failure (ALLERR, tag "Standard error") or a failed inversion.
// With SETRACE on the log gets "MATRIX AS GOTTEN BY STDERR routine.", the
// rows of A, "FSTAR MATRIX", "FSTAR*A", "ATRAN * (FSTAR*A)", then INVINFO's
// listing and "Pre..." with the information once more, all in (10F8.4).
// PAIRCOLS (optional): as information_matrix's.
void STDERR(const double* A, int N, const double* EXPECT, double SCALE, double* COV, int LDA, int NOBS, bool& IERR,
            int LD, const int* PAIRCOLS = nullptr);

// STDERR of the rows of all three outcomes read where DFUNC2 left them (see
// PairRowTables), SCALE 1: the same COV and IERR as STDERR of their copy.
// Without the trace, which lists the rows whole: SETRACE must be off.
void STDERR(const PairRowTables& ROWS, int N, double* COV, bool& IERR, int LD);

// INVINFO(INFO, COV, LDINFO, N, LD, TRACE, IERR)
// COV (out, LD x N) = the inverse of INFO (LDINFO x N), with its lower
// triangle then turned into correlations. IERR is cleared by the inversion
// and set when it fails (error 221, and 159 when WARN). With TRACE the
// inverse of a work copy is checked: "INFORMATION MATRIX:" and "CHECK:"
// (INFO * COV) go to the log, and INFO is left as it was; without TRACE INFO
// is overwritten. A variance that is not a positive number stops the
// correlations with four lines in the log (IERR untouched).
void INVINFO(double* INFO, double* COV, int LDINFO, int N, int LD, bool TRACE, bool& IERR);

}  // namespace kebo
