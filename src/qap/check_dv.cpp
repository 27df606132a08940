#include "qap/check_dv.h"

#include <cmath>

#include "console/messages.h"
#include "matrix/view.h"

namespace kebo {

namespace {
constexpr int NOT_ALL_POSITIVE = 60;
constexpr int TOO_MANY_VALUES = 167;
constexpr int NEGATIVE_VALUES = 168;

// The error CHECKDV gives a variable whose values present lie in DVMIN..DVMAX
// (ZERO_ONE: each of them is 0 or 1) for MODEL; 0 when it fits.
int model_refusal(int MODEL, double DVMIN, double DVMAX, bool ZERO_ONE) {
  switch (MODEL) {
    case 3:
    case 4:
      // Logit and probit fit a 0/1 response: two values one apart (1 and 2,
      // say) are not enough.
      return DVMAX - DVMIN == 1.0 && ZERO_ONE ? 0 : TOO_MANY_VALUES;
    case 0:
    case 1:
    case 11:
      return DVMIN < 0.0 ? NEGATIVE_VALUES : 0;
    default:
      return 0;
  }
}
}  // namespace

bool DV_FITS_MODEL(const double* VARS, int LDV, int NREC, int DVVAR, double MISSVAL, int NDYADS, int MODEL) {
  MatrixView<const double> vars(VARS, LDV, LDV, NREC);
  double dvmax = DV_MAX_START, dvmin = DV_MIN_START;
  bool zero_one = true;
  for (int i = 1; i <= NDYADS; ++i) {
    const double value = vars(DVVAR, i);
    if (value == MISSVAL) continue;
    if (value > dvmax) dvmax = value;
    if (value < dvmin) dvmin = value;
    if (value != 0.0 && value != 1.0) zero_one = false;
  }
  return model_refusal(MODEL, dvmin, dvmax, zero_one) == 0;
}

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
  if (const int refusal = model_refusal(MODEL, DVMIN, DVMAX, zero_one); refusal != 0) ERRMESS(refusal, IERR);
}

}  // namespace kebo
