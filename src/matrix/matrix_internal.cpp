#include "matrix/matrix_internal.h"

#include <climits>
#include <cmath>

namespace kebo::matrix_internal {

int truncate_to_int(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;  // also NaN
  return static_cast<int>(v);                                    // truncation toward zero, inside the range
}

}  // namespace kebo::matrix_internal
