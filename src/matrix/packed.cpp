/*
 * Copies the chosen cells of a matrix into a vector and back, row by row. Both directions put the
 * same (i, j) sequence to in_pattern, so a vector packed and unpacked with the same sizes and
 * switches returns to the cells it came from. The log helpers run on DEBUG alone and leave the
 * data as it is.
 */
#include "matrix/packed.h"

#include <vector>

#include "matrix/storage.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

bool in_pattern(int i, int j, bool upper_only, bool diag) {
  if (j < i && upper_only) return false;
  if (j == i && !diag) return false;
  return true;
}

void log_rows(const double* MATRIX, int NROW, int NCOL, int LD) {
  MatrixView<const double> m(MATRIX, LD, NROW, NCOL);
  for (int i = 1; i <= NROW; ++i) {
    std::vector<EditValue> row;
    for (int j = 1; j <= NCOL; ++j) row.emplace_back(m(i, j));
    con().log(edit("(1X,10(F7.3))", row));
  }
}

void log_line(const char* title, const double* LINE, int n) {
  con().log(free_form(title));
  for (int k = 0; k < n; ++k) con().log(edit("(1X,F10.5)", LINE[k]));
}

}  // namespace

void MAT2LIN(const double* MATRIX, int NROW, int NCOL, int LD, double* LINE, bool DEBUG, bool UPPERONLY, bool DIAG,
             int& NOUT) {
  if (DEBUG) log_rows(MATRIX, NROW, NCOL, LD);
  MatrixView<const double> m(MATRIX, LD, NROW, NCOL);
  int k = 0;
  for (int i = 1; i <= NROW; ++i) {
    for (int j = 1; j <= NCOL; ++j) {
      // The counter moves on for pattern cells alone, so LINE has no gaps: a 3 x 3 matrix with
      // UPPERONLY and without DIAG gives (1,2), (1,3), (2,3) and NOUT 3.
      if (in_pattern(i, j, UPPERONLY, DIAG)) LINE[k++] = m(i, j);
    }
  }
  NOUT = k;
  if (DEBUG) log_line("LINE FORM (Out):", LINE, NOUT);
}

void LIN2MAT(double* MATRIX, int NROW, int NCOL, int LD, const double* LINE, bool DEBUG, bool SYM, bool DIAG,
             int NLIN) {
  if (DEBUG) log_line("LINE FORM (In):", LINE, NLIN);
  MatrixView<double> m(MATRIX, LD, NROW, NCOL);
  int k = 0;
  for (int i = 1; i <= NROW; ++i) {
    for (int j = 1; j <= NCOL; ++j) {
      if (in_pattern(i, j, SYM, DIAG)) m(i, j) = LINE[k++];
    }
  }
  if (SYM) FLIPDOWN(MATRIX, LD);
  // The test follows the reads, so LINE must already hold an element for each pattern cell.
  if (k != NLIN) con().log(free_form("ERROR IN LIN2MAT"));
  if (DEBUG) {
    con().log(free_form("Matrix form (out)"));
    log_rows(MATRIX, NROW, NCOL, LD);
  }
}

}  // namespace kebo
