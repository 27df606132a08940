// Small vector routines of the analyses: the range of a vector, a
// single-precision copy of a matrix, and the relative frequencies of whole
// numbers behind the random-error option.
#pragma once

namespace kebo {

// The starting values of LOWHI, which it also returns when no value is a number.
constexpr double LOWHI_LOW_START = 99999999.0;
constexpr double LOWHI_HIGH_START = -9999999.0;

// LOWHI(VECTOR, N, LOW, HIGH): the smallest (LOW, out) and largest (HIGH, out)
// of VECTOR(1..N) (at [0..N-1]), values that are not numbers passed over.
// Any range is found, values beyond the starting values included; when N is
// 0 or no value is a number, LOW = 99999999.0 and HIGH = -9999999.0.
void LOWHI(const double* VECTOR, int N, double& LOW, double& HIGH);

// DBLE2SING(A, LDA, NROW, NCOL, B): B(i, j) = A(i, j) rounded to single
// precision for i = 1..NROW, j = 1..NCOL; the three sizes are single-precision
// numbers whose whole parts serve; both matrices have leading dimension LDA.
void DBLE2SING(const double* A, float LDA, float NROW, float NCOL, float* B);

// DUMPTODISK: does nothing.
void DUMPTODISK();

// CUMINTVEC(VEC, N, LOW, HIGH): VEC(1..N) (in) holds whole numbers, LOW and
// HIGH their smallest and largest; on return VEC(p) is the share of the N
// values equal to LOW + p - 1 (count / N), for p = 1..HIGH-LOW+1, and 0.0
// elsewhere up to max(N, HIGH-LOW+1), which VEC must have room for.
// Values are truncated toward zero; a value outside LOW..HIGH is not counted.
void CUMINTVEC(double* VEC, int N, double LOW, double HIGH);

}  // namespace kebo
