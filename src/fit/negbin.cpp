#include "fit/negbin.h"

#include <cmath>
#include <vector>

#include "console/messages.h"
#include "fit/gamma_functions.h"
#include "matrix/invert.h"
#include "matrix/products.h"
#include "matrix/scaled_print.h"
#include "matrix/view.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

// Storage kept from one fit to the next, so that refits allocate nothing.
struct NegbiStore {
  std::vector<double> oldbeta = std::vector<double>(NB_LD, 0.0);
  std::vector<double> cov = std::vector<double>(NB_LD * NB_LD, 0.0);
  std::vector<double> covtemp = std::vector<double>(NB_LD * NB_LD, 0.0);
  std::vector<double> betatemp = std::vector<double>(NB_LD, 0.0);
  std::vector<double> mu = std::vector<double>(MAXDYADS, 0.0);
};

NegbiStore& store() {
  static NegbiStore s;
  return s;
}

void param_lines(int n, const double* values, const char* list) {
  for (int i = 0; i <= n; ++i) con().log(edit(list, i, values[i]));
}

}  // namespace

void NBNEWTRAPH(int NCOL, int NOBS, const double* OLDBETA, const double* OFFSET, int ITER, double* COV, double* BETA,
                const double* Y, const double* X, bool WARN, double& LL, bool& IERR, double* MU, bool DEBUG,
                int LDX) {
  const int K = NCOL;
  const int N = NOBS;
  MatrixView<const double> x(X, LDX);
  std::vector<double>& u = store().betatemp;
  double* info_data = store().covtemp.data();
  // I(i, m) for parameters i, m = 0..K.
  auto I = [info_data](int i, int m) -> double& { return info_data[i + m * NB_LD]; };
  auto C = [COV](int i, int m) -> double& { return COV[i + m * NB_LD]; };

  const double alpha = std::exp(OLDBETA[0]);
  const double a = 1.0 / alpha;
  LL = 0.0;
  if (DEBUG) {
    con().log(edit("(1X,'Inside newton at iter ',I2,' has betas start:')", ITER));
    param_lines(K, OLDBETA, "(1X,'Param# ',I2,': ',F14.6)");
  }
  for (int j = 1; j <= N; ++j) {
    double eta = OFFSET[j - 1];
    for (int i = 1; i <= K; ++i) eta += x(j, i) * OLDBETA[i];
    MU[j - 1] = std::exp(eta);
    if (DEBUG) con().log(edit("(1X,'For person #',I4,' have MU:',F15.4)", j, MU[j - 1]));
  }

  std::vector<double> g(static_cast<std::size_t>(K + 1), 0.0);
  double psi_a = 0.0, tri_a = 0.0;
  DIGAMMA(psi_a, a, IERR, WARN);
  if (!IERR) g[0] = N * psi_a / alpha;
  TRIGAMMA(a, tri_a, IERR);
  if (IERR) return;
  I(0, 0) = g[0] + N * tri_a / (alpha * alpha);
  for (int i = 1; i <= K; ++i) {
    I(0, i) = 0.0;
    for (int m = i; m <= K; ++m) I(i, m) = 0.0;
  }
  LL = -N * GAMMLN(a, WARN);

  for (int j = 1; j <= N; ++j) {
    const double y = Y[j - 1];
    const double mu = MU[j - 1];
    const double A = 1.0 + alpha * mu;
    const double r = (y - mu) / A;
    double psi_ya = 0.0, tri_ya = 0.0;
    DIGAMMA(psi_ya, y + a, IERR, WARN);
    const double d1 = psi_ya / alpha;
    const double d2 = std::log(A) / alpha;
    const double w = alpha * mu * r / A;
    const double h = mu * (1.0 + alpha * y) / (A * A);
    // y ln(1 - 1/A) is 0 for a zero count, also where alpha*mu underflows to 0.
    const double ylog = y > 0.0 ? y * std::log(1.0 - 1.0 / A) : 0.0;
    LL = LL + GAMMLN(y + a, WARN) + ylog - d2;
    g[0] = g[0] - d1 + r + d2;
    for (int i = 1; i <= K; ++i) g[i] += x(j, i) * r;
    TRIGAMMA(y + a, tri_ya, IERR);
    I(0, 0) = I(0, 0) - tri_ya / (alpha * alpha) - d1 + w - mu / A + d2;
    for (int i = 1; i <= K; ++i) {
      I(0, i) += x(j, i) * w;
      for (int m = i; m <= K; ++m) I(i, m) += x(j, i) * x(j, m) * h;
    }
  }
  for (int i = 0; i <= K; ++i) {
    for (int m = i + 1; m <= K; ++m) I(m, i) = I(i, m);
  }
  if (DEBUG) {
    con().log(free_form("And constructs this covariance matrix:"));
    REALMATDUMP(info_data, K + 1, K + 1, NB_LD);
  }
  for (int i = 0; i <= K; ++i) {
    double sum = g[i];
    for (int m = 0; m <= K; ++m) sum += I(i, m) * OLDBETA[m];
    u[i] = sum;
  }
  if (DEBUG) {
    con().log(free_form("With SUM get new Betas:"));
    param_lines(K, u.data(), "(1X,'Param# ',I2,': ',F14.6)");
  }
  CHFCE(NB_LD, K + 1, info_data, IERR);
  if (DEBUG) {
    con().log(free_form("CHFCE produces:"));
    REALMATDUMP(info_data, K + 1, K + 1, NB_LD);
  }
  if (IERR) {
    ERRMESS(160, IERR);
    return;
  }
  BKSLV(info_data, NB_LD, K + 1, IERR);
  if (DEBUG) {
    con().log(free_form("BKSLV produces:"));
    REALMATDUMP(info_data, K + 1, K + 1, NB_LD);
  }
  if (IERR) {
    ERRMESS(218, IERR);
    return;
  }
  TRISELFMULT(info_data, NB_LD, K + 1, COV);
  if (DEBUG) {
    con().log(free_form("Triself mult produces:"));
    REALMATDUMP(COV, K + 1, K + 1, NB_LD);
  }
  for (int i = 0; i <= K; ++i) {
    for (int m = i + 1; m <= K; ++m) C(m, i) = C(i, m);
  }
  for (int i = 0; i <= K; ++i) {
    double sum = 0.0;
    for (int m = 0; m <= K; ++m) sum += C(i, m) * u[m];
    BETA[i] = sum;
  }
  if (DEBUG) {
    con().log(edit("(1X,'And leaving newton at iter ',I2,' has new betas start:')", ITER));
    param_lines(K, BETA, "(1X,'Param# ',I2,': ',F14.6)");
  }
}

void NEGBI(double CONVTOL, int MAXIT, int NCOL, int NOBS, int& ITER, bool& CONVERGED, double& KAPPA, double& LL,
           double* BETA, const double* OFFSET, const double* X, const double* Y, double* SEB, bool WARN, bool& IERR,
           bool DEBUG, int LDX) {
  NegbiStore& s = store();
  ITER = 0;
  CONVERGED = false;
  std::fill(s.mu.begin(), s.mu.end(), 0.0);
  if (DEBUG) {
    con().log(free_form("Start values:"));
    param_lines(NCOL, BETA, "(1X,'Param# ',I2,': ',F10.6)");
  }
  for (;;) {
    ++ITER;
    for (int i = 0; i <= NCOL; ++i) s.oldbeta[i] = BETA[i];
    LL = 0.0;
    NBNEWTRAPH(NCOL, NOBS, s.oldbeta.data(), OFFSET, ITER, s.cov.data(), BETA, Y, X, WARN, LL, IERR, s.mu.data(),
               DEBUG, LDX);
    if (IERR) return;
    CONVERGED = true;
    for (int i = 0; i <= NCOL; ++i) {
      if (std::fabs(BETA[i] - s.oldbeta[i]) > CONVTOL) CONVERGED = false;
    }
    if (CONVERGED || ITER >= MAXIT) break;
  }
  KAPPA = std::exp(BETA[0]);
  for (int i = 0; i <= NCOL; ++i) SEB[i] = std::sqrt(s.cov[i + i * NB_LD]);
}

}  // namespace kebo
