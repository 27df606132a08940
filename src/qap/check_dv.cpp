#include "qap/check_dv.h"

#include <cmath>

#include "console/messages.h"
#include "matrix/view.h"

namespace kebo {

namespace {
constexpr int NOT_ALL_POSITIVE = 60;
constexpr int TOO_MANY_VALUES = 167;
constexpr int NEGATIVE_VALUES = 168;
}  // namespace

void CHECKDV(const double* VARS, int LDV, int NREC, double* DV, int DVVAR, double MISSVAL, int NDYADS, int MODEL,
             bool LOGGED, bool& IERR, bool& BINARY, double& DVMIN, double& DVMAX) {
  IERR = false;
  DVMAX = DV_MAX_START;
  DVMIN = DV_MIN_START;
  MatrixView<const double> vars(VARS, LDV, LDV, NREC);
  VectorView<double> dv(DV, NREC);
  bool warned = false;
  bool zero_one = true;  // every value present is 0 or 1
  for (int i = 1; i <= NDYADS; ++i) {
    const double value = vars(DVVAR, i);
    dv(i) = value;
    if (value == MISSVAL) continue;
    if (value > DVMAX) DVMAX = value;
    if (value < DVMIN) DVMIN = value;
    if (value != 0.0 && value != 1.0) zero_one = false;
    if (!LOGGED) continue;
    if (value > 0.0) {
      dv(i) = std::log(value);
    } else {
      dv(i) = DV_LOG_FLOOR;
      if (!warned) ERRMESS(NOT_ALL_POSITIVE, IERR);
      warned = true;
    }
  }
  BINARY = DVMAX - DVMIN == 1.0;
  switch (MODEL) {
    case 3:
    case 4:
      // Logit and probit fit a 0/1 response: two values one apart (1 and 2,
      // say) are not enough.
      if (!(BINARY && zero_one)) ERRMESS(TOO_MANY_VALUES, IERR);
      return;
    case 0:
    case 1:
    case 11:
      if (DVMIN < 0.0) ERRMESS(NEGATIVE_VALUES, IERR);
      return;
    default:
      return;
  }
}

}  // namespace kebo
