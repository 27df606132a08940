// Standard errors of the status models and their helpers.
#pragma once

namespace kebo {

// STDDEV(VEC, N, SD)
// SD (out): the standard deviation with divisor N of VEC(1..N) (in), from
// the raw sums S and Q of one pass: sqrt(Q/N - (S/N)^2). No values (N <= 0)
// give 0, and so does a variance made slightly negative by rounding.
void STDDEV(const double* VEC, int N, double& SD);

}  // namespace kebo
