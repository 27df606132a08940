// Triad-census matrices: one group's tie matrix turned into a row per ordered
// pair of distinct persons with 16 columns of counts (the tie, two-step path
// counts and their combinations, and the constant 1). No command calls it.
#pragma once

#include <array>
#include <vector>

namespace kebo {

// Columns of TRIDAT (17 are declared; the 17th is not written).
constexpr int TRIDAT_COLS = 17;

// The matrices of one census, N x N each, stored column-major with leading
// dimension N: the indicators X (the ties), Y (X'), U (1 off the diagonal),
// Z (mutual ties); the fifteen products PQ of every ordered pair of them but
// UU, in the order UX, UY, UZ, XU, XX, XY, XZ, YU, YX, YY, YZ, ZU, ZX, ZY, ZZ;
// and TEMP, N*N rows by 17 (row (i-1)N + j for the cell (i, j)).
struct TriadMatrices {
  int N = 0;
  std::vector<int> X, Y, U, Z;
  std::array<std::vector<int>, 15> products;
  std::vector<int> TEMP;
};

// triad_census(OUTMAT, N, LD, TRIDAT, M): the census of the N x N tie matrix
// OUTMAT (leading dimension LD; its diagonal enters the products). TRIDAT
// ((N-1)N rows, leading dimension (N-1)N, at least 16 columns) gets, for the
// cells i != j in row-major order, the columns
//  1 X, 2 Y&(ZZ), 3 ZZ+Y&(YZ+ZX+XZ+ZY), 4 ZY+YZ+Y&(XX+YY), 5 XZ+Y&(YX),
//  6 ZX+Y&(XY), 7 Y&(ZU+UZ), 8 UZ+Y&(UX+YU), 9 ZU+Y&(UY+XU), 10 XY+YX+XX,
//  11 YY, 12 Y, 13 XU, 14 UY+YU, 15 UX, 16 U
// (& the element-wise product, + the element-wise sum). M (out) keeps the
// matrices for the debug dump. Prints nothing.
void triad_census(const int* OUTMAT, int N, int LD, double* TRIDAT, TriadMatrices& M);

// TRICENS(OUTMAT, N, LD, TRIDAT, DEBUG): triad_census; with DEBUG the log gets
// the input ("Matrix as received by TRICENS:"), the indicators, the products,
// the combined columns under their titles, TEMP and TRIDAT.
void TRICENS(const int* OUTMAT, int N, int LD, double* TRIDAT, bool DEBUG);

}  // namespace kebo
