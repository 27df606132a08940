/*
 * Puts console output around the negative binomial arithmetic. Both entry points hand the work to
 * that arithmetic and turn the report and status it returns into messages and output flags. With
 * DEBUG a LogTrace gets the messages as they arise, between the trace lines; without it they wait
 * in the report and are printed after the fit. The caller's error flag is settled last, over
 * whatever the printing left in it.
 */
#include "fit/negbin.h"

#include <memory>

#include "console/messages.h"
#include "matrix/scaled_print.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr const char* START_LAYOUT = "(1X,'Param# ',I2,': ',F10.6)";
constexpr const char* STEP_LAYOUT = "(1X,'Param# ',I2,': ',F14.6)";

// The bound n is the highest index, not a count: with two columns, n = 2 gives lines for
// parameters 0, 1 and 2.
void param_lines(int n, const double* values, const char* list) {
  for (int i = 0; i <= n; ++i) con().log(edit(list, i, values[i]));
}

// ERRMESS for each of a fit's messages, in order.
void print_messages(const NegbinReport& report, bool& IERR) {
  for (int number : report.messages) ERRMESS(number, IERR);
}

// The report of a fit that ran out of work storage: it ends the fit, so it
// comes last, after the messages and the trace.
void print_allocation_failure(NegbinStatus status, bool& IERR) {
  // An allocation failure puts no number into report.messages, so it has to be read from the
  // status, with and without DEBUG.
  if (status == NegbinStatus::ALLOC_FAILED) ALLERR(ALLOC_FAILED, IERR, "triselfmult");
}

// The DEBUG trace in the log, written as the fit runs; the messages go with
// it so that they stand where they arose.
class LogTrace : public NegbinTrace {
 public:
  explicit LogTrace(bool& ierr) : ierr_(ierr) {}
  void params(Params point, int iter, const double* values, int k) override {
    switch (point) {
      case Params::START:
        con().log(free_form("Start values:"));
        break;
      case Params::RESTART:
        con().log(free_form("Restart from the Poisson estimates:"));
        break;
      case Params::STEP_START:
        con().log(edit("(1X,'Inside newton at iter ',I2,' has betas start:')", iter));
        break;
      case Params::SUMS:
        con().log(free_form("With SUM get new Betas:"));
        break;
      case Params::STEP_END:
        con().log(edit("(1X,'And leaving newton at iter ',I2,' has new betas start:')", iter));
        break;
    }
    // START and RESTART show parameters before a step runs; the points inside a step use the wider
    // layout.
    const bool start = point == Params::START || point == Params::RESTART;
    param_lines(k, values, start ? START_LAYOUT : STEP_LAYOUT);
  }
  void mean(int row, double mu) override { con().log(edit("(1X,'For person #',I4,' have MU:',F15.4)", row, mu)); }
  void matrix(Matrix point, const double* values, int n, int ld) override {
    const char* heading = "";
    switch (point) {
      case Matrix::INFORMATION:
        heading = "And constructs this covariance matrix:";
        break;
      case Matrix::CHOLESKY:
        heading = "CHFCE produces:";
        break;
      case Matrix::INVERSE:
        heading = "BKSLV produces:";
        break;
      case Matrix::COVARIANCE:
        heading = "Triself mult produces:";
        break;
    }
    con().log(free_form(heading));
    REALMATDUMP(values, n, n, ld);
  }
  void message(int number) override { ERRMESS(number, ierr_); }

 private:
  bool& ierr_;
};

}  // namespace

void NBNEWTRAPH(int NCOL, int NOBS, const double* OLDBETA, const double* OFFSET, int ITER, double* COV, double* BETA,
                const double* Y, const double* X, bool WARN, double& LL, bool& IERR, double* MU, bool DEBUG, int LDX,
                NegbinWork* WORK) {
  // Stays empty when the caller brings storage; otherwise it frees the call's own at return.
  std::unique_ptr<NegbinWork> own;
  if (WORK == nullptr) {
    own = std::make_unique<NegbinWork>();
    WORK = own.get();
  }
  NegbinReport report;
  LogTrace trace(IERR);
  const NegbinStatus status = negbin_newton_step(*WORK, NCOL, NOBS, OLDBETA, OFFSET, ITER, COV, BETA, Y, X, WARN, LL,
                                                 MU, LDX, report, DEBUG ? &trace : nullptr);
  // With DEBUG the trace has printed these numbers already, as they were added to the report.
  if (!DEBUG) print_messages(report, IERR);
  print_allocation_failure(status, IERR);
  // CONVERGED here means only that the step was completed. A special function failing in the row
  // loop does not stop the step, so special_failed is tested as well.
  IERR = report.special_failed || status != NegbinStatus::CONVERGED;
}

void NEGBI(double CONVTOL, int MAXIT, int NCOL, int NOBS, int& ITER, bool& CONVERGED, double& KAPPA, double& LL,
           double* BETA, const double* OFFSET, const double* X, const double* Y, double* SEB, bool WARN, bool& IERR,
           bool DEBUG, int LDX, NegbinWork* WORK) {
  std::unique_ptr<NegbinWork> own;
  if (WORK == nullptr) {
    own = std::make_unique<NegbinWork>();
    WORK = own.get();
  }
  NegbinReport report;
  LogTrace trace(IERR);
  const NegbinStatus status = negbin_fit(*WORK, CONVTOL, MAXIT, NCOL, NOBS, KAPPA, LL, BETA, OFFSET, X, Y, SEB, WARN,
                                         LDX, report, DEBUG ? &trace : nullptr);
  if (!DEBUG) print_messages(report, IERR);
  print_allocation_failure(status, IERR);
  // Is 1 even when the start fails, since the count is set before the first step.
  ITER = report.iterations;
  CONVERGED = status == NegbinStatus::CONVERGED;
  IERR = status != NegbinStatus::CONVERGED && status != NegbinStatus::ITERATION_LIMIT;
}

}  // namespace kebo
