#include "network/megasort.h"

#include <vector>

#include "matrix/printers.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

void MEGASORT(double* X, int LDX, int NROW, int& NCOL, bool ADDWT, int& NOUT, bool DEBUG) {
  // With ADDWT the weights go in the column after the NCOL given.
  MatrixView<double> x(X, LDX, NROW, ADDWT ? NCOL + 1 : NCOL);
  int w = NCOL;
  if (ADDWT) {
    w = NCOL + 1;
    for (int r = 1; r <= NROW; ++r) x(r, w) = 1.0;
  } else {
    --NCOL;
  }
  const int compared = w - 1;
  std::vector<double> row(static_cast<std::size_t>(w > 0 ? w : 0));
  int nr = NROW;
  for (int i = 1; i <= nr; ++i) {
    int j0 = i;
    int j = i + 1;
    while (j <= nr) {
      int order = 0;  // -1: row J is smaller, 1: larger, 0: equal in every compared column
      for (int c = 1; c <= compared && order == 0; ++c) {
        if (x(j, c) < x(j0, c))
          order = -1;
        else if (x(j, c) > x(j0, c))
          order = 1;
      }
      if (order < 0) {
        j0 = j;
      } else if (order == 0) {
        x(j0, w) += x(j, w);
        for (int r = j; r < nr; ++r)
          for (int c = 1; c <= w; ++c) x(r, c) = x(r + 1, c);
        --nr;
        continue;  // the same J, now the next row
      }
      ++j;
    }
    if (j0 != i) {
      for (int c = 1; c <= w; ++c) row[c - 1] = x(i, c);
      for (int c = 1; c <= w; ++c) x(i, c) = x(j0, c);
      for (int c = 1; c <= w; ++c) x(j0, c) = row[c - 1];
    }
  }
  if (DEBUG) {
    con().log(free_form("Before second aggregation Reduced Matrix Form:"));
    MATDUMP(X, nr, w, LDX);
  }
  NOUT = nr;
  if (DEBUG) {
    con().log(free_form("Reduced Matrix Form:"));
    MATDUMP(X, nr, w, LDX);
  }
}

}  // namespace kebo
