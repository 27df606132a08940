/*
 * Runs one generalized linear model fit and turns its outcome into log lines. The arithmetic is
 * all done by glm_fit, which fills the caller's arrays and a report; the printing level decides
 * how much of that report reaches the console. Failures are logged and returned before the
 * coefficient table is read, so the table is printed from a successful fit.
 */
#include "numlib/glm_dialogue.h"

#include <algorithm>

#include "console/messages.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

GlmStatus DCTGLM(int NOBS, int NCOL, const double* X, int LDX, int MODEL, int IRT, int IFRQ, int IFIX, int IPAR,
                 int INFIN, int MAXIT, double EPS, int NEF, const int* NVEF, const int* INDEF, int INIT, int IPRINT,
                 int& NCOEF, double* COEF, int LDCOEF, double& ALGL, double* COV, int LDCOV, double* XMEAN,
                 double* CASE, int LDCASE, double* GR, int* IADD, int& NRMISS, double MISSVAL) {
  GlmReport report;
  // WORK stays at its null default, so no lean switch can empty the trace or leave ALGL unsummed;
  // both are printed below.
  const GlmStatus status =
      glm_fit(NOBS, NCOL, X, LDX, MODEL, IRT, IFRQ, IFIX, IPAR, INFIN, MAXIT, EPS, NEF, NVEF, INDEF, INIT, NCOEF, COEF,
              LDCOEF, ALGL, COV, LDCOV, XMEAN, CASE, LDCASE, GR, IADD, NRMISS, MISSVAL, report);
  Console& c = con();
  // This comes before the status tests, so a failed fit still shows its steps. Iteration numbers
  // start again at 1 when rows are left out and the rest refitted.
  if (IPRINT >= 2)
    for (const GlmReport::Step& s : report.trace)
      c.log(edit("(1X,'DCTGLM iteration ',I4,': log-likelihood ',F20.6,', step halvings ',I2)", s.iteration, s.loglik,
                 s.halvings));
  if (status == GlmStatus::ALLOC_FAILED) {
    bool ierr = false;
    ALLERR(ALLOC_FAILED, ierr, "DCTGLM");
    return status;
  }
  if (status != GlmStatus::OK) {
    c.log(free_form(report.failure));
    return status;
  }
  if (report.infinite_rows > 0)
    c.log(free_form("DCTGLM: rows with an infinite linear predictor left out:", report.infinite_rows));
  if (IPRINT < 1) return status;
  if (report.own_start) c.log(free_form("DCTGLM: the fit from the given start values failed; refitted from its own."));
  if (report.missing_rows > 0) c.log(free_form("DCTGLM: rows with missing values left out:", report.missing_rows));
  for (int e : report.aliased) c.log(free_form("DCTGLM: effect", e, "is aliased with earlier effects; not estimated."));
  c.log(edit("(1X,'DCTGLM: ',A,' model,',I6,' rows in the fit,',I6,' left out')", glm_model_name(MODEL), NOBS - NRMISS,
             NRMISS));
  c.log(edit("(1X,' Effect',7X,'Estimate',5X,'Std. error',9X,'z',3X,'p-value')"));
  MatrixView<const double> coef(COEF, LDCOEF, NEF, 4);
  for (int e = 1; e <= NEF; ++e) {
    // An aliased effect holds MISSVAL in all four columns, so words replace its numbers.
    if (std::find(report.aliased.begin(), report.aliased.end(), e) != report.aliased.end())
      c.log(edit("(1X,I7,4X,'aliased: not estimated')", e));
    else
      c.log(edit("(1X,I7,2E15.6,F10.3,F10.4)", e, coef(e, 1), coef(e, 2), coef(e, 3), coef(e, 4)));
  }
  // The count covers the final fit alone and can be smaller than the number of trace lines above.
  c.log(edit("(1X,'Log-likelihood: ',F20.6,' after ',I4,' iterations')", ALGL, report.iterations));
  return status;
}

}  // namespace kebo
