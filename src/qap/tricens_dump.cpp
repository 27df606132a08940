/*
 * Runs the census into a local set of matrices and, when asked, logs every stage of it in the
 * order it was computed, so that a wrong column can be traced back to the product it came from.
 * The matrices are gone on return; the caller keeps only TRIDAT.
 */
#include "matrix/printers.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "qap/tricens.h"

namespace kebo {

void TRICENS(const int* OUTMAT, int N, int LD, double* TRIDAT, bool DEBUG) {
  TriadMatrices m;
  triad_census(OUTMAT, N, LD, TRIDAT, m);
  if (!DEBUG) return;
  auto dump = [&](const char* title, const int* a, int ld, int nrow, int ncol) {
    con().log(free_form(title));
    INTMATDUMP(a, ld, nrow, ncol, false, nullptr, false);
  };
  // The input alone has the caller's leading dimension; the census matrices are packed with N.
  dump("Matrix as received by TRICENS:", OUTMAT, LD, N, N);
  dump("X Matrix:", m.X.data(), N, N, N);
  dump("Y Matrix (col 12):", m.Y.data(), N, N, N);
  dump("U Matrix:", m.U.data(), N, N, N);
  dump("Z Matrix:", m.Z.data(), N, N, N);
  // Titles go by position and must stay in the order of M.products.
  const char* const product_titles[] = {
      "(UX) Matrix (col 15):", "(UY) Matrix:", "(UZ) Matrix:", "(XU) Matrix (Col 13):", "(XX) Matrix:",
      "(XY) Matrix:",          "(XZ) Matrix:", "(YU) Matrix:", "(YX) Matrix:",          "(YY) Matrix (col 11):",
      "(YZ) Matrix:",          "(ZU) Matrix:", "(ZX) Matrix:", "(ZY) Matrix:",          "(ZZ) Matrix:"};
  for (int p = 0; p < 15; ++p) dump(product_titles[p], m.products[static_cast<std::size_t>(p)].data(), N, N, N);
  // The combined columns, each as the N x N matrix it was strung from.
  const char* const column_titles[] = {
      "Y&(ZZ) Matrix--#2:",           "ZZ+Y&(YZ+ZX+XZ+ZY)  Matrix--#3:", "ZY+YZ+Y&(XX+YY)  Matrix--#4:",
      "XZ+Y&(YX)  Matrix--#5:",       "ZX+Y&(XY)  Matrix--#6:",          "Y&(ZU+UZ)  Matrix--#7:",
      "UZ + Y&(UX+YU)   Matrix--#8:", "ZU + Y&(UY+XU)  Matrix--#9:",     "XY+YX+XX  Matrix--#10:"};
  const std::size_t rows = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  std::vector<int> cell(rows);
  // Rebuilds column k (from 0) of TEMP as a column-major matrix. For N = 3 and k = 1, the cell in
  // row 0, column 2 comes from TEMP[2 + 9] and goes to cell[6]. Each call overwrites the shared
  // buffer, so a result must be printed before the next call.
  auto column_matrix = [&](int k) {
    for (int i = 0; i < N; ++i) {
      for (int j = 0; j < N; ++j) {
        cell[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * N] =
            m.TEMP[static_cast<std::size_t>(i) * N + static_cast<std::size_t>(j) + static_cast<std::size_t>(k) * rows];
      }
    }
    return cell.data();
  };
  // Starts at 1 because column 0 is X, already logged above; the number in each title is k + 1.
  for (int k = 1; k <= 9; ++k) dump(column_titles[k - 1], column_matrix(k), N, N, N);
  dump("UY+YU  Matrix--#15:", column_matrix(13), N, N, N);
  dump("TEMP Integer Matrix:", m.TEMP.data(), static_cast<int>(rows), static_cast<int>(rows), TRIDAT_COLS);
  con().log(free_form("TRIDAT Matrix:"));
  MATDUMP(TRIDAT, N * N - N, TRIDAT_COLS, N * N - N);
}

}  // namespace kebo
