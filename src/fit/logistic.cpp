/*
 * Runs the logistic fit and then reports on it: the arithmetic is left to logistic_fit, which
 * collects its notes in a report, and these are written to the log once it has returned. The fault
 * code is passed on unchanged, and two of the outcomes raise an error.
 */
#include "fit/logistic.h"

#include "console/messages.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo::LOGISTIC_REGRESSION {

void LOGISTIC(double BIGBETA, int LDX, const double* STARTVALS, bool QUIET, int MAXIT, double DEVTOL, bool DEBUG,
              bool VERBOSE, int NROW, const double* X, bool& IERR, int NPRED, const int* S, const int* N,
              double& PEARSON, double& DEV, int& NDF, double* BETA, double* SEBETA, int& IFAULT, double* COV_BETA,
              double* FIT, double* STDRES) {
  // Local to the call, so no work storage carries over from one fit to the next.
  LogisticWork work;
  LogisticReport report;
  const LogisticStatus status =
      logistic_fit(work, BIGBETA, LDX, STARTVALS, QUIET, MAXIT, DEVTOL, DEBUG, VERBOSE, NROW, X, NPRED, S, N, PEARSON,
                   DEV, NDF, BETA, SEBETA, COV_BETA, FIT, STDRES, report);
  IFAULT = report.ifault;
  // Written in the order the fit recorded them, and ahead of any error message below.
  for (const LogisticNote& note : report.notes) {
    switch (note.kind) {
      case LogisticNote::PREDICTIONS_TOO_LARGE:
        con().log(free_form("Predictions grew too large."));
        break;
      case LogisticNote::TENDING_TO_INFINITY:
        con().log(edit("(A,I4,A)", " Coefficient for variable no.", note.variable, " tending to infinity"));
        break;
      case LogisticNote::DEPENDENT:
        con().log(
            edit("(A,I6,A)", " Variable number ", note.variable, " is linearly dependent upon earlier variables"));
        break;
    }
  }
  // An overflow leaves IFAULT at 0, so a caller has to look at IERR as well before using the
  // estimates.
  if (status == LogisticStatus::OVERFLOW) ERRMESS(225, IERR);
  if (status == LogisticStatus::STORAGE) ALLERR(ALLOC_FAILED, IERR, "Logistic regression");
}

}  // namespace kebo::LOGISTIC_REGRESSION
