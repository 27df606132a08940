/*
 * Runs poisson_fit and turns its outcome into log lines, numbered messages and the caller's output
 * arrays. With DEBUG a trace object writes the log and issues the messages while the fit runs;
 * without it the messages are taken from the report afterwards. The status then decides whether
 * the results are copied out of the work storage.
 */
#include "fit/poisson.h"

#include <memory>

#include "console/messages.h"
#include "matrix/scaled_print.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr const char* TAG = "poisson wls";

// The DEBUG trace in the log, written as the fit runs; the messages go with
// it so that they stand where they arose.
class LogTrace : public PoissonTrace {
 public:
  // Holds a reference to the caller's flag, so a message raised during the fit acts on IERR at
  // once.
  explicit LogTrace(bool& ierr) : ierr_(ierr) {}
  void data(const double* X, int nobs, int n, int ldx, const double* y) override {
    con().log(free_form("X:"));
    con().log(free_form(nobs, " Rows; ", n, " Columns."));
    REALMATDUMP(X, nobs, n, ldx);
    con().log(free_form("Y"));
    REALVECDUMP(y, nobs);
  }
  void normal_equations(bool in_pass, const double* ztwz, const double* ztwy, int n) override {
    con().log(free_form(in_pass ? "IN Pred, ZTWZ:" : "ZTWZ:"));
    REALMATDUMP(ztwz, n, n, n);
    con().log(free_form("ZTWY:"));
    REALVECDUMP(ztwy, n);
  }
  void solution(const double* ztwz1, const double* g, int n) override {
    con().log(free_form("ZTWZ1:"));
    REALMATDUMP(ztwz1, n, n, n);
    con().log(free_form("G:"));
    REALVECDUMP(g, n);
  }
  void iteration(int iter) override { con().log(free_form("\tat outer we are at iter,", iter)); }
  void pass(const double* g, int n) override {
    con().log(free_form("entering pred, g:"));
    for (int j = 1; j <= n; ++j) con().log(free_form(j, g[j - 1]));
  }
  void covariance(int iter, const double* varcov, int n) override {
    con().log(free_form("Iter:", iter));
    con().log(free_form("Covariance matrix:"));
    REALMATDUMP(varcov, n, n, n);
  }
  void message(int number) override { ERRMESS(number, ierr_); }

 private:
  bool& ierr_;
};

}  // namespace

void DOPOISS(int NOBS, int NCOL, bool& IERR, const double* X, const double* Y, double* BTORVEL, double* SEB,
             double& DEV, bool WARN, bool DEBUG, bool PARMCONV, double& LL, int LDX, int /*MAXCOL*/, int MAXIT,
             double CONVTOL, bool& CONVERGED, PoissonWork* WORK) {
  IERR = false;
  CONVERGED = false;
  // Work storage made here must live until the copy loop at the end, which reads the results from
  // it.
  std::unique_ptr<PoissonWork> own;
  if (WORK == nullptr) {
    own = std::make_unique<PoissonWork>();
    WORK = own.get();
  }
  PoissonReport report;
  LogTrace trace(IERR);
  const PoissonStatus status = poisson_fit(*WORK, NOBS, NCOL, X, LDX, Y, nullptr, WARN, PARMCONV, MAXIT, CONVTOL, DEV,
                                           LL, report, DEBUG ? &trace : nullptr);
  // With DEBUG the trace has already issued these messages, and a second pass would repeat them.
  if (!DEBUG) {
    for (int number : report.messages) ERRMESS(number, IERR);
  }
  switch (status) {
    case PoissonStatus::ALLOC_FAILED:
      ALLERR(ALLOC_FAILED, IERR, TAG);
      return;
    case PoissonStatus::CONVERGED:
    // Reaching MAXIT still delivers the results; CONVERGED staying false is what tells the caller.
    case PoissonStatus::ITERATION_LIMIT:
      break;
    default:
      IERR = true;
      return;
  }
  CONVERGED = status == PoissonStatus::CONVERGED;
  // Replaces whatever the messages left in IERR: for these two statuses the zero-step flag alone
  // decides it.
  IERR = report.zero_step;
  for (int j = 1; j <= NCOL; ++j) {
    // The output arrays are filled from index 1 and their element 0 is left alone, while the work
    // vectors start at 0: b[0] goes to BTORVEL[1].
    BTORVEL[j] = WORK->b[static_cast<std::size_t>(j - 1)];
    SEB[j] = WORK->se[static_cast<std::size_t>(j - 1)];
  }
}

}  // namespace kebo
