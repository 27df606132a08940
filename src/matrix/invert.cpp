/*
 * Factors, solves and inverts square matrices along two separate paths. The general path makes a
 * pivoted LU decomposition, then substitutes through the factors and INDX; INVERT does this for
 * the columns of the identity. The positive-definite path takes a Cholesky factor and inverts that
 * triangle. The factor routines return an outcome, which thin wrappers turn into messages and
 * IERR.
 */
#include "matrix/invert.h"

#include <cfloat>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "console/messages.h"
#include "matrix/matrix_internal.h"
#include "matrix/view.h"

namespace kebo {

using matrix_internal::work_array;

// Eliminates column by column with scaled partial pivoting. For rows (1, 2) and (3, 4) the scales
// are 1/2 and 1/4, so the merits in column 1 are 0.5 and 0.75: row 2 becomes the pivot, D turns to
// -1, and the last pivot is 2 - 4/3 = 2/3. D times the diagonal product gives the determinant, -2.
LuOutcome lu_factor(double* A, int N, int NP, int* INDX, double& D) {
  D = 1.0;
  if (N <= 0) return LuOutcome::OK;
  MatrixView<const double> a0(A, NP, N, N);
  // Row scaling, before anything is written.
  std::vector<double> vv_store = work_array<double>(N);
  VectorView<double> vv(vv_store.data(), N);
  for (int i = 1; i <= N; ++i) {
    double big = 0.0;
    for (int j = 1; j <= N; ++j) {
      const double t = std::fabs(a0(i, j));
      if (t > big) big = t;
    }
    if (big == 0.0) return LuOutcome::ZERO_ROW;
    vv(i) = 1.0 / big;
  }
  // The decomposition runs on a copy, so that a matrix found singular on the
  // way is handed back as it came.
  std::vector<double> work = work_array<double>(static_cast<long long>(N) * N);
  std::vector<int> indx_store = work_array<int>(N);
  MatrixView<double> a(work.data(), N, N, N);
  VectorView<int> indx(indx_store.data(), N);
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= N; ++i) a(i, j) = a0(i, j);
  }
  for (int j = 1; j <= N; ++j) {
    for (int i = 2; i < j; ++i) {
      double s = 0.0;
      for (int k = 1; k < i; ++k) s += a(i, k) * a(k, j);
      a(i, j) = a(i, j) - s;
    }
    double big = 0.0;
    int p = 0;  // stays 0 when no merit is a number
    for (int i = j; i <= N; ++i) {
      if (j >= 2) {
        double s = 0.0;
        for (int k = 1; k < j; ++k) s += a(i, k) * a(k, j);
        a(i, j) = a(i, j) - s;
      }
      const double merit = vv(i) * std::fabs(a(i, j));
      // A NaN merit fails this comparison and is passed over; with equal merits the later row
      // wins.
      if (merit >= big) {
        big = merit;
        p = i;
      }
    }
    if (p == 0 || big < SINGULAR_MERIT) return LuOutcome::SINGULAR;
    if (p != j) {
      for (int k = 1; k <= N; ++k) std::swap(a(p, k), a(j, k));
      D = -D;
      // Row j is finished and needs no scale again, but the row moved down to p must carry its own
      // along.
      vv(p) = vv(j);
    }
    // Records the interchange made at step j, not a finished permutation, so LUBKSB has to replay
    // the entries in order.
    indx(j) = p;
    if (a(j, j) == 0.0) a(j, j) = LU_TINY;
    if (j < N) {
      const double r = 1.0 / a(j, j);
      for (int i = j + 1; i <= N; ++i) a(i, j) = a(i, j) * r;
    }
  }
  MatrixView<double> out(A, NP, N, N);
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= N; ++i) out(i, j) = a(i, j);
    INDX[j - 1] = indx(j);
  }
  return LuOutcome::OK;
}

void LUDCMP(double* A, int N, int NP, int* INDX, double& D, bool& IERR, bool MSG) {
  IERR = false;
  LuOutcome outcome;
  try {
    outcome = lu_factor(A, N, NP, INDX, D);
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, matrix_internal::MATRIX_OP_TAG);
    return;
  }
  if (outcome == LuOutcome::OK) return;
  if (MSG) ERRMESS(159, IERR);
  IERR = true;
}

void LUBKSB(const double* A, int N, int NP, const int* INDX, double* B) {
  MatrixView<const double> a(A, NP, N, N);
  VectorView<double> b(B, N);
  // f is the first row with a nonzero right-hand side; the sums before it would be zero and are
  // skipped, which saves work on unit vectors.
  int f = 0;
  for (int i = 1; i <= N; ++i) {
    const int p = INDX[i - 1];
    double s = b(p);
    b(p) = b(i);
    if (f != 0) {
      double sum = 0.0;
      for (int k = f; k < i; ++k) sum += a(i, k) * b(k);
      s = s - sum;
    } else if (s != 0.0) {
      f = i;
    }
    b(i) = s;
  }
  for (int i = N; i >= 1; --i) {
    double sum = 0.0;
    for (int k = i + 1; k <= N; ++k) sum += a(i, k) * b(k);
    b(i) = (b(i) - sum) / a(i, i);
  }
}

void INVERT(double* A, double* Y, int* INDX, int NP, int N, bool& IERR, bool MSGLU, bool QUIET) {
  MatrixView<double> y(Y, NP, N, N);
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= N; ++i) y(i, j) = i == j ? 1.0 : 0.0;
  }
  double d;
  LUDCMP(A, N, NP, INDX, d, IERR, MSGLU);
  if (IERR) {
    if (!QUIET) ERRMESS(221, IERR);
    return;
  }
  // Columns are contiguous in column-major storage, so the address of y(1, j) serves as the vector
  // that LUBKSB overwrites with column j of the inverse. A holds the factors by now.
  for (int j = 1; j <= N; ++j) LUBKSB(A, N, NP, INDX, &y(1, j));
}

// Works on the upper triangle and returns 0 or the index of the failing pivot, by which time
// earlier rows are already overwritten. Diagonal 4, 5 with 2 above it gives sqrt(4) = 2, 2/2 = 1
// and sqrt(5 - 1) = 2.
int cholesky_factor(int LD, int N, double* S) {
  MatrixView<double> s(S, LD, N, N);
  for (int i = 1; i <= N; ++i) {
    double sq = 0.0;
    for (int k = 1; k < i; ++k) sq += s(k, i) * s(k, i);
    // A pivot that is not a finite positive number (not a number among them)
    // ends the factorisation: the matrix is not positive definite.
    const double pivot = s(i, i) - sq;
    if (!(pivot > 0.0) || !std::isfinite(pivot)) return i;
    s(i, i) = std::sqrt(pivot);
    for (int j = i + 1; j <= N; ++j) {
      double sum = 0.0;
      for (int k = 1; k < i; ++k) sum += s(k, i) * s(k, j);
      s(i, j) = (s(i, j) - sum) / s(i, i);
    }
  }
  return 0;
}

void CHFCE(int LD, int N, double* S, bool& IERR) {
  if (cholesky_factor(LD, N, S) != 0) ERRMESS(216, IERR);
}

int upper_inverse(double* S, int LD, int N) {
  MatrixView<double> s(S, LD, N, N);
  for (int i = 1; i <= N; ++i) {
    // A diagonal element that is not a finite positive number above the
    // smallest normal double (not a number among them) has no usable inverse.
    if (!(s(i, i) > DBL_MIN) || !std::isfinite(s(i, i))) return i;
    s(i, i) = 1.0 / s(i, i);
    for (int j = 1; j < i; ++j) {
      double sum = 0.0;
      // Columns before i already hold the inverse, while column i still holds the factor from row
      // j down. With diagonal 2, 2 and 1 above it, sum is 0.5 * 1 and the new cell -(0.5 * 0.5) =
      // -0.25.
      for (int k = j; k < i; ++k) sum += s(j, k) * s(k, i);
      s(j, i) = -(s(i, i) * sum);
    }
  }
  return 0;
}

void BKSLV(double* S, int LD, int N, bool& IERR) {
  if (upper_inverse(S, LD, N) != 0) ERRMESS(217, IERR);
}

}  // namespace kebo
