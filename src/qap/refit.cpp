/*
 * Fits one model to a given design and response, in a form that can be repeated cheaply with the
 * same work tables. all_mods_fit picks the fitter by MODEL, gets start values from
 * refit_start_values for the negative binomial and the alternative logit, and brings the results
 * into one shape: estimates in B, their number and the outcome in AllModsReport. The own fitters
 * leave estimates and standard errors in btorvel and seb, from which coef_table fills coef and
 * bsave. AllModsWork::prepare must have sized the tables for the design beforehand.
 */
#include "qap/refit.h"

#include <algorithm>
#include <cmath>

#include "fit/coef_table.h"
#include "matrix/view.h"
#include "platform/random.h"

namespace kebo {

namespace {

constexpr int START_OLS = 1;
constexpr int START_RANDOM = 2;
constexpr int START_LAST_FIT = 4;

// The report is reused from refit to refit, so the outcome, counts and notes of the last fit are
// put back here and cannot be taken for those of the next.
void clear_report(AllModsReport& r) {
  r.failure = AllModsFailure::NONE;
  r.start_columns = 0;
  r.npred = 0;
  r.at_limit = false;
  r.ncoef = 0;
  r.ifault = 0;
  r.logistic_status = LOGISTIC_REGRESSION::LogisticStatus::CONVERGED;
  r.poisson_status = PoissonStatus::CONVERGED;
  r.negbin_status = NegbinStatus::CONVERGED;
  r.glm_status = GlmStatus::OK;
  // clear() keeps the storage, so a refit loop allocates nothing here.
  r.logistic.notes.clear();
  r.logistic.status = LOGISTIC_REGRESSION::LogisticStatus::CONVERGED;
  r.logistic.ifault = r.logistic.iterations = 0;
  r.poisson.messages.clear();
  r.poisson.status = PoissonStatus::CONVERGED;
  r.poisson.iterations = 0;
  r.poisson.zero_step = false;
  r.negbin.messages.clear();
  r.negbin.status = NegbinStatus::CONVERGED;
  r.negbin.iterations = r.negbin.halvings = 0;
  r.negbin.restarted = r.negbin.at_start = r.negbin.special_failed = false;
  r.glm.aliased.clear();
  r.glm.trace.clear();
  r.glm.failure.clear();
}

// Column J of X is 1 on every row.
bool ones_column(MatrixView<const double> x, int NOBS, int J) {
  // With no rows the loop would find no exception and call the column constant, hence the early
  // no.
  if (NOBS < 1) return false;
  for (int i = 1; i <= NOBS; ++i)
    if (x(i, J) != 1.0) return false;
  return true;
}

// The coefficient table of the own fitters, as FIXTORVEL fills it after a
// fit that succeeded: rows 1..NCOEF from elements 1..NCOEF, then, when
// WITH_ELEMENT0, one more row from element 0; the estimates also into BSAVE.
// Returns the rows filled.
int coef_table(AllModsWork& W, int NCOEF, bool WITH_ELEMENT0) {
  const int rows = WITH_ELEMENT0 ? NCOEF + 1 : NCOEF;
  // W.maxcol is the leading dimension, so rows must not exceed it, or the last row would run into
  // the next column.
  MatrixView<double> coef(W.coef.data(), W.maxcol, rows, 4);
  auto fill = [&](int row, int element) {
    const double b = W.btorvel[static_cast<std::size_t>(element)];
    const double se = W.seb[static_cast<std::size_t>(element)];
    // bsave is filled by element and not by row: element 0 stays at index 0 here, while in coef it
    // becomes the last row.
    W.bsave[static_cast<std::size_t>(element)] = b;
    coef(row, 1) = b;
    coef(row, 2) = se;
    // A standard error that is 0, negative or NaN fails the test, and then neither ratio nor
    // p-value exists. An estimate of 1.2 with standard error 0.4 gives the ratio 3.
    coef(row, 3) = se > 0.0 ? b / se : MISSING_RESULT;
    coef(row, 4) = se > 0.0 ? two_sided_p(b / se) : MISSING_RESULT;
  };
  for (int k = 1; k <= NCOEF; ++k) fill(k, k);
  if (WITH_ELEMENT0) fill(rows, 0);
  return rows;
}

}  // namespace

// Only the least-squares start can fail. A METHOD that is none of the three named ones starts
// every coefficient at 1.
bool refit_start_values(QrWork& QR, const double* BSAVE, int METHOD, const double* X, const double* Y, int LDX,
                        int NOBS, int NK, double* START) {
  switch (METHOD) {
    case START_OLS:
      return ols_fit(QR, X, Y, NOBS, NK, LDX, START) == OlsStatus::OK;
    case START_RANDOM:
      for (int i = 0; i < NK; ++i) {
        const float u1 = runtime_uniform();
        const float u2 = runtime_uniform();
        const float product = u2 * 100000.0f;
        // The first deviate gives the size, the second only the sign: u2 = 0.5 gives 50000, which
        // is even, so the start is -u1. Two deviates are used per coefficient, in this order, so
        // changing that changes everything drawn afterwards.
        START[i] = static_cast<int>(product) % 2 == 0 ? -static_cast<double>(u1) : static_cast<double>(u1);
      }
      return true;
    case START_LAST_FIT:
      // BSAVE is read from element 1, as coef_table fills it, while START begins at 0.
      for (int i = 1; i <= NK; ++i) START[i - 1] = BSAVE[i];
      return true;
    default:
      std::fill(START, START + NK, 1.0);
      return true;
  }
}

// NEF becomes the number of effect columns: NCOL less the response and less each extra column
// present. NCOL 8 with an offset and a weight gives 8 - 1 - 1 - 1 = 5. With COMPRESSDATA the
// weight is not taken off, giving 6, and NCOL rises to 9. Since NCOL is changed in place, a second
// call needs the original count again.
void SETNEFS(int& NEF, int& NCOL, int WTVAR, int OFFVAR, int* NVEF, int* INDEF, int PARMCOL, bool COMPRESSDATA,
             int& NCOLSAVE) {
  NEF = NCOL - 1;
  if (OFFVAR > 0) --NEF;
  if (PARMCOL > 0) --NEF;
  // Saved before the increment, so NCOLSAVE stays the count the caller passed.
  NCOLSAVE = NCOL;
  if (COMPRESSDATA)
    ++NCOL;
  else if (WTVAR > 0)
    --NEF;
  for (int i = 1; i <= NEF; ++i) {
    // Each effect consists of one column, its own.
    NVEF[i - 1] = 1;
    INDEF[i - 1] = i;
  }
}

void MAKE_RESID(const double* X, const double* Y, int LDX, int MAXCOL, int NOBS, int NCOL, const double* B,
                int /*MODEL*/, bool CONSTLAST, double* RESID) {
  MatrixView<const double> x(X, LDX, NOBS, NCOL);
  // The constant follows the NCOL slopes in B, so it is read only when position NCOL + 1 lies
  // within MAXCOL.
  const double constant = CONSTLAST && NCOL + 1 <= MAXCOL ? B[NCOL] : 0.0;
  for (int i = 1; i <= NOBS; ++i) {
    double fitted = 0.0;
    for (int j = 1; j <= NCOL; ++j) fitted += B[j - 1] * x(i, j);
    // With slopes 2 and 0.5, constant 1 and a row (3, 4), the fitted value is 6 + 2 + 1 = 9, and a
    // response of 10 leaves 1.
    RESID[i - 1] = Y[i - 1] - (fitted + constant);
  }
}

// Tables only grow. A call within the held extents returns at once and keeps bsave; growth refills
// every table, so the last fit's estimates are lost.
void AllModsWork::prepare(int LDX, int MAXCOL) {
  if (LDX <= ldx && MAXCOL <= maxcol) return;
  // Either extent may be the one exceeded: holding 1000 by 20 and asked for 500 by 30, the tables
  // become 1000 by 30.
  ldx = std::max(LDX, ldx);
  maxcol = std::max(MAXCOL, maxcol);
  const auto rows = static_cast<std::size_t>(ldx);
  const auto cols = static_cast<std::size_t>(maxcol);
  miadd.assign(rows, 1);
  onevec.assign(rows, 1);
  inty.assign(rows, 0);
  nvef.assign(cols + 1, 1);
  indef.assign(cols + 1, 0);
  // One element more than there are columns, because the own fitters use element 0 besides
  // 1..NCOL.
  for (auto* v : {&bstart, &btorvel, &seb, &bsave}) v->assign(cols + 1, 0.0);
  coef.assign(cols * 4, 0.0);
  cov.assign(cols * cols, 0.0);
  xmean.assign(cols, 0.0);
  gr.assign(cols, 0.0);
  cases.assign(rows * 5, 0.0);
  offset_zero.assign(rows, 0.0);
}

// Returns false with the reason in R.failure. Where an own fitter stops at its iteration limit the
// fit still counts, and R.at_limit tells the caller. Apart from model 6, where ols_fit writes
// straight into B, B is filled only after success. NCOL is in/out: for models that reach SETNEFS
// it may come back one larger.
bool all_mods_fit(AllModsWork& W, const double* X, const double* Y, int MODEL, int NOBS, int& NCOL, int LDX, int MAXCOL,
                  double* B, int& NEF, int& NCOLSAVE, bool& NBFLAG1, double& LL, double* RESID,
                  const AllModsSettings& S, AllModsReport& R) {
  clear_report(R);
  auto fail = [&R](AllModsFailure f) {
    R.failure = f;
    return false;
  };
  // The mark stays in place unless the glm_fit branch writes residuals over it, so a caller has to
  // look at the first element before using RESID.
  RESID[0] = NO_RESIDUALS;
  MatrixView<const double> x(X, LDX, NOBS, MAXCOL);

  if (MODEL == 6) {
    const OlsStatus st = ols_fit(W.qr, X, Y, NOBS, NCOL, LDX, B);
    if (st == OlsStatus::ALLOC_FAILED) return fail(AllModsFailure::STORAGE);
    if (st != OlsStatus::OK) return fail(AllModsFailure::OLS);
    // Least squares ends here: LL, NEF, NCOLSAVE and bsave keep what they held before.
    R.ncoef = NCOL;
    return true;
  }

  if (MODEL == 11) {
    // The negative binomial fitter with its start values, as the observed fit
    // does: least squares (or the chosen method) on all columns, ln alpha 0.
    R.start_columns = NCOL;
    if (!refit_start_values(W.qr, W.bsave.data(), S.STARTMETHOD, X, Y, LDX, NOBS, NCOL, W.bstart.data()))
      return fail(AllModsFailure::START);
    // Element 0 is ln alpha and the coefficients begin at element 1, hence the shift by one
    // against bstart.
    W.btorvel[0] = 0.0;
    for (int i = 1; i <= NCOL; ++i) W.btorvel[static_cast<std::size_t>(i)] = W.bstart[static_cast<std::size_t>(i - 1)];
    double kappa = 0.0;
    // Without offsets the zeros that prepare laid out, one per row, add nothing to the fit.
    const double* offset = S.OFFSET != nullptr ? S.OFFSET : W.offset_zero.data();
    R.negbin_status = negbin_fit(W.negbin, REFIT_TOL, S.MAXIT, NCOL, NOBS, kappa, LL, W.btorvel.data(), offset, X, Y,
                                 W.seb.data(), S.WARN, LDX, R.negbin);
    if (R.negbin_status != NegbinStatus::CONVERGED && R.negbin_status != NegbinStatus::ITERATION_LIMIT)
      return fail(AllModsFailure::NEGBIN);
    R.at_limit = R.negbin_status == NegbinStatus::ITERATION_LIMIT;
    const int rows = coef_table(W, NCOL, /*WITH_ELEMENT0=*/true);
    NEF = rows;
    R.ncoef = rows;
    // The estimates are the first column of coef, with ln alpha in the last row. For NCOL 3 that
    // makes four values, so B needs room for NCOL + 1.
    for (int i = 1; i <= rows; ++i) B[i - 1] = W.coef[static_cast<std::size_t>(i - 1)];
    return true;
  }

  std::fill(W.miadd.begin(), W.miadd.begin() + NOBS, 1);
  SETNEFS(NEF, NCOL, S.WTVAR, S.OFFVAR, W.nvef.data(), W.indef.data(), S.PARMCOL, S.COMPRESSDATA, NCOLSAVE);
  // Taken before glm_fit is handed NEF; the logit and Poisson branches replace it by the number of
  // rows coef_table filled.
  int k = NEF;

  if (MODEL == 3 && S.ALTLOG) {
    NBFLAG1 = true;
    for (int i = 0; i < NOBS; ++i) {
      W.onevec[static_cast<std::size_t>(i)] = 1;
      // The fitter takes an integer response, and the cast cuts off any fraction.
      W.inty[static_cast<std::size_t>(i)] = static_cast<int>(Y[i]);
    }
    // The design builder puts the constant last among the effects for this
    // model; the module adds its own intercept, so that column is not a
    // predictor (no doubled intercept), and no other column is left out.
    const bool constant_last = NEF >= 1 && ones_column(x, NOBS, NEF);
    const int npred = constant_last ? NEF - 1 : NEF;
    R.npred = npred;
    R.start_columns = NEF;
    if (!refit_start_values(W.qr, W.bsave.data(), S.STARTMETHOD, X, Y, LDX, NOBS, NEF, W.bstart.data()))
      return fail(AllModsFailure::START);
    // The start fit has the constant last, the fitter has its intercept in element 0. With NEF 4
    // and a constant column, npred is 3: elements 1 to 3 take bstart 0 to 2, and element 0 takes
    // bstart 3.
    for (int i = 1; i <= npred; ++i) W.btorvel[static_cast<std::size_t>(i)] = W.bstart[static_cast<std::size_t>(i - 1)];
    W.btorvel[0] = constant_last ? W.bstart[static_cast<std::size_t>(npred)] : 0.0;
    double pearson = 0.0, dev = 0.0;
    int ndf = 0;
    R.logistic_status = LOGISTIC_REGRESSION::logistic_fit(
        W.logistic, S.BIGBETA, LDX, W.btorvel.data(), /*QUIET=*/true, S.MAXIT, REFIT_TOL, S.DEBUG, S.FIRSTFIT, NOBS, X,
        npred, W.inty.data(), W.onevec.data(), pearson, dev, ndf, W.btorvel.data(), W.seb.data(), nullptr, nullptr,
        nullptr, R.logistic);
    R.ifault = R.logistic.ifault;
    if (R.logistic_status == LOGISTIC_REGRESSION::LogisticStatus::STORAGE) return fail(AllModsFailure::STORAGE);
    // Reaching the iteration limit is the one positive fault let through; its estimates are used.
    if (R.logistic_status == LOGISTIC_REGRESSION::LogisticStatus::OVERFLOW ||
        (R.ifault > 0 && R.ifault != LOGISTIC_REGRESSION::FAULT_ITERATIONS))
      return fail(AllModsFailure::LOGISTIC);
    R.at_limit = R.ifault == LOGISTIC_REGRESSION::FAULT_ITERATIONS;
    // With one 0/1 response per row the deviance is -2 times the log-likelihood, so a deviance of
    // 138.6 gives -69.3.
    LL = -0.5 * dev;
    // Element 0 goes into the last row, which puts the intercept back where the design has its
    // constant.
    k = coef_table(W, npred, /*WITH_ELEMENT0=*/true);
  } else if (MODEL == 13) {
    double dev = 0.0;
    R.poisson_status = poisson_fit(W.poisson, NOBS, NCOL, X, LDX, Y, nullptr, S.WARN, S.PARMCONV, S.MAXIT, REFIT_TOL,
                                   dev, LL, R.poisson);
    if (R.poisson_status == PoissonStatus::ALLOC_FAILED) return fail(AllModsFailure::STORAGE);
    if (R.poisson_status != PoissonStatus::CONVERGED && R.poisson_status != PoissonStatus::ITERATION_LIMIT)
      return fail(AllModsFailure::POISSON);
    R.at_limit = R.poisson_status == PoissonStatus::ITERATION_LIMIT;
    for (int j = 1; j <= NCOL; ++j) {
      // poisson_fit counts coefficients from 0, coef_table from 1; element 0 is left out of the
      // table.
      W.btorvel[static_cast<std::size_t>(j)] = W.poisson.b[static_cast<std::size_t>(j - 1)];
      W.seb[static_cast<std::size_t>(j)] = W.poisson.se[static_cast<std::size_t>(j - 1)];
    }
    // All NCOL columns were fitted as coefficients, so this replaces the NEF of SETNEFS, which had
    // taken off a response column.
    NEF = NCOL;
    LL = -LL;
    k = coef_table(W, NCOL, /*WITH_ELEMENT0=*/false);
  } else {
    int ncoef = 0;
    int nrmiss = 0;
    // Infinite estimates are not removed (the library's switch off).
    constexpr int KEEP_INFINITE = 1;
    R.glm_status = glm_fit(NOBS, NCOL, X, LDX, MODEL, NCOLSAVE, S.WTVAR, S.OFFVAR, S.PARMCOL, KEEP_INFINITE, S.MAXIT,
                           REFIT_TOL, NEF, W.nvef.data(), W.indef.data(), /*INIT=*/0, ncoef, W.coef.data(), W.maxcol,
                           LL, W.cov.data(), W.maxcol, W.xmean.data(), W.cases.data(), W.ldx, W.gr.data(),
                           W.miadd.data(), nrmiss, S.MISSVAL, R.glm, &W.glm);
    if (R.glm_status == GlmStatus::ALLOC_FAILED) return fail(AllModsFailure::STORAGE);
    if (R.glm_status != GlmStatus::OK) return fail(AllModsFailure::GLM);
    MatrixView<const double> cases(W.cases.data(), W.ldx, NOBS, 5);
    for (int i = 1; i <= NOBS; ++i) RESID[i - 1] = cases(i, 2);
  }
  MatrixView<const double> coef(W.coef.data(), W.maxcol, k, 4);
  for (int i = 1; i <= k; ++i) B[i - 1] = coef(i, 1);
  R.ncoef = k;
  return true;
}

}  // namespace kebo
