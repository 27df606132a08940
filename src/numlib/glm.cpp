#include "numlib/glm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "matrix/invert.h"
#include "matrix/products.h"
#include "matrix/view.h"
#include "numlib/normal.h"

namespace kebo {

namespace {

// Convergence tolerances below this are out of reach of the arithmetic.
constexpr double EPS_FLOOR = 1e-10;
// A row is at the end of its range when its fitted probability (or mean, for
// the counts) is within this of the limit its response lies at.
constexpr double BOUNDARY_TOL = 1e-10;
// A linear predictor that stayed at that end and moved further towards it in
// this many successive iterations, by at least MOVE_MIN each time and each
// move at least GROWTH_RATIO times the one before (a converging fit's moves
// shrink fast), keeps growing.
constexpr int INF_STREAK = 3;
constexpr double MOVE_MIN = 1e-3;
constexpr double GROWTH_RATIO = 0.5;
// An effect whose column keeps less than this share of its squared length
// after projection on the earlier effects' columns is aliased.
constexpr double ALIAS_TOL = 1e-11;
// The same share for the information matrix scaled to unit diagonal: below it
// the information is singular.
constexpr double SINGULAR_TOL = 1e-14;
// Halvings of one step before the log-likelihood is taken to be at its top.
constexpr int MAX_HALVINGS = 30;
// A step may lower the log-likelihood by this relative amount (rounding).
constexpr double LL_SLACK = 1e-12;

constexpr double LOG_SQRT_2PI = 0.91893853320467274178;  // ln sqrt(2 pi)
constexpr double INF = std::numeric_limits<double>::infinity();

enum Model { POISSON = 0, NEGBIN = 1, LOGSERIES = 2, LOGIT = 3, PROBIT = 4, CLOGLOG = 5 };

const char* const MODEL_NAMES[6] = {"Poisson", "negative binomial",    "logarithmic series", "logit",
                                    "probit",  "complementary log-log"};

bool binomial(int model) { return model >= LOGIT; }

// ln Phi(x), accurate far into the lower tail (asymptotic series below -26).
double log_ndtr(double x) {
  if (x >= 0.0) return std::log1p(-0.5 * std::erfc(x / std::numbers::sqrt2));
  if (x > -26.0) return std::log(0.5 * std::erfc(-x / std::numbers::sqrt2));
  const double x2 = x * x;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k <= 8; ++k) {
    term *= -(2.0 * k - 1.0) / x2;
    sum += term;
  }
  return -0.5 * x2 - LOG_SQRT_2PI - std::log(-x) + std::log(sum);
}

// p = 1/(1+exp(-eta)) and q = 1-p, each without cancellation.
void logistic(double eta, double& p, double& q) {
  if (eta >= 0.0) {
    const double e = std::exp(-eta);
    p = 1.0 / (1.0 + e);
    q = e / (1.0 + e);
  } else {
    const double e = std::exp(eta);
    p = e / (1.0 + e);
    q = 1.0 / (1.0 + e);
  }
}

// ln(1 + exp(eta)).
double softplus(double eta) { return eta > 0.0 ? eta + std::log1p(std::exp(-eta)) : std::log1p(std::exp(eta)); }

// The logit link's p = 1/(1+exp(-eta)) and q = 1-p at eta; returns
// exp(-|eta|) (p/q or q/p, whichever is below 1), from which both are formed.
// (The numerators are chosen rather than branched on: the sign of eta
// follows the data and would be mispredicted.)
[[gnu::always_inline]] inline double logit_probabilities(double eta, double& p, double& q) {
  const double e = std::exp(-std::fabs(eta));
  const bool up = eta >= 0.0;
  const double np = up ? 1.0 : e;
  const double nq = up ? e : 1.0;
  p = np / (1.0 + e);
  q = nq / (1.0 + e);
  return e;
}

// What one row contributes at its linear predictor eta: the mean mu, the score
// u = d loglik / d eta, the Fisher weight w = E(-d2 loglik / d eta2), the
// observed weight wo = -d2 loglik / d eta2, the log-likelihood without its
// constant, the variance of y, and the distances of the fit from the lower and
// upper end of the range (INF where there is none).
struct RowValues {
  double mu, u, w, wo, ll, var, lower, upper;
};

// `aux` is ln(exposure) for Poisson, the shape for the negative binomial and
// the trials for the binomial models. Inlined, so that the loop over the rows
// of one model (evaluate_rows) has its branch and unused values folded away.
[[gnu::always_inline]] inline RowValues eval_row(int model, double eta, double y, double aux) {
  RowValues r{};
  r.upper = INF;
  switch (model) {
    case POISSON: {
      const double lmu = eta + aux;
      r.mu = std::exp(lmu);
      r.u = y - r.mu;
      r.w = r.mu;
      r.wo = r.w;
      r.var = r.mu;
      r.ll = (y > 0.0 ? y * lmu : 0.0) - r.mu;
      r.lower = r.mu;
      break;
    }
    case NEGBIN: {
      const double theta = aux;
      r.mu = std::exp(eta);
      const double ratio = r.mu / theta;
      r.u = (y - r.mu) / (1.0 + ratio);
      r.w = r.mu / (1.0 + ratio);
      r.wo = r.w * (theta + y) / (theta + r.mu);
      r.var = r.mu * (1.0 + ratio);
      r.ll = -theta * std::log1p(ratio) + (y > 0.0 ? y * (eta - std::log(theta + r.mu)) : 0.0);
      r.lower = r.mu;
      break;
    }
    case LOGSERIES: {
      // t = exp(eta) = p/(1-p); L = ln(1+t) = -ln(1-p); mu = t/L; var = mu (1 + t - mu).
      double p = 0.0;
      double q = 0.0;
      logistic(eta, p, q);
      const double t = std::exp(eta);
      const double L = softplus(eta);
      double lnL = 0.0;
      if (eta < -30.0) {  // t < 1e-13: first-order expansions in t
        r.mu = 1.0 + 0.5 * t;
        lnL = eta - 0.5 * t;
        r.w = 0.5 * t;
        r.u = q * (y - r.mu);
      } else {
        lnL = std::log(L);
        r.mu = std::exp(eta - lnL);
        r.u = y * q - p / L;
        double lmp = L - p;  // ln(1+t) - t/(1+t), summed as its series for small t
        if (t < 0.01) {
          lmp = 0.0;
          double tk = -t;  // (-t)^(k-1)
          for (int k = 2; k <= 12; ++k) {
            tk = -tk * t;
            lmp += tk * (k - 1.0) / k;
          }
        }
        r.w = p * lmp / (L * L);
      }
      r.wo = r.w + p * q * (y - r.mu);
      r.var = r.w * (1.0 + t) * (1.0 + t);
      r.ll = y * (eta - L) - lnL;
      r.lower = p;
      break;
    }
    case LOGIT:
    case PROBIT:
    case CLOGLOG: {
      const double n = aux;
      double p = 0.0;
      double q = 0.0;
      double lnp = 0.0;
      double lnq = 0.0;
      if (model == LOGIT) {
        const double e = logit_probabilities(eta, p, q);
        const double l = std::log1p(e);
        lnp = eta >= 0.0 ? -l : eta - l;
        lnq = eta >= 0.0 ? -eta - l : -l;
        r.u = y * q - (n - y) * p;
        r.w = n * p * q;
        r.wo = r.w;
      } else if (model == PROBIT) {
        lnp = log_ndtr(eta);
        lnq = log_ndtr(-eta);
        p = std::exp(lnp);
        q = std::exp(lnq);
        const double lphi = -0.5 * eta * eta - LOG_SQRT_2PI;
        const double r1 = std::exp(lphi - lnp);  // phi / p
        const double r2 = std::exp(lphi - lnq);  // phi / q
        r.u = (y > 0.0 ? y * r1 : 0.0) - (n - y > 0.0 ? (n - y) * r2 : 0.0);
        r.w = n * std::exp(2.0 * lphi - lnp - lnq);
        r.wo = (y > 0.0 ? y * r1 * (eta + r1) : 0.0) + (n - y > 0.0 ? (n - y) * r2 * (r2 - eta) : 0.0);
      } else {
        const double s = std::exp(eta);
        lnq = -s;
        q = std::exp(-s);
        p = -std::expm1(-s);
        double sqp = 0.0;   // s q / p
        double curv = 0.0;  // s + sqp - 1
        if (s < 1e-10) {
          lnp = eta - 0.5 * s;
          sqp = 1.0 - 0.5 * s;
          curv = 0.5 * s;
        } else {
          lnp = std::log(p);
          sqp = q > 0.0 ? s * q / p : 0.0;
          curv = s + sqp - 1.0;
        }
        r.u = y * sqp - (n - y > 0.0 ? (n - y) * s : 0.0);
        r.w = n * s * sqp;
        r.wo = (y > 0.0 ? y * sqp * curv : 0.0) + (n - y > 0.0 ? (n - y) * s : 0.0);
      }
      r.mu = n * p;
      r.var = n * p * q;
      r.ll = (y > 0.0 ? y * lnp : 0.0) + (n - y > 0.0 ? (n - y) * lnq : 0.0);
      r.lower = p;
      r.upper = q;
      break;
    }
    default:
      break;
  }
  return r;
}

// ln v! (ln Gamma(v + 1)), from a table for the small whole numbers that
// counts mostly are.
double log_factorial(double v) {
  constexpr int TABLE = 256;
  static const std::vector<double> table = [] {
    std::vector<double> t(TABLE);
    for (int k = 0; k < TABLE; ++k) t[k] = std::lgamma(k + 1.0);
    return t;
  }();
  if (v >= 0.0 && v < TABLE) {
    const int k = static_cast<int>(v);  // floor(v) here, without a call
    if (v == static_cast<double>(k)) return table[k];
  }
  return std::lgamma(v + 1.0);
}

// The log-likelihood's constant for one row.
double row_constant(int model, double y, double aux) {
  switch (model) {
    case POISSON:
      return -log_factorial(y);
    case NEGBIN:
      return std::lgamma(y + aux) - std::lgamma(aux) - log_factorial(y);
    case LOGSERIES:
      return -std::log(y);
    default:
      return log_factorial(aux) - log_factorial(y) - log_factorial(aux - y);
  }
}

// Linear predictor of the start: from a mean near the response (as R's glm).
double start_eta(int model, double y, double aux) {
  switch (model) {
    case POISSON:
      return std::log(y + 0.1) - aux;
    case NEGBIN:
      return std::log(y == 0.0 ? 1.0 / 6.0 : y);
    case LOGSERIES:
      return std::log(y - 0.5);  // p = 1 - 1/(y + 0.5)
    default: {
      const double p = (y + 0.5) / (aux + 1.0);
      if (model == LOGIT) return std::log((y + 0.5) / (aux - y + 0.5));
      if (model == PROBIT) return inverse_normal(p);
      return std::log(-std::log1p(-p));
    }
  }
}

// Cholesky factor of a symmetric positive definite P x P matrix A (upper
// triangle read, leading dimension P) after scaling it to unit diagonal:
// R' R = S A S with S = diag(scale). False when A is singular.
bool scaled_cholesky(const std::vector<double>& A, int P, std::vector<double>& R, std::vector<double>& scale) {
  MatrixView<const double> a(A.data(), P, P, P);
  MatrixView<double> r(R.data(), P, P, P);
  for (int j = 1; j <= P; ++j) {
    const double d = a(j, j);
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    scale[j - 1] = 1.0 / std::sqrt(d);
  }
  for (int j = 1; j <= P; ++j) {
    for (int i = 1; i <= j; ++i) {
      double s = a(i, j) * scale[i - 1] * scale[j - 1];
      for (int k = 1; k < i; ++k) s -= r(k, i) * r(k, j);
      if (i < j) {
        r(i, j) = s / r(i, i);
      } else {
        if (!(s > SINGULAR_TOL)) return false;
        r(j, j) = std::sqrt(s);
      }
    }
    for (int i = j + 1; i <= P; ++i) r(i, j) = 0.0;
  }
  return true;
}

// Solves (S^-1 R' R S^-1) x = b for the factor of scaled_cholesky; b in, x out.
void scaled_solve(const std::vector<double>& R, const std::vector<double>& scale, int P, std::vector<double>& b) {
  MatrixView<const double> r(R.data(), P, P, P);
  for (int i = 1; i <= P; ++i) b[i - 1] *= scale[i - 1];
  for (int i = 1; i <= P; ++i) {  // R' z = b
    double s = b[i - 1];
    for (int k = 1; k < i; ++k) s -= r(k, i) * b[k - 1];
    b[i - 1] = s / r(i, i);
  }
  for (int i = P; i >= 1; --i) {  // R x = z
    double s = b[i - 1];
    for (int k = i + 1; k <= P; ++k) s -= r(i, k) * b[k - 1];
    b[i - 1] = s / r(i, i);
  }
  for (int i = 1; i <= P; ++i) b[i - 1] *= scale[i - 1];
}

// Where each original row stands.
enum RowState : signed char { IN_FIT = 0, MISSING = 1, INFINITE_ROW = 2 };

// One evaluation of the log-likelihood at a linear predictor, with what each
// row gives to the score and the two informations.
struct Evaluation {
  std::vector<double> beta;  // estimable coefficients
  std::vector<double> eta;   // per compact row
  std::vector<double> dist;  // per compact row: distance from the end its response lies at
  std::vector<double> fu;    // frequency x score
  std::vector<double> fwe;   // frequency x Fisher weight
  std::vector<double> fwo;   // frequency x observed weight
  double ll = 0.0;
  bool finite = false;
  // Lean logit fits: the log-likelihood is formed only when a decision needs
  // it (ll_known false until then; `finite` then tells of the score and the
  // weights only).
  bool ll_known = true;
  std::vector<double> ex;  // lean logit fits: exp(-|eta|) per compact row
};

enum class StepOutcome { CONTINUE, CONVERGED, INFINITE_FOUND };

class Fitter {
 public:
  Fitter() = default;
  // The settings of the next fit; the storage stays as it has grown.
  void configure(int model, int maxit, double eps, int nef, bool remove_infinite, bool lean) {
    model_ = model;
    lean_ = lean;
    maxit_ = maxit;
    eps_ = eps;
    nef_ = nef;
    remove_ = remove_infinite;
    failure.clear();
  }

  // The rows' data (original row order, indexed from 0).
  std::vector<double> y_all, f_all, aux_all, off_all;
  std::vector<double> x_all;  // NOBS x NEF, leading dimension nobs
  std::vector<signed char> state;
  int nobs = 0;
  // Rows that lack a value in the design (any column read but the response).
  std::vector<signed char> design_missing;
  // The design above was read whole (a fit that kept it may rely on it).
  bool design_ready = false;

  // The arguments the design above was read with.
  void set_key(const double* X, int NOBS, int NCOL, int LDX, int MODEL, int IRT, int IFRQ, int IFIX, int IPAR, int NEF,
               const int* INDEF) {
    key_x_ = X;
    key_ = {NOBS, NCOL, LDX, MODEL, IRT, IFRQ, IFIX, IPAR, NEF};
    key_cols_.resize(NEF);
    for (int e = 0; e < NEF; ++e) key_cols_[e] = INDEF ? INDEF[e] : e + 1;
  }
  // The design above was read with these arguments.
  bool same_key(const double* X, int NOBS, int NCOL, int LDX, int MODEL, int IRT, int IFRQ, int IFIX, int IPAR, int NEF,
                const int* INDEF) const {
    if (!design_ready || X != key_x_) return false;
    if (key_ != std::array<int, 9>{NOBS, NCOL, LDX, MODEL, IRT, IFRQ, IFIX, IPAR, NEF}) return false;
    if (static_cast<int>(key_cols_.size()) != NEF) return false;
    for (int e = 0; e < NEF; ++e)
      if (key_cols_[e] != (INDEF ? INDEF[e] : e + 1)) return false;
    return true;
  }

  // Results.
  std::vector<int> kept;  // estimable effects (0-based), ascending
  Evaluation cur;
  std::vector<double> last_step;  // per kept effect
  std::vector<double> cov;        // P x P
  int iterations = 0;
  int infinite_rows = 0;
  std::vector<GlmReport::Step> trace;
  std::string failure;
  std::vector<double> start;  // glm_fit's start values, by effect
  std::vector<int> pos;       // glm_fit's place of each effect among the estimable ones

  // Fits from the given start values (effect order; used when `warm`) or our
  // own. Rows found diverging are left out and the rows left are fitted
  // again: from where the fit stood while the same effects stay estimable
  // (the other diverging rows then show at once), afresh from our own start
  // values when leaving rows out made an effect inestimable. Infinite
  // estimates mean a direction of the coefficients along which the
  // log-likelihood keeps rising; it changes nothing on the rows that do not
  // diverge, so leaving the diverging rows out must leave some effect
  // inestimable. When it does not, those rows only lay far out at a finite
  // maximum: they are taken back and all rows are fitted on from there,
  // without looking for divergence.
  GlmStatus run(const std::vector<double>& start, bool warm) {
    infinite_rows = 0;
    trace.clear();
    for (int i = 0; i < nobs; ++i)
      if (state[i] == INFINITE_ROW) state[i] = IN_FIT;
    std::vector<double>& from = from_;
    from = start;
    std::vector<int>& before = before_;
    before.clear();
    size_t full_rank = 0;
    int first_diverging = -1;  // original row
    for (bool first = true;; first = false) {
      compact();
      bool informative = false;
      for (int i = 0; i < n_; ++i) informative = informative || f_[i] > 0.0;
      if (!informative) {
        if (infinite_rows > 0) {
          failure = "DCTGLM: infinite estimates: every row has an infinite linear predictor; no estimates.";
          return GlmStatus::INFINITE_ESTIMATES;
        }
        failure = "DCTGLM: no row has all its values and a positive frequency; no estimates.";
        return GlmStatus::NO_ROWS;
      }
      find_aliased();
      if (first) full_rank = kept.size();
      std::vector<int>& diverging = diverging_;
      const GlmStatus status = fit_round(from, first ? warm : kept == before, true, diverging);
      if (status == GlmStatus::INFINITE_ESTIMATES && !diverging.empty()) {
        if (first_diverging < 0) first_diverging = orig_[diverging[0]];
        for (int r : diverging) state[orig_[r]] = INFINITE_ROW;
        infinite_rows += static_cast<int>(diverging.size());
        before = kept;
        from.assign(nef_, 0.0);
        for (size_t k = 0; k < kept.size(); ++k) from[kept[k]] = cur.beta[k];
        continue;
      }
      if (status != GlmStatus::OK || infinite_rows == 0) return status;
      if (kept.size() < full_rank) {
        if (remove_) return status;
        failure = "DCTGLM: infinite estimates: the linear predictor of row " + std::to_string(first_diverging + 1) +
                  " keeps growing; no estimates.";
        return GlmStatus::INFINITE_ESTIMATES;
      }
      // No effect became inestimable: take the rows back.
      from.assign(nef_, 0.0);
      for (size_t k = 0; k < kept.size(); ++k) from[kept[k]] = cur.beta[k];
      for (int i = 0; i < nobs; ++i)
        if (state[i] == INFINITE_ROW) state[i] = IN_FIT;
      infinite_rows = 0;
      compact();
      find_aliased();
      return fit_round(from, true, false, diverging);
    }
  }

  bool lean() const { return lean_; }

  // The log-likelihood at the estimate.
  double loglik() {
    loglik_of(cur);
    return cur.ll;
  }

  // The design (every column but the response) was read anew: nothing
  // gathered from it before holds.
  void design_changed() { compact_valid_ = aliased_valid_ = ends_valid_ = memo_valid_ = false; }

  // A lean logit fit ended well: its final evaluation may serve the next
  // fit's warm start.
  void keep_final_evaluation() { memo_valid_ = lean_ && model_ == LOGIT; }

  // Per compact row of the final fit: its original row.
  const std::vector<int>& rows() const { return orig_; }
  const std::vector<double>& frequencies() const { return f_; }
  double x(int row, int effect) const { return col(effect)[row]; }
  double y(int row) const { return y_[row]; }
  double aux(int row) const { return aux_[row]; }
  int compact_rows() const { return n_; }

 private:
  const double* key_x_ = nullptr;
  std::array<int, 9> key_{};
  std::vector<int> key_cols_;
  int model_ = 0;
  int maxit_ = 0;
  double eps_ = 0.0;
  int nef_ = 0;
  bool remove_ = false;
  bool lean_ = false;  // GlmWork::lean: no trace; log-likelihoods formed when needed
  // Storage of the steps, kept so that the next fit need not allocate it.
  std::vector<double> from_, g_, rr_, wx_, info_, z_, R_, scale_, beta_, step_;
  std::vector<int> before_, diverging_;
  Evaluation start_ev_, trial_;

  // The rows of the current round.
  int n_ = 0;
  std::vector<int> orig_;
  std::vector<double> xc_;         // the rows' effects when some rows are left out
  const double* xbase_ = nullptr;  // n x nef, leading dimension n: xc_, or x_all for every row
  std::vector<double> y_, f_, aux_, off_, cst_;
  std::vector<signed char> dir_;  // -1, +1: the end of the range the response lies at; 0 none
  // What the arrays above were gathered for: the rows' states at the last
  // compaction; while the design is unchanged and the states are these,
  // the rows' effects, frequencies, parameters and offsets and the
  // estimable effects hold. c0_ and cn_: each row's constant at the
  // response 0 and at the response aux (kept once the same rows recur; one
  // value each when the rows' parameters are all the same).
  std::vector<signed char> compact_state_;
  bool compact_valid_ = false;
  bool aliased_valid_ = false;
  bool ends_valid_ = false;
  std::vector<double> c0_, cn_;
  bool ends_uniform_ = false;  // c0_ and cn_ hold one value for every row
  // Lean logit fits: cur holds the last fit's final evaluation, of the rows
  // gathered now (set at the end of a fit, cleared when the rows change or
  // cur is evaluated anew); the warm start evaluates over it.
  bool memo_valid_ = false;
  bool all_f_positive_ = true;  // every row gathered has a positive frequency
  std::vector<int> streak_;
  std::vector<double> move_;
  bool detect_ = true;  // look for diverging rows

  // For the canonical links the observed and the Fisher information agree.
  bool canonical() const { return model_ == POISSON || model_ == LOGIT; }

  // The rows in the fit (state IN_FIT) gathered in order. What depends only
  // on the design (the effects, frequencies, parameters and offsets of the
  // rows, and the aliasing test) is kept while the rows are those of the
  // last compaction and the design has not changed (design_changed()); the
  // response and what depends on it are gathered every time.
  void compact() {
    const bool same_rows = compact_valid_ && static_cast<int>(compact_state_.size()) == nobs &&
                           std::equal(state.begin(), state.begin() + nobs, compact_state_.begin());
    if (!same_rows) {
      orig_.clear();
      for (int i = 0; i < nobs; ++i)
        if (state[i] == IN_FIT) orig_.push_back(i);
      n_ = static_cast<int>(orig_.size());
      if (n_ == nobs) {  // every row: the columns as read
        xc_.clear();
        xbase_ = x_all.data();
      } else {
        xc_.assign(static_cast<size_t>(n_) * nef_, 0.0);
        xbase_ = xc_.data();
      }
      f_.resize(n_);
      aux_.resize(n_);
      off_.resize(n_);
      all_f_positive_ = true;
      for (int r = 0; r < n_; ++r) {
        const int i = orig_[r];
        if (n_ != nobs)
          for (int e = 0; e < nef_; ++e)
            xc_[static_cast<size_t>(e) * n_ + r] = x_all[static_cast<size_t>(e) * nobs + i];
        f_[r] = f_all[i];
        all_f_positive_ = all_f_positive_ && f_[r] > 0.0;
        aux_[r] = aux_all[i];
        off_[r] = off_all[i];
      }
      compact_state_.assign(state.begin(), state.begin() + nobs);
      compact_valid_ = true;
      aliased_valid_ = false;
      ends_valid_ = false;
      memo_valid_ = false;
    } else if (!ends_valid_) {
      // The same rows again: their constants at the ends of the range,
      // which the responses of the next fits mostly lie at.
      // One value each when every row has the same parameter (bit for bit).
      const auto aux0 = n_ > 0 ? std::bit_cast<std::uint64_t>(aux_[0]) : 0;
      ends_uniform_ = std::all_of(aux_.begin(), aux_.begin() + n_,
                                  [aux0](double a) { return std::bit_cast<std::uint64_t>(a) == aux0; });
      const int m = ends_uniform_ ? std::min(n_, 1) : n_;
      c0_.resize(m);
      cn_.resize(m);
      for (int r = 0; r < m; ++r) {
        c0_[r] = row_constant(model_, 0.0, aux_[r]);
        cn_[r] = row_constant(model_, aux_[r], aux_[r]);
      }
      ends_valid_ = true;
    }
    y_.resize(n_);
    cst_.resize(n_);
    dir_.resize(n_);
    const bool ends = same_rows && ends_valid_;
    const bool bin = binomial(model_);
    const double* ya = y_all.data();
    const int* orig = orig_.data();
    const double* aux = aux_.data();
    double* yv = y_.data();
    double* cst = cst_.data();
    signed char* dir = dir_.data();
    // (Selects and flags rather than branches: which end a response lies at
    // follows the data and would be mispredicted.)
    bool others = !ends;  // rows whose constant is not one kept
    for (int r = 0; r < n_; ++r) {
      const double y = ya[orig[r]];
      yv[r] = y;
      // (bitwise & and |: no short-circuit branch)
      const int at0 = static_cast<int>(y == 0.0);
      const int atn = static_cast<int>(bin) & static_cast<int>(y == aux[r]) & (at0 ^ 1);
      int d = 0;
      if (bin) {
        d = atn - at0;  // y = 0: -1; else y = aux: +1
      } else if (model_ == LOGSERIES) {
        d = -static_cast<int>(y == 1.0);
      } else {
        d = -at0;
      }
      dir[r] = static_cast<signed char>(d);
      if (ends) {
        const int k = ends_uniform_ ? 0 : r;
        const double c0 = c0_[k];
        const double cn = cn_[k];
        cst[r] = at0 != 0 ? c0 : cn;
        others = others | ((at0 | atn) == 0);
      }
    }
    // row_constant(model_, y, aux) itself: at y = 0 (either sign) and, for
    // the binomial models, at y = aux its value is the one kept.
    if (others) {
      for (int r = 0; r < n_; ++r) {
        const double y = yv[r];
        if (ends && (y == 0.0 || (bin && y == aux[r]))) continue;
        cst[r] = row_constant(model_, y, aux[r]);
      }
    }
  }

  const double* col(int effect) const { return xbase_ + static_cast<size_t>(effect) * n_; }

  // The estimable effects: in order, each column that keeps more than
  // ALIAS_TOL of its squared (frequency-weighted) length after projection on
  // the columns kept before it.
  void find_aliased() {
    if (aliased_valid_) return;  // the same rows of the same design: the same effects
    aliased_valid_ = true;
    std::vector<double>& g = g_;
    g.assign(static_cast<size_t>(nef_) * nef_, 0.0);
    MatrixView<double> G(g.data(), nef_, nef_, nef_);
    for (int j = 1; j <= nef_; ++j) {
      const double* xj = col(j - 1);
      for (int k = 1; k <= j; ++k) {
        const double* xk = col(k - 1);
        double s = 0.0;
        for (int r = 0; r < n_; ++r)
          if (f_[r] > 0.0) s += f_[r] * xj[r] * xk[r];
        G(k, j) = s;
      }
    }
    kept.clear();
    std::vector<double>& rr = rr_;  // factor of the kept columns
    rr.assign(static_cast<size_t>(nef_) * nef_, 0.0);
    MatrixView<double> R(rr.data(), nef_, nef_, nef_);
    for (int j = 1; j <= nef_; ++j) {
      const double djj = G(j, j);
      if (!(djj > 0.0) || !std::isfinite(djj)) continue;
      double s = 1.0;
      const int nk = static_cast<int>(kept.size());
      for (int a = 1; a <= nk; ++a) {
        const int k = kept[a - 1] + 1;
        double v = G(k, j) / std::sqrt(G(k, k) * djj);
        for (int b = 1; b < a; ++b) v -= R(b, a) * R(b, nk + 1);
        R(a, nk + 1) = v / R(a, a);
        s -= R(a, nk + 1) * R(a, nk + 1);
      }
      if (s > ALIAS_TOL) {
        R(nk + 1, nk + 1) = std::sqrt(s);
        kept.push_back(j - 1);
      } else {
        for (int a = 1; a <= nk; ++a) R(a, nk + 1) = 0.0;
      }
    }
  }

  int P() const { return static_cast<int>(kept.size()); }

  // sum over rows of v(r) x(r, j), for the estimable effects j, into OUT.
  void cross(const std::vector<double>& v, std::vector<double>& out) const {
    out.assign(P(), 0.0);
    for (int j = 0; j < P(); ++j) {
      out[j] = dot_partial(v.data(), col(kept[j]), n_);
    }
  }

  // sum over rows of w(r) x(r, j) x(r, k): P x P, the upper triangle filled.
  const std::vector<double>& information(const std::vector<double>& w) {
    const int p = P();
    std::vector<double>& I = info_;
    I.assign(static_cast<size_t>(p) * p, 0.0);
    std::vector<double>& wx = wx_;
    wx.resize(n_);
    for (int j = 0; j < p; ++j) {
      const double* xj = col(kept[j]);
      for (int r = 0; r < n_; ++r) wx[r] = w[r] * xj[r];
      for (int k = j; k < p; ++k) {
        I[static_cast<size_t>(k) * p + j] = dot_partial(wx.data(), col(kept[k]), n_);
      }
    }
    return I;
  }

  // The evaluation at the linear predictor already in ev.eta, for the model
  // MODEL (a constant, so that eval_row's branch is folded away). Every
  // per-row value is written (no clearing first); the observed weights are
  // formed only for the links where they differ from the Fisher weights.
  // The logit evaluation of a lean fit: as evaluate_rows<LOGIT> but for the
  // log-likelihood, which waits for loglik_of; `finite` then tells of the
  // score and weights only (ll_finite tells of the log-likelihood). First
  // exp(-|eta|) of every row, then the rest without calls or branches on the
  // data, which the sign of eta and the end a response lies at would make
  // mispredicted.
  void evaluate_logit_lean(Evaluation& ev) const {
    ev.ex.resize(n_);
    for (int r = 0; r < n_; ++r) ev.ex[r] = std::exp(-std::fabs(ev.eta[r]));
    logit_lean_rows(ev);
  }

  // The warm start's evaluation at BETA, in place of the last fit's final
  // evaluation (same rows): its linear predictor is formed row by row (each
  // row's sum in the order evaluate forms it) and exp(-|eta|) is kept where
  // eta is unchanged (+0 and -0 give the same value).
  void evaluate_in_place(const std::vector<double>& beta, Evaluation& ev) const {
    ev.beta = beta;
    const int p = P();
    double* eta = ev.eta.data();
    double* ex = ev.ex.data();
    for (int r = 0; r < n_; ++r) {
      double e = off_[r];
      for (int j = 0; j < p; ++j) e += beta[j] * col(kept[j])[r];
      if (!(e == eta[r])) ex[r] = std::exp(-std::fabs(e));
      eta[r] = e;
    }
    logit_lean_rows(ev);
  }

  // The rest of a lean logit evaluation, from eta and exp(-|eta|) in ev.ex.
  void logit_lean_rows(Evaluation& ev) const {
    ev.fu.resize(n_);
    ev.fwe.resize(n_);
    ev.dist.resize(n_);
    const double* ex = ev.ex.data();
    double* fu = ev.fu.data();
    double* fwe = ev.fwe.data();
    double* dist = ev.dist.data();
    const double* eta = ev.eta.data();
    const double* f = f_.data();
    const double* yv = y_.data();
    const double* aux = aux_.data();
    const signed char* dir = dir_.data();
    const auto inf_bits = std::bit_cast<std::uint64_t>(INF);
    int nonfinite = 0;
    for (int r = 0; r < n_; ++r) {
      // p and q as logit_probabilities forms them from e.
      const double e = ex[r];
      const bool up = eta[r] >= 0.0;
      const double np = up ? 1.0 : e;
      const double nq = up ? e : 1.0;
      const double p = np / (1.0 + e);
      const double q = nq / (1.0 + e);
      const double y = yv[r], n = aux[r];
      const double u = f[r] * (y * q - (n - y) * p);
      const double w = f[r] * (n * p * q);
      fu[r] = u;
      fwe[r] = w;
      nonfinite |=
          static_cast<int>(f[r] > 0.0) & (static_cast<int>(!std::isfinite(u)) | static_cast<int>(!std::isfinite(w)));
      // dist: p below, q above, INF at neither end.
      const std::uint64_t below = 0 - static_cast<std::uint64_t>(dir[r] < 0);
      const std::uint64_t none = 0 - static_cast<std::uint64_t>(dir[r] == 0);
      const std::uint64_t end = (std::bit_cast<std::uint64_t>(p) & below) | (std::bit_cast<std::uint64_t>(q) & ~below);
      dist[r] = std::bit_cast<double>((end & ~none) | (inf_bits & none));
    }
    if (!all_f_positive_) {
      for (int r = 0; r < n_; ++r) {
        if (f[r] > 0.0) continue;
        fu[r] = 0.0;
        fwe[r] = 0.0;
        dist[r] = INF;
      }
    }
    ev.ll_known = false;
    ev.finite = nonfinite == 0;
  }

  // sum over the rows of f (n (|eta| + 1) + |constant|), which bounds the sum
  // of the rows' |terms| of the log-likelihood (|y ln p + (n-y) ln q| <= n
  // (|eta| + ln 2)).
  double magnitude(const Evaluation& ev) const {
    double mag = 0.0;
    for (int r = 0; r < n_; ++r) {
      if (!(f_[r] > 0.0)) continue;
      mag += f_[r] * (aux_[r] * (std::fabs(ev.eta[r]) + 1.0) + std::fabs(cst_[r]));
    }
    return mag;
  }

  // The log-likelihood of the evaluation is finite: every term is when eta
  // is (the score and weights are finite), so a sum bounded well below the
  // largest number is too; otherwise the sum itself decides.
  bool ll_finite(Evaluation& ev) const {
    if (ev.ll_known) return std::isfinite(ev.ll);
    if (!ev.finite) return false;
    if (magnitude(ev) < 1e300) return true;
    loglik_of(ev);
    return std::isfinite(ev.ll);
  }

  // The log-likelihood of an evaluation, formed now when it waited: the sum
  // evaluate_rows forms, term by term and in its order.
  void loglik_of(Evaluation& ev) const {
    if (ev.ll_known) return;
    double ll = 0.0;
    for (int r = 0; r < n_; ++r) {
      if (!(f_[r] > 0.0)) continue;
      const RowValues v = eval_row(LOGIT, ev.eta[r], y_[r], aux_[r]);
      ll += f_[r] * (v.ll + cst_[r]);
    }
    ev.ll = ll;
    ev.ll_known = true;
    ev.finite = ev.finite && std::isfinite(ll);
  }

  // A logit step from `c` to `t` surely raises the log-likelihood as summed
  // in floating point. Each row's log-likelihood l(eta) has l'' = -n p q >=
  // -n/4, so l(eta_t) - l(eta_c) >= u (eta_t - eta_c) - n (eta_t - eta_c)^2 / 8
  // with u = l'(eta_c); summed with the frequencies this bound LB is formed
  // without logarithms. The computed sums differ from the exact ones by at
  // most about (rows) x epsilon x (the sums of the |terms|) each, and LB by as
  // much over its own terms; when LB exceeds eight times all of that, the
  // computed log-likelihood of `t` exceeds that of `c`, so the test of the
  // step passes as it would with both summed.
  bool rises_surely(const Evaluation& c, const Evaluation& t) const {
    double lb = 0.0;
    double err = 0.0;
    double mag = 0.0;  // magnitude(c) + magnitude(t)
    for (int r = 0; r < n_; ++r) {
      const double f = f_[r];
      if (!(f > 0.0)) continue;
      const double d = t.eta[r] - c.eta[r];
      const double fn = f * aux_[r];
      lb += c.fu[r] * d - 0.125 * fn * d * d;
      err += fn * (std::fabs(d) + d * d);
      mag += fn * (std::fabs(c.eta[r]) + std::fabs(t.eta[r]) + 2.0) + 2.0 * f * std::fabs(cst_[r]);
    }
    const double margin = 8.0 * (n_ + 20.0) * std::numeric_limits<double>::epsilon() * (err + mag);
    // (mag below 1e300: both log-likelihoods are finite, see ll_finite)
    return std::isfinite(lb) && mag < 1e300 && std::isfinite(margin) && lb > margin;
  }

  // The test of a step: the trial's log-likelihood is not below the
  // current one (less a rounding allowance).
  bool step_accepted(Evaluation& c, Evaluation& t) const {
    if (!t.finite) return false;
    if (!t.ll_known || !c.ll_known) {
      if (rises_surely(c, t)) return true;
      loglik_of(c);
      loglik_of(t);
      if (!t.finite) return false;
    }
    return t.ll >= c.ll - LL_SLACK * (1.0 + std::fabs(c.ll));
  }

  template <int MODEL>
  void evaluate_rows(Evaluation& ev) const {
    constexpr bool canon = MODEL == POISSON || MODEL == LOGIT;
    ev.fu.resize(n_);
    ev.fwe.resize(n_);
    ev.dist.resize(n_);
    if (!canon) ev.fwo.resize(n_);
    double* fu = ev.fu.data();
    double* fwe = ev.fwe.data();
    double* fwo = canon ? nullptr : ev.fwo.data();
    double* dist = ev.dist.data();
    const double* eta = ev.eta.data();
    double ll = 0.0;
    bool finite = true;
    for (int r = 0; r < n_; ++r) {
      const double f = f_[r];
      if (!(f > 0.0)) {
        fu[r] = 0.0;
        fwe[r] = 0.0;
        if (!canon) fwo[r] = 0.0;
        dist[r] = INF;
        continue;
      }
      const RowValues v = eval_row(MODEL, eta[r], y_[r], aux_[r]);
      ll += f * (v.ll + cst_[r]);
      fu[r] = f * v.u;
      fwe[r] = f * v.w;
      // For the canonical links wo = w, so f wo is finite where f w is.
      if (!std::isfinite(fu[r]) || !std::isfinite(fwe[r])) finite = false;
      if (!canon) {
        fwo[r] = f * v.wo;
        if (!std::isfinite(fwo[r])) finite = false;
      }
      const double end = dir_[r] < 0 ? v.lower : v.upper;
      dist[r] = dir_[r] == 0 ? INF : end;
    }
    ev.ll = ll;
    ev.ll_known = true;
    ev.finite = finite && std::isfinite(ll);
  }

  void evaluate_eta(Evaluation& ev) const {
    if (lean_ && model_ == LOGIT) return evaluate_logit_lean(ev);
    switch (model_) {
      case POISSON:
        return evaluate_rows<POISSON>(ev);
      case NEGBIN:
        return evaluate_rows<NEGBIN>(ev);
      case LOGSERIES:
        return evaluate_rows<LOGSERIES>(ev);
      case LOGIT:
        return evaluate_rows<LOGIT>(ev);
      case PROBIT:
        return evaluate_rows<PROBIT>(ev);
      default:
        return evaluate_rows<CLOGLOG>(ev);
    }
  }

  void evaluate(const std::vector<double>& beta, Evaluation& ev) const {
    ev.beta = beta;
    ev.eta.assign(off_.begin(), off_.end());
    for (int j = 0; j < P(); ++j) {
      const double b = beta[j];
      const double* xj = col(kept[j]);
      for (int r = 0; r < n_; ++r) ev.eta[r] += b * xj[r];
    }
    evaluate_eta(ev);
  }

  // Bookkeeping after a step from the linear predictor eta_old to `ev`.
  StepOutcome after_step(const std::vector<double>& eta_old, const Evaluation& ev, std::vector<int>& diverging) {
    double change = 0.0;
    for (int r = 0; r < n_; ++r) {
      if (!(f_[r] > 0.0)) continue;
      const double d = std::fabs(ev.eta[r] - eta_old[r]) / std::max(1.0, std::fabs(ev.eta[r]));
      change = std::max(change, d);
      if (dir_[r] == 0) continue;
      const double m = (ev.eta[r] - eta_old[r]) * dir_[r];
      if (ev.dist[r] < BOUNDARY_TOL && m > MOVE_MIN) {
        streak_[r] = (streak_[r] > 0 && m >= GROWTH_RATIO * move_[r]) ? streak_[r] + 1 : 1;
      } else {
        streak_[r] = 0;
      }
      move_[r] = m;
    }
    if (change <= eps_) return StepOutcome::CONVERGED;
    return find_diverging(ev, INF_STREAK, diverging) ? StepOutcome::INFINITE_FOUND : StepOutcome::CONTINUE;
  }

  // The rows taken to diverge: those at the end of their range whose streak
  // (iterations at that end, each moving further towards it) reached
  // `min_streak`; true when there are any.
  bool find_diverging(const Evaluation& ev, int min_streak, std::vector<int>& diverging) const {
    diverging.clear();
    if (!detect_) return false;
    for (int r = 0; r < n_; ++r)
      if (f_[r] > 0.0 && dir_[r] != 0 && ev.dist[r] < BOUNDARY_TOL && streak_[r] >= min_streak) diverging.push_back(r);
    return !diverging.empty();
  }

  // Singular information while iterating is taken as a sign of infinite
  // estimates when rows have reached the end of their range.
  GlmStatus singular(const Evaluation& ev, std::vector<int>& diverging) {
    if (maxit_ > 0 && find_diverging(ev, 0, diverging)) return GlmStatus::INFINITE_ESTIMATES;
    failure = "DCTGLM: the information matrix is singular; no estimates.";
    return GlmStatus::SINGULAR_INFORMATION;
  }

  // The Newton step from `ev` (observed information), or the Fisher-scoring
  // step where the observed information is not positive definite; false when
  // neither can be solved.
  bool newton_step(const Evaluation& ev, std::vector<double>& step, std::vector<double>& R,
                   std::vector<double>& scale) {
    const int p = P();
    cross(ev.fu, step);
    if (!canonical() && scaled_cholesky(information(ev.fwo), p, R, scale)) {
      scaled_solve(R, scale, p, step);
      return true;
    }
    if (!scaled_cholesky(information(ev.fwe), p, R, scale)) return false;
    scaled_solve(R, scale, p, step);
    return true;
  }

  GlmStatus fit_round(const std::vector<double>& start, bool warm, bool detect, std::vector<int>& diverging) {
    const int p = P();
    const bool use_memo = memo_valid_ && warm && lean_ && model_ == LOGIT;
    memo_valid_ = false;  // cur is evaluated anew from here
    detect_ = detect;
    streak_.assign(n_, 0);
    move_.resize(n_);  // read only where a streak of this round has set it
    last_step.assign(p, 0.0);
    iterations = 0;
    std::vector<double>& R = R_;
    R.assign(static_cast<size_t>(p) * p, 0.0);
    std::vector<double>& scale = scale_;
    scale.assign(p, 0.0);
    std::vector<double>& beta = beta_;
    beta.assign(p, 0.0);
    if (warm || maxit_ == 0) {
      if (warm)
        for (int j = 0; j < p; ++j) beta[j] = start[kept[j]];
      if (use_memo) {
        // The last fit ended on these rows at (mostly) this linear
        // predictor: its exp(-|eta|) serves where eta is the same.
        evaluate_in_place(beta, cur);
      } else {
        evaluate(beta, cur);
      }
      if (!cur.finite || !ll_finite(cur)) {
        failure = "DCTGLM: the log-likelihood is not finite at the start values; no estimates.";
        return GlmStatus::NO_CONVERGENCE;
      }
      if (maxit_ == 0) return finish(R, scale, diverging);
    } else {
      // First step: weighted least squares on the start's linear predictor.
      Evaluation& start_ev = start_ev_;
      start_ev.eta.resize(n_);
      for (int r = 0; r < n_; ++r) start_ev.eta[r] = start_eta(model_, y_[r], aux_[r]);
      evaluate_eta(start_ev);
      std::vector<double>& z = z_;
      z.resize(n_);
      for (int r = 0; r < n_; ++r) z[r] = start_ev.fu[r] + start_ev.fwe[r] * (start_ev.eta[r] - off_[r]);
      cross(z, beta);
      if (!scaled_cholesky(information(start_ev.fwe), p, R, scale)) return singular(start_ev, diverging);
      scaled_solve(R, scale, p, beta);
      iterations = 1;
      evaluate(beta, cur);
      if (!cur.finite || !ll_finite(cur)) {
        failure = "DCTGLM: the log-likelihood is not finite after the first step; no estimates.";
        return GlmStatus::NO_CONVERGENCE;
      }
      if (!lean_) trace.push_back({iterations, cur.ll, 0});
      const StepOutcome out = after_step(start_ev.eta, cur, diverging);
      if (out == StepOutcome::CONVERGED) return finish(R, scale, diverging);
      if (out == StepOutcome::INFINITE_FOUND) return GlmStatus::INFINITE_ESTIMATES;
    }
    Evaluation& trial = trial_;
    std::vector<double>& step = step_;
    step.assign(p, 0.0);
    while (iterations < maxit_) {
      ++iterations;
      if (!newton_step(cur, step, R, scale)) return singular(cur, diverging);
      int halvings = 0;
      for (;;) {
        for (int j = 0; j < p; ++j) beta[j] = cur.beta[j] + step[j];
        evaluate(beta, trial);
        if (step_accepted(cur, trial)) break;
        if (++halvings > MAX_HALVINGS) break;
        for (double& s : step) s *= 0.5;
      }
      if (halvings > MAX_HALVINGS) {  // no step raises the log-likelihood: it is at its top
        if (!lean_) trace.push_back({iterations, cur.ll, MAX_HALVINGS});
        last_step.assign(p, 0.0);
        return finish(R, scale, diverging);
      }
      last_step = step;
      if (!lean_) trace.push_back({iterations, trial.ll, halvings});
      const StepOutcome out = after_step(cur.eta, trial, diverging);
      std::swap(cur, trial);
      if (out == StepOutcome::CONVERGED) return finish(R, scale, diverging);
      if (out == StepOutcome::INFINITE_FOUND) return GlmStatus::INFINITE_ESTIMATES;
    }
    if (find_diverging(cur, 1, diverging)) return GlmStatus::INFINITE_ESTIMATES;
    failure = "DCTGLM: iteration limit (" + std::to_string(maxit_) + ") reached without convergence; no estimates.";
    return GlmStatus::NO_CONVERGENCE;
  }

  // The covariance at the estimate in `cur`: the inverse Fisher information.
  GlmStatus finish(std::vector<double>& R, std::vector<double>& scale, std::vector<int>& diverging) {
    const int p = P();
    if (!scaled_cholesky(information(cur.fwe), p, R, scale)) return singular(cur, diverging);
    if (p > 0 && upper_inverse(R.data(), p, p) != 0) return singular(cur, diverging);
    cov.assign(static_cast<size_t>(p) * p, 0.0);
    MatrixView<const double> ri(R.data(), p, p, p);
    for (int j = 1; j <= p; ++j)
      for (int i = 1; i <= j; ++i) {
        double s = 0.0;
        for (int k = j; k <= p; ++k) s += ri(i, k) * ri(j, k);
        s *= scale[i - 1] * scale[j - 1];
        cov[static_cast<size_t>(j - 1) * p + (i - 1)] = s;
        cov[static_cast<size_t>(i - 1) * p + (j - 1)] = s;
      }
    return GlmStatus::OK;
  }
};

// Checks the arguments; an empty result means they are fine.
std::string argument_problem(int NOBS, int NCOL, int LDX, int MODEL, int IRT, int IFRQ, int IFIX, int IPAR, int MAXIT,
                             int NEF, const int* NVEF, const int* INDEF, int LDCOEF, const double* COV, int LDCOV,
                             const double* CASE, int LDCASE) {
  auto said = [](const std::string& what) { return "DCTGLM: bad arguments (" + what + "); no estimates."; };
  auto num = [](int v) { return std::to_string(v); };
  if (MODEL < 0 || MODEL > 5) return said("model code " + num(MODEL));
  if (NOBS < 0) return said("NOBS " + num(NOBS));
  if (NCOL < 1) return said("NCOL " + num(NCOL));
  if (LDX < std::max(NOBS, 1)) return said("LDX " + num(LDX));
  if (MAXIT < 0) return said("MAXIT " + num(MAXIT));
  if (IRT < 1 || IRT > NCOL) return said("response column " + num(IRT));
  const int special[3] = {IFRQ, IFIX, IPAR};
  const char* const names[3] = {"frequency column ", "offset column ", "parameter column "};
  for (int k = 0; k < 3; ++k) {
    if (special[k] < 0 || special[k] > NCOL) return said(names[k] + num(special[k]));
    if (special[k] == IRT) return said(names[k] + num(special[k]) + " is the response column");
    for (int m = 0; m < k; ++m)
      if (special[k] > 0 && special[k] == special[m]) return said(names[k] + num(special[k]) + " used twice");
  }
  if (NEF < 0) return said("NEF " + num(NEF));
  if (LDCOEF < std::max(NEF, 1)) return said("LDCOEF " + num(LDCOEF));
  if (COV && LDCOV < std::max(NEF, 1)) return said("LDCOV " + num(LDCOV));
  if (CASE && LDCASE < std::max(NOBS, 1)) return said("LDCASE " + num(LDCASE));
  for (int e = 1; e <= NEF; ++e) {
    if (NVEF && NVEF[e - 1] != 1) return said("effect " + num(e) + " has " + num(NVEF[e - 1]) + " columns");
    const int c = INDEF ? INDEF[e - 1] : e;
    if (c < 1 || c > NCOL || c == IRT || c == IFRQ || c == IFIX || c == IPAR)
      return said("effect " + num(e) + " is column " + num(c));
  }
  return {};
}

// The row's values lie in the range of the model.
bool row_in_range(int model, double y, double f, double par, bool has_par) {
  const bool bad_par = has_par && model != LOGSERIES && !(par > 0.0);
  const double n = has_par ? par : 1.0;
  const bool bad = model == LOGSERIES ? y < 1.0 : (y < 0.0 || (binomial(model) && y > n));
  return !(f < 0.0) && !bad_par && !bad;
}

// The problem with a row's values, or empty.
std::string row_problem(int model, double y, double f, double par, bool has_par, int row) {
  const bool bad_par = has_par && model != LOGSERIES && !(par > 0.0);
  if (row_in_range(model, y, f, par, has_par)) return {};  // the usual case builds no text
  const std::string at = "DCTGLM: row " + std::to_string(row) + " has ";
  const std::string tail = "; no estimates.";
  if (f < 0.0) return at + "a negative frequency" + tail;
  if (bad_par) {
    const char* what = model == POISSON ? "an exposure" : (model == NEGBIN ? "a shape parameter" : "trials");
    return at + what + " not above 0" + tail;
  }
  return at + "a response outside the range of the " + MODEL_NAMES[model] + " model" + tail;
}

}  // namespace

// The work storage is the fitter itself, its arrays grown by earlier fits.
struct GlmWork::Fitter : kebo::Fitter {};
GlmWork::GlmWork() = default;
GlmWork::~GlmWork() = default;
GlmWork::GlmWork(GlmWork&&) noexcept = default;
GlmWork& GlmWork::operator=(GlmWork&&) noexcept = default;

GlmStatus glm_fit(int NOBS, int NCOL, const double* X, int LDX, int MODEL, int IRT, int IFRQ, int IFIX, int IPAR,
                  int INFIN, int MAXIT, double EPS, int NEF, const int* NVEF, const int* INDEF, int INIT, int& NCOEF,
                  double* COEF, int LDCOEF, double& ALGL, double* COV, int LDCOV, double* XMEAN, double* CASE,
                  int LDCASE, double* GR, int* IADD, int& NRMISS, double MISSVAL, GlmReport& report, GlmWork* WORK) {
  report.status = GlmStatus::OK;
  report.failure.clear();
  report.iterations = report.missing_rows = report.infinite_rows = 0;
  report.aliased.clear();
  report.own_start = false;
  report.trace.clear();
  NCOEF = 0;
  ALGL = GLM_FAILED_LOGLIK;
  NRMISS = 0;
  report.failure = argument_problem(NOBS, NCOL, LDX, MODEL, IRT, IFRQ, IFIX, IPAR, MAXIT, NEF, NVEF, INDEF, LDCOEF, COV,
                                    LDCOV, CASE, LDCASE);
  if (!report.failure.empty()) return report.status = GlmStatus::BAD_ARGUMENTS;

  MatrixView<const double> x(X, LDX, NOBS, NCOL);
  MatrixView<double> coef(COEF, LDCOEF, NEF, 4);
  auto effect_col = [&](int e) { return INDEF ? INDEF[e - 1] : e; };
  const bool has_par = IPAR > 0 && MODEL != LOGSERIES;

  // Failure values, written whenever the fit does not succeed.
  auto fail_outputs = [&](const Fitter* fit) {
    for (int e = 1; e <= NEF; ++e) {
      for (int c = 1; c <= 4; ++c) coef(e, c) = MISSVAL;
      if (XMEAN) XMEAN[e - 1] = MISSVAL;
      if (GR) GR[e - 1] = MISSVAL;
      if (COV)
        for (int k = 1; k <= NEF; ++k) MatrixView<double>(COV, LDCOV, NEF, NEF)(e, k) = MISSVAL;
    }
    if (CASE)
      for (int i = 1; i <= NOBS; ++i)
        for (int c = 1; c <= 5; ++c) MatrixView<double>(CASE, LDCASE, NOBS, 5)(i, c) = MISSVAL;
    if (fit) {
      int left = 0;
      for (int i = 0; i < NOBS; ++i) {
        if (IADD) IADD[i] = fit->state[i] == IN_FIT ? 1 : 0;
        if (fit->state[i] != IN_FIT) ++left;
      }
      NRMISS = left;
    }
    NCOEF = 0;
    ALGL = GLM_FAILED_LOGLIK;
  };

  try {
    std::unique_ptr<Fitter> own;
    if (WORK == nullptr) own = std::make_unique<Fitter>();
    if (WORK != nullptr && !WORK->fitter) WORK->fitter = std::make_unique<GlmWork::Fitter>();
    Fitter& fit = WORK != nullptr ? static_cast<Fitter&>(*WORK->fitter) : *own;
    fit.configure(MODEL, MAXIT, EPS > EPS_FLOOR ? EPS : EPS_FLOOR, NEF, INFIN == 0, WORK != nullptr && WORK->lean);
    const bool keep = WORK != nullptr && WORK->same_design &&
                      fit.same_key(X, NOBS, NCOL, LDX, MODEL, IRT, IFRQ, IFIX, IPAR, NEF, INDEF);
    // The design of row i as the fit keeps it: the effects (into row i of
    // `effects`, NOBS x NEF), frequency, auxiliary value and offset; false
    // when one of them is missing.
    auto design_row = [&](int i, double* effects, double& f, double& aux, double& off) {
      bool present = true;
      auto take = [&](double v) {
        present = present && std::isfinite(v);
        return v;
      };
      for (int e = 1; e <= NEF; ++e)
        effects[static_cast<size_t>(e - 1) * NOBS + static_cast<size_t>(i - 1)] = take(x(i, effect_col(e)));
      f = IFRQ > 0 ? take(x(i, IFRQ)) : 1.0;
      off = IFIX > 0 ? take(x(i, IFIX)) : 0.0;
      const double par = has_par ? take(x(i, IPAR)) : 1.0;
      aux = MODEL == POISSON ? std::log(par) : par;
      return present;
    };
    if (!keep) {
      // The design: every column the fit reads but the response, and which
      // rows lack a value there.
      fit.design_ready = false;
      fit.design_changed();
      fit.nobs = NOBS;
      fit.x_all.resize(static_cast<size_t>(NOBS) * NEF);
      fit.f_all.resize(NOBS);
      fit.aux_all.resize(NOBS);
      fit.off_all.resize(NOBS);
      fit.design_missing.resize(NOBS);
      for (int i = 1; i <= NOBS; ++i) {
        const bool present = design_row(i, fit.x_all.data(), fit.f_all[i - 1], fit.aux_all[i - 1], fit.off_all[i - 1]);
        fit.design_missing[i - 1] = present ? 0 : 1;
      }
      fit.set_key(X, NOBS, NCOL, LDX, MODEL, IRT, IFRQ, IFIX, IPAR, NEF, INDEF);
      fit.design_ready = true;
    }
#ifndef NDEBUG
    else {
      // The caller's promise of the same design, checked in full: every value
      // kept is the one X holds now, to the bit.
      std::vector<double> effects(static_cast<size_t>(NOBS) * NEF);
      auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
      bool held = true;
      for (int i = 1; i <= NOBS && held; ++i) {
        double f = 0.0, aux = 0.0, off = 0.0;
        const bool present = design_row(i, effects.data(), f, aux, off);
        held = same(f, fit.f_all[i - 1]) && same(aux, fit.aux_all[i - 1]) && same(off, fit.off_all[i - 1]) &&
               (present ? 0 : 1) == fit.design_missing[i - 1];
      }
      for (size_t k = 0; k < effects.size() && held; ++k) held = same(effects[k], fit.x_all[k]);
      assert(held && "GlmWork::same_design was set for a design that changed");
    }
#endif
    // The response, and the rows left out for a value that is missing.
    fit.y_all.resize(NOBS);
    fit.state.resize(NOBS);
    for (int i = 1; i <= NOBS; ++i) {
      const double y = x(i, IRT);
      fit.y_all[i - 1] = y;
      if (fit.design_missing[i - 1] != 0 || !std::isfinite(y)) {
        fit.state[i - 1] = MISSING;
        ++report.missing_rows;
      } else {
        fit.state[i - 1] = IN_FIT;
      }
    }
    for (int i = 1; i <= NOBS; ++i) {
      if (fit.state[i - 1] == MISSING) continue;
      const double y = fit.y_all[i - 1], f = fit.f_all[i - 1], par = has_par ? x(i, IPAR) : 1.0;
      if (row_in_range(MODEL, y, f, par, has_par)) continue;
      report.failure = row_problem(MODEL, y, f, par, has_par, i);
      fail_outputs(&fit);
      return report.status = GlmStatus::BAD_DATA;
    }

    std::vector<double>& start = fit.start;
    start.assign(NEF, 0.0);
    const bool warm = INIT == 1;
    if (warm)
      for (int e = 1; e <= NEF; ++e) {
        const double b = coef(e, 1);
        start[e - 1] = (b == MISSVAL || !std::isfinite(b)) ? 0.0 : b;
      }
    GlmStatus status = fit.run(start, warm);
    if (status != GlmStatus::OK && warm && MAXIT > 0 && status != GlmStatus::NO_ROWS) {
      report.own_start = true;
      status = fit.run(start, false);
    }
    report.iterations = fit.iterations;
    report.infinite_rows = fit.infinite_rows;
    report.trace = fit.trace;
    if (status != GlmStatus::OK) {
      report.failure = fit.failure;
      fail_outputs(&fit);
      return report.status = status;
    }

    // Success: the table in effect order.
    const int p = static_cast<int>(fit.kept.size());
    std::vector<int>& pos = fit.pos;
    pos.assign(NEF, -1);
    for (int k = 0; k < p; ++k) pos[fit.kept[k]] = k;
    for (int e = 1; e <= NEF; ++e) {
      const int k = pos[e - 1];
      if (k < 0) {
        report.aliased.push_back(e);
        for (int c = 1; c <= 4; ++c) coef(e, c) = MISSVAL;
        if (GR) GR[e - 1] = MISSVAL;
        continue;
      }
      const double est = fit.cur.beta[k];
      const double se = std::sqrt(fit.cov[static_cast<size_t>(k) * p + k]);
      const double z = est / se;
      coef(e, 1) = est;
      coef(e, 2) = se;
      coef(e, 3) = z;
      coef(e, 4) = std::erfc(std::fabs(z) / std::numbers::sqrt2);
      if (GR) GR[e - 1] = fit.last_step[k];
    }
    if (COV) {
      MatrixView<double> cov(COV, LDCOV, NEF, NEF);
      for (int e = 1; e <= NEF; ++e)
        for (int m = 1; m <= NEF; ++m) {
          const int a = pos[e - 1];
          const int b = pos[m - 1];
          cov(e, m) = (a < 0 || b < 0) ? MISSVAL : fit.cov[static_cast<size_t>(b) * p + a];
        }
    }
    const int n = fit.compact_rows();
    if (XMEAN) {
      double fsum = 0.0;
      for (int r = 0; r < n; ++r) fsum += fit.frequencies()[r];
      for (int e = 1; e <= NEF; ++e) {
        double s = 0.0;
        for (int r = 0; r < n; ++r) s += fit.frequencies()[r] * fit.x(r, e - 1);
        XMEAN[e - 1] = s / fsum;
      }
    }
    if (CASE) {
      MatrixView<double> cs(CASE, LDCASE, NOBS, 5);
      for (int i = 1; i <= NOBS; ++i) {
        const signed char st = fit.state[i - 1];
        if (st == MISSING) {
          for (int c = 1; c <= 5; ++c) cs(i, c) = MISSVAL;
        } else if (st == INFINITE_ROW) {
          cs(i, 1) = fit.y_all[i - 1];
          cs(i, 2) = 0.0;
          cs(i, 3) = 0.0;
          cs(i, 4) = MISSVAL;
          cs(i, 5) = 0.0;
        }
      }
      for (int r = 0; r < n; ++r) {
        const int i = fit.rows()[r] + 1;
        const RowValues v = eval_row(MODEL, fit.cur.eta[r], fit.y(r), fit.aux(r));
        const double res = fit.y(r) - v.mu;
        cs(i, 1) = v.mu;
        cs(i, 2) = res;
        cs(i, 3) = v.var > 0.0 ? res / std::sqrt(v.var) : 0.0;
        cs(i, 4) = fit.cur.eta[r];
        cs(i, 5) = v.var;
      }
    }
    int left = 0;
    for (int i = 0; i < NOBS; ++i) {
      if (IADD) IADD[i] = fit.state[i] == IN_FIT ? 1 : 0;
      if (fit.state[i] != IN_FIT) ++left;
    }
    NRMISS = left;
    NCOEF = p;
    // A lean fit sums the log-likelihood only where a step's test needed it.
    ALGL = !fit.lean() ? fit.loglik() : (fit.cur.ll_known ? fit.cur.ll : std::numeric_limits<double>::quiet_NaN());
    fit.keep_final_evaluation();
    return report.status = GlmStatus::OK;
  } catch (const std::bad_alloc&) {
    report.failure = "DCTGLM: out of memory; no estimates.";
    fail_outputs(nullptr);
    return report.status = GlmStatus::ALLOC_FAILED;
  }
}

const char* glm_model_name(int MODEL) { return MODEL >= 0 && MODEL <= 5 ? MODEL_NAMES[MODEL] : ""; }

}  // namespace kebo
