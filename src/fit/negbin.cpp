#include "fit/negbin.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "console/messages.h"
#include "fit/gamma_functions.h"
#include "fit/poisson.h"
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
  std::vector<double> oldbeta = std::vector<double>(NB_LD, 0.0);  // the accepted parameters
  std::vector<double> next = std::vector<double>(NB_LD, 0.0);     // their full Newton step's end
  std::vector<double> cov = std::vector<double>(NB_LD * NB_LD, 0.0);
  std::vector<double> trial = std::vector<double>(NB_LD, 0.0);       // a trial point of the line search
  std::vector<double> trial_next = std::vector<double>(NB_LD, 0.0);  // its Newton step's end
  std::vector<double> trial_cov = std::vector<double>(NB_LD * NB_LD, 0.0);
  std::vector<double> step = std::vector<double>(NB_LD, 0.0);
  std::vector<double> covtemp = std::vector<double>(NB_LD * NB_LD, 0.0);
  std::vector<double> betatemp = std::vector<double>(NB_LD, 0.0);
  std::vector<double> g = std::vector<double>(NB_LD, 0.0);
  std::vector<double> mu = std::vector<double>(MAXDYADS, 0.0);
};

NegbiStore& store() {
  static NegbiStore s;
  return s;
}

// A trial's log-likelihood may fall short of the accepted one by this much
// relative to its size and still count as not lower: the rounding of a sum
// over all rows, which decides nothing once the steps are that small.
constexpr double LL_SLACK = 1e-10;
// A Newton step that lowers the log-likelihood or meets a surface that is
// not concave is halved up to this many times.
constexpr int MAX_HALVINGS = 30;

void param_lines(int n, const double* values, const char* list) {
  for (int i = 0; i <= n; ++i) con().log(edit(list, i, values[i]));
}

enum class Step { OK, SPECIAL, NOT_CONCAVE, SINGULAR };

// One Newton step from OLDBETA (0..K): LL at OLDBETA, the information I and
// its inverse COV, and BETA = OLDBETA + I^-1 g. Prints nothing but the DEBUG
// trace, except that the special functions at a = 1/alpha report their own
// failure, as NBNEWTRAPH does; with `trial` an a that is not a positive finite
// number is refused silently instead. BETA and COV are written only on OK.
Step newton_step(int K, int N, const double* OLDBETA, const double* OFFSET, int ITER, double* COV, double* BETA,
                 const double* Y, const double* X, bool WARN, double& LL, bool& IERR, double* MU, bool DEBUG, int LDX,
                 bool trial) {
  NegbiStore& s = store();
  MatrixView<const double> x(X, LDX);
  std::vector<double>& u = s.betatemp;
  std::vector<double>& g = s.g;
  double* info_data = s.covtemp.data();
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
  if (trial && !(a > 0.0 && std::isfinite(a))) return Step::SPECIAL;

  std::fill(g.begin(), g.begin() + K + 1, 0.0);
  double psi_a = 0.0, tri_a = 0.0;
  DIGAMMA(psi_a, a, IERR, WARN);
  if (!IERR) g[0] = N * psi_a / alpha;
  TRIGAMMA(a, tri_a, IERR);
  if (IERR) return Step::SPECIAL;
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
  const int factor_failed = cholesky_factor(NB_LD, K + 1, info_data);
  if (DEBUG) {
    con().log(free_form("CHFCE produces:"));
    REALMATDUMP(info_data, K + 1, K + 1, NB_LD);
  }
  if (factor_failed != 0) return Step::NOT_CONCAVE;
  const int inverse_failed = upper_inverse(info_data, NB_LD, K + 1);
  if (DEBUG) {
    con().log(free_form("BKSLV produces:"));
    REALMATDUMP(info_data, K + 1, K + 1, NB_LD);
  }
  if (inverse_failed != 0) return Step::SINGULAR;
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
  return Step::OK;
}

// The messages of a step that ends the fit; the special functions have
// reported their own failure already where they were called.
void report_failure(Step outcome, bool& IERR) {
  switch (outcome) {
    case Step::NOT_CONCAVE:
      ERRMESS(216, IERR);
      ERRMESS(160, IERR);
      break;
    case Step::SINGULAR:
      ERRMESS(217, IERR);
      ERRMESS(218, IERR);
      break;
    default:
      break;
  }
  IERR = true;
}

// The restart point: the Poisson fit's coefficients (with the offset) and
// ln alpha from the moment estimate alpha = sum((y - mu)^2 - mu) / sum(mu^2)
// at the Poisson means (variance mu + alpha mu^2). False when the Poisson fit
// fails or the estimate is not a positive finite number (no overdispersion
// to start from).
bool poisson_restart(int K, int N, const double* OFFSET, const double* X, const double* Y, int LDX, int MAXIT,
                     double CONVTOL, double* theta) {
  std::vector<double> b(static_cast<std::size_t>(K));
  try {
    if (!poisson_estimates(N, K, X, LDX, Y, OFFSET, MAXIT, CONVTOL, b.data())) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  MatrixView<const double> x(X, LDX);
  double num = 0.0, den = 0.0;
  for (int j = 1; j <= N; ++j) {
    double eta = OFFSET[j - 1];
    for (int i = 1; i <= K; ++i) eta += x(j, i) * b[static_cast<std::size_t>(i - 1)];
    const double mu = std::exp(eta);
    const double e = Y[j - 1] - mu;
    num += e * e - mu;
    den += mu * mu;
  }
  const double alpha = num / den;
  if (!(alpha > 0.0) || !std::isfinite(alpha)) return false;
  theta[0] = std::log(alpha);
  for (int i = 1; i <= K; ++i) theta[i] = b[static_cast<std::size_t>(i - 1)];
  return true;
}

}  // namespace

void NBNEWTRAPH(int NCOL, int NOBS, const double* OLDBETA, const double* OFFSET, int ITER, double* COV, double* BETA,
                const double* Y, const double* X, bool WARN, double& LL, bool& IERR, double* MU, bool DEBUG,
                int LDX) {
  const Step outcome =
      newton_step(NCOL, NOBS, OLDBETA, OFFSET, ITER, COV, BETA, Y, X, WARN, LL, IERR, MU, DEBUG, LDX, false);
  if (outcome != Step::OK) report_failure(outcome, IERR);
}

void NEGBI(double CONVTOL, int MAXIT, int NCOL, int NOBS, int& ITER, bool& CONVERGED, double& KAPPA, double& LL,
           double* BETA, const double* OFFSET, const double* X, const double* Y, double* SEB, bool WARN, bool& IERR,
           bool DEBUG, int LDX) {
  NegbiStore& s = store();
  const int K = NCOL;
  ITER = 0;
  CONVERGED = false;
  std::fill(s.mu.begin(), s.mu.end(), 0.0);
  if (DEBUG) {
    con().log(free_form("Start values:"));
    param_lines(NCOL, BETA, "(1X,'Param# ',I2,': ',F10.6)");
  }
  // The start.
  ITER = 1;
  for (int i = 0; i <= K; ++i) s.oldbeta[i] = BETA[i];
  LL = 0.0;
  Step outcome = newton_step(K, NOBS, s.oldbeta.data(), OFFSET, ITER, s.cov.data(), s.next.data(), Y, X, WARN, LL,
                             IERR, s.mu.data(), DEBUG, LDX, false);
  if (outcome == Step::NOT_CONCAVE || outcome == Step::SINGULAR) {
    // A start where the surface is not concave: start once more from the
    // Poisson fit's estimates with the dispersion of its moment estimate.
    if (poisson_restart(K, NOBS, OFFSET, X, Y, LDX, MAXIT, CONVTOL, s.trial.data())) {
      if (DEBUG) {
        con().log(free_form("Restart from the Poisson estimates:"));
        param_lines(NCOL, s.trial.data(), "(1X,'Param# ',I2,': ',F10.6)");
      }
      for (int i = 0; i <= K; ++i) s.oldbeta[i] = s.trial[i];
      outcome = newton_step(K, NOBS, s.oldbeta.data(), OFFSET, ITER, s.cov.data(), s.next.data(), Y, X, WARN, LL,
                            IERR, s.mu.data(), DEBUG, LDX, false);
    }
  }
  if (outcome != Step::OK) {
    // BETA keeps the caller's start values.
    report_failure(outcome, IERR);
    return;
  }
  double ll_trial = 0.0;
  for (;;) {
    CONVERGED = true;
    for (int i = 0; i <= K; ++i) {
      if (std::fabs(s.next[i] - s.oldbeta[i]) > CONVTOL) CONVERGED = false;
    }
    if (CONVERGED || ITER >= MAXIT) break;
    // The line search along the Newton step: a trial that lowers the
    // log-likelihood, or meets a surface that is not concave, is halved.
    for (int i = 0; i <= K; ++i) s.step[i] = s.next[i] - s.oldbeta[i];
    const double floor = LL - LL_SLACK * std::max(1.0, std::fabs(LL));
    int halvings = 0;
    for (;;) {
      for (int i = 0; i <= K; ++i) s.trial[i] = s.oldbeta[i] + s.step[i];
      bool ierr = false;
      outcome = newton_step(K, NOBS, s.trial.data(), OFFSET, ITER + 1, s.trial_cov.data(), s.trial_next.data(), Y, X,
                            WARN, ll_trial, ierr, s.mu.data(), DEBUG, LDX, true);
      if (outcome == Step::OK && std::isfinite(ll_trial) && ll_trial >= floor) break;
      if (halvings == MAX_HALVINGS) {
        // No step along the Newton direction helps: the fit fails, and BETA
        // keeps the last accepted parameters.
        for (int i = 0; i <= K; ++i) BETA[i] = s.oldbeta[i];
        if (outcome == Step::SINGULAR) {
          report_failure(outcome, IERR);
        } else if (outcome == Step::NOT_CONCAVE) {
          report_failure(outcome, IERR);
        } else {
          ERRMESS(160, IERR);
          IERR = true;
        }
        return;
      }
      ++halvings;
      for (int i = 0; i <= K; ++i) s.step[i] = s.step[i] / 2.0;
    }
    ++ITER;
    LL = ll_trial;
    std::swap(s.oldbeta, s.trial);
    std::swap(s.next, s.trial_next);
    std::swap(s.cov, s.trial_cov);
  }
  IERR = false;
  for (int i = 0; i <= K; ++i) BETA[i] = s.next[i];
  KAPPA = std::exp(BETA[0]);
  for (int i = 0; i <= NCOL; ++i) SEB[i] = std::sqrt(s.cov[i + i * NB_LD]);
}

}  // namespace kebo
