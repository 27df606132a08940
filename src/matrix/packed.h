// Packed triangles: a matrix as the vector of its cells, and back.
//
// Cell order: rows ascending, within a row the columns ascending. Cell (i, j)
// belongs to the pattern when j > i (always), j = i (only with the diagonal
// switch DIAG) or j < i (only when the upper-only switch is off). The pattern
// of the whole system (order N, upper cells only, no diagonal) has N(N-1)/2
// elements; element k holds cell (i, j), i < j, with
//   k = (i-1)*N - i*(i-1)/2 + (j-i).
// The association analyses, the permutation counts and DUMPCORR share it.
#pragma once

namespace kebo {

// Packs the cells of the pattern of MATRIX (leading dimension LD, NROW x NCOL)
// into LINE (room for NROW*NCOL) in cell order; NOUT (out) is their number.
// With DEBUG the matrix (1X,10(F7.3) per row) goes to the log first, then
// "LINE FORM (Out):" and each element (1X,F10.5).
void MAT2LIN(const double* MATRIX, int NROW, int NCOL, int LD, double* LINE, bool DEBUG, bool UPPERONLY, bool DIAG,
             int& NOUT);

// Unpacks LINE into the cells of the pattern of MATRIX (NROW x NCOL, leading
// dimension LD), taking one element per cell whatever NLIN says; other cells
// keep their values. With SYM the pattern is the upper cells (and the diagonal
// with DIAG), and afterwards FLIPDOWN(MATRIX, LD) mirrors the upper triangle
// over the whole LD x LD square. When the cells filled differ from NLIN,
// "ERROR IN LIN2MAT" goes to the log and the routine carries on. With DEBUG
// "LINE FORM (In):" and the NLIN elements go to the log first, and
// "Matrix form (out)" and the matrix at the end.
void LIN2MAT(double* MATRIX, int NROW, int NCOL, int LD, const double* LINE, bool DEBUG, bool SYM, bool DIAG, int NLIN);

}  // namespace kebo
