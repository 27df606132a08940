/*
 * Sums a matrix block, or recodes one in place to zeros and ones, cell by cell.
 */
#include "describe/matbin.h"

#include "matrix/view.h"

namespace kebo {

void MATSUM(const double* X, int LD, int NROW, int NCOL, double& XSUM) {
  MatrixView<const double> x(X, LD, NROW, NCOL);
  XSUM = 0.0;
  // The order of addition fixes the rounding, so exchanging the loops could change the last digits
  // of XSUM.
  for (int i = 1; i <= NROW; ++i)
    for (int j = 1; j <= NCOL; ++j) XSUM += x(i, j);
}

void MATBINC(double* X, int LD, int NROW, int NCOL) {
  MatrixView<double> x(X, LD, NROW, NCOL);
  for (int j = 1; j <= NCOL; ++j)
    for (int i = 1; i <= NROW; ++i) x(i, j) = x(i, j) == 0.0 ? 1.0 : 0.0;
}

void MATBIN(double* X, int LD, int NROW, int NCOL) {
  MatrixView<double> x(X, LD, NROW, NCOL);
  for (int j = 1; j <= NCOL; ++j)
    for (int i = 1; i <= NROW; ++i)
      if (!(x(i, j) == 0.0)) x(i, j) = 1.0;
}

}  // namespace kebo
