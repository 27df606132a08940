/*
 * Computes matrix products by plain triple loops over views with 1-based indices, each cell summed
 * in a local variable and stored once. The variants differ in which operand is transposed, in the
 * element type and in the handling of missing values. Since cells are stored while operands are
 * still being read, a result that overlaps an operand would spoil later sums; DIAGMULT and
 * tri_self_mult avoid this in different ways.
 */
#include "matrix/products.h"

#include <new>
#include <vector>

#include "console/messages.h"
#include "matrix/matrix_internal.h"
#include "matrix/storage.h"
#include "matrix/view.h"

namespace kebo {

double dot_partial(const double* A, const double* B, int N) {
  double s[8] = {};
  int i = 0;
  for (; i + 8 <= N; i += 8) {
    for (int l = 0; l < 8; ++l) s[l] += A[i + l] * B[i + l];
  }
  // Here i is a multiple of 8, so starting l at 0 keeps the assignment of terms to sums: with N =
  // 11, terms 9, 10 and 11 go to s[0], s[1] and s[2].
  for (int l = 0; i < N; ++i, ++l) s[l] += A[i] * B[i];
  // The grouping is part of the result, since floating-point addition is not associative; another
  // order may change the last bits.
  return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

using matrix_internal::wrap_add;
using matrix_internal::wrap_mul;

// The loops below run over the result's columns outside and its rows inside,
// which walks column-major storage in order; every cell's own sum still takes
// its terms in ascending k, so the order of the cells changes nothing.

void MATMULT(const double* A, int N, int K, int LDA, const double* B, int M, int LDB, double* C) {
  MatrixView<const double> a(A, LDA, N, K), b(B, LDB, K, M);
  MatrixView<double> c(C, LDA, N, M);
  for (int j = 1; j <= M; ++j) {
    for (int i = 1; i <= N; ++i) {
      double s = 0.0;
      for (int k = 1; k <= K; ++k) s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  }
}

void MATMISSMULT(const double* A, int N, int K, int LDA, const double* B, int M, int LDB, double* C, double XMISS,
                 bool USEMISS) {
  MatrixView<const double> a(A, LDA, N, K), b(B, LDB, K, M);
  MatrixView<double> c(C, LDA, N, M);
  for (int j = 1; j <= M; ++j) {
    for (int i = 1; i <= N; ++i) {
      double s = 0.0;
      for (int k = 1; k <= K; ++k) {
        const double x = a(i, k), y = b(k, j);
        // The break keeps later products from being added to XMISS. The test is plain equality, so
        // an XMISS that is not a number would never match.
        if (USEMISS && (x == XMISS || y == XMISS)) {
          s = XMISS;
          break;
        }
        s += x * y;
      }
      c(i, j) = s;
    }
  }
}

void INTMATMULT(const int* A, int N, int K, int LDA, const int* B, int M, int LDB, int* C) {
  MatrixView<const int> a(A, LDA, N, K), b(B, LDB, K, M);
  MatrixView<int> c(C, LDA, N, M);
  for (int j = 1; j <= M; ++j) {
    for (int i = 1; i <= N; ++i) {
      int s = 0;
      // Signed overflow is undefined in C++, so both steps go through the wrapping helpers: 65536
      // * 65536 adds 0.
      for (int k = 1; k <= K; ++k) s = wrap_add(s, wrap_mul(a(i, k), b(k, j)));
      c(i, j) = s;
    }
  }
}

void VECMULT(const double* A, int N, int K, int LDA, const double* B, double* C) {
  MatrixView<const double> a(A, LDA, N, K);
  for (int i = 1; i <= N; ++i) {
    double s = 0.0;
    for (int k = 1; k <= K; ++k) s += a(i, k) * B[k - 1];
    C[i - 1] = s;
  }
}

void DIAGMULT(const double* A, int N, int LDC, const double* B, int M, int LDB, double* C) {
  MatrixView<const double> b(B, LDB, N, M);
  MatrixView<double> c(C, LDC, N, M);
  for (int j = 1; j <= M; ++j) {
    // Each cell needs only its own cell of B, which is why the work can be done in place.
    for (int i = 1; i <= N; ++i) c(i, j) = b(i, j) * A[i - 1];
  }
}

void TRANMULT(const double* A, int K, int N, int LDA, const double* B, int M, int LDB, double* C, int LDC) {
  MatrixView<const double> a(A, LDA, K, N), b(B, LDB, K, M);
  MatrixView<double> c(C, LDC, N, M);
  for (int j = 1; j <= M; ++j) {
    for (int i = 1; i <= N; ++i) {
      double s = 0.0;
      for (int k = 1; k <= K; ++k) s += a(k, i) * b(k, j);
      c(i, j) = s;
    }
  }
}

void TRANMULT2(const double* A, int N, int K, int LDA, const double* B, int M, int LDB, double* C, int LDC) {
  MatrixView<const double> a(A, LDA, N, K), b(B, LDB, M, K);
  MatrixView<double> c(C, LDC, N, M);
  for (int j = 1; j <= M; ++j) {
    for (int i = 1; i <= N; ++i) {
      double s = 0.0;
      for (int k = 1; k <= K; ++k) s += a(i, k) * b(j, k);
      c(i, j) = s;
    }
  }
}

void INTTRANMULT2(const int* A, int N, int K, int LDA, const int* B, int M, int LDB, int* C, int LDC) {
  MatrixView<const int> a(A, LDA, N, K), b(B, LDB, M, K);
  MatrixView<int> c(C, LDC, N, M);
  for (int j = 1; j <= M; ++j) {
    for (int i = 1; i <= N; ++i) {
      int s = 0;
      for (int k = 1; k <= K; ++k) s = wrap_add(s, wrap_mul(a(i, k), b(j, k)));
      c(i, j) = s;
    }
  }
}

bool tri_self_mult(const double* INMAT, int LD, int N, double* OUT) {
  const int n = N > 0 ? N : 0;
  std::vector<double> temp;
  try {
    // The size is multiplied as long long, because n * n no longer fits an int from n = 46341 on.
    temp = matrix_internal::work_array<double>(static_cast<long long>(n) * n);  // zeroed: its lower part stays 0
  } catch (const std::bad_alloc&) {
    return false;
  }
  MatrixView<const double> v(INMAT, LD, n, n);
  MatrixView<double> t(temp.data(), n, n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) {
      double s = 0.0;
      // Starting at k = j skips terms that are zero because V(j,k) = 0 for k < j. With N = 3, cell
      // (1,2) is V(1,2)*V(2,2) + V(1,3)*V(2,3).
      for (int k = j; k <= n; ++k) s += v(i, k) * v(j, k);
      t(i, j) = s;
    }
  }
  // The copy waits until every cell is computed, so INMAT is still intact for all sums when OUT is
  // the same array.
  MATCOPY(temp.data(), OUT, n, LD, n, n);
  return true;
}

void TRISELFMULT(const double* INMAT, int LD, int N, double* OUT) {
  if (!tri_self_mult(INMAT, LD, N, OUT)) {
    // The flag is local and dropped, so the caller gets no status; code that must react to a
    // failure needs the return value of tri_self_mult.
    bool ierr = false;
    ALLERR(ALLOC_FAILED, ierr, "triselfmult");
  }
}

}  // namespace kebo
