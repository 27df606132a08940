/*
 * Shifts each column by its own amount: 3, 5, 2 has s = 2 and becomes 1, 3, 0.
 */
#include "describe/renorm.h"

#include "matrix/view.h"

namespace kebo {

void RENORM(double* MATRIX, int LD, int NROW, int NCOL) {
  MatrixView<double> m(MATRIX, LD, NROW, NCOL);
  for (int j = 1; j <= NCOL; ++j) {
    const double s = m(1, j) - 1.0;
    // Set outright, since subtracting s could miss 1.0 by rounding.
    m(1, j) = 1.0;
    for (int i = 2; i <= NROW; ++i) m(i, j) = m(i, j) - s;
  }
}

}  // namespace kebo
