/*
 * Edits matrices and integer lists inside storage the caller declared, by shifting cells and
 * adjusting the counts in use. The real and integer entry points share two templates, one closing
 * gaps and one opening them, and ZEROUT builds on the row deletion. Nothing is allocated, so room
 * for growth has to exist beforehand.
 */
#include "matrix/edit.h"

#include "console/messages.h"
#include "matrix/view.h"

namespace kebo {

namespace {

// Source and target overlap, so the order must ascend. With NROW 5, IFIRST 2 and NDEL 2, last is
// 3: row 2 takes row 4, row 3 takes row 5, and NROW becomes 3.
template <class T>
void delete_rc(T* X, int LD, int& NROW, int& NCOL, int IFIRST, int NDEL, bool BYROW) {
  if (NDEL <= 0) return;
  MatrixView<T> x(X, LD, NROW, NCOL);
  if (BYROW) {
    const int last = NROW - NDEL;
    for (int r = IFIRST; r <= last; ++r) {
      for (int j = 1; j <= NCOL; ++j) x(r, j) = x(r + NDEL, j);
    }
    NROW -= NDEL;
  } else {
    const int last = NCOL - NDEL;
    for (int j = IFIRST; j <= last; ++j) {
      for (int i = 1; i <= NROW; ++i) x(i, j) = x(i, j + NDEL);
    }
    NCOL -= NDEL;
  }
}

// The order must descend here. With NROW 4, IAT 2 and NINS 2, rows 4, 3 and 2 go to 6, 5 and 4;
// started from the top, row 2 would overwrite row 4 before it had moved.
template <class T>
void insert_rc(T* X, int LD, int D2, int& NROW, int& NCOL, int IAT, int NINS, bool BYROW) {
  if (NINS <= 0) return;
  MatrixView<T> x(X, LD, LD, D2);  // the declared array: the matrix grows into it
  if (BYROW) {
    for (int r = NROW; r >= IAT; --r) {
      for (int j = 1; j <= NCOL; ++j) x(r + NINS, j) = x(r, j);
    }
    NROW += NINS;
  } else {
    for (int j = NCOL; j >= IAT; --j) {
      for (int i = 1; i <= NROW; ++i) x(i, j + NINS) = x(i, j);
    }
    NCOL += NINS;
  }
}

}  // namespace

void DELETERCREAL(double* X, int LD, int /*D2*/, int& NROW, int& NCOL, int IFIRST, int NDEL, bool BYROW) {
  delete_rc(X, LD, NROW, NCOL, IFIRST, NDEL, BYROW);
}

void DELETERCINT(int* X, int LD, int /*D2*/, int& NROW, int& NCOL, int IFIRST, int NDEL, bool BYROW) {
  delete_rc(X, LD, NROW, NCOL, IFIRST, NDEL, BYROW);
}

void INSERTRCREAL(double* X, int LD, int D2, int& NROW, int& NCOL, int IAT, int NINS, bool BYROW) {
  insert_rc(X, LD, D2, NROW, NCOL, IAT, NINS, BYROW);
}

void INSERTRCINT(int* X, int LD, int D2, int& NROW, int& NCOL, int IAT, int NINS, bool BYROW, bool& IERR) {
  // Widened to long long so that count + NINS cannot overflow an int before it is compared.
  const long long count = BYROW ? NROW : NCOL;
  const long long capacity = BYROW ? LD : D2;
  if (count + NINS > capacity) {
    ERRMESS(180, IERR);
    return;
  }
  insert_rc(X, LD, D2, NROW, NCOL, IAT, NINS, BYROW);
}

void COPYRCREAL(double* X, int LD, int D2, int& NROW, int& NCOL, int ISRC, bool BYROW) {
  MatrixView<double> x(X, LD, LD, D2);  // the declared array: a row or column is added
  if (BYROW) {
    for (int j = 1; j <= NCOL; ++j) x(NROW + 1, j) = x(ISRC, j);
    ++NROW;
  } else {
    for (int i = 1; i <= NROW; ++i) x(i, NCOL + 1) = x(i, ISRC);
    ++NCOL;
  }
}

void ADDCOL(double* X, const double* VEC, int LDX, int& NROW, int& NCOL, int N, bool BYROW) {
  if (BYROW) {
    ++NROW;
    MatrixView<double> x(X, LDX, NROW, N);
    for (int k = 1; k <= N; ++k) x(NROW, k) = VEC[k - 1];
  } else {
    ++NCOL;
    MatrixView<double> x(X, LDX, N, NCOL);
    for (int k = 1; k <= N; ++k) x(k, NCOL) = VEC[k - 1];
  }
}

void EXTRACT(double* VEC, const double* MAT, int LD, int NCOL, int NROW, int /*NVEC*/, int K, bool BYROW) {
  MatrixView<const double> m(MAT, LD, NROW, NCOL);
  if (BYROW) {
    for (int j = 1; j <= NCOL; ++j) VEC[j - 1] = m(K, j);
  } else {
    for (int i = 1; i <= NROW; ++i) VEC[i - 1] = m(i, K);
  }
}

void ZEROUT(double* X, int LD, int& NROW, int D2, int ICOL) {
  MatrixView<double> x(X, LD, NROW, D2);
  int i = 1;
  while (i <= NROW) {
    // After a deletion i stays put, because the next row has moved into its place and must be
    // tested too.
    if (x(i, ICOL) == 0.0) {
      int ncol = D2;  // every declared column of the later rows moves up
      DELETERCREAL(X, LD, D2, NROW, ncol, i, 1, true);
    } else {
      ++i;
    }
  }
}

void DELETEINTEL(const int* LISTIN, int VAL, int* LISTOUT, int& N) {
  int k = 0;
  for (int i = 0; i < N; ++i) {
    const int v = LISTIN[i];
    // k is at most i here, so a write cannot reach an element still to be read, even when LISTOUT
    // is LISTIN.
    if (v != VAL) LISTOUT[k++] = v;
  }
  N = k;
}

void INSERTINTEL(int* LIST, int VAL, int& N) {
  VectorView<int> list(LIST, N + 1);  // the list and the room for VAL
  bool ascending = true;
  for (int i = 1; i < N; ++i) {
    if (list(i + 1) != list(i)) {
      ascending = list(i + 1) > list(i);
      break;
    }
  }
  N = N + 1;
  int p = N;
  // Move back every element that does not come strictly before VAL.
  while (p > 1) {
    const int q = list(p - 1);
    // Inserting 5 into 2 5 5 9 moves 9 and both fives, stops at 2 and lands in position 2. In the
    // falling list 9 5 2, inserting 7 stops at 9.
    if (ascending ? q < VAL : q > VAL) break;
    list(p) = q;
    --p;
  }
  list(p) = VAL;
}

}  // namespace kebo
