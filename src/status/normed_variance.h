// Variances of the normalised statuses by the delta method.
#pragma once

namespace kebo {

// DONEWVAR(OLDPARAM, INFOVERSE, LDV, NEWVAR, NPERS)
// The statuses a(1..N) (OLDPARAM, in/out: a(N) is set to 1.0, the fixed
// status) normalised as g(i) = (a(i) - mean) / m, m = the length of the
// centred statuses. NEWVAR (out, N+1): NEWVAR(i) the variance of g(i),
// NEWVAR(N+1) that of m, each the quadratic form of its gradient by
// a(1..N-1) with the covariances V(j,l), j <= l, of INFOVERSE (LDV x at
// least N-1; only the diagonal and upper triangle are read). Returns false
// when all statuses are equal (m = 0, the normalisation undefined); NEWVAR
// is then untouched. Method: the derivative of m by a(j) is G(j)/m and that
// of g(i) is (w m - G(i) G(j)/m) / m^2, w = (N-1)/N for j = i, else -1/N.
bool DONEWVAR(double* OLDPARAM, const double* INFOVERSE, int LDV, double* NEWVAR, int NPERS);

}  // namespace kebo
