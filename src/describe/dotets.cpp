/*
 * Builds a tetrachoric correlation matrix in successive passes over the same cases. The first pass
 * finds each column's truncated range, which decides whether any coefficient is computed at all.
 * The last pass forms one 2 x 2 table per pair of columns, using the minima of the first pass to
 * tell the two categories apart.
 */
#include "describe/dotets.h"

#include <vector>

#include "console/messages.h"
#include "matrix/view.h"
#include "numlib/tetrachoric.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {
constexpr int NOT_DICHOTOMIES = 134;
}

bool DOTETS(const double* X, int LDX, int NVDIM, bool LISTWISE, int NCASE, int NVAR, double* CORR, double* CORVEC,
            double XMISS) {
  MatrixView<const double> x(X, LDX, NCASE, NVAR);
  MatrixView<double> corr(CORR, NVDIM, NVDIM, NVDIM);
  std::vector<int> vmax(static_cast<std::size_t>(NVAR) + 1, 0);
  std::vector<int> vmin(static_cast<std::size_t>(NVAR) + 1, 0);
  for (int v = 1; v <= NVAR; ++v) corr(v, v) = 1.0;
  for (int i = 1; i <= NCASE; ++i)
    for (int v = 1; v <= NVAR; ++v) {
      const double a = x(i, v);
      if (a == XMISS) continue;
      // Both limits start at 0, so a column of 0 and 1 gives the range 0..1 and passes, while one
      // of 1 and 2 gives 0..2 and is rejected below.
      if (a > vmax[v]) vmax[v] = static_cast<int>(a);
      if (a < vmin[v]) vmin[v] = static_cast<int>(a);
    }
  bool failed = false;
  // The loop runs on after a failure so that one call names every offending variable.
  for (int v = 1; v <= NVAR; ++v) {
    if (vmax[v] == vmin[v] + 1) continue;
    ERRMESS(NOT_DICHOTOMIES, failed);
    con().log(edit("(1X,'Offending variable: ',I3)", v));
    failed = true;
  }
  if (failed) return false;

  std::vector<bool> skip(static_cast<std::size_t>(NCASE) + 1, false);
  if (LISTWISE)
    for (int i = 1; i <= NCASE; ++i)
      for (int v = 1; v <= NVAR; ++v)
        if (x(i, v) == XMISS) skip[i] = true;
  int m = 0;
  for (int j = 1; j < NVAR; ++j)
    for (int k = j + 1; k <= NVAR; ++k) {
      int count[4] = {0, 0, 0, 0};  // 2 x 2, leading dimension 2
      for (int i = 1; i <= NCASE; ++i) {
        if (LISTWISE && skip[i]) continue;
        const double a = x(i, j);
        const double b = x(i, k);
        if (a == XMISS || b == XMISS) continue;
        const int ca = a == vmin[j] ? 0 : 1;
        const int cb = b == vmin[k] ? 0 : 1;
        // Column-major cell: ca = 1, cb = 0 is count[1], and ca = 0, cb = 1 is count[2].
        ++count[ca + 2 * cb];
      }
      for (int& c : count)
        if (c == 0) c = 1;
      double rtet = 0.0;
      DTETCC(count, 2, rtet);
      corr(j, k) = rtet;
      corr(k, j) = rtet;
      // For three variables the entries are the pairs (1,2), (1,3), (2,3), so CORVEC needs
      // NVAR(NVAR-1)/2 places.
      CORVEC[m++] = rtet;
    }
  return true;
}

}  // namespace kebo
