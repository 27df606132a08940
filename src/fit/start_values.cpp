#include "fit/start_values.h"

#include <new>
#include <vector>

#include "console/messages.h"
#include "numlib/rank.h"
#include "platform/work_storage.h"
#include "fit/ols.h"
#include "matrix/storage.h"
#include "platform/random.h"

namespace kebo {

void DOSTART(int METHOD, double* X, const double* Y, int LDX, int /*MAXCOL*/, int NOBS, int NCOL, double* BSTART,
             bool DEBUG, bool& IERR, int& STARTSTATE, double* COEF, const double* BSAVE, bool /*ALTLOG*/,
             bool FIRSTFIT, bool NBFLAG1, bool /*NBFLAG2*/, bool WARN) {
  const int nk = NBFLAG1 ? NCOL : NCOL - 1;
  switch (METHOD) {
    case 1: {
      MULTREG(X, Y, NOBS, nk, LDX, NCOL, BSTART, DEBUG, IERR, WARN);
      STARTSTATE = 0;
      if (!IERR) return;
      // The fit failed: tell the user why where that can be told. A failed
      // start always ends with IERR set, so that no refit goes on from the
      // start values of an earlier call.
      int rank = NCOL;
      bool rank_failed = false;
      DGRAM(X, LDX, NOBS, NCOL, rank, rank_failed);
      if (!rank_failed && rank < NCOL && WARN) ERRMESS(166, IERR);
      if (FIRSTFIT) ERRMESS(152, IERR);
      IERR = true;
      return;
    }
    case 2:
      for (int i = 0; i < nk; ++i) {
        const float u1 = runtime_uniform();
        BSTART[i] = static_cast<double>(u1);
        const float u2 = runtime_uniform();
        const float product = u2 * 100000.0f;
        const int k = static_cast<int>(product);
        if (k % 2 == 0) BSTART[i] = -BSTART[i];
        COEF[i] = BSTART[i];
      }
      STARTSTATE = 1;
      return;
    case 4:
      for (int i = 1; i <= nk; ++i) {
        BSTART[i - 1] = BSAVE[i];
        COEF[i - 1] = BSTART[i - 1];
      }
      return;
    default:
      for (int i = 0; i < nk; ++i) {
        BSTART[i] = 1.0;
        COEF[i] = 1.0;
      }
      STARTSTATE = 1;
      return;
  }
}

void DOSTART1(int STARTMETHOD, const double* X, const double* Y, int LDX, int MAXCOL, int NOBS, int NCOL,
              double* BSTART, bool DEBUG, bool& IERR, int& STARTSTATE, double* COEF, const double* BSAVE, bool ALTLOG,
              bool FIRSTFIT, bool NBFLAG1, bool NBFLAG2, int NSTART, double* BTORVEL, bool WARN) {
  IERR = false;
  std::vector<double> copy;
  try {
    copy = work_array<double>(static_cast<long long>(NOBS) * NCOL);
  } catch (const std::bad_alloc&) {
    ALLERR(ALLOC_FAILED, IERR, "Initial start value");
    return;
  }
  MATCOPY(X, copy.data(), LDX, NOBS, NOBS, NCOL);
  DOSTART(STARTMETHOD, copy.data(), Y, NOBS, MAXCOL, NOBS, NCOL, BSTART, DEBUG, IERR, STARTSTATE, COEF, BSAVE, ALTLOG,
          FIRSTFIT, NBFLAG1, NBFLAG2, WARN);
  for (int i = 1; i <= NSTART; ++i) BTORVEL[i] = BSTART[i - 1];
  BTORVEL[0] = BSTART[NSTART];
}

}  // namespace kebo
