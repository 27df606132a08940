#include "matrix/matrix_internal.h"

#include <climits>
#include <cmath>

namespace kebo::matrix_internal {

namespace {
int failures_wanted = 0;
}  // namespace

void check_work_allocation() {
  if (failures_wanted > 0) {
    --failures_wanted;
    throw std::bad_alloc();
  }
}

void fail_work_allocations(int count) { failures_wanted = count; }

int truncate_to_int(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;  // also NaN
  return static_cast<int>(v);  // truncation toward zero, inside the range
}

}  // namespace kebo::matrix_internal
