/*
 * Wraps pearson_pairs for a plain matrix with one column per variable, adds the unit diagonal and
 * can log the sums behind the result. The trace recomputes nothing: it reads what pearson_pairs
 * left in the work object, so it must follow that call with the same counts and deletion mode,
 * before the object is used again.
 */
#include "describe/docorrs.h"

#include <memory>
#include <new>

#include "console/messages.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

void correlation_trace(const CorrWork& W, int NOBS, int NVAR, bool LISTWISE, const double* CORVEC) {
  Console& c = con();
  if (LISTWISE) {
    for (int i = 1; i <= NOBS; ++i) {
      const int v = W.toss[static_cast<std::size_t>(i - 1)];
      if (v != 0) c.log(free_form("LW toss case #", i, "cause of variable ", v));
    }
    c.log(free_form("var,vsum, vsumsq, num"));
    for (int v = 1; v <= NVAR; ++v) {
      const auto u = static_cast<std::size_t>(v - 1);
      c.log(free_form(v, W.xsum[u], W.xsumsq[u], W.kept));
    }
    c.log(free_form("var1, var2, sxy"));
  } else {
    c.log(free_form("var1, var2, vsumj(j,k), vsumk, vsumsqj, vsumsqk,num2,SXY"));
  }
  for (int j = 1; j < NVAR; ++j)
    for (int k = j + 1; k <= NVAR; ++k) {
      const auto p = static_cast<std::size_t>(W.pair(j, k));
      if (LISTWISE)
        c.log(free_form(j, k, W.sxy[p]));
      else
        c.log(free_form(j, k, W.pxsum[p], W.pysum[p], W.pxsumsq[p], W.pysumsq[p], W.pnum[p], W.sxy[p]));
    }
  // CORVEC has no pair index of its own, so these loops must run in the order pearson_pairs filled
  // it.
  int m = 0;
  for (int j = 1; j < NVAR; ++j)
    for (int k = j + 1; k <= NVAR; ++k) c.log(free_form("corr between j and k is:", j, k, CORVEC[m++]));
}

void DOCORRS(const double* X, int LDX, int NVDIM, bool LISTWISE, int NCASE, int NVAR, double* CORR, double* CORVEC,
             double XMISS, bool DEBUG, CorrWork* WORK) {
  std::unique_ptr<CorrWork> own;
  if (WORK == nullptr) {
    try {
      own = std::make_unique<CorrWork>();
      // Sized by the full dimensions, so pearson_pairs finds room enough while NVAR and NCASE stay
      // within them; a failed allocation is reported here, with CORR and CORVEC left untouched.
      own->prepare(NVDIM, LDX);
    } catch (const std::bad_alloc&) {
      bool ierr = false;
      ALLERR(ALLOC_FAILED, ierr, "correlations");
      return;
    }
    WORK = own.get();
  }
  pearson_pairs(*WORK, X, LDX, 1, NCASE, NVAR, LISTWISE, XMISS, XMISS, CORR, NVDIM, CORVEC);
  MatrixView<double> corr(CORR, NVDIM, NVDIM, NVDIM);
  // Set for a constant variable too, although its correlations with the others are XMISS.
  for (int v = 1; v <= NVAR; ++v) corr(v, v) = 1.0;
  if (DEBUG) correlation_trace(*WORK, NCASE, NVAR, LISTWISE, CORVEC);
}

}  // namespace kebo
