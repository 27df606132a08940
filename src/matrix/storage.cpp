/*
 * Copies, transposes, complements and reshapes column-major arrays, addressing them through
 * 1-based MatrixViews whose extents debug builds check. Real and integer entry points for square
 * copies and for row or column transfers forward to shared templates. The in-place transpose and
 * complements run through rework_square, which computes into a work matrix and then copies back,
 * so no cell is overwritten while it is still to be read. The triangle mirrors need no such
 * matrix, since they read one triangle and write the other.
 */
#include "matrix/storage.h"

#include <cmath>
#include <new>

#include "console/messages.h"
#include "matrix/matrix_internal.h"
#include "matrix/view.h"

namespace kebo {

using matrix_internal::MATRIX_OP_TAG;
using matrix_internal::work_array;

namespace {

template <class T>
void square_copy(const T* A, T* B, int LD, int N) {
  MatrixView<const T> a(A, LD, N, N);
  MatrixView<T> b(B, LD, N, N);
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) b(i, j) = a(i, j);
  }
}

// The in-place square reworks: `fill` sets the N x N work matrix (leading
// dimension N) from A, which then receives it back.
template <class T, class Fill>
void rework_square(T* A, int LD, int N, Fill fill) {
  // A negative N has to stop here: N * N would be positive (-3 gives 9) and a work matrix would be
  // requested for nothing.
  if (N <= 0) return;
  bool ierr = false;
  std::vector<T> work;
  try {
    // The product is formed in long long, because N * N leaves the int range from N = 46341 on.
    work = work_array<T>(static_cast<long long>(N) * N);
  } catch (const std::bad_alloc&) {
    // Nothing has been written to A yet, so returning leaves it as it was. ierr is local: the
    // caller gets no status back.
    ALLERR(ALLOC_FAILED, ierr, MATRIX_OP_TAG);
    return;
  }
  MatrixView<T> a(A, LD, N, N);
  MatrixView<T> w(work.data(), N, N, N);
  // fill must set all N x N cells of w, for the loop below copies every one of them back.
  fill(a, w);
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) a(i, j) = w(i, j);
  }
}

template <class T>
void vec_to_row(const T* VEC, T* MATRIX, int LD, int N, int IROW) {
  // No row count is passed, so the view claims all LD rows: a debug build catches an IROW beyond
  // LD, but not one beyond the rows in use.
  MatrixView<T> m(MATRIX, LD, LD, N);
  for (int j = 1; j <= N; ++j) m(IROW, j) = VEC[j - 1];
}

template <class T>
void vec_to_col(const T* VEC, T* MATRIX, int LD, int N, int ICOL) {
  // ICOL doubles as the column extent, so the debug check covers N against LD but not ICOL against
  // the matrix's real width.
  MatrixView<T> m(MATRIX, LD, N, ICOL);
  for (int i = 1; i <= N; ++i) m(i, ICOL) = VEC[i - 1];
}

template <class T>
void row_to_vec(T* VEC, const T* MATRIX, int LD, int N, int IROW) {
  MatrixView<const T> m(MATRIX, LD, LD, N);
  for (int j = 1; j <= N; ++j) VEC[j - 1] = m(IROW, j);
}

template <class T>
void col_to_vec(T* VEC, const T* MATRIX, int LD, int N, int ICOL) {
  MatrixView<const T> m(MATRIX, LD, N, ICOL);
  for (int i = 1; i <= N; ++i) VEC[i - 1] = m(i, ICOL);
}

}  // namespace

void SQUARECOPY(const double* A, double* B, int LD, int N) { square_copy(A, B, LD, N); }

void INTSQUARECOPY(const int* A, int* B, int LD, int N) { square_copy(A, B, LD, N); }

void MATCOPY(const double* A, double* B, int LDA, int LDB, int NROW, int NCOL) {
  MatrixView<const double> a(A, LDA, NROW, NCOL);
  MatrixView<double> b(B, LDB, NROW, NCOL);
  for (int i = 1; i <= NROW; ++i) {
    for (int j = 1; j <= NCOL; ++j) b(i, j) = a(i, j);
  }
}

void TMATCOPY(const double* A, double* B, int LDA, int LDB, int NROWA, int NCOLA) {
  MatrixView<const double> a(A, LDA, NROWA, NCOLA);
  // B has the swapped shape, so LDB must be at least NCOLA. With A and B the same array, B(1,2)
  // would be overwritten before it is read for B(2,1).
  MatrixView<double> b(B, LDB, NCOLA, NROWA);
  for (int i = 1; i <= NCOLA; ++i) {  // the rows of B
    for (int j = 1; j <= NROWA; ++j) b(i, j) = a(j, i);
  }
}

void VECCOPY(const double* A, double* B, int N) {
  for (int i = 0; i < N; ++i) B[i] = A[i];
}

void REAL2INT(const double* REALMAT, int* INTMAT, int LD, int NROW, int NCOL) {
  MatrixView<const double> r(REALMAT, LD, NROW, NCOL);
  MatrixView<int> m(INTMAT, LD, NROW, NCOL);
  for (int i = 1; i <= NROW; ++i) {
    for (int j = 1; j <= NCOL; ++j) m(i, j) = matrix_internal::truncate_to_int(r(i, j));
  }
}

void INT2REAL(const int* INTMAT, double* REALMAT, int LD, int NROW, int NCOL) {
  MatrixView<const int> m(INTMAT, LD, NROW, NCOL);
  MatrixView<double> r(REALMAT, LD, NROW, NCOL);
  for (int i = 1; i <= NROW; ++i) {
    for (int j = 1; j <= NCOL; ++j) r(i, j) = m(i, j);
  }
}

void SQUARECOMP(double* A, int LD, int N) {
  rework_square(A, LD, N, [N](MatrixView<double> a, MatrixView<double> w) {
    for (int i = 1; i <= N; ++i) {
      for (int j = 1; j <= N; ++j) w(i, j) = a(i, j) == 0.0 ? 1.0 : 0.0;
    }
  });
}

void INTSQUARECOMP(int* A, int LD, int N) {
  rework_square(A, LD, N, [N](MatrixView<int> a, MatrixView<int> w) {
    for (int i = 1; i <= N; ++i) {
      for (int j = 1; j <= N; ++j) w(i, j) = a(i, j) == 0 ? 1 : 0;
    }
  });
}

void SQUAREPOSE(double* A, int LD, int N) {
  rework_square(A, LD, N, [N](MatrixView<double> a, MatrixView<double> w) {
    for (int i = 1; i <= N; ++i) {
      for (int j = 1; j <= N; ++j) w(j, i) = a(i, j);
    }
  });
}

void FLIPDOWN(double* X, int N) {
  MatrixView<double> x(X, N, N, N);
  for (int i = 1; i <= N; ++i) {
    // Starting at i + 1 leaves the diagonal alone.
    for (int j = i + 1; j <= N; ++j) x(j, i) = x(i, j);
  }
}

void FLIPUP(double* X, int N) {
  MatrixView<double> x(X, N, N, N);
  for (int i = 1; i <= N; ++i) {
    for (int j = i + 1; j <= N; ++j) x(i, j) = x(j, i);
  }
}

void INTCOMPLEMENT(const int* A, int LD, int N, int M, int* B) {
  MatrixView<const int> a(A, LD, N, M);
  MatrixView<int> b(B, LD, N, M);
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= M; ++j) {
      // The 0 is stored before A is read, so with A and B the same array the test would find 0 in
      // each cell and the whole block would become 1.
      b(i, j) = 0;
      if (a(i, j) == 0) b(i, j) = 1;
    }
  }
}

void VECTOMATR(const double* VEC, double* MATRIX, int LD, int N, int IROW) { vec_to_row(VEC, MATRIX, LD, N, IROW); }
void VECTOMATC(const double* VEC, double* MATRIX, int LD, int N, int /*D2*/, int ICOL) {
  vec_to_col(VEC, MATRIX, LD, N, ICOL);
}
void MATTOVECR(double* VEC, const double* MATRIX, int LD, int N, int IROW) { row_to_vec(VEC, MATRIX, LD, N, IROW); }
void MATTOVECC(double* VEC, const double* MATRIX, int LD, int N, int /*D2*/, int ICOL) {
  col_to_vec(VEC, MATRIX, LD, N, ICOL);
}
void IVECTOMATR(const int* VEC, int* MATRIX, int LD, int N, int IROW) { vec_to_row(VEC, MATRIX, LD, N, IROW); }
void IVECTOMATC(const int* VEC, int* MATRIX, int LD, int N, int /*D2*/, int ICOL) {
  vec_to_col(VEC, MATRIX, LD, N, ICOL);
}
void IMATTOVECR(int* VEC, const int* MATRIX, int LD, int N, int IROW) { row_to_vec(VEC, MATRIX, LD, N, IROW); }
void IMATTOVECC(int* VEC, const int* MATRIX, int LD, int N, int /*D2*/, int ICOL) {
  col_to_vec(VEC, MATRIX, LD, N, ICOL);
}

void THREAD1(const int* X, int NROW, int NCOL, int LDX, int* Z, int /*D2Z*/, int LDZ, int ICOL) {
  MatrixView<const int> x(X, LDX, NROW, NCOL);
  // Column ICOL takes NROW * NCOL values, so LDZ must be at least that.
  MatrixView<int> z(Z, LDZ, NROW * NCOL, ICOL);
  for (int i = 1; i <= NROW; ++i) {
    // With NCOL = 3, X(2,1) goes to row (2-1)*3 + 1 = 4, right after X(1,3) in row 3.
    for (int j = 1; j <= NCOL; ++j) z((i - 1) * NCOL + j, ICOL) = x(i, j);
  }
}

// D3 takes no part, since where a layer starts depends only on D1, D2 and K.
void LAYERIN(const double* X, float N, float M, float LDX, double* W, float D1, float D2, float /*D3*/, float K) {
  auto whole = [](float v) { return matrix_internal::truncate_to_int(static_cast<double>(v)); };
  const int n = whole(N), m = whole(M), ldx = whole(LDX), d1 = whole(D1), d2 = whole(D2), k = whole(K);
  // The test sees the truncated sizes, so N = 0.9 counts as 0 and copies nothing.
  if (n <= 0 || m <= 0) return;
  MatrixView<const double> x(X, ldx, n, m);
  // Layer k of W is a d1 x d2 matrix starting (k-1)*d1*d2 elements in.
  MatrixView<double> layer(W + static_cast<std::ptrdiff_t>(k - 1) * d1 * d2, d1, d1, d2);
  // With D1 = 4, D2 = 5 and K = 3 the layer starts 2 * 4 * 5 = 40 elements in, so X(1,1) lands in
  // W[40].
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) layer(i, j) = x(i, j);
  }
}

void RCNUM(double* MAT, int NROW, int NCOL, int LD, bool BYROW) {
  MatrixView<double> m(MAT, LD, NROW, NCOL);
  for (int i = 1; i <= NROW; ++i) {
    // A 2 x 3 block becomes the rows 1 1 1 and 2 2 2 with BYROW, and 1 2 3 twice without it.
    for (int j = 1; j <= NCOL; ++j) m(i, j) = BYROW ? i : j;
  }
}

}  // namespace kebo
