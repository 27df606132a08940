/*
 * Fits a QAP model once to the observed data and then again for each permutation, choosing the
 * fitter by model code. Both entry points share one FitWork, which carries the coefficient table,
 * the last estimates and any kept factorization from fit to fit. The iterative fitters outside the
 * library go through the same stages: start values, iteration, FIXTORVEL to fill the table, then a
 * copy of the estimates to the caller. The observed fit must come first, since it clears the reuse
 * flags; the permutation run sets its flags afterwards.
 */
#include "app/qap_model_fit.h"

#include <algorithm>
#include <cmath>

#include "console/messages.h"
#include "fit/coef_table.h"
#include "fit/logistic.h"
#include "fit/negbin.h"
#include "fit/ols.h"
#include "fit/ols_fit.h"
#include "fit/poisson.h"
#include "fit/start_values.h"
#include "numlib/glm_dialogue.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "qap/design.h"
#include "qap/refit.h"

namespace kebo {

namespace {

// Column J of X is 1 on every row.
bool ones_column(const FitDesign& D, int J) {
  // An empty design must answer false here, because all_of over no rows would be true. J below 1
  // occurs when only the response was built.
  if (D.NOBS < 1 || J < 1) return false;
  const double* col = D.X + static_cast<std::ptrdiff_t>(J - 1) * D.LDX;
  return std::all_of(col, col + D.NOBS, [](double v) { return v == 1.0; });
}

// The logistic module's predictors: the effects before the response, less
// the constant the design builder puts last (the module has its own).
void logistic_effects(const FitDesign& D, int& NEF, int& NPRED, bool& CONSTANT_LAST) {
  // With 5 built columns the response is column 5 and NEF is 4; if column 4 is all ones, NPRED is
  // 3 and the module's own constant replaces it.
  NEF = D.NCOLBUILT - 1;
  CONSTANT_LAST = ones_column(D, NEF);
  NPRED = CONSTANT_LAST ? NEF - 1 : NEF;
}

const double* offset_of(const FitWork& W, const FitDesign& D) {
  // The zeros stand in for a missing offset; prepare has sized them for at least LDX rows.
  return D.OFFSET != nullptr ? D.OFFSET : W.zeros.data();
}

// The start values of a refit on the first NK columns: as
// refit_start_values makes them; when the design is kept, least squares
// (the start of method 1) factors it once and then only solves for each new
// response, as ols_fit does after its factoring.
bool start_values(FitWork& W, const FitDesign& D, const FitSettings& S, int NK) {
  constexpr int START_OLS = 1;
  if (W.keep_design && S.STARTMETHOD == START_OLS) {
    // The held factor is valid only while X, NOBS and NK stay as they were at the factoring and
    // nothing else has written to qr; only D.Y may differ.
    if (W.start_factored) {
      qr_project(W.qr, D.Y, W.bstart.data());
      return true;
    }
    if (ols_fit(W.qr, D.X, D.Y, D.NOBS, NK, D.LDX, W.bstart.data()) != OlsStatus::OK) return false;
    // Set only after a successful factoring, so that after a collinear design the next refit
    // factors again instead of solving with a useless factor.
    W.start_factored = true;
    return true;
  }
  // The other start methods, and designs that change between refits, come here. bsave supplies the
  // last estimates for start method 4.
  return refit_start_values(W.qr, W.bsave.data(), S.STARTMETHOD, D.X, D.Y, D.LDX, D.NOBS, NK, W.bstart.data());
}

void copy_estimates(const FitWork& W, int N, double* B) {
  for (int k = 1; k <= N; ++k) B[k - 1] = W.COEF(k, 1);
}

// The library fitter (observed: DCTGLM with its log lines and own start
// values; refit: glm_fit from the previous table).
RefitTrouble library_fit(FitWork& W, const FitDesign& D, const FitSettings& S, bool OBSERVED, double* B,
                         FitOutcome& OUT) {
  int response = 0;
  const int nef = glm_effects(D, S.MODEL, W.indef.data(), response);
  // The frequency column of a compressed design lies after the built columns, so the fitter must
  // be told of one column more to reach it.
  const int ncol = D.NCOLBUILT + (D.COMPRESSED ? 1 : 0);
  // 0 lets the fitter make its own start values; 1 starts it from the estimates in W.coef, which
  // is allowed only when the last library fit succeeded.
  const int init = OBSERVED || !W.have_table ? 0 : 1;
  int ncoef = 0, nrmiss = 0;
  double ll = 0.0;
  GlmStatus st;
  if (OBSERVED) {
    st = DCTGLM(D.NOBS, ncol, D.X, D.LDX, S.MODEL, response, D.WTVAR, D.OFFVAR, D.PARMCOL, S.INFOPT, S.MAXIT, S.CONVTOL,
                nef, W.nvef.data(), W.indef.data(), init, S.IMSLLEV, ncoef, W.coef.data(), COEF_LD, ll, W.cov.data(),
                COEF_LD, W.xmean.data(), W.cases.data(), D.LDX, W.gr.data(), W.iadd.data(), nrmiss, S.MISSVAL);
  } else {
    const bool lean = W.lean_refits;
    // Both flags are needed: the first refit on a kept design still has to read it, and only later
    // ones can reuse what that refit stored.
    W.glm.same_design = W.keep_design && W.design_read;
    W.glm.lean = lean;
    // A lean refit passes null for the outputs nobody reads. The table W.coef is still filled,
    // since both the copy to B and the next refit's start depend on it.
    st = glm_fit(D.NOBS, ncol, D.X, D.LDX, S.MODEL, response, D.WTVAR, D.OFFVAR, D.PARMCOL, S.INFOPT, S.MAXIT,
                 S.CONVTOL, nef, W.nvef.data(), W.indef.data(), init, ncoef, W.coef.data(), COEF_LD, ll,
                 lean ? nullptr : W.cov.data(), COEF_LD, lean ? nullptr : W.xmean.data(),
                 lean ? nullptr : W.cases.data(), D.LDX, lean ? nullptr : W.gr.data(), lean ? nullptr : W.iadd.data(),
                 nrmiss, S.MISSVAL, W.glm_report, &W.glm);
    W.design_read = W.keep_design;
  }
  OUT.NEF = nef;
  OUT.NCOEFSENT = nef;
  OUT.NCOEFEST = ncoef;
  OUT.NRMISS = nrmiss;
  OUT.LL = ll;
  if (st != GlmStatus::OK) {
    // After a failure the table is no longer a usable start, so the next refit goes back to the
    // fitter's own start values.
    W.have_table = false;
    return RefitTrouble::GLM;
  }
  W.have_table = true;
  copy_estimates(W, nef, B);
  return RefitTrouble::NONE;
}

}  // namespace

// Two groups grow separately, each judged by one member: bstart stands for the arrays sized by
// coefficient, iadd for those sized by row. Members of a group must therefore be sized together.
// Growth refills the arrays and loses their contents, while a call with a smaller LDX changes
// nothing. The extra element in the first four leaves room for slot 0, which btorvel uses for the
// constant or ln alpha.
void FitWork::prepare(int LDX) {
  const auto cols = static_cast<std::size_t>(MAXCOEF);
  if (bstart.size() < cols + 1) {
    for (auto* v : {&bstart, &btorvel, &seb, &bsave}) v->assign(cols + 1, 0.0);
    coef.assign(cols * 4, 0.0);
    cov.assign(cols * cols, 0.0);
    xmean.assign(cols, 0.0);
    gr.assign(cols, 0.0);
    // Each effect of the library fitter is a single column, hence a 1 for each entry.
    nvef.assign(cols, 1);
    indef.assign(cols, 0);
  }
  const auto rows = static_cast<std::size_t>(std::max(LDX, 1));
  if (iadd.size() < rows) {
    iadd.assign(rows, 1);
    onevec.assign(rows, 1);
    inty.assign(rows, 0);
    cases.assign(rows * 5, 0.0);
    zeros.assign(rows, 0.0);
  }
}

void FitWork::carry_last_estimates(const FitWork& W) {
  prepare(1);
  // The sizes differ when W was never prepared; its empty bsave is then not taken, and this
  // storage keeps its own values.
  if (W.bsave.size() == bsave.size()) bsave = W.bsave;
}

int glm_effects(const FitDesign& D, int MODEL, int* INDEF, int& RESPONSE) {
  RESPONSE = D.NCOLBUILT;
  // For model 1 with 6 built columns and PARMCOL 6, the response is column 5 and the effects come
  // from columns 1 to 4.
  if (MODEL == 1 && D.PARMCOL == D.NCOLBUILT && D.PARMCOL > 0) RESPONSE = D.NCOLBUILT - 1;
  int n = 0;
  for (int c = 1; c < RESPONSE; ++c) {
    // With the response in column 5 and the offset in column 2, INDEF receives 1, 3, 4 and the
    // result is 3. A code of 0 for a column that is not there matches nothing, as c starts at 1.
    if (c == D.OFFVAR || c == D.WTVAR || c == D.PARMCOL) continue;
    INDEF[n++] = c;
  }
  return n;
}

bool fit_observed(FitWork& W, const FitDesign& D, const FitSettings& S, double* B, FitOutcome& OUT) {
  OUT = FitOutcome{};
  W.prepare(D.LDX);
  // What earlier refits kept belongs to another design. Without this clearing, a later refit could
  // solve with an old factor or start from an old table.
  W.have_table = false;
  W.factored = false;
  W.keep_design = W.design_read = W.start_factored = false;
  bool ierr = false;
  if (S.MODEL == MODEL_OLS) {
    // This path leaves W.qr alone, so factored stays false until a caller has put the design's
    // factor there and set it.
    MULTREG(D.X, D.Y, D.NOBS, D.NCOLBUILT, D.LDX, MAXCOEF, B, S.DEBUGREG, ierr, S.WARN);
    OUT.NEF = OUT.NCOEFSENT = OUT.NCOEFEST = D.NCOLBUILT;
    if (ierr) OUT.trouble = RefitTrouble::OLS;
    return !ierr;
  }
  int startstate = 0;
  if (S.MODEL == MODEL_LOGIT && S.ALTLOG) {
    int nef = 0, npred = 0;
    bool constant_last = false;
    logistic_effects(D, nef, npred, constant_last);
    for (int i = 0; i < D.NOBS; ++i) {
      W.onevec[static_cast<std::size_t>(i)] = 1;
      // The module takes whole-number responses; the cast drops any fraction.
      W.inty[static_cast<std::size_t>(i)] = static_cast<int>(D.Y[i]);
    }
    W.bstart[static_cast<std::size_t>(npred)] = 0.0;
    DOSTART1(S.STARTMETHOD, D.X, D.Y, D.LDX, COEF_LD, D.NOBS, nef + 1, W.bstart.data(), S.DEBUGREG, ierr, startstate,
             W.coef.data(), W.bsave.data(), /*ALTLOG=*/true, /*FIRSTFIT=*/true, /*NBFLAG1=*/false, /*NBFLAG2=*/false,
             npred, W.btorvel.data(), S.WARN);
    // Slot 0 is the module's constant. Without a column of ones there is no least-squares value
    // for it, so it starts at 0, as in refit_model.
    if (!constant_last) W.btorvel[0] = 0.0;
    if (ierr) {
      OUT.trouble = RefitTrouble::START;
      return false;
    }
    double pearson = 0.0, dev = 0.0;
    int ndf = 0, ifault = 0;
    // btorvel goes in as the start values and comes back as the estimates, so the starts are gone
    // after this call.
    LOGISTIC_REGRESSION::LOGISTIC(S.BIGBETA, D.LDX, W.btorvel.data(), /*QUIET=*/S.HANDLE, S.MAXIT, S.CONVTOL,
                                  S.DEBUGREG, /*VERBOSE=*/true, D.NOBS, D.X, ierr, npred, W.inty.data(),
                                  W.onevec.data(), pearson, dev, ndf, W.btorvel.data(), W.seb.data(), ifault);
    int ncoef = npred, ncoefest = 0;
    double ll = 0.0;
    FIXTORVEL(dev, ll, ifault, ierr, ncoef, W.coef.data(), W.btorvel.data(), W.seb.data(), ncoefest, W.bsave.data(),
              MODEL_LOGIT, COEF_LD, S.WARN);
    OUT.LL = ll;
    // Reaching the iteration limit is not in itself a failure: it is recorded here, and only ierr
    // ends the fit without coefficients.
    OUT.converged = ifault != LOGISTIC_REGRESSION::FAULT_ITERATIONS;
    if (ierr) {
      OUT.trouble = RefitTrouble::FIT;
      return false;
    }
    OUT.NEF = OUT.NCOEFSENT = OUT.NCOEFEST = ncoef;
    copy_estimates(W, ncoef, B);
    return true;
  }
  if (S.MODEL == MODEL_NEGBIN) {
    const int ncol = D.NCOLBUILT;
    W.bstart[static_cast<std::size_t>(ncol)] = 0.0;
    DOSTART1(S.STARTMETHOD, D.X, D.Y, D.LDX, COEF_LD, D.NOBS, ncol, W.bstart.data(), S.DEBUGREG, ierr, startstate,
             W.coef.data(), W.bsave.data(), /*ALTLOG=*/false, /*FIRSTFIT=*/true, /*NBFLAG1=*/true, /*NBFLAG2=*/true,
             ncol, W.btorvel.data(), S.WARN);
    if (ierr) {
      OUT.trouble = RefitTrouble::START;
      return false;
    }
    // This must follow DOSTART1, which is handed the same array. The start of 0 means alpha begins
    // at exp(0) = 1.
    W.btorvel[0] = 0.0;  // ln alpha starts at 0
    int iter = 0;
    bool converged = true;
    double kappa = 0.0, ll = 0.0;
    NEGBI(S.CONVTOL, S.MAXIT, ncol, D.NOBS, iter, converged, kappa, ll, W.btorvel.data(), offset_of(W, D), D.X, D.Y,
          W.seb.data(), S.WARN, ierr, S.DEBUGNB, D.LDX, &W.negbin);
    if (ierr) {
      OUT.trouble = RefitTrouble::FIT;
      return false;
    }
    // The fitter's log-likelihood leaves out -sum ln(y!), which does not
    // change the estimates; the printed value is the whole log-likelihood,
    // so that it is a log-likelihood (never positive) and agrees with other
    // software.
    for (int i = 0; i < D.NOBS; ++i) ll -= std::lgamma(D.Y[i] + 1.0);
    int ncoef = ncol, ncoefest = 0;
    // The coefficients sit in btorvel from element 1, behind ln alpha. FIXTORVEL turns them into
    // the table that copy_estimates reads, so the copy has to come after it.
    FIXTORVEL(0.0, ll, 0, ierr, ncoef, W.coef.data(), W.btorvel.data(), W.seb.data(), ncoefest, W.bsave.data(),
              MODEL_NEGBIN, COEF_LD, S.WARN);
    OUT.LL = ll;
    OUT.converged = converged;
    OUT.NEF = OUT.NCOEFSENT = OUT.NCOEFEST = ncoef;
    copy_estimates(W, ncoef, B);
    return true;
  }
  if (S.MODEL == MODEL_POISSON_ALT) {
    const int ncol = D.NCOLBUILT;
    double dev = 0.0, ll = 0.0;
    bool converged = true;
    DOPOISS(D.NOBS, ncol, ierr, D.X, D.Y, W.btorvel.data(), W.seb.data(), dev, S.WARN, S.DEBUGPOIS, S.PARMCONV, ll,
            D.LDX, MAXCOEF, S.MAXIT, S.CONVTOL, converged, &W.poisson);
    if (ierr) {
      OUT.trouble = RefitTrouble::FIT;
      return false;
    }
    // The sign is turned before FIXTORVEL and OUT see the value, so a returned 12.5 is stored as a
    // log-likelihood of -12.5.
    ll = -ll;
    int ncoef = ncol, ncoefest = ncol;
    FIXTORVEL(dev, ll, 0, ierr, ncoef, W.coef.data(), W.btorvel.data(), W.seb.data(), ncoefest, W.bsave.data(),
              MODEL_POISSON_ALT, COEF_LD, S.WARN);
    OUT.LL = ll;
    OUT.converged = converged;
    OUT.NEF = OUT.NCOEFSENT = OUT.NCOEFEST = ncol;
    copy_estimates(W, ncol, B);
    return true;
  }
  OUT.trouble = library_fit(W, D, S, /*OBSERVED=*/true, B, OUT);
  // This path gets no separate sign of an iteration limit from library_fit, so a result counts as
  // converged and only the trouble code tells of a failure.
  OUT.converged = true;
  return OUT.trouble == RefitTrouble::NONE;
}

// The caller must go by the return value: OUT.trouble is only reset here, and after a failure NEF
// and LL can still be those of an earlier fit. The iterative branches write BPERM only once their
// checks have passed.
RefitTrouble refit_model(FitWork& W, const FitDesign& D, const FitSettings& S, double* BPERM, FitOutcome& OUT) {
  W.prepare(D.LDX);  // grows only: nothing is allocated once the storage has its size
  OUT.trouble = RefitTrouble::NONE;
  OUT.converged = true;
  if (S.MODEL == MODEL_OLS) {
    // With the factor held, a refit is one projection of the new response. Otherwise each call
    // factors the design again, which is needed when permutation changes its rows.
    if (W.factored) {
      qr_project(W.qr, D.Y, BPERM);
    } else if (ols_fit(W.qr, D.X, D.Y, D.NOBS, D.NCOLBUILT, D.LDX, BPERM) != OlsStatus::OK) {
      return RefitTrouble::OLS;
    }
    OUT.NEF = D.NCOLBUILT;
    return RefitTrouble::NONE;
  }
  bool ierr = false;
  if (S.MODEL == MODEL_LOGIT && S.ALTLOG) {
    int nef = 0, npred = 0;
    bool constant_last = false;
    logistic_effects(D, nef, npred, constant_last);
    for (int i = 0; i < D.NOBS; ++i) {
      W.onevec[static_cast<std::size_t>(i)] = 1;
      W.inty[static_cast<std::size_t>(i)] = static_cast<int>(D.Y[i]);
    }
    // The fit covers all nef columns, the ones column included, so that its last coefficient can
    // serve as the start of the constant.
    if (!start_values(W, D, S, nef)) return RefitTrouble::START;
    // bstart counts from 0 and btorvel from 1. With npred 3 and a constant, bstart 0 to 2 go to
    // btorvel 1 to 3 and bstart 3 goes to btorvel 0.
    for (int i = 1; i <= npred; ++i) W.btorvel[static_cast<std::size_t>(i)] = W.bstart[static_cast<std::size_t>(i - 1)];
    W.btorvel[0] = constant_last ? W.bstart[static_cast<std::size_t>(npred)] : 0.0;
    double pearson = 0.0, dev = 0.0;
    int ndf = 0;
    LOGISTIC_REGRESSION::LogisticReport& report = W.logistic_report;
    // same_design has to be taken before design_read is set; in the other order the first refit
    // would claim predictor ranges that were not yet computed.
    W.logistic.same_design = W.keep_design && W.design_read;
    W.design_read = W.keep_design;
    const auto st = LOGISTIC_REGRESSION::logistic_fit(
        W.logistic, S.BIGBETA, D.LDX, W.btorvel.data(), /*QUIET=*/S.HANDLE, S.MAXIT, S.CONVTOL, /*DEBUG=*/false,
        /*VERBOSE=*/false, D.NOBS, D.X, npred, W.inty.data(), W.onevec.data(), pearson, dev, ndf, W.btorvel.data(),
        W.seb.data(), nullptr, nullptr, nullptr, report);
    // Overflow leaves no estimates to tabulate. The status stays in the report, where
    // report_refit_failure finds it and gives error 225.
    if (st == LOGISTIC_REGRESSION::LogisticStatus::OVERFLOW) return RefitTrouble::FIT;
    int ncoef = npred, ncoefest = 0;
    double ll = 0.0;
    FIXTORVEL(dev, ll, report.ifault, ierr, ncoef, W.coef.data(), W.btorvel.data(), W.seb.data(), ncoefest,
              W.bsave.data(), MODEL_LOGIT, COEF_LD, /*WARN=*/false);
    if (ierr) return RefitTrouble::FIT;
    OUT.converged = report.ifault != LOGISTIC_REGRESSION::FAULT_ITERATIONS;
    OUT.LL = ll;
    OUT.NEF = ncoef;
    copy_estimates(W, ncoef, BPERM);
    return RefitTrouble::NONE;
  }
  if (S.MODEL == MODEL_NEGBIN) {
    const int ncol = D.NCOLBUILT;
    if (!start_values(W, D, S, ncol)) return RefitTrouble::START;
    // Reset for each refit, as the slot still holds ln alpha from the fit before and the result
    // would otherwise depend on the order of permutations.
    W.btorvel[0] = 0.0;
    for (int i = 1; i <= ncol; ++i) W.btorvel[static_cast<std::size_t>(i)] = W.bstart[static_cast<std::size_t>(i - 1)];
    double kappa = 0.0, ll = 0.0;
    NegbinReport& report = W.negbin_report;
    const NegbinStatus st = negbin_fit(W.negbin, S.CONVTOL, S.MAXIT, ncol, D.NOBS, kappa, ll, W.btorvel.data(),
                                       offset_of(W, D), D.X, D.Y, W.seb.data(), /*WARN=*/false, D.LDX, report);
    // A fit stopped at its iteration limit is still a result; OUT.converged marks it below. Other
    // statuses count as a failed fit.
    if (st != NegbinStatus::CONVERGED && st != NegbinStatus::ITERATION_LIMIT) return RefitTrouble::FIT;
    int ncoef = ncol, ncoefest = 0;
    FIXTORVEL(0.0, ll, 0, ierr, ncoef, W.coef.data(), W.btorvel.data(), W.seb.data(), ncoefest, W.bsave.data(),
              MODEL_NEGBIN, COEF_LD, /*WARN=*/false);
    if (ierr) return RefitTrouble::FIT;
    OUT.converged = st == NegbinStatus::CONVERGED;
    OUT.LL = ll;
    OUT.NEF = ncoef;
    copy_estimates(W, ncoef, BPERM);
    return RefitTrouble::NONE;
  }
  if (S.MODEL == MODEL_POISSON_ALT) {
    const int ncol = D.NCOLBUILT;
    double dev = 0.0, ll = 0.0;
    PoissonReport& report = W.poisson_report;
    const PoissonStatus st = poisson_fit(W.poisson, D.NOBS, ncol, D.X, D.LDX, D.Y, nullptr, /*WARN=*/false, S.PARMCONV,
                                         S.MAXIT, S.CONVTOL, dev, ll, report);
    if (st != PoissonStatus::CONVERGED && st != PoissonStatus::ITERATION_LIMIT) return RefitTrouble::FIT;
    for (int j = 1; j <= ncol; ++j) {
      // The kernel stores its estimates from element 0, while FIXTORVEL is given arrays filled
      // from 1, hence the shift by one.
      W.btorvel[static_cast<std::size_t>(j)] = W.poisson.b[static_cast<std::size_t>(j - 1)];
      W.seb[static_cast<std::size_t>(j)] = W.poisson.se[static_cast<std::size_t>(j - 1)];
    }
    ll = -ll;
    int ncoef = ncol, ncoefest = ncol;
    FIXTORVEL(dev, ll, 0, ierr, ncoef, W.coef.data(), W.btorvel.data(), W.seb.data(), ncoefest, W.bsave.data(),
              MODEL_POISSON_ALT, COEF_LD, /*WARN=*/false);
    if (ierr) return RefitTrouble::FIT;
    OUT.converged = st == PoissonStatus::CONVERGED;
    OUT.LL = ll;
    OUT.NEF = ncol;
    copy_estimates(W, ncol, BPERM);
    return RefitTrouble::NONE;
  }
  // Logit without ALTLOG also ends up here, along with the remaining model codes.
  return library_fit(W, D, S, /*OBSERVED=*/false, BPERM, OUT);
}

// Reads the reports the last refit left in W, so it must run before another refit replaces them.
void report_refit_failure(FitWork& W, const FitSettings& S) {
  bool ierr = false;
  if (S.MODEL == MODEL_NEGBIN) {
    for (int number : W.negbin_report.messages) ERRMESS(number, ierr);
  } else if (S.MODEL == MODEL_POISSON_ALT) {
    for (int number : W.poisson_report.messages) ERRMESS(number, ierr);
  } else if (S.MODEL == MODEL_LOGIT && S.ALTLOG) {
    if (W.logistic_report.status == LOGISTIC_REGRESSION::LogisticStatus::OVERFLOW) {
      ERRMESS(225, ierr);
    } else {
      int ncoef = 0, ncoefest = 0;
      double ll = 0.0;
      // Called again only for its message: WARN is now true and ifault carries the cause, while
      // the counts and deviance are plain zeros.
      FIXTORVEL(0.0, ll, W.logistic_report.ifault, ierr, ncoef, W.coef.data(), W.btorvel.data(), W.seb.data(), ncoefest,
                W.bsave.data(), MODEL_LOGIT, COEF_LD, /*WARN=*/true);
    }
  }
  // Models without a report of their own get this line alone.
  con().both(free_form("The fit of a permutation failed; the run ends without results."));
}

}  // namespace kebo
