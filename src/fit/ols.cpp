#include "fit/ols.h"

#include <new>
#include <vector>

#include "console/messages.h"
#include "platform/work_storage.h"
#include "matrix/invert.h"
#include "matrix/printers.h"
#include "matrix/products.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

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
  using kebo::work_array;
  IERR = false;
  const long long cells = static_cast<long long>(NCOL) * NOBS;
  const long long square = static_cast<long long>(NCOL) * NCOL;
  try {
    std::vector<double> xt = work_array<double>(cells);
    MatrixView<const double> x(X, LDX);
    MatrixView<double> t(xt.data(), NCOL);
    for (int i = 1; i <= NOBS; ++i) {
      for (int j = 1; j <= NCOL; ++j) t(j, i) = x(i, j);
    }
    if (DEBUG) dump("X-transpose:", xt, NCOL, NOBS);

    std::vector<double> xtx = work_array<double>(square);
    MATMULT(xt.data(), NCOL, NOBS, NCOL, X, NCOL, LDX, xtx.data());
    if (DEBUG) dump("X-transpose X", xtx, NCOL, NCOL);

    std::vector<double> inverse = work_array<double>(square);
    std::vector<int> indx = work_array<int>(NCOL);
    INVERT(xtx.data(), inverse.data(), indx.data(), NCOL, NCOL, IERR, WARN, !DEBUG);
    if (IERR) {
      if (DEBUG) con().log_then_screen(free_form("Error inverting matrix"));
      return;
    }
    std::vector<double>().swap(xtx);
    if (DEBUG) dump("Inverse of (X-transpose X)", inverse, NCOL, NCOL);

    std::vector<double> product = work_array<double>(cells);
    MATMULT(inverse.data(), NCOL, NCOL, NCOL, xt.data(), NOBS, NCOL, product.data());
    if (DEBUG) dump("Inverse of (X-transpose X) times X-tranpose", product, NCOL, NOBS);

    VECMULT(product.data(), NCOL, NOBS, NCOL, Y, B);
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, MULTREG_TAG);
  }
}

}  // namespace kebo
