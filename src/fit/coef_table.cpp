/*
 * Turns the raw result of a model fit into table rows of estimate, standard error, z and p.
 * FIXTORVEL first decides from the fault code whether the estimates may be used, then copies them
 * to BSAVE and has fill_row complete each row. The coefficient at index 0 is moved to the last
 * row.
 */
#include "fit/coef_table.h"

#include <cmath>
#include <limits>

#include "console/messages.h"
#include "matrix/view.h"
#include "numlib/normal.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// This code is let through: the estimates are tabulated and IERR is not set.
constexpr int ITERATION_LIMIT_FAULT = 8;
constexpr int TOO_LARGE_FAULT = 7;
constexpr int SEPARATED_FAULT = 10;
constexpr const char* SEPARATED_LINE = "Estimates diverge (complete separation); the fit is not used.";

int fault_message(int ifault) {
  switch (ifault) {
    case 1:
      return 154;
    case 5:
      return 158;
    case 6:
      return 159;
    case TOO_LARGE_FAULT:
      return 63;
    default:
      return 157;
  }
}

void fill_row(MatrixView<double> coef, int k, double b, double se) {
  coef(k, 1) = b;
  coef(k, 2) = se;
  if (!(se > 0.0)) {
    // No standard error (the missing code, zero, negative or not a number):
    // z and p are missing too.
    coef(k, 3) = MISSING_RESULT;
    coef(k, 4) = MISSING_RESULT;
    return;
  }
  const double z = b / se;
  coef(k, 3) = z;
  coef(k, 4) = two_sided_p(z);
}

}  // namespace

double two_sided_p(double z) {
  // The work is in single precision, so p becomes exactly 0 once a rounds to 1. For z = 1.96, a is
  // about 0.975 and p about 0.05.
  const float a = ANORDF(static_cast<float>(std::fabs(z)));
  const float p = 2.0f * (1.0f - a);
  return static_cast<double>(p);
}

void FIXTORVEL(double DEV, double& LL, int IFAULT, bool& IERR, int& NCOEF, double* COEF, const double* BTORVEL,
               const double* SEB, int& NCOEFEST, double* BSAVE, int MODEL, int LDC, bool WARN) {
  // Done before the fault test, so LL is replaced even when the fit is then rejected.
  if (MODEL == 3) LL = -0.5 * DEV;
  if (IFAULT > 0 && IFAULT != ITERATION_LIMIT_FAULT) {
    if (WARN && IFAULT == SEPARATED_FAULT) {
      con().both(free_form(SEPARATED_LINE));
    } else if (WARN) {
      ERRMESS(fault_message(IFAULT), IERR);
    }
    // Set whether or not WARN allows a message. Success does not clear it, so the caller must do
    // so beforehand.
    IERR = true;
    return;
  }
  // For model 13, element 0 is neither read nor saved, and NCOEF and NCOEFEST stay as they were.
  const bool with_element0 = MODEL != 13;
  if (with_element0) BSAVE[0] = BTORVEL[0];
  MatrixView<double> coef(COEF, LDC, with_element0 ? NCOEF + 1 : NCOEF, 4);  // element 0 goes last
  for (int k = 1; k <= NCOEF; ++k) {
    BSAVE[k] = BTORVEL[k];
    fill_row(coef, k, BTORVEL[k], SEB[k]);
  }
  if (with_element0) {
    // The count is raised first because it is also the row index: NCOEF = 3 becomes 4 and element
    // 0 fills row 4. LDC must have room for that row.
    NCOEF = NCOEF + 1;
    fill_row(coef, NCOEF, BTORVEL[0], SEB[0]);
    NCOEFEST = NCOEF;
  }
}

}  // namespace kebo
