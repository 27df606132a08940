/*
 * Holds the shared partition state and the steps that change it. start_lines gives each person a
 * line, merge_lines and join_lines move persons between lines through GROUP, and comparability
 * reads the ties back by person.
 */
#include "lines/lines_state.h"

namespace kebo {

LinesState LINESTATE;

namespace {
bool ranks_apart(int code) { return code == 1 || code == 3; }
}  // namespace

void start_lines(LinesState& S, MatrixView<const int> MATRIX, int N, VectorView<int> GROUP) {
  MatrixView<int> Y = S.YMAT();
  MatrixView<int> R = S.RMAT();
  for (int i = 1; i <= N; ++i) {
    GROUP(i) = i;
    S.GPSIZE()(i) = 1;
    S.UNCHECK()(i) = false;
    R(i, i) = 1;
    Y(i, i) = 1;
    for (int k = i + 1; k <= N; ++k) {
      R(i, k) = 0;
      R(k, i) = 0;
      int tie = ranks_apart(MATRIX(i, k)) || ranks_apart(MATRIX(k, i)) ? 1 : 0;
      Y(i, k) = tie;
      Y(k, i) = tie;
    }
  }
}

void merge_lines(LinesState& S, int b, int a, int N, VectorView<int> GROUP) {
  // The zero on the diagonal is what makes active(b) false; the other cells of b stay as they
  // were.
  S.RMAT()(b, b) = 0;
  for (int p = 1; p <= N; ++p) {
    if (GROUP(p) == b) GROUP(p) = a;
  }
  S.GPSIZE()(a) += S.GPSIZE()(b);
  S.GPSIZE()(b) = 0;
}

void join_lines(LinesState& S, int k, int i, int N, VectorView<int> GROUP) {
  MatrixView<int> Y = S.YMAT();
  for (int l = 1; l <= N; ++l) {
    // Ties are only added, never cleared, and both directions are copied so that YMAT stays
    // symmetric.
    if (Y(l, k) == 1) Y(l, i) = 1;
    if (Y(k, l) == 1) Y(i, l) = 1;
  }
  merge_lines(S, k, i, N, GROUP);
}

void comparability(LinesState& S, int N, VectorView<int> GROUP, MatrixView<int> CMAT) {
  MatrixView<int> Y = S.YMAT();
  for (int i = 1; i <= N; ++i) {
    for (int k = 1; k <= N; ++k) {
      CMAT(i, k) = (i == k || Y(GROUP(k), GROUP(i)) == 1) ? 1 : 0;
    }
  }
}

}  // namespace kebo
