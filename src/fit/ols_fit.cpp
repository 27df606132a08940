/*
 * Factors the design, then builds the solution operator and applies it to the response; a rank
 * below NCOL returns before B is touched.
 */
#include "fit/ols_fit.h"

#include <new>

namespace kebo {

OlsStatus ols_fit(QrWork& WORK, const double* X, const double* Y, int NOBS, int NCOL, int LDX, double* B) {
  try {
    if (qr_factor(WORK, X, LDX, NOBS, NCOL, nullptr) < NCOL) return OlsStatus::COLLINEAR;
    qr_projector(WORK);
    qr_project(WORK, Y, B);
  } catch (const std::bad_alloc&) {
    return OlsStatus::ALLOC_FAILED;
  }
  return OlsStatus::OK;
}

}  // namespace kebo
