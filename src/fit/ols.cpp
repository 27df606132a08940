/*
 * Solves a least-squares regression and reports it through numbered messages and, with DEBUG,
 * matrix dumps in the log. The dumps of X' and X'X come before the fit, so they appear even for a
 * collinear design. The later dumps need both the factor that ols_fit leaves in the work object
 * and the transpose kept from the first step. MULTREG turns a std::bad_alloc from any of these
 * steps into the allocation message.
 */
#include "fit/ols.h"

#include <new>
#include <vector>

#include "console/messages.h"
#include "matrix/printers.h"
#include "matrix/products.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/work_storage.h"

namespace kebo {

namespace {

constexpr const char* MULTREG_TAG = "Mult Regression";

// The row count doubles as the leading dimension, so only tightly packed matrices can be passed.
void dump(const char* heading, const std::vector<double>& m, int nrow, int ncol) {
  con().log(free_form(heading));
  MATDUMP(m.data(), nrow, ncol, nrow);
}

}  // namespace

void multreg_design_dumps(const double* X, int NOBS, int NCOL, int LDX, std::vector<double>& XT) {
  // The dumps show the normal equations' matrices; the fit itself is solved
  // from the factor of X.
  const long long square = static_cast<long long>(NCOL) * NCOL;
  // The size is formed in 64 bits: 1000 columns by 3000000 rows give 3000000000, past a 32-bit
  // int.
  XT = work_array<double>(static_cast<long long>(NCOL) * NOBS);
  MatrixView<const double> x(X, LDX, NOBS, NCOL);
  MatrixView<double> t(XT.data(), NCOL, NCOL, NOBS);
  for (int i = 1; i <= NOBS; ++i) {
    for (int j = 1; j <= NCOL; ++j) t(j, i) = x(i, j);
  }
  dump("X-transpose:", XT, NCOL, NOBS);
  std::vector<double> xtx = work_array<double>(square);
  MATMULT(XT.data(), NCOL, NOBS, NCOL, X, NCOL, LDX, xtx.data());
  dump("X-transpose X", xtx, NCOL, NCOL);
}

bool multreg_fit_report(OlsStatus STATUS, QrWork& WORK, const std::vector<double>& XT, int NOBS, int NCOL, bool DEBUG,
                        bool WARN, bool& IERR) {
  if (STATUS == OlsStatus::ALLOC_FAILED) {
    ALLERR(ALLOC_FAILED, IERR, MULTREG_TAG);
    return false;
  }
  if (STATUS == OlsStatus::COLLINEAR) {
    // A collinear design fails as a singular X'X does.
    if (WARN) ERRMESS(159, IERR);
    if (DEBUG) {
      ERRMESS(221, IERR);
      con().log_then_screen(free_form("Error inverting matrix"));
    }
    // Set here as well, because with neither WARN nor DEBUG no message call has touched IERR.
    IERR = true;
    return false;
  }
  if (DEBUG) {
    const long long square = static_cast<long long>(NCOL) * NCOL;
    std::vector<double> inverse = work_array<double>(square);
    qr_covariance(WORK, inverse.data(), NCOL);
    dump("Inverse of (X-transpose X)", inverse, NCOL, NCOL);
    std::vector<double> product = work_array<double>(static_cast<long long>(NCOL) * NOBS);
    MATMULT(inverse.data(), NCOL, NCOL, NCOL, XT.data(), NOBS, NCOL, product.data());
    dump("Inverse of (X-transpose X) times X-tranpose", product, NCOL, NOBS);
  }
  return true;
}

void multreg_allocation_failed(bool& IERR) { ALLERR(ALLOC_FAILED, IERR, MULTREG_TAG); }

void MULTREG(const double* X, const double* Y, int NOBS, int NCOL, int LDX, int /*MAXCOL*/, double* B, bool DEBUG,
             bool& IERR, bool WARN) {
  IERR = false;
  try {
    check_work_allocation();
    QrWork work;
    std::vector<double> xt;
    if (DEBUG) multreg_design_dumps(X, NOBS, NCOL, LDX, xt);
    // The fit goes into a local vector because the DEBUG dumps can still run out of memory after a
    // successful fit; B then stays as the caller left it.
    std::vector<double> b = work_array<double>(NCOL);
    const OlsStatus status = ols_fit(work, X, Y, NOBS, NCOL, LDX, b.data());
    if (!multreg_fit_report(status, work, xt, NOBS, NCOL, DEBUG, WARN, IERR)) return;
    for (int j = 0; j < NCOL; ++j) B[j] = b[static_cast<std::size_t>(j)];
  } catch (const std::bad_alloc&) {
    multreg_allocation_failed(IERR);
  }
}

}  // namespace kebo
