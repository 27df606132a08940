// Weighted linear least squares by Householder QR of the weighted design,
// with the rank rule of R's lm (LINPACK dqrdc2 with limited column pivoting):
// a column whose norm left after the reflections of the columns before it
// falls below QR_RANK_TOL times its own original norm is collinear; it is
// moved behind the others and the reduction goes on without it.
//
// The kernel prints nothing and allocates only when its work storage must
// grow: the caller owns a QrWork and hands it to every call, so a refit loop
// keeps one per analysis, and one factor serves any number of responses.
#pragma once

#include <vector>

namespace kebo {

// The rank rule's relative tolerance (R's lm: tol = 1e-7).
inline constexpr double QR_RANK_TOL = 1e-7;

// The factor of one weighted design and the storage it lives in.
struct QrWork {
  int nobs = 0;  // rows of the design
  int ncol = 0;  // columns of the design
  int rank = 0;  // columns found not collinear
  // nobs x ncol, leading dimension nobs, columns in pivot order: R on and
  // above the diagonal of the first `rank` columns, the Householder vectors
  // (without their leading element) below it.
  std::vector<double> a;
  std::vector<double> v0;     // leading element of each Householder vector
  std::vector<double> beta;   // 2 / |v|^2 of each reflection (0: none)
  std::vector<double> norm0;  // original norm of each column, in pivot order
  std::vector<double> sqw;    // square roots of the row weights
  std::vector<int> pivot;     // pivot(k) = the design column (from 1) at position k (from 1)
  std::vector<double> work;   // scratch of nobs values: a transformed response
  std::vector<double> rinv;   // scratch of rank x rank values: R^-1
  // After qr_projector: ncol rows of nobs values, row j (from 0) the weights
  // that give the coefficient of design column j + 1 from a response.
  std::vector<double> proj;
};

// Factors sqrt(W) X for the columns 1..NCOL, rows 1..NOBS of X (in, leading
// dimension LDX). WEIGHT (in, NOBS values, not negative) or nullptr for unit
// weights. Returns the rank: the number of columns that are not collinear;
// WORK.pivot lists the design's columns in the order of the reduction, the
// collinear ones last (in the order they were found). A column of zeros is
// always collinear, and so is every column past the NOBS-th reduced. Throws
// std::bad_alloc when the storage cannot grow.
int qr_factor(QrWork& WORK, const double* X, int LDX, int NOBS, int NCOL, const double* WEIGHT);

// The least-squares coefficients of the response Y (in, NOBS values) on the
// factored design, weighted as factored: B(1..NCOL) (out) in the design's
// column order; a collinear column's coefficient is 0 (they are computed
// only for the rank columns). Returns the weighted residual sum of squares.
double qr_solve(QrWork& WORK, const double* Y, double* B);

// Forms the solution operator of a factor of full rank (rank = ncol): the
// ncol x nobs matrix R^-1 Q' sqrt(W) (rows in the design's column order) in
// WORK.proj, so that each response then costs ncol sums of nobs products
// (qr_project). O(nobs ncol^2). Throws std::bad_alloc when the storage
// cannot grow.
void qr_projector(QrWork& WORK);

// The least-squares coefficients of the response Y (in, nobs values) from
// the operator of qr_projector: B(j) (out, j = 1..ncol) is row j of the
// operator times Y, summed in a fixed order of partial sums, so that the
// same response always gives the same coefficients.
void qr_project(const QrWork& WORK, const double* Y, double* B);

// The unscaled covariance (X'WX)^-1 of the rank columns into COV (out,
// NCOL x NCOL, leading dimension LDC) in the design's column order; rows and
// columns of collinear columns are 0. Multiply by the residual variance for
// the covariance of the coefficients.
void qr_covariance(QrWork& WORK, double* COV, int LDC);

// The diagonal of (X'WX)^-1 (the unscaled variances) into VAR(1..NCOL) (out),
// 0 for collinear columns.
void qr_variances(QrWork& WORK, double* VAR);

// The leverage x'(X'WX)^-1 x of the unweighted row XROW (in, NCOL values in
// the design's column order) over the rank columns.
double qr_leverage(QrWork& WORK, const double* XROW);

}  // namespace kebo
