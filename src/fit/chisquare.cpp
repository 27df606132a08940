/*
 * Wraps the incomplete gamma routines, reducing their status to a flag and a console line. All
 * three wrappers follow one pattern: the returned status sets IERR and the status in the report
 * picks the message. Because they share report_failure, a call of GAMMP can also log the lines
 * that name GSER or GCF.
 */
#include "fit/chisquare.h"

#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// The log line of a series or fraction that did not settle.
void report_failure(IncGammaStatus status) {
  switch (status) {
    case IncGammaStatus::NEGATIVE_X:
      con().log(free_form("ERROR--Value less than 0, routine GSER."));
      return;
    case IncGammaStatus::SERIES_NO_CONVERGENCE:
      con().log(free_form("ERROR--A too large, ITMAX too small, routine GSER."));
      return;
    case IncGammaStatus::FRACTION_NO_CONVERGENCE:
      con().log(free_form("ERROR--A too large, ITMAX too small, routine GCF."));
      return;
    case IncGammaStatus::BAD_ARGUMENTS:
      // This message goes out through both(), the others through log().
      con().both(free_form("bad arguments in gammp"));
      return;
    case IncGammaStatus::OK:
      return;
  }
}

}  // namespace

void GSER(double& GAMSER, double A, double X, double& GLN, bool& IERR) {
  IncGammaReport report;
  IERR = gamma_series(A, X, GAMSER, GLN, report) != IncGammaStatus::OK;
  report_failure(report.status);
}

void GCF(double& GAMMCF, double A, double X, double& GLN, bool& IERR) {
  IncGammaReport report;
  IERR = gamma_fraction(A, X, GAMMCF, GLN, report) != IncGammaStatus::OK;
  report_failure(report.status);
}

void GAMMP(double DOF, double CHI, bool& IERR, double& PVAL) {
  // DOF and CHI are handed on as they come; no halving is done here.
  IncGammaReport report;
  IERR = chi_square_lower(DOF, CHI, PVAL, report) != IncGammaStatus::OK;
  report_failure(report.status);
}

}  // namespace kebo
