#include "fit/negbin_fit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "fit/poisson_fit.h"
#include "matrix/invert.h"
#include "matrix/products.h"
#include "matrix/view.h"

namespace kebo {

namespace {

// A trial's log-likelihood may fall short of the accepted one by this much
// relative to its size and still count as not lower: the rounding of a sum
// over all rows, which decides nothing once the steps are that small.
constexpr double LL_SLACK = 1e-10;
// A Newton step that lowers the log-likelihood or meets a surface that is
// not concave is halved up to this many times.
constexpr int MAX_HALVINGS = 30;

enum class Step { OK, SPECIAL, NOT_CONCAVE, SINGULAR, ALLOC_FAILED };

// A numbered message: kept in the report, and passed to the trace at once.
void note(NegbinReport& report, NegbinTrace* trace, int number) {
  report.messages.push_back(number);
  if (trace != nullptr) trace->message(number);
}

// The message of a failed special function.
int special_message(SpecialStatus status) {
  switch (status) {
    case SpecialStatus::NEGATIVE_INTEGER:
      return 213;
    case SpecialStatus::ZERO:
      return 214;
    case SpecialStatus::NOT_POSITIVE:
      return 215;
    case SpecialStatus::TERMS_OUT_OF_RANGE:
      return 219;
    case SpecialStatus::X_OUT_OF_RANGE:
      return 220;
    case SpecialStatus::OK:
      break;
  }
  return 0;
}

// The special functions as the fit uses them, with DIGAMMA's, TRIGAMMA's
// and GAMMLN's flags and messages: digamma clears `ierr` and sets it on a
// failure, trigamma only ever sets it.
struct Specials {
  DigammaSaved& saved;
  bool warn;
  NegbinReport& report;
  NegbinTrace* trace;

  void digamma_of(double& psi, double x, bool& ierr) {
    ierr = false;
    bool near = false;
    const SpecialStatus status = digamma(x, saved, psi, near);
    if (status != SpecialStatus::OK) {
      note(report, trace, special_message(status));
      ierr = true;
    } else if (near && warn) {
      note(report, trace, 64);
    }
  }
  void trigamma_of(double x, double& result, bool& ierr) {
    const SpecialStatus status = trigamma(x, result);
    if (status != SpecialStatus::OK) {
      note(report, trace, special_message(status));
      ierr = true;
    }
  }
  double log_gamma_of(double x) {
    if (x == 0.0 && warn) note(report, trace, 65);
    return log_gamma(x);
  }
};

// One Newton step from OLDBETA (0..K): LL at OLDBETA, the information I and
// its inverse COV, and BETA = OLDBETA + I^-1 g. The special functions at
// a = 1/alpha note their own failure, as NBNEWTRAPH's do; with `trial` an a
// that is not a positive finite number is refused without a note instead. BETA and COV are written only on OK.
Step newton_step(NegbinWork& s, int K, int N, const double* OLDBETA, const double* OFFSET, int ITER, double* COV,
                 double* BETA, const double* Y, const double* X, bool WARN, double& LL, bool& IERR, double* MU, int LDX,
                 bool trial, NegbinReport& report, NegbinTrace* trace) {
  Specials special{s.digamma, WARN, report, trace};
  MatrixView<const double> x(X, LDX, N, K);
  std::vector<double>& u = s.betatemp;
  std::vector<double>& g = s.g;
  double* info_data = s.covtemp.data();
  // I(i, m) for parameters i, m = 0..K.
  auto I = [info_data](int i, int m) -> double& { return info_data[i + m * NB_LD]; };
  auto C = [COV](int i, int m) -> double& { return COV[i + m * NB_LD]; };

  const double alpha = std::exp(OLDBETA[0]);
  const double a = 1.0 / alpha;
  LL = 0.0;
  if (trace != nullptr) trace->params(NegbinTrace::Params::STEP_START, ITER, OLDBETA, K);
  for (int j = 1; j <= N; ++j) {
    double eta = OFFSET[j - 1];
    for (int i = 1; i <= K; ++i) eta += x(j, i) * OLDBETA[i];
    MU[j - 1] = std::exp(eta);
    if (trace != nullptr) trace->mean(j, MU[j - 1]);
  }
  if (trial && !(a > 0.0 && std::isfinite(a))) return Step::SPECIAL;

  std::fill(g.begin(), g.begin() + K + 1, 0.0);
  double psi_a = 0.0, tri_a = 0.0;
  special.digamma_of(psi_a, a, IERR);
  if (!IERR) g[0] = N * psi_a / alpha;
  special.trigamma_of(a, tri_a, IERR);
  if (IERR) return Step::SPECIAL;
  I(0, 0) = g[0] + N * tri_a / (alpha * alpha);
  for (int i = 1; i <= K; ++i) {
    I(0, i) = 0.0;
    for (int m = i; m <= K; ++m) I(i, m) = 0.0;
  }
  LL = -N * special.log_gamma_of(a);

  for (int j = 1; j <= N; ++j) {
    const double y = Y[j - 1];
    const double mu = MU[j - 1];
    const double A = 1.0 + alpha * mu;
    const double r = (y - mu) / A;
    double psi_ya = 0.0, tri_ya = 0.0;
    special.digamma_of(psi_ya, y + a, IERR);
    const double d1 = psi_ya / alpha;
    const double d2 = std::log(A) / alpha;
    const double w = alpha * mu * r / A;
    const double h = mu * (1.0 + alpha * y) / (A * A);
    // y ln(1 - 1/A) is 0 for a zero count, also where alpha*mu underflows to 0.
    const double ylog = y > 0.0 ? y * std::log(1.0 - 1.0 / A) : 0.0;
    LL = LL + special.log_gamma_of(y + a) + ylog - d2;
    g[0] = g[0] - d1 + r + d2;
    for (int i = 1; i <= K; ++i) g[i] += x(j, i) * r;
    special.trigamma_of(y + a, tri_ya, IERR);
    I(0, 0) = I(0, 0) - tri_ya / (alpha * alpha) - d1 + w - mu / A + d2;
    for (int i = 1; i <= K; ++i) {
      I(0, i) += x(j, i) * w;
      for (int m = i; m <= K; ++m) I(i, m) += x(j, i) * x(j, m) * h;
    }
  }
  for (int i = 0; i <= K; ++i) {
    for (int m = i + 1; m <= K; ++m) I(m, i) = I(i, m);
  }
  if (trace != nullptr) trace->matrix(NegbinTrace::Matrix::INFORMATION, info_data, K + 1, NB_LD);
  for (int i = 0; i <= K; ++i) {
    double sum = g[i];
    for (int m = 0; m <= K; ++m) sum += I(i, m) * OLDBETA[m];
    u[i] = sum;
  }
  if (trace != nullptr) trace->params(NegbinTrace::Params::SUMS, ITER, u.data(), K);
  const int factor_failed = cholesky_factor(NB_LD, K + 1, info_data);
  if (trace != nullptr) trace->matrix(NegbinTrace::Matrix::CHOLESKY, info_data, K + 1, NB_LD);
  if (factor_failed != 0) return Step::NOT_CONCAVE;
  const int inverse_failed = upper_inverse(info_data, NB_LD, K + 1);
  if (trace != nullptr) trace->matrix(NegbinTrace::Matrix::INVERSE, info_data, K + 1, NB_LD);
  if (inverse_failed != 0) return Step::SINGULAR;
  // Without its work matrix the covariance cannot be had: the step fails
  // rather than go on from the covariance of an earlier step.
  if (!tri_self_mult(info_data, NB_LD, K + 1, COV)) return Step::ALLOC_FAILED;
  if (trace != nullptr) trace->matrix(NegbinTrace::Matrix::COVARIANCE, COV, K + 1, NB_LD);
  for (int i = 0; i <= K; ++i) {
    for (int m = i + 1; m <= K; ++m) C(m, i) = C(i, m);
  }
  for (int i = 0; i <= K; ++i) {
    double sum = 0.0;
    for (int m = 0; m <= K; ++m) sum += C(i, m) * u[m];
    BETA[i] = sum;
  }
  if (trace != nullptr) trace->params(NegbinTrace::Params::STEP_END, ITER, BETA, K);
  return Step::OK;
}

// The status and messages of a step that ends the fit; the special functions
// have noted their own failure already where they were called.
NegbinStatus step_failure(Step outcome, NegbinReport& report, NegbinTrace* trace) {
  switch (outcome) {
    case Step::NOT_CONCAVE:
      note(report, trace, 216);
      note(report, trace, 160);
      return NegbinStatus::NOT_CONCAVE;
    case Step::SINGULAR:
      note(report, trace, 217);
      note(report, trace, 218);
      return NegbinStatus::SINGULAR;
    case Step::ALLOC_FAILED:
      return NegbinStatus::ALLOC_FAILED;
    default:
      return NegbinStatus::SPECIAL_FUNCTION;
  }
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
  MatrixView<const double> x(X, LDX, N, K);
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

NegbinStatus negbin_newton_step(NegbinWork& WORK, int NCOL, int NOBS, const double* OLDBETA, const double* OFFSET,
                                int ITER, double* COV, double* BETA, const double* Y, const double* X, bool WARN,
                                double& LL, double* MU, int LDX, NegbinReport& report, NegbinTrace* trace) {
  report = NegbinReport{};
  bool ierr = false;
  const Step outcome = newton_step(WORK, NCOL, NOBS, OLDBETA, OFFSET, ITER, COV, BETA, Y, X, WARN, LL, ierr, MU, LDX,
                                   false, report, trace);
  report.special_failed = ierr;
  report.status = outcome == Step::OK ? NegbinStatus::CONVERGED : step_failure(outcome, report, trace);
  return report.status;
}

NegbinStatus negbin_fit(NegbinWork& WORK, double CONVTOL, int MAXIT, int NCOL, int NOBS, double& KAPPA, double& LL,
                        double* BETA, const double* OFFSET, const double* X, const double* Y, double* SEB, bool WARN,
                        int LDX, NegbinReport& report, NegbinTrace* trace) {
  NegbinWork& s = WORK;
  report = NegbinReport{};
  int& ITER = report.iterations;
  auto finish = [&report](NegbinStatus status) {
    report.status = status;
    return status;
  };
  const int K = NCOL;
  bool CONVERGED = false;
  bool IERR = false;
  if (s.mu.size() < static_cast<std::size_t>(NOBS)) s.mu.resize(static_cast<std::size_t>(NOBS));
  std::fill(s.mu.begin(), s.mu.end(), 0.0);
  if (trace != nullptr) trace->params(NegbinTrace::Params::START, 0, BETA, K);
  // The start.
  ITER = 1;
  for (int i = 0; i <= K; ++i) s.oldbeta[i] = BETA[i];
  LL = 0.0;
  Step outcome = newton_step(s, K, NOBS, s.oldbeta.data(), OFFSET, ITER, s.cov.data(), s.next.data(), Y, X, WARN, LL,
                             IERR, s.mu.data(), LDX, false, report, trace);
  if (outcome == Step::NOT_CONCAVE || outcome == Step::SINGULAR) {
    // A start where the surface is not concave: start once more from the
    // Poisson fit's estimates with the dispersion of its moment estimate.
    if (poisson_restart(K, NOBS, OFFSET, X, Y, LDX, MAXIT, CONVTOL, s.trial.data())) {
      report.restarted = true;
      if (trace != nullptr) trace->params(NegbinTrace::Params::RESTART, ITER, s.trial.data(), K);
      for (int i = 0; i <= K; ++i) s.oldbeta[i] = s.trial[i];
      outcome = newton_step(s, K, NOBS, s.oldbeta.data(), OFFSET, ITER, s.cov.data(), s.next.data(), Y, X, WARN, LL,
                            IERR, s.mu.data(), LDX, false, report, trace);
    }
  }
  if (outcome != Step::OK) {
    // BETA keeps the caller's start values.
    report.at_start = true;
    return finish(step_failure(outcome, report, trace));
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
      outcome = newton_step(s, K, NOBS, s.trial.data(), OFFSET, ITER + 1, s.trial_cov.data(), s.trial_next.data(), Y, X,
                            WARN, ll_trial, ierr, s.mu.data(), LDX, true, report, trace);
      if (outcome == Step::OK && std::isfinite(ll_trial) && ll_trial >= floor) break;
      if (outcome == Step::ALLOC_FAILED) {
        // Halving cannot help: the fit fails with the last accepted parameters.
        for (int i = 0; i <= K; ++i) BETA[i] = s.oldbeta[i];
        return finish(NegbinStatus::ALLOC_FAILED);
      }
      if (halvings == MAX_HALVINGS) {
        // No step along the Newton direction helps: the fit fails, and BETA
        // keeps the last accepted parameters.
        for (int i = 0; i <= K; ++i) BETA[i] = s.oldbeta[i];
        if (outcome == Step::SINGULAR || outcome == Step::NOT_CONCAVE) {
          return finish(step_failure(outcome, report, trace));
        }
        note(report, trace, 160);
        return finish(NegbinStatus::NO_ASCENT);
      }
      ++halvings;
      ++report.halvings;
      for (int i = 0; i <= K; ++i) s.step[i] = s.step[i] / 2.0;
    }
    ++ITER;
    LL = ll_trial;
    std::swap(s.oldbeta, s.trial);
    std::swap(s.next, s.trial_next);
    std::swap(s.cov, s.trial_cov);
  }
  for (int i = 0; i <= K; ++i) BETA[i] = s.next[i];
  KAPPA = std::exp(BETA[0]);
  for (int i = 0; i <= NCOL; ++i) SEB[i] = std::sqrt(s.cov[i + i * NB_LD]);
  return finish(CONVERGED ? NegbinStatus::CONVERGED : NegbinStatus::ITERATION_LIMIT);
}

}  // namespace kebo
