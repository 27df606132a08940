/*
 * Builds the census in stages, each later one working from what the earlier ones left in M: four N
 * x N indicator matrices, their fifteen matrix products, then the combined columns strung out in
 * TEMP with one row per cell. The last stage packs the off-diagonal rows of TEMP into the caller's
 * TRIDAT as doubles.
 */
#include "qap/tricens.h"

#include <cstddef>

namespace kebo {

namespace {

// Positions in M.products. They must follow the order in which the product loops fill it: with U,
// X, Y, Z numbered 0..3, the product of a and b lands at 4a + b - 1, so XY is 4 + 2 - 1 = 5.
enum { UX, UY, UZ, XU, XX, XY, XZ, YU, YX, YY, YZ, ZU, ZX, ZY, ZZ };

}  // namespace

void triad_census(const int* OUTMAT, int N, int LD, double* TRIDAT, TriadMatrices& M) {
  const std::size_t n = static_cast<std::size_t>(N < 0 ? 0 : N);
  M.N = N;
  auto at = [n](int i, int j) { return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n; };
  M.X.assign(n * n, 0);
  M.Y.assign(n * n, 0);
  M.U.assign(n * n, 0);
  M.Z.assign(n * n, 0);
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      const int xij = OUTMAT[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * LD];
      const int xji = OUTMAT[static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(i - 1) * LD];
      M.X[at(i, j)] = xij;
      M.Y[at(i, j)] = xji;
      // The zero diagonal keeps a person from being their own intermediary wherever U is a factor.
      M.U[at(i, j)] = i == j ? 0 : 1;
      M.Z[at(i, j)] = xij * xji;
    }
  }
  const std::vector<int>* factor[] = {&M.U, &M.X, &M.Y, &M.Z};
  int p = 0;
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      if (a == 0 && b == 0) continue;  // no UU
      std::vector<int>& out = M.products[static_cast<std::size_t>(p++)];
      out.assign(n * n, 0);
      for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
          int s = 0;
          // With 0/1 ties this counts the persons k for whom the first relation holds from i to k
          // and the second from k to j.
          for (int k = 1; k <= N; ++k) s += (*factor[a])[at(i, k)] * (*factor[b])[at(k, j)];
          out[at(i, j)] = s;
        }
      }
    }
  }
  // The order built above (U, X, Y, Z outer; U, X, Y, Z inner, UU left out)
  // is UX UY UZ XU XX XY XZ YU YX YY YZ ZU ZX ZY ZZ.
  const auto& P = M.products;
  const std::size_t rows = n * n;
  M.TEMP.assign(rows * TRIDAT_COLS, 0);
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) {
      const std::size_t c = at(i, j);
      const int y = M.Y[c];
      // Multiplying by y keeps a term only in cells where j has a tie to i. The order of the
      // entries fixes the column numbers in TEMP and TRIDAT.
      const int col[TRIDAT_COLS] = {M.X[c],
                                    y * P[ZZ][c],
                                    P[ZZ][c] + y * (P[YZ][c] + P[ZX][c] + P[XZ][c] + P[ZY][c]),
                                    P[ZY][c] + P[YZ][c] + y * (P[XX][c] + P[YY][c]),
                                    P[XZ][c] + y * P[YX][c],
                                    P[ZX][c] + y * P[XY][c],
                                    y * (P[ZU][c] + P[UZ][c]),
                                    P[UZ][c] + y * (P[UX][c] + P[YU][c]),
                                    P[ZU][c] + y * (P[UY][c] + P[XU][c]),
                                    P[XY][c] + P[YX][c] + P[XX][c],
                                    P[YY][c],
                                    y,
                                    P[XU][c],
                                    P[UY][c] + P[YU][c],
                                    P[UX][c],
                                    M.U[c],
                                    i == j ? 1 : 0};
      // Rows run along i first, unlike the column-major at(): for N = 3, cell (2, 1) is row 3 here
      // but at() gives 1.
      const std::size_t row = static_cast<std::size_t>(i - 1) * n + static_cast<std::size_t>(j - 1);
      for (int k = 0; k < TRIDAT_COLS; ++k) M.TEMP[row + static_cast<std::size_t>(k) * rows] = col[k];
    }
  }
  const std::size_t ld = n * n - n;
  std::size_t r = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    // The 17th column flags the diagonal. Skipped rows do not advance r, so the kept ones close
    // up: for N = 3, rows 0, 4 and 8 drop out and 6 remain, which is ld.
    if (M.TEMP[row + 16 * rows] == 1) continue;
    for (int k = 0; k < 16; ++k)
      TRIDAT[r + static_cast<std::size_t>(k) * ld] = M.TEMP[row + static_cast<std::size_t>(k) * rows];
    ++r;
  }
}

}  // namespace kebo
