// Small matrix helpers of the chain lengths: the sum of a block, and its
// binary complement and binary form.
#pragma once

namespace kebo {

// MATSUM(X, LD, NROW, NCOL, XSUM)
// XSUM (out) = the sum of X(i, j) (in; leading dimension LD), added from 0.0
// row by row: i = 1..NROW outside, j = 1..NCOL inside. Nothing else is written.
void MATSUM(const double* X, int LD, int NROW, int NCOL, double& XSUM);

// MATBINC(X, LD, NROW, NCOL)
// In place over the NROW x NCOL block: a cell exactly 0 becomes 1.0, any other
// (not a number included) 0.0.
void MATBINC(double* X, int LD, int NROW, int NCOL);

// MATBIN(X, LD, NROW, NCOL)
// In place over the NROW x NCOL block: a cell exactly 0 stays, any other (not
// a number included) becomes 1.0.
void MATBIN(double* X, int LD, int NROW, int NCOL);

}  // namespace kebo
