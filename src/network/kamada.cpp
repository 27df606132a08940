/*
 * Runs the Kamada-Kawai arithmetic of network/layouts.h and turns its failures into numbered
 * errors, log lines and IERR.
 */
#include "network/kamada.h"

#include "console/messages.h"
#include "network/layouts.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr int DIVIDE_BY_ZERO = 224;

}  // namespace

// IERR is touched only on failure, so a caller summing over several calls must clear it first.
void DEDXYM(int M, const double* POS, int SEL, const double* K, int N, const double* L, double& RESULT, bool& IERR) {
  if (!dedxym(M, POS, SEL, K, N, L, RESULT)) ERRMESS(DIVIDE_BY_ZERO, IERR);
}

void DEDXYM2(int M, const double* POS, int SEL, const double* K, int N, const double* L, double& RESULT, bool& IERR) {
  if (!dedxym2(M, POS, SEL, K, N, L, RESULT)) ERRMESS(DIVIDE_BY_ZERO, IERR);
}

void KAMADA(double* X, int N, double* POS, bool& IERR, bool CIRCSTART) {
  IERR = false;
  KamadaReport report;
  kamada_layout(X, N, POS, CIRCSTART, report);
  switch (report.END) {
    case KamadaEnd::Coinciding:
      ERRMESS(DIVIDE_BY_ZERO, IERR);
      con().log(free_form("Error at K-K i=", report.NODE));
      break;
    case KamadaEnd::ZeroDeterminant:
      // No numbered error is raised here, so the flag is set directly.
      IERR = true;
      con().log(free_form("Error at K-K i=", report.NODE));
      break;
    // Reaching the move limit is no error: the layout counts as usable and IERR stays clear.
    default:
      break;
  }
}

}  // namespace kebo
