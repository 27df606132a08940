/*
 * Runs cell-by-cell arithmetic and symmetrising on matrices in caller-owned storage. Apart from
 * RMATZ, the public routines just pick an operation and hand it to a shared template, which owns
 * the loops and any missing rule or error report. Integer arithmetic has its own loop because it
 * knows no missing code.
 */
#include "matrix/arith.h"

#include "console/messages.h"
#include "matrix/matrix_internal.h"
#include "matrix/view.h"

namespace kebo {

using matrix_internal::wrap_add;
using matrix_internal::wrap_mul;
using matrix_internal::wrap_sub;

namespace {

// Applies `op` cell by cell, rows outer and columns inner, under the missing rule.
template <class Op>
void elementwise(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS,
                 Op op) {
  MatrixView<const double> a(A, LD, NROW, NCOL), b(B, LD, NROW, NCOL);
  MatrixView<double> c(C, LD, NROW, NCOL);
  for (int i = 1; i <= NROW; ++i) {
    for (int j = 1; j <= NCOL; ++j) {
      // Both operands are read before the result cell is written, which is what lets C be the same
      // array as A or B.
      const double x = a(i, j), y = b(i, j);
      c(i, j) = USEMISS && (x == XMISS || y == XMISS) ? XMISS : op(x, y);
    }
  }
}

template <class Op>
void int_elementwise(const int* A, int NROW, int NCOL, int LD, const int* B, int* C, Op op) {
  MatrixView<const int> a(A, LD, NROW, NCOL), b(B, LD, NROW, NCOL);
  MatrixView<int> c(C, LD, NROW, NCOL);
  for (int i = 1; i <= NROW; ++i) {
    for (int j = 1; j <= NCOL; ++j) c(i, j) = op(a(i, j), b(i, j));
  }
}

// Writes one verdict to both cells of a pair. The upper cell goes to related first, and that order
// matters because the integer relation is not symmetric in its arguments.
template <class T, class Relation>
void symmetrise(T* A, int NROW, int NCOL, int LD, T MISS, bool USEMISS, Relation related) {
  MatrixView<T> a(A, LD, NROW, NCOL);
  if (NROW != NCOL) {
    bool ierr = false;  // the routine's own flag; the caller learns from the message
    ERRMESS(211, ierr);
    for (int i = 1; i <= NROW; ++i) {
      for (int j = 1; j <= NCOL; ++j) a(i, j) = 0;
    }
    return;
  }
  for (int i = 1; i <= NROW; ++i) {
    for (int j = i + 1; j <= NCOL; ++j) {
      T v;
      if (USEMISS && (a(i, j) == MISS || a(j, i) == MISS)) {
        v = MISS;
      } else {
        v = related(a(i, j), a(j, i)) ? 1 : 0;
      }
      a(i, j) = v;
      a(j, i) = v;
    }
  }
}

}  // namespace

void RMATADD(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS) {
  elementwise(A, NROW, NCOL, LD, B, C, XMISS, USEMISS, [](double x, double y) { return x + y; });
}

void RMATSUB(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS) {
  elementwise(A, NROW, NCOL, LD, B, C, XMISS, USEMISS, [](double x, double y) { return x - y; });
}

void RMATELMULT(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS) {
  elementwise(A, NROW, NCOL, LD, B, C, XMISS, USEMISS, [](double x, double y) { return x * y; });
}

void RMATDIV(const double* A, int NROW, int NCOL, int LD, const double* B, double* C, double XMISS, bool USEMISS) {
  // The zero test sits inside the operation, so it works with USEMISS off too, and 0/0 gives XMISS
  // rather than a NaN.
  elementwise(A, NROW, NCOL, LD, B, C, XMISS, USEMISS,
              [XMISS](double x, double y) { return y == 0.0 ? XMISS : x / y; });
}

void MATADD(const int* A, int NROW, int NCOL, int LD, const int* B, int* C) {
  // A plain + would be undefined in C++ when a signed sum overflows, hence the wrapping helper.
  int_elementwise(A, NROW, NCOL, LD, B, C, wrap_add);
}

void MATELMULT(const int* A, int NROW, int NCOL, int LD, const int* B, int* C) {
  int_elementwise(A, NROW, NCOL, LD, B, C, wrap_mul);
}

void RMATSYM(double* A, int NROW, int NCOL, int LD, double XMISS, bool USEMISS) {
  symmetrise(A, NROW, NCOL, LD, XMISS, USEMISS, [](double aij, double aji) { return aij * aji != 0.0; });
}

void INTMATSYM(int* A, int NROW, int NCOL, int LD, int IMISS, bool USEMISS) {
  // Cells (1, 0) give (1 - 0) * 1 = 1, so both become 1; cells (0, 1) give (1 - 1) * 0 = 0, so
  // both become 0.
  symmetrise(A, NROW, NCOL, LD, IMISS, USEMISS, [](int aij, int aji) { return wrap_mul(wrap_sub(1, aji), aij) != 0; });
}

void RMATZ(double* A, int NROW, int NCOL, int LD) {
  if (NROW != NCOL) {
    bool ierr = false;
    ERRMESS(212, ierr);
    return;
  }
  MatrixView<double> a(A, LD, NROW, NCOL);
  for (int i = 1; i <= NROW; ++i) a(i, i) = 0.0;
}

}  // namespace kebo
