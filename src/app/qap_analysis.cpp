#include "app/qap_analysis.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "app/app_internal.h"
#include "app/block_constraint.h"
#include "app/qap_dsp.h"
#include "app/qap_model_fit.h"
#include "app/qap_results.h"
#include "app/qap_run.h"
#include "app/qap_state.h"
#include "app/qap_write_file.h"
#include "console/messages.h"
#include "data/dyadstore.h"
#include "describe/correlations.h"
#include "fit/ols_fit.h"
#include "matrix/tables.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/interrupt_note.h"
#include "platform/text_tokens.h"
#include "qap/assoc_pairs.h"
#include "qap/corr_input.h"
#include "qap/corr_pairs.h"
#include "qap/design.h"
#include "qap/doperm.h"
#include "qap/dops.h"
#include "qap/make_corr.h"
#include "qap/make_design.h"
#include "qap/results.h"

namespace kebo {

namespace {

constexpr int MODEL_CORR = 7;
constexpr int MODEL_CHI_LR = 9;
constexpr int MODEL_ODDS = 10;
constexpr int ASSOC_CELLS = ASSOC_LD * ASSOC_LD;

}  // namespace

// An analysis: a copy of the records and values it used, its choices and
// settings, the observed design and estimates, and the work storage of its
// permutation run. The Monte Carlo mode reruns the permutations of the last
// one, so it never depends on the store's later changes (DROP, the
// random-error copies dropped when the analysis ends).
struct QapAnalysis {
  // What the analysis was run on.
  int NDYADS = 0, NVARS = 0, LDX = 1;
  std::vector<double> vars;                           // the store's values, NDYADS records
  std::vector<int> comid, egofix, alterfix, revlist;  // by record from 1
  std::array<int, MAXGROUPS + 1> comtot{};
  std::vector<double> dv;  // the dependent variable by record from 1
  VarFlags ivdo{}, reverse{}, ivflag{};
  GroupFlags dogroup{};
  GroupList gpstack{};  // the chosen groups
  int ngpdo = 0;
  QapChoice choice;
  int wtvar = 0, offvar = 0;          // variable numbers handed to the builder
  int obs_wtcol = 0, obs_offcol = 0;  // the columns the observed build gave them
  bool compress = false;
  DesignInput in;
  FitSettings fs;

  // The observed design and fit.
  DesignWork dwork;
  std::vector<double> X, Y, OFFSET;
  std::vector<int> GPLIST, ROWREC;
  DesignOutput obs;    // the observed design's shape
  GroupList gp_obs{};  // the groups of its fixed effects
  int ngp_obs = 0;
  FitWork fwork;
  FitOutcome fit;
  std::vector<double> B = std::vector<double>(MAXPAIRS, 0.0);
  std::vector<double> BPERM = std::vector<double>(MAXPAIRS, 0.0);
  int NCOEF = 0;   // coefficients (or pairs) counted
  int NCOEFP = 0;  // coefficients the variable rule watches
  int NVALID = 0;  // records of the fit

  // Association models.
  std::array<int, MAXCOEF + 1> VARSTACK{};
  int nassoc = 0;  // variables
  AssocWork assoc;
  CorrWork corr;
  std::vector<double> observed_matrix = std::vector<double>(ASSOC_CELLS, 0.0);
  std::vector<double> perm_matrix = std::vector<double>(ASSOC_CELLS, 0.0);
  std::array<bool, ASSOC_LD> ignore_obs{}, ignore_perm{};
  CorrColumns corrcols;        // the unpermuted columns, kept for the permutations
  bool corrcols_kept = false;  // corrcols holds them
  bool corrcols_in_x = false;  // X's unpermuted columns hold them (pairwise deletion leaves them)

  // The permutation run.
  PermWork pwork;
  std::vector<int> PERMKEY;
  std::vector<double> Y2PERM;
  PValueCounts counts;
  PairCounts pairs;
  std::array<double, MAXCOEF> PRANGE{};
  int NUNDER = 0;
  bool writeperm = false;
  // The constraint within blocks, as it stood when the analysis began: the
  // block variable's number in `vars` and its name for the results.
  bool constrain = false;
  int blockvar = 0;
  std::string blockname;

  // Double semi-partialling.
  bool dsp = false;
  int pivotcol = 0;
  std::vector<double> resid_rec;     // by record from 1
  std::vector<double> BX, BY, BOFF;  // the observed rows, uncompressed
  std::vector<int> BGP, BREC;
  int nbase = 0;
  QrWork dsp_qr;
  std::vector<double> dsp_aux;

  bool have_design = false;  // a model with a dependent variable was fitted: the Monte Carlo mode may rerun it
  // The permutations keep the observed rows: only the response changes.
  bool fixed_rows = false;
  int response_col = 0;  // the response's column of X (0: kept apart)
};

namespace {

using Analysis = QapAnalysis;

// The last analysis that ended (null before the first); after the data it
// was run on were replaced, one that holds nothing.
std::shared_ptr<Analysis> LAST;
QapShortcuts SHORTCUTS;

// A new analysis's storage. The fits' start values from the last fit
// (start method 4) carry over from the analysis before.
std::shared_ptr<Analysis> fresh_analysis() {
  auto A = std::make_shared<Analysis>();
  if (LAST) A->fwork.carry_last_estimates(LAST->fwork);
  return A;
}

bool any_debug_count() { return QAP.DEBUGPERM || MAINOPTS.DEBUGREG || QAP.DUMPPERM || QAP.PERMPRINT; }

bool library_model(const QapChoice& C) {
  return C.MODEL >= 0 && C.MODEL <= 5 && !(C.MODEL == MODEL_LOGIT && GLMOPTS.ALTLOG);
}

// Copies what the analysis reads from the store and the dialogue.
void take_inputs(Analysis& A, const QapChoice& C) {
  A.NDYADS = DYADSTOR.NDYADS;
  A.NVARS = DYADSTOR.NVARS;
  A.LDX = std::max(A.NDYADS, 1);
  const auto n = static_cast<std::size_t>(A.NDYADS);
  A.vars.assign(DYADSTOR.vars.begin(), DYADSTOR.vars.begin() + static_cast<std::ptrdiff_t>(n * MAXVARS));
  auto records = [&](const std::vector<int>& from, std::vector<int>& to) {
    to.assign(n + 1, 0);
    for (std::size_t d = 1; d <= n && d < from.size(); ++d) to[d] = from[d];
  };
  records(DYADSTOR.COMID, A.comid);
  records(DATASET.EGOFIX, A.egofix);
  records(DATASET.ALTERFIX, A.alterfix);
  records(DATASET.REVLIST, A.revlist);
  A.comtot = DYADSTOR.COMTOT;
  A.dv.assign(n + 1, DATAOPTS.MISSVAL);
  for (std::size_t d = 1; d <= n; ++d) {
    A.dv[d] = d - 1 < C.DV.size() ? C.DV[d - 1]
                                  : (C.DVVAR >= 1 ? DYADSTOR.VARS(C.DVVAR, static_cast<int>(d)) : DATAOPTS.MISSVAL);
  }
  A.ivdo = QAP.IVDO;
  A.reverse = QAP.REVERSE;
  A.ivflag.fill(false);
  A.dogroup = QAP.DOGROUP;
  A.gpstack = QAP.GPSTACK;
  A.ngpdo = QAP.NGPDO;
  A.choice = C;
  A.choice.DV.clear();
  const auto cells = n * static_cast<std::size_t>(MAXCOEF);
  if (A.X.size() < std::max<std::size_t>(cells, MAXCOEF)) A.X.assign(std::max<std::size_t>(cells, MAXCOEF), 0.0);
  for (auto* v : {&A.Y, &A.OFFSET}) v->assign(static_cast<std::size_t>(A.LDX), 0.0);
  for (auto* v : {&A.GPLIST, &A.ROWREC}) v->assign(static_cast<std::size_t>(A.LDX), 0);
  A.PERMKEY.assign(n + 1, 0);
  for (std::size_t d = 0; d <= n; ++d) A.PERMKEY[d] = static_cast<int>(d);
  A.Y2PERM = A.dv;
  A.dwork.reset();
  A.counts.reset();
  A.pairs.reset();
  A.PRANGE.fill(0.0);
  A.NUNDER = 0;
  A.dsp = false;
  A.fixed_rows = false;
  A.response_col = 0;
  A.have_design = false;
  A.constrain = MAINOPTS.CONSTRAIN;
  A.blockvar = A.constrain ? block_variable() : 0;
  A.blockname = BLOCK.NAME;
}

DesignOutput design_arrays(Analysis& A) {
  DesignOutput out;
  out.X = A.X.data();
  out.LDX = A.LDX;
  out.MAXCOL = DESIGN_MAXCOL;
  out.Y = A.Y.data();
  out.GPLIST = A.GPLIST.data();
  out.OFFSET = A.OFFSET.data();
  out.ROWREC = A.ROWREC.data();
  return out;
}

FitDesign fit_design(const Analysis& A, const DesignOutput& out, int WTCOL, int OFFCOL) {
  FitDesign D;
  D.X = out.X;
  D.LDX = out.LDX;
  D.NOBS = out.NOBS;
  D.NCOLBUILT = out.NCOLBUILT;
  D.NIVCOL = out.NIVCOL;
  D.Y = out.Y;
  D.OFFSET = A.choice.MODEL == MODEL_NEGBIN ? out.OFFSET : nullptr;  // zeros without an offset variable
  D.WTVAR = WTCOL;
  D.OFFVAR = OFFCOL;
  D.PARMCOL = out.PARMCOL;
  D.COMPRESSED = A.compress;
  return D;
}

// The weight and offset columns the fitters read, from what the builder handed back.
void fit_columns(const Analysis& A, int wt, int off, int& WTCOL, int& OFFCOL) {
  WTCOL = A.compress ? wt : (A.wtvar > 0 && !A.in.AGGREGATED ? wt : 0);
  OFFCOL = A.offvar > 0 && A.choice.MODEL != MODEL_NEGBIN ? off : 0;
}

RunSettings run_settings(const Analysis& A, bool GLMFLAG) {
  RunSettings S;
  S.VARPERM = MAINOPTS.VARPERM;
  S.NFIXPERM = MAINOPTS.NFIXPERM;
  S.GLMFLAG = GLMFLAG;
  S.PERMDOT = MAINOPTS.PERMDOT;
  S.DEBUGPERM = QAP.DEBUGPERM;
  S.PERMLOG = MAINOPTS.PERMLOG;
  S.RULE.PERMTOL = MAINOPTS.PERMTOL;
  S.RULE.CRITFOCUS = MAINOPTS.CRITFOCUS;
  S.RULE.WAITZERO = MAINOPTS.WAITZERO;
  S.RULE.CRITVALS =
      std::span<const double>(MAINOPTS.CRITVALS.data(), static_cast<std::size_t>(std::clamp(MAINOPTS.NCRIT, 0, 20)));
  S.RULE.MINPERM = MAINOPTS.MINPERM;
  S.RULE.MAXPERM = MAINOPTS.MAXPERM;
  S.NCOEFP = A.NCOEFP;
  S.NCOL = A.NCOEF;
  return S;
}

// The number a permutation's file carries: under the variable rule each
// permutation its own (the permutations of the earlier passes, then its
// place in this pass), so that no file is written over.
int permutation_number(bool GLMFLAG, int BIN, int J, int NPERM) {
  if (!MAINOPTS.VARPERM) return NPERM;
  const int perbin = GLMFLAG ? VARIABLE_BIN_SIZE_GLM : VARIABLE_BIN_SIZE;
  return NPERM + (BIN - 1) * perbin + J;
}

// One relabelling of the persons: PERMKEY and, with DVMODEL, the work column
// carried along into Y2PERM. False when DOPERM failed (it has reported).
bool relabel(Analysis& A, const double* WORKCOL, int NPERM) {
  interruption_point();  // Ctrl-C stops the analysis before the next permutation
  PermInput pin;
  pin.COMTOT = A.comtot.data();
  pin.COMID = A.comid.data();
  pin.EGO = A.egofix.data();
  pin.ALTER = A.alterfix.data();
  pin.DV = WORKCOL;
  pin.NDYADS = A.NDYADS;
  pin.DOGROUP = &A.dogroup;
  pin.FASTPERM = MAINOPTS.FASTPERM;
  pin.DVMODEL = WORKCOL != nullptr;
  pin.CONSTRAIN = A.constrain;
  pin.BLOCKVAR = A.blockvar;
  pin.NVARS = A.NVARS;
  pin.VARS = A.vars.data();
  bool ierr = false;
  DOPERM(A.pwork, pin, A.Y2PERM.data(), QAP.DEBUGPERM, QAP.LISTDYADS, A.writeperm, NPERM, A.PERMKEY.data(), ierr);
  return !ierr;
}

// The variables without variance, after error 142.
void no_variance_list(const Analysis& A) {
  con().both(free_form("The following IVs have no variance."));
  con().both(free_form("Eliminate and try again."));
  for (int v = 1; v <= A.NVARS; ++v) {
    if (!A.ivflag[static_cast<std::size_t>(v)]) continue;
    if (DATASET.HAVENAMES) {
      con().both(free_form(DATASET.VARNAME[static_cast<std::size_t>(v)]));
    } else {
      con().both(edit_line("(1X,'IV #',I2)", v));
    }
  }
}

void cannot_fit(const Analysis& A, int NOBS) {
  bool flag = false;
  ERRMESS(142, flag);
  if (NOBS == 0) {
    ERRMESS(143, flag);
  } else if (std::any_of(A.ivflag.begin() + 1, A.ivflag.end(), [](bool b) { return b; })) {
    no_variance_list(A);
  }
}

void linear_dependence_lines() {
  con().both(free_form("ERROR--probably linear dependence in independent"));
  con().both(free_form("variables--eliminate some and try again."));
}

// ---------------------------------------------------------------- association

// The pair statistics of the association design in X into STATS (pair
// order); the matrix into MATRIX. False when the analysis cannot go on.
bool association_stats(Analysis& A, int NOBS, bool INPERM, double* MATRIX, double* STATS, bool* IGNORE) {
  const int model = A.choice.MODEL;
  const double missval = DATAOPTS.MISSVAL;
  bool ierr = false;
  const bool tables = !INPERM && MAINOPTS.TABLES;
  const bool debug = QAP.DEBUGCORR && !INPERM;
  if (model == MODEL_CORR) {
    std::fill(IGNORE, IGNORE + ASSOC_LD, false);
    DOCORRS2(A.X.data(), A.LDX, MAINOPTS.LISTWISE, NOBS, A.nassoc, MATRIX, STATS, missval, debug, A.corr);
  } else if (model == MODEL_ODDS) {
    DODDS(A.X.data(), A.LDX, MAINOPTS.LISTWISE, NOBS, A.nassoc, MATRIX, model, STATS, missval, debug, tables,
          DATASET.VARNAME.data() + 1, A.VARSTACK.data(), QAP.ROWPCT, QAP.COLPCT, QAP.SHOWEXP, INPERM, ierr, IGNORE,
          A.assoc);
  } else {
    DOCHIS(A.X.data(), A.LDX, MAINOPTS.LISTWISE, NOBS, A.nassoc, MATRIX, model, STATS, missval, debug, tables,
           DATASET.VARNAME.data() + 1, A.VARSTACK.data(), QAP.ROWPCT, QAP.COLPCT, QAP.SHOWEXP, ierr, IGNORE, INPERM,
           A.assoc);
  }
  return !ierr;
}

void print_association(Analysis& A, bool WITH_P, const double* PVALS) {
  std::vector<double> shown = A.observed_matrix;
  const bool chimode = A.choice.MODEL == 8 || A.choice.MODEL == MODEL_CHI_LR;
  const bool lodds = A.choice.MODEL == MODEL_ODDS;
  DUMPCORR(shown.data(), A.nassoc, ASSOC_LD, WITH_P, PVALS, A.ivdo.data() + 1, DATASET.VARNAME.data() + 1, A.NVARS,
           QAP.DEBUGCORR, chimode, lodds, A.ignore_obs.data(), /*PDIFF=*/false);
}

PermOutcome association_step(Analysis& A, int BIN, int NPERM) {
  if (!relabel(A, nullptr, NPERM)) return PermOutcome::FAILED;
  bool ierr = false;
  int ncol = 0, nobs = 0;
  if (A.corrcols_kept) {
    // The same matrix as MAKECORX builds: only the permuted columns are
    // gathered; listwise deletion packs the rows, so then all are written.
    corr_rows_kept(A.corrcols, A.vars.data(), A.ivdo, A.NVARS, A.PERMKEY.data(), A.X.data(), A.LDX,
                   /*UNPERMUTED=*/!A.corrcols_in_x);
    A.corrcols_in_x = !MAINOPTS.LISTWISE;
    nobs = A.corrcols.nrows;
    if (MAINOPTS.LISTWISE) NOMISS(A.X.data(), A.LDX, nobs, 2 * A.nassoc, DATAOPTS.MISSVAL);
  } else {
    MAKECORX(A.vars.data(), A.ivdo, A.X.data(), A.LDX, A.PERMKEY.data(), A.NDYADS, /*DEBUG=*/false, ncol, nobs,
             A.dogroup, A.comid.data(), A.NVARS, DATAOPTS.MISSVAL, A.VARSTACK, MAINOPTS.LISTWISE, ierr);
  }
  if (ierr) return PermOutcome::FAILED;
  association_stats(A, nobs, /*INPERM=*/true, A.perm_matrix.data(), A.BPERM.data(), A.ignore_perm.data());
  DOPS(A.B.data(), A.BPERM.data(), A.counts, A.NCOEF, any_debug_count(), /*DROP_VAR=*/false, A.ivflag, A.NVARS, A.ivdo,
       BIN, MAINOPTS.TWO_TAIL, DATAOPTS.MISSVAL, /*CONFIDENCE=*/false, A.pairs);
  return PermOutcome::COUNTED;
}

AnalysisEnd association_analysis(Analysis& A) {
  bool ierr = false;
  int ncol = 0, nobs = 0;
  MAKECORX(A.vars.data(), A.ivdo, A.X.data(), A.LDX, A.PERMKEY.data(), A.NDYADS, MAINOPTS.DEBUGREG, ncol, nobs,
           A.dogroup, A.comid.data(), A.NVARS, DATAOPTS.MISSVAL, A.VARSTACK, MAINOPTS.LISTWISE, ierr);
  if (ierr || nobs == 0) {
    cannot_fit(A, ierr ? -1 : nobs);
    return AnalysisEnd::VARIABLES_AGAIN;
  }
  if (MAINOPTS.DEBUGREG) con().log(free_form("Finished maxing matrices"));
  A.nassoc = ncol;
  if (!association_stats(A, nobs, /*INPERM=*/false, A.observed_matrix.data(), A.B.data(), A.ignore_obs.data())) {
    return AnalysisEnd::VARIABLES_AGAIN;
  }
  A.NCOEF = ncol * (ncol - 1) / 2;
  A.NCOEFP = A.NCOEF;
  if (!A.choice.DOQAP || MAINOPTS.DEBUGREG) print_association(A, false, nullptr);
  if (!A.choice.DOQAP) return AnalysisEnd::ANALYSIS_MENU;

  A.writeperm = QAP.WRITEPERM;
  A.corrcols_kept = false;
  A.corrcols_in_x = false;
  if (SHORTCUTS.ASSOC_COLUMNS_ONCE) {
    try {
      corr_columns(A.vars.data(), A.ivdo, A.NDYADS, A.dogroup, A.comid.data(), A.NVARS, A.corrcols);
      A.corrcols_kept = A.corrcols.nchosen == A.nassoc;
    } catch (const std::bad_alloc&) {
      A.corrcols_kept = false;  // the plain build serves
    }
  }
  const RunResult run = run_permutations(
      run_settings(A, /*GLMFLAG=*/false), A.counts, A.PRANGE,
      [&A](int bin, int j, int nperm) { return association_step(A, bin, permutation_number(false, bin, j, nperm)); });
  if (run.failed) return AnalysisEnd::ANALYSIS_MENU;
  results_opening(MAINOPTS.BEEP);
  block_results_line(A.constrain, A.blockname);
  std::vector<double> pvals(static_cast<std::size_t>(std::max(A.NCOEF, 1)), NEVER_COUNTED);
  pair_pvalues(A.counts, A.NCOEF, pvals);
  print_association(A, true, pvals.data());
  return AnalysisEnd::ANALYSIS_MENU;
}

// ---------------------------------------------------------- dependent variable

ResultBlock result_block(const Analysis& A, bool QAPMODE) {
  ResultBlock R;
  R.FIRSTFIT = !QAPMODE;
  R.NVARS = A.NVARS;
  R.IVDO = &A.ivdo;
  R.REVERSE = &A.reverse;
  R.HAVENAMES = DATASET.HAVENAMES;
  R.VARNAME = &DATASET.VARNAME;
  R.MODEL = A.choice.MODEL;
  R.FIXEFF = A.in.FIXEFF;
  R.PRTFIX = DATAOPTS.PRTFIX;
  R.LL = A.fit.LL;
  R.NCOEFEST = A.fit.NCOEFEST;
  R.NCOEFSENT = A.fit.NCOEFSENT;
  R.NDFADJ = A.fit.NRMISS;
  R.GPSTACK = &A.gp_obs;
  R.NGPDO = A.ngp_obs;
  R.COEF = A.fwork.coef.data();
  R.B = A.B.data();
  R.CONSTANT = A.in.CONSTANT;
  R.GLMFLAG = A.choice.GLMFLAG;
  R.NVALID = A.NVALID;
  R.COEFONLY = QAPMODE && MAINOPTS.USESIMPLEX;
  R.QAPMODE = QAPMODE;
  R.COUNTS = &A.counts;
  R.VARPERM = MAINOPTS.VARPERM;
  R.NUNDER = QAPMODE ? A.NUNDER : 0;
  R.PRANGE = A.PRANGE.data();
  R.ALTLOG = GLMOPTS.ALTLOG;
  R.DVVAR = A.choice.DVVAR;
  R.CONVERGED = A.fit.converged;
  R.MISSVAL = DATAOPTS.MISSVAL;
  return R;
}

// Under double semi-partialling the permutation replaces only the pivotal
// column: the other coefficients' counts compare estimates that test nothing
// about them, so the table says which p-value is a test.
void dsp_note(int PIVOTVAR) {
  const std::string which = DATASET.HAVENAMES ? trimmed(DATASET.VARNAME[static_cast<std::size_t>(PIVOTVAR)])
                                              : "number " + std::to_string(PIVOTVAR);
  con().both(free_form("Double semi-partialling: only the p-value of the pivotal variable, " + which +
                       ", is a permutation test."));
}

// Builds the design of the current DV into the analysis's arrays with the
// silent kernels. False when it cannot be fitted (or, without DROP_VAR,
// lacks the observed design's columns).
bool rebuild_design(Analysis& A, const double* DV, DesignOutput& out, int& WTCOL, int& OFFCOL) {
  DesignInput in = A.in;
  in.DV = DV;
  int wt = A.wtvar, off = A.offvar, ngp = A.ngpdo;
  GroupList gp = A.gpstack;
  bool ierr = false;
  DesignReport rep;
  out = design_arrays(A);
  build_design(A.dwork, in, out, wt, off, ngp, gp, A.ivflag, ierr, rep);
  if (!ierr && A.compress) compress_design(A.dwork, in, out, wt, ierr, rep);
  if (ierr) return false;
  if (!in.DROP_VAR && !same_design_columns(A.obs, A.ngp_obs, A.gp_obs, out, ngp, gp)) return false;
  fit_columns(A, wt, off, WTCOL, OFFCOL);
  return true;
}

// The permuted design of double semi-partialling: the observed rows with the
// permuted residuals in the pivotal column (compressed when asked).
bool dsp_design(Analysis& A, DesignOutput& out, int& WTCOL, int& OFFCOL) {
  out = A.obs;
  out.X = A.X.data();
  out.Y = A.Y.data();
  out.GPLIST = A.GPLIST.data();
  out.OFFSET = A.OFFSET.data();
  out.ROWREC = A.ROWREC.data();
  out.NOBS = permuted_pivot_rows(A.BX.data(), A.LDX, A.nbase, A.obs.NCOLBUILT, A.BY.data(), A.BGP.data(), A.BOFF.data(),
                                 A.BREC.data(), A.Y2PERM.data(), A.pivotcol, DATAOPTS.MISSVAL, out.X, out.LDX, out.Y,
                                 out.GPLIST, out.OFFSET);
  if (out.NOBS == 0) return false;
  int wt = A.wtvar > 0 && !A.in.AGGREGATED ? A.obs_wtcol : 0;
  int off = A.obs_offcol;
  if (A.compress) {
    bool ierr = false;
    DesignReport rep;
    compress_design(A.dwork, A.in, out, wt, ierr, rep);
    if (ierr) return false;
  }
  fit_columns(A, wt, off, WTCOL, OFFCOL);
  return true;
}

// A record that the permutations move has no dependent value.
bool permuted_missing(const Analysis& A) {
  for (int d = 1; d <= A.NDYADS; ++d) {
    const int g = A.comid[static_cast<std::size_t>(d)];
    if (g >= 1 && g <= MAXGROUPS && A.dogroup[static_cast<std::size_t>(g)] &&
        A.dv[static_cast<std::size_t>(d)] == DATAOPTS.MISSVAL) {
      return true;
    }
  }
  return false;
}

// The observed design with the permuted response: when no permuted record
// lacks its dependent value, every permutation has the observed rows.
bool response_only(Analysis& A, DesignOutput& out, int& WTCOL, int& OFFCOL) {
  out = A.obs;
  for (int r = 1; r <= out.NOBS; ++r) {
    const double y = A.Y2PERM[static_cast<std::size_t>(A.ROWREC[static_cast<std::size_t>(r - 1)])];
    A.Y[static_cast<std::size_t>(r - 1)] = y;
    if (A.response_col > 0) {
      A.X[static_cast<std::size_t>(r - 1) +
          static_cast<std::size_t>(A.response_col - 1) * static_cast<std::size_t>(A.LDX)] = y;
    }
  }
  fit_columns(A, A.obs_wtcol, A.obs_offcol, WTCOL, OFFCOL);
  return true;
}

PermOutcome dv_step(Analysis& A, int BIN, int NPERM) {
  if (!relabel(A, A.dsp ? A.resid_rec.data() : A.dv.data(), NPERM)) return PermOutcome::FAILED;
  DesignOutput out;
  int wtcol = 0, offcol = 0;
  const bool built = A.dsp          ? dsp_design(A, out, wtcol, offcol)
                     : A.fixed_rows ? response_only(A, out, wtcol, offcol)
                                    : rebuild_design(A, A.Y2PERM.data(), out, wtcol, offcol);
  if (!built) return settle_refit(RefitTrouble::DESIGN, A.in.DROP_VAR, A.NUNDER);
  FitOutcome outcome;
  const RefitTrouble trouble = refit_model(A.fwork, fit_design(A, out, wtcol, offcol), A.fs, A.BPERM.data(), outcome);
  const PermOutcome settled = settle_refit(trouble, A.in.DROP_VAR, A.NUNDER);
  if (settled == PermOutcome::FAILED) report_refit_failure(A.fwork, A.fs);
  if (settled != PermOutcome::COUNTED) return settled;
  DOPS(A.B.data(), A.BPERM.data(), A.counts, A.NCOEF, any_debug_count(), A.in.DROP_VAR, A.ivflag, A.NVARS, A.ivdo, BIN,
       MAINOPTS.TWO_TAIL, DATAOPTS.MISSVAL, MAINOPTS.CONFIDENCE, A.pairs);
  return PermOutcome::COUNTED;
}

// Double semi-partialling's set-up: the observed rows kept uncompressed with
// their records, and the pivotal residuals by record. False (reported) when
// the residuals cannot be had.
bool prepare_dsp(Analysis& A) {
  int pos = 0;
  for (int v = 1; v <= A.choice.PIVOTVAR && v <= A.NVARS; ++v) {
    if (A.ivdo[static_cast<std::size_t>(v)]) ++pos;
  }
  A.pivotcol = pos;
  // The observed rows, uncompressed, with their records.
  DesignInput in = A.in;
  in.COMPRESSDATA = false;
  DesignOutput out = design_arrays(A);
  int wt = A.wtvar, off = A.offvar, ngp = A.ngpdo;
  GroupList gp = A.gpstack;
  bool ierr = false;
  DesignReport rep;
  build_design(A.dwork, in, out, wt, off, ngp, gp, A.ivflag, ierr, rep);
  if (ierr) return false;
  A.nbase = out.NOBS;
  A.obs_wtcol = wt;
  A.obs_offcol = off;
  A.BX.assign(A.X.begin(), A.X.begin() + static_cast<std::ptrdiff_t>(A.LDX) * out.NCOLBUILT);
  A.BY = A.Y;
  A.BOFF = A.OFFSET;
  A.BGP = A.GPLIST;
  A.BREC = A.ROWREC;
  // The other effects: every column but the pivotal one, the response and
  // the offset, weight and parameter columns.
  FitDesign D = fit_design(A, out, A.wtvar > 0 && !A.in.AGGREGATED ? wt : 0, A.offvar > 0 ? off : 0);
  D.COMPRESSED = false;
  std::array<int, MAXCOEF> effects{};
  int neff = 0;
  if (A.choice.MODEL == MODEL_OLS || A.choice.MODEL == MODEL_NEGBIN || A.choice.MODEL == MODEL_POISSON_ALT) {
    for (int c = 1; c <= D.NCOLBUILT; ++c) effects[static_cast<std::size_t>(neff++)] = c;
  } else {
    int response = 0;
    neff = glm_effects(D, A.choice.MODEL, effects.data(), response);
  }
  std::array<int, MAXCOEF> others{};
  int nother = 0;
  for (int k = 0; k < neff; ++k) {
    if (effects[static_cast<std::size_t>(k)] != A.pivotcol)
      others[static_cast<std::size_t>(nother++)] = effects[static_cast<std::size_t>(k)];
  }
  A.resid_rec.assign(static_cast<std::size_t>(A.NDYADS) + 1, DATAOPTS.MISSVAL);
  if (!pivotal_residuals(A.BX.data(), A.LDX, A.nbase, A.pivotcol, others.data(), nother, A.BREC.data(), A.NDYADS,
                         DATAOPTS.MISSVAL, A.dsp_qr, A.dsp_aux, A.resid_rec.data())) {
    con().both(
        free_form("The pivotal variable's residuals could not be computed (the other variables are collinear)."));
    return false;
  }
  return true;
}

// The permutation run of a model with a dependent variable from counts
// cleared by the caller.
RunResult run_dv_permutations(Analysis& A) {
  A.NUNDER = 0;
  A.fwork.factored = false;
  // The rows never change and the refits change only the response: what
  // depends on the rest of the design is kept from the first refit on (also
  // from one run on the same design to the next; the observed fit of an
  // analysis starts it afresh).
  const bool keep = A.fixed_rows && SHORTCUTS.KEEP_FIT_DESIGN;
  if (!keep || !A.fwork.keep_design) A.fwork.design_read = A.fwork.start_factored = false;
  A.fwork.keep_design = keep;
  A.fwork.lean_refits = SHORTCUTS.LEAN_REFITS;
  if (A.fixed_rows && SHORTCUTS.FACTOR_ONCE && A.choice.MODEL == MODEL_OLS) {
    // The rows never change: least squares factors the design once.
    A.fwork.factored = ols_fit(A.fwork.qr, A.X.data(), A.Y.data(), A.obs.NOBS, A.obs.NCOLBUILT, A.LDX,
                               A.BPERM.data()) == OlsStatus::OK;
  }
  A.writeperm = QAP.WRITEPERM;
  A.Y2PERM = A.dv;
  std::fill(A.pairs.confidn.begin(), A.pairs.confidn.end(), 0.0);
  std::fill(A.pairs.confidd.begin(), A.pairs.confidd.end(), 0.0);
  return run_permutations(run_settings(A, A.choice.GLMFLAG), A.counts, A.PRANGE, [&A](int bin, int j, int nperm) {
    return dv_step(A, bin, permutation_number(A.choice.GLMFLAG, bin, j, nperm));
  });
}

void print_differences(Analysis& A) {
  const int nc = std::min(A.in.FIXEFF ? A.obs.NIVCOL : A.obs.NCOL - 1, A.NCOEF);
  if (nc < 1) return;
  std::vector<double> bp(static_cast<std::size_t>(MAXCOEF) * MAXCOEF, 0.0);
  std::vector<double> packed(static_cast<std::size_t>(nc) * static_cast<std::size_t>(nc), 0.0);
  int npacked = 0;
  difference_pvalues(A.pairs, nc, bp, packed, npacked);
  std::vector<double> bdif = A.pairs.bdif;
  std::array<bool, MAXCOEF> none{};
  DUMPCORR(bdif.data(), nc, MAXCOEF, /*HASP=*/true, packed.data(), A.ivdo.data() + 1, DATASET.VARNAME.data() + 1,
           A.NVARS, /*DEBUG=*/false, /*CHIMODE=*/false, /*LODDS=*/false, none.data(), /*PDIFF=*/true);
}

AnalysisEnd dv_analysis(Analysis& A) {
  const QapChoice& C = A.choice;
  const bool own_fitter =
      C.MODEL == MODEL_OLS || C.MODEL == MODEL_POISSON_ALT || (C.MODEL == MODEL_LOGIT && GLMOPTS.ALTLOG);
  // Fitters that take no offset or weights are never given them; the
  // negative binomial fitter takes an offset but no weights.
  A.offvar = own_fitter ? 0 : C.OFFVAR;
  A.wtvar = own_fitter || C.MODEL == MODEL_NEGBIN ? 0 : C.WTVAR;
  A.compress = MAINOPTS.COMPRESSDATA && library_model(C) && !C.WRITEMODE;

  DesignInput& in = A.in;
  in = DesignInput{};
  in.EGO = A.egofix.data();
  in.ALTER = A.alterfix.data();
  in.COMID = A.comid.data();
  in.REVLIST = A.revlist.data();
  in.DV = A.dv.data();
  in.VARS = A.vars.data();
  in.NVARS = A.NVARS;
  in.NDYADS = A.NDYADS;
  in.IVDO = &A.ivdo;
  in.REVERSE = &A.reverse;
  in.DOGROUP = &A.dogroup;
  in.MISSVAL = DATAOPTS.MISSVAL;
  in.DROP_VAR = MAINOPTS.DROP_VAR;
  in.SYMMETRIC = MAINOPTS.SYMMETRIC;
  in.MODEL = C.MODEL;
  in.COMPRESSDATA = A.compress;
  in.AGGREGATED = MAINOPTS.AGGREGATED;
  in.DVMODEL = true;
  in.CONSTANT = MODOPTS.CONSTANT;
  in.DISTPARM = C.DISTPARM;
  in.YFIRST = C.WRITEMODE;
  in.ALTLOG = GLMOPTS.ALTLOG;
  in.FIXEFF = DATAOPTS.FIXEFF;
  in.AUTODROP = DATAOPTS.AUTODROP;
  in.SAMEPAR = DATAOPTS.SAMEPAR;

  // The observed design (the builder's messages with it).
  DesignOutput out = design_arrays(A);
  int wt = A.wtvar, off = A.offvar;
  A.gp_obs = A.gpstack;
  A.ngp_obs = A.ngpdo;
  bool ierr = true;
  DMAKEXY(A.dwork, in, out, wt, off, A.ngp_obs, A.gp_obs, A.ivflag, QAP.DEBUGMAT || MAINOPTS.DEBUGREG, ierr);
  A.obs = out;
  if (ierr) {
    if (out.NOBS == 0 || std::any_of(A.ivflag.begin() + 1, A.ivflag.end(), [](bool b) { return b; }) || C.WRITEMODE) {
      cannot_fit(A, out.NOBS);
    }
    if (C.WRITEMODE) {
      std::string name;
      write_model_file(DATASET.VARNAME[static_cast<std::size_t>(C.DVVAR)], out.X, out.LDX, out.NOBS, out.NCOL, name);
      linear_dependence_lines();
    }
    return AnalysisEnd::VARIABLES_AGAIN;
  }
  if (MAINOPTS.DEBUGREG) con().log(free_form("Finished maxing matrices"));
  if (C.WRITEMODE) {
    std::string name;
    write_model_file(DATASET.VARNAME[static_cast<std::size_t>(C.DVVAR)], out.X, out.LDX, out.NOBS, out.NCOL, name);
    return AnalysisEnd::ANALYSIS_MENU;
  }
  // The records of the fit: the rows, or with compression their frequencies.
  A.NVALID = out.NOBS;
  if (A.compress) {
    double total = 0.0;
    for (int r = 1; r <= out.NOBS; ++r)
      total += out.X[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(wt - 1) * out.LDX];
    A.NVALID = static_cast<int>(total);
  }

  // The observed fit.
  FitSettings& fs = A.fs;
  fs = FitSettings{};
  fs.MODEL = C.MODEL;
  fs.ALTLOG = GLMOPTS.ALTLOG;
  fs.STARTMETHOD = MAINOPTS.STARTMETHOD;
  fs.BIGBETA = MODOPTS.BIGBETA;
  fs.HANDLE = MODOPTS.HANDLE;
  fs.MAXIT = GLMOPTS.MAXIT;
  fs.CONVTOL = GLMOPTS.CONVTOL;
  fs.INFOPT = GLMOPTS.INFOPT;
  fs.IMSLLEV = GLMOPTS.IMSLLEV;
  fs.WARN = INVOPTS.WARN;
  fs.PARMCONV = MAINOPTS.PARMCONV;
  fs.DEBUGREG = MAINOPTS.DEBUGREG;
  fs.DEBUGNB = QAP.DEBUGNB;
  fs.DEBUGPOIS = QAP.DEBUGPOIS;
  fs.MISSVAL = DATAOPTS.MISSVAL;
  int wtcol = 0, offcol = 0;
  fit_columns(A, wt, off, wtcol, offcol);
  A.obs_wtcol = wt;
  A.obs_offcol = off;
  if (!fit_observed(A.fwork, fit_design(A, out, wtcol, offcol), fs, A.B.data(), A.fit)) {
    if (A.fit.trouble == RefitTrouble::OLS) {
      linear_dependence_lines();
      return AnalysisEnd::VARIABLES_AGAIN;
    }
    if (A.fit.trouble == RefitTrouble::GLM) {
      con().both(free_form("The model could not be fitted; the numerical library's report is in the log."));
    }
    return AnalysisEnd::ANALYSIS_MENU;
  }
  GLMOPTS.LOGLIK = A.fit.LL;
  A.NCOEF = A.fit.NEF;

  if (!C.DOQAP || MAINOPTS.DEBUGREG) {
    double pval = 0.0;
    DUMPRESULTS(result_block(A, /*QAPMODE=*/false), pval);
  }
  if (MAINOPTS.CONFIDENCE) {
    for (int i = 1; i <= A.NCOEF; ++i) {
      for (int j = i + 1; j <= A.NCOEF; ++j)
        A.pairs.BDIF(i, j) = A.B[static_cast<std::size_t>(i - 1)] - A.B[static_cast<std::size_t>(j - 1)];
    }
  }
  A.NCOEFP =
      std::min(watched_coefficients(true, MAINOPTS.IGNCONST, out.NIVCOL, out.NCOL, C.GLMFLAG, offcol > 0), A.NCOEF);
  A.have_design = true;

  // Double semi-partialling: one pivotal variable; the other modes are not carried out.
  A.dsp = false;
  if (MAIN.DSPMODE == 1 && C.PIVOTVAR >= 1 && C.PIVOTVAR <= A.NVARS && A.ivdo[static_cast<std::size_t>(C.PIVOTVAR)]) {
    if (!prepare_dsp(A)) {
      A.have_design = false;
      return AnalysisEnd::ANALYSIS_MENU;
    }
    A.dsp = true;
  } else if ((MAIN.DSPMODE == 2 || MAIN.DSPMODE == 3) && C.DOQAP) {
    con().both(
        free_form("Double semi-partialling of each variable in turn is not carried out; the dependent variable is "
                  "permuted instead."));
  }
  A.fixed_rows = SHORTCUTS.KEEP_ROWS && !A.dsp && !A.compress && !permuted_missing(A);
  if (A.fixed_rows && C.MODEL != MODEL_OLS && C.MODEL != MODEL_NEGBIN && C.MODEL != MODEL_POISSON_ALT) {
    int unused[MAXCOEF];
    glm_effects(fit_design(A, out, wtcol, offcol), C.MODEL, unused, A.response_col);
  } else {
    A.response_col = 0;
  }
  if (!C.DOQAP) return AnalysisEnd::ANALYSIS_MENU;

  if (run_dv_permutations(A).failed) return AnalysisEnd::ANALYSIS_MENU;
  results_opening(MAINOPTS.BEEP);
  block_results_line(A.constrain, A.blockname);
  double pval = 0.0;
  DUMPRESULTS(result_block(A, /*QAPMODE=*/true), pval);
  if (A.dsp) dsp_note(A.choice.PIVOTVAR);
  if (MAINOPTS.CONFIDENCE) print_differences(A);
  return AnalysisEnd::ANALYSIS_MENU;
}

}  // namespace

AnalysisEnd run_qap_analysis(QapChoice& C) {
  // Built apart: a stop before its end leaves LAST as it was.
  auto A = fresh_analysis();
  take_inputs(*A, C);
  const AnalysisEnd end = C.DVMODEL ? dv_analysis(*A) : association_analysis(*A);
  LAST = std::move(A);
  return end;
}

MonteCarloExit run_qap_monte_carlo(MonteCarloState& MC, const QapChoice& C) {
  Analysis* A = LAST.get();
  const bool have = A != nullptr && A->have_design && A->choice.MODEL == C.MODEL;
  std::span<double> B;
  if (have) B = std::span<double>(A->B.data(), static_cast<std::size_t>(A->NCOEF));
  PValueCounts spare;
  const MonteCarloExit exit = monte_carlo(MC, C.DVMODEL, have, B, have ? A->counts : spare,
                                          [A](PValueCounts&) { return run_dv_permutations(*A); });
  if (have && exit == MonteCarloExit::MAIN_MENU) block_results_line(A->constrain, A->blockname);
  return exit;
}

QapShortcuts& qap_shortcuts() { return SHORTCUTS; }

bool rerun_qap_permutations() {
  Analysis* A = LAST.get();
  if (A == nullptr || !A->have_design) return false;
  A->counts.reset();
  return !run_dv_permutations(*A).failed;
}

void forget_qap_design() {
  if (LAST) LAST = fresh_analysis();
}

LastAnalysisCopy::LastAnalysisCopy() = default;
LastAnalysisCopy::~LastAnalysisCopy() = default;

void LastAnalysisCopy::take() {
  analysis_ = LAST;
  if (!analysis_) return;
  b_ = analysis_->B;
  counts_ = analysis_->counts;
  prange_ = analysis_->PRANGE;
  nunder_ = analysis_->NUNDER;
}

void LastAnalysisCopy::let_go() { analysis_.reset(); }

void LastAnalysisCopy::put_back() const {
  LAST = analysis_;
  if (!analysis_) return;
  analysis_->B = b_;
  analysis_->counts = counts_;
  analysis_->PRANGE = prange_;
  analysis_->NUNDER = nunder_;
}

QapSummary last_qap_summary() {
  QapSummary S;
  if (!LAST) return S;
  const Analysis& A = *LAST;
  for (int k = 1; k <= A.NCOEF; ++k) {
    const double den = A.counts.PDEN(1, k);
    S.B.push_back(A.B[static_cast<std::size_t>(k - 1)]);
    S.PDEN.push_back(den);
    S.PNUM.push_back(A.counts.PNUM(1, k));
    S.P.push_back(den > 0.0 ? A.counts.PNUM(1, k) / den : NEVER_COUNTED);
  }
  S.NUNDER = A.NUNDER;
  S.NOBS = A.obs.NOBS;
  S.have_design = A.have_design;
  return S;
}

}  // namespace kebo
