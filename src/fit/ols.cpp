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

void dump(const char* heading, const std::vector<double>& m, int nrow, int ncol) {
  con().log(free_form(heading));
  MATDUMP(m.data(), nrow, ncol, nrow);
}

}  // namespace

void MULTREG(const double* X, const double* Y, int NOBS, int NCOL, int LDX, int /*MAXCOL*/, double* B, bool DEBUG,
             bool& IERR, bool WARN) {
  IERR = false;
  const long long cells = static_cast<long long>(NCOL) * NOBS;
  const long long square = static_cast<long long>(NCOL) * NCOL;
  try {
    check_work_allocation();
    QrWork work;
    std::vector<double> xt;
    if (DEBUG) {
      // The dumps show the normal equations' matrices; the fit itself is
      // solved from the factor of X.
      xt = work_array<double>(cells);
      MatrixView<const double> x(X, LDX, NOBS, NCOL);
      MatrixView<double> t(xt.data(), NCOL, NCOL, NOBS);
      for (int i = 1; i <= NOBS; ++i) {
        for (int j = 1; j <= NCOL; ++j) t(j, i) = x(i, j);
      }
      dump("X-transpose:", xt, NCOL, NOBS);
      std::vector<double> xtx = work_array<double>(square);
      MATMULT(xt.data(), NCOL, NOBS, NCOL, X, NCOL, LDX, xtx.data());
      dump("X-transpose X", xtx, NCOL, NCOL);
    }
    std::vector<double> b = work_array<double>(NCOL);
    const OlsStatus status = ols_fit(work, X, Y, NOBS, NCOL, LDX, b.data());
    if (status == OlsStatus::ALLOC_FAILED) {
      ALLERR(ALLOC_FAILED, IERR, MULTREG_TAG);
      return;
    }
    if (status == OlsStatus::COLLINEAR) {
      // A collinear design fails as a singular X'X does.
      if (WARN) ERRMESS(159, IERR);
      if (DEBUG) {
        ERRMESS(221, IERR);
        con().log_then_screen(free_form("Error inverting matrix"));
      }
      IERR = true;
      return;
    }
    if (DEBUG) {
      std::vector<double> inverse = work_array<double>(square);
      qr_covariance(work, inverse.data(), NCOL);
      dump("Inverse of (X-transpose X)", inverse, NCOL, NCOL);
      std::vector<double> product = work_array<double>(cells);
      MATMULT(inverse.data(), NCOL, NCOL, NCOL, xt.data(), NOBS, NCOL, product.data());
      dump("Inverse of (X-transpose X) times X-tranpose", product, NCOL, NOBS);
    }
    for (int j = 0; j < NCOL; ++j) B[j] = b[static_cast<std::size_t>(j)];
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, MULTREG_TAG);
  }
}

}  // namespace kebo
