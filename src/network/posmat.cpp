#include "network/posmat.h"

#include <cmath>

#include "matrix/view.h"

namespace kebo {

namespace {
constexpr int MIDDLE = 50;  // the position on an axis that has no range
}  // namespace

void CFL2POSMAT(const double* CFL, int* POSMAT, int LD, int N) {
  if (N < 1) return;
  MatrixView<const double> cfl(CFL, N, N, 2);
  MatrixView<int> pos(POSMAT, 2, 2, N);
  (void)LD;
  for (int axis = 1; axis <= 2; ++axis) {
    const int row = axis == 1 ? 2 : 1;  // x goes to row 2, y to row 1
    double low = INFINITY, high = -INFINITY;
    for (int i = 1; i <= N; ++i) {
      double v = cfl(i, axis);
      if (!std::isfinite(v)) continue;
      if (v > high) high = v;
      if (v < low) low = v;
    }
    // A span beyond the largest double is measured in halves.
    const double scale = std::isfinite(high - low) ? 1.0 : 0.5;
    const double range = high * scale - low * scale;
    const bool has_range = std::isfinite(range) && range > 0.0;
    for (int i = 1; i <= N; ++i) {
      double v = cfl(i, axis);
      if (!has_range || !std::isfinite(v)) {
        pos(row, i) = MIDDLE;
      } else {
        double q = ((v * scale - low * scale) * 100.0) / range;
        // The product overflows only for spans near the largest double.
        if (!std::isfinite(q)) q = ((v * scale - low * scale) / range) * 100.0;
        pos(row, i) = static_cast<int>(std::trunc(q));
      }
    }
  }
}

void POSMAT2CFL(double* CFL, const int* POSMAT, int LD, int N) {
  (void)LD;
  MatrixView<double> cfl(CFL, N, N, 2);
  MatrixView<const int> pos(POSMAT, 2, 2, N);
  for (int i = 1; i <= N; ++i) {
    cfl(i, 1) = static_cast<double>(pos(2, i));
    cfl(i, 2) = static_cast<double>(pos(1, i));
  }
}

}  // namespace kebo
