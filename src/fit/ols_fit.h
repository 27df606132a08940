// Ordinary least squares by Householder QR of the design, without messages.
#pragma once

#include "matrix/qr.h"

namespace kebo {

enum class OlsStatus {
  OK = 0,
  COLLINEAR,     // a column collinear by R's rank rule (QR_RANK_TOL), fewer rows than columns included
  ALLOC_FAILED,  // the work storage could not grow
};

// The arithmetic of MULTREG without messages or dumps: the least-squares
// coefficients B(1..NCOL) (out) of Y (in) on columns 1..NCOL of X (in, leading
// dimension LDX), from the QR factor of X in WORK (the caller's, kept from one
// refit to the next) through its solution operator (qr_projector), so that a
// caller that keeps WORK gets the very same coefficients for another response
// from qr_project alone. B is written on OK only.
OlsStatus ols_fit(QrWork& WORK, const double* X, const double* Y, int NOBS, int NCOL, int LDX, double* B);

}  // namespace kebo
