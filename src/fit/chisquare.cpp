#include "fit/chisquare.h"

#include <cmath>

#include "fit/gamma_functions.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr int ITMAX = 100;                        // iterations for small shapes
constexpr double ITMAX_PER_ROOT = 10.0;           // further iterations per sqrt(shape)
constexpr double ITMAX_CAP = 1.0E8;               // bound on the further iterations
constexpr double EPS = 3.000000106112566E-07;     // single-precision 3.0E-7
constexpr double FPMIN = 1.0000000031710769E-30;  // single-precision 1.0E-30

}  // namespace

int gamma_iteration_limit(double A) {
  double extra = A > 0.0 ? std::ceil(ITMAX_PER_ROOT * std::sqrt(A)) : 0.0;
  if (!(extra <= ITMAX_CAP)) extra = ITMAX_CAP;
  return ITMAX + static_cast<int>(extra);
}

void GSER(double& GAMSER, double A, double X, double& GLN, bool& IERR) {
  IERR = false;
  GLN = GAMMLN(A, false);
  if (X <= 0.0) {
    if (X < 0.0) {
      con().log(free_form("ERROR--Value less than 0, routine GSER."));
      IERR = true;
      return;
    }
    GAMSER = 0.0;
    return;
  }
  double ap = A;
  double sum = 1.0 / A;
  double del = sum;
  const int itmax = gamma_iteration_limit(A);
  for (int n = 1; n <= itmax; ++n) {
    ap = ap + 1.0;
    del = del * X / ap;
    sum = sum + del;
    if (std::fabs(del) < std::fabs(sum) * EPS) {
      GAMSER = sum * std::exp(-X + A * std::log(X) - GLN);
      return;
    }
  }
  con().log(free_form("ERROR--A too large, ITMAX too small, routine GSER."));
  IERR = true;
}

void GCF(double& GAMMCF, double A, double X, double& GLN, bool& IERR) {
  IERR = false;
  GLN = GAMMLN(A, false);
  double b = X + 1.0 - A;
  double p = 1.0 / FPMIN;
  double q = 1.0 / b;
  double h = q;
  const int itmax = gamma_iteration_limit(A);
  for (int i = 1; i <= itmax; ++i) {
    const double an = -i * (i - A);
    b = b + 2.0;
    q = an * q + b;
    if (std::fabs(q) < FPMIN) q = FPMIN;
    p = b + an / p;
    if (std::fabs(p) < FPMIN) p = FPMIN;
    q = 1.0 / q;
    const double del = q * p;
    h = h * del;
    if (std::fabs(del - 1.0) < EPS) {
      GAMMCF = std::exp(-X + A * std::log(X) - GLN) * h;
      return;
    }
  }
  con().log(free_form("ERROR--A too large, ITMAX too small, routine GCF."));
  IERR = true;
}

void GAMMP(double DOF, double CHI, bool& IERR, double& PVAL) {
  IERR = false;
  const double a = DOF * 0.5;
  const double x = CHI * 0.5;
  if (x < 0.0 || a <= 0.0) {
    con().both(free_form("bad arguments in gammp"));
    IERR = true;
    return;
  }
  double gln = 0.0;
  if (x < a + 1.0) {
    double gamser = 0.0;
    GSER(gamser, a, x, gln, IERR);
    if (IERR) return;
    PVAL = gamser;
  } else {
    double gammcf = 0.0;
    GCF(gammcf, a, x, gln, IERR);
    if (IERR) return;
    PVAL = 1.0 - gammcf;
  }
}

}  // namespace kebo
