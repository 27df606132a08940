/*
 * Fits a logit model to dyad data, over all rows at once or group by group, and prints the results
 * of each fit that succeeds. PSTARFIT sizes the work storage, has build make one full design, then
 * for each pass copies the rows wanted into W.D, gets start values and runs the simplex, the
 * logistic module or the library. On each route the estimates end in W.COEF, which feeds the
 * printed results and the optional file per group. Each pass overwrites the same W, so a group
 * must be written out before the next begins.
 */
#include "create/pstar.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "console/messages.h"
#include "console/questions.h"
#include "data/dyadstore.h"
#include "data/output_name.h"
#include "data/result_file.h"
#include "fit/coef_table.h"
#include "fit/logistic.h"
#include "fit/simplex.h"
#include "fit/start_values.h"
#include "matrix/reduce.h"
#include "matrix/storage.h"
#include "numlib/glm_dialogue.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/interrupt_note.h"
#include "platform/files/files.h"
#include "platform/text_tokens.h"
#include "qap/make_design.h"
#include "qap/refit.h"
#include "qap/results.h"

namespace kebo {

namespace {

constexpr int MODEL_PSTAR_SIMPLEX = MODEL_OLS;  // the design of the simplex route has no response column
constexpr int SIMPLEX_LD = MAXCOEF + 2;         // the vertex table's columns of 102 entries
constexpr int SIMPLEX_FAILED = 153;             // "Error in simplex routine."
constexpr int LOG_OF_ZERO = 223;                // "Attempt to take log of 0 in likelood computation."
constexpr const char* SIMPLEX_SHORT = "The simplex stopped before the maximum; the estimates are not reliable.";
constexpr const char* SIMPLEX_SHORT_NOTE = "Note: the simplex stopped before the maximum; these are not ML estimates.";

// Row k and column c count from 1 in a table stored by columns of MAXCOEF entries: coef(W, 2, 3)
// is element 1 + 2 * MAXCOEF. prepare allots four columns, so c may run from 1 to 4.
double& coef(PstarWork& W, int k, int c) { return W.COEF[static_cast<std::size_t>((k - 1) + (c - 1) * MAXCOEF)]; }

// Why a library fit failed, in words.
const char* glm_failure_words(GlmStatus s) {
  switch (s) {
    case GlmStatus::NO_CONVERGENCE:
      return "the iteration limit was reached before convergence";
    case GlmStatus::INFINITE_ESTIMATES:
      return "some estimates are infinite";
    case GlmStatus::SINGULAR_INFORMATION:
      return "the information matrix is singular";
    case GlmStatus::BAD_ARGUMENTS:
      return "the design could not be handed to the fitter";
    case GlmStatus::BAD_DATA:
      return "the dependent variable holds values a logit model cannot take";
    case GlmStatus::NO_ROWS:
      return "no row could be used";
    case GlmStatus::ALLOC_FAILED:
      return "work storage could not be had";
    case GlmStatus::OK:
      break;
  }
  return "";
}

// Why the logistic module failed, in words.
const char* logistic_failure_words(int ifault) {
  switch (ifault) {
    case 1:
      return "too few rows for the coefficients";
    case 2:
    case 3:
    case 4:
      return "the dependent variable holds values a logit model cannot take";
    case 5:
      return "a column is constant";
    case 6:
      return "the columns are linearly dependent";
    case 7:
      return "a coefficient tends to infinity";
    case 9:
      return "work storage could not be had";
    case 10:
      return "the estimates diverge (complete separation)";
    default:
      return "the fitter reported an error";
  }
}

// Only says that a fit failed; the caller then goes on to the next group, if there is one.
void fit_failed(const std::string& why) { con().both(free_form("The fit failed (" + why + "); no results.")); }

// The name of coefficient column j of the full design in the results file.
std::string column_name(int j, int NIVCOL, int CONSTCOL, int FIRSTFE, const PstarModel& M) {
  if (j <= NIVCOL) {
    int pos = 0;
    // Variable columns stand in the order of the variables, so the j-th one set in IVDO names
    // column j: with variables 2, 5 and 7 chosen, column 2 is variable 5.
    for (int v = 1; v <= DYADSTOR.NVARS; ++v) {
      if (!M.IVDO[static_cast<std::size_t>(v)]) continue;
      if (++pos == j) return trimmed(DATASET.VARNAME[static_cast<std::size_t>(v)]);
    }
  }
  if (j == CONSTCOL) return "Constant";
  // Effect columns take their groups from GPSTACK in order, from its entry 1: with FIRSTFE 6,
  // column 7 is named after GPSTACK[2]. A FIRSTFE of 0 means that there are no such columns.
  if (FIRSTFE > 0 && j >= FIRSTFE) return "FE" + std::to_string(M.GPSTACK[static_cast<std::size_t>(j - FIRSTFE + 1)]);
  return "Col" + std::to_string(j);
}

// Builds the design; false when the M command must end.
bool build(PstarWork& W, PstarModel& M, bool simplex, bool constant, bool module, DesignOutput& OUT) {
  DyadStor& st = DYADSTOR;
  std::vector<int> no_reverse;
  // The second pass is made only when the first took variables out of the model; if it fails too,
  // the build ends, whatever it dropped.
  for (int pass = 1; pass <= 2; ++pass) {
    DesignInput IN;
    IN.EGO = st.EGO.data();
    IN.ALTER = st.ALTER.data();
    IN.COMID = st.COMID.data();
    // Without a reverse list MAKEXY still gets an array to read, one of zeros. The vector lives
    // outside the loop, so the pointer put in IN stays good through the call.
    if (DATASET.REVLIST.empty()) no_reverse.assign(static_cast<std::size_t>(st.NDYADS) + 2, 0);
    IN.REVLIST = DATASET.REVLIST.empty() ? no_reverse.data() : DATASET.REVLIST.data();
    IN.DV = M.DV;
    IN.VARS = st.vars.data();
    IN.NVARS = st.NVARS;
    IN.NDYADS = st.NDYADS;
    IN.IVDO = &M.IVDO;
    IN.REVERSE = &M.REVERSE;
    IN.DOGROUP = &M.DOGROUP;
    IN.MISSVAL = DATAOPTS.MISSVAL;
    IN.DROP_VAR = MAINOPTS.DROP_VAR;
    IN.SYMMETRIC = MAINOPTS.SYMMETRIC;
    IN.MODEL = simplex ? MODEL_PSTAR_SIMPLEX : MODEL_LOGIT;
    IN.AGGREGATED = MAINOPTS.AGGREGATED;
    IN.CONSTANT = constant;
    IN.ALTLOG = module;
    IN.FIXEFF = DATAOPTS.FIXEFF;
    IN.AUTODROP = DATAOPTS.AUTODROP;
    IN.SAMEPAR = DATAOPTS.SAMEPAR;
    // The design is written straight into W's arrays through these pointers; the counts, such as
    // NOBS, NCOL and NIVCOL, come back in OUT itself. OUT is cleared first so that a second pass
    // keeps nothing of the failed one.
    OUT = DesignOutput{};
    OUT.X = W.XFULL.data();
    OUT.Y = W.YFULL.data();
    OUT.GPLIST = W.GPLIST.data();
    OUT.OFFSET = W.OFFSET.data();
    int wtvar = 0, offvar = 0;
    VarFlags ivflag{};
    GroupFlags valgroup{};
    bool ierr = true;  // a first build: empty groups reported, the rank tested
    W.DESIGN.reset();
    MAKEXY(W.DESIGN, IN, OUT, wtvar, offvar, M.NGPDO, M.GPSTACK, ivflag, M.DEBUGMAT, ierr, valgroup);
    if (!ierr) return true;
    // With DROP_VAR a chosen variable without variance stops a first build:
    // it is left out of the model and the design built again.
    bool dropped = false;
    for (int v = 1; v <= st.NVARS; ++v) {
      const auto vs = static_cast<std::size_t>(v);
      if (!(IN.DROP_VAR && ivflag[vs] && M.IVDO[vs])) continue;
      // The flag is cleared in the caller's model and not in a copy, so the column names and the
      // printed results later agree with the columns built.
      M.IVDO[vs] = false;
      dropped = true;
      con().both(free_form("Variable " + trimmed(DATASET.VARNAME[vs]) + " has no variance and is left out."));
    }
    // Nothing was taken out, so a second pass would meet the same input.
    if (!dropped) return false;
  }
  return false;
}

}  // namespace

// Sizes the arrays for MAXDYADS rows whatever the data hold, and fills them anew on each call, so
// that no values of an earlier fit stay in them. A failed allocation leaves as std::bad_alloc,
// which PSTARFIT catches and reports.
void PstarWork::prepare() {
  D.prepare();
  XFULL.assign(static_cast<std::size_t>(MAXDYADS) * DESIGN_MAXCOL, 0.0);
  YFULL.assign(MAXDYADS, 0.0);
  OFFSET.assign(MAXDYADS, 0.0);
  GPLIST.assign(MAXDYADS, 0);
  MIADD.assign(MAXDYADS, 1);
  ONEVEC.assign(MAXDYADS, 1);
  INTY.assign(MAXDYADS, 0);
  COEF.assign(static_cast<std::size_t>(MAXCOEF) * 4, 0.0);
  COV.assign(static_cast<std::size_t>(MAXCOEF) * MAXCOEF, 0.0);
  XMEAN.assign(MAXCOEF, 0.0);
  CASE.assign(static_cast<std::size_t>(MAXDYADS) * 5, 0.0);
  GR.assign(MAXCOEF, 0.0);
}

// Returns ENDED when the storage, the design or the start values fail, STRUCTURE when the rows of
// a group cannot be sliced out, and DONE when the loop has run its course. DONE does not promise
// results, since a fit that fails is reported and passed over. MENUSHOWN is set once results have
// been printed and is otherwise left as it came.
PstarEnd PSTARFIT(PstarWork& W, PstarModel& M, bool& MENUSHOWN) {
  try {
    W.prepare();
  } catch (const std::bad_alloc&) {
    bool ierr = false;
    ALLERR(ALLOC_FAILED, ierr, "p* fit");
    return PstarEnd::ENDED;
  }
  // USESIMPLEX goes before ALTLOG, so at most one of simplex and altlog is true; when neither is,
  // the library fits.
  const bool simplex = MAINOPTS.USESIMPLEX;
  // The logistic module adds a constant of its own, so its design has none;
  // the simplex and the library fit the design as the user asked for it,
  // with the user's constant.
  const bool altlog = GLMOPTS.ALTLOG && !simplex;
  const bool constant = !altlog && M.SAVECONST;
  const bool split = GLMOPTS.SPLIT;
  const double missval = DATAOPTS.MISSVAL;
  DesignOutput OUT;
  if (!build(W, M, simplex, constant, altlog, OUT)) return PstarEnd::ENDED;
  std::fill(W.MIADD.begin(), W.MIADD.begin() + OUT.NOBS, 1);

  // Coefficient columns of the full design: all but the response.
  const int ncoefcol = simplex ? OUT.NCOL : OUT.NCOL - 1;
  const int constcol = constant ? OUT.NIVCOL + 1 : 0;
  // The group effects are the last NGPDO - 1 columns. With 7 coefficient columns and 3 groups this
  // gives 7 - 2 + 1 = 6, so columns 6 and 7 are effects. With a single group there are none, and
  // firstfe is 0.
  const int firstfe = DATAOPTS.FIXEFF && M.NGPDO > 1 ? ncoefcol - (M.NGPDO - 1) + 1 : 0;

  // The per-group results file: its records go to the file as the groups
  // are fitted, and it takes its name when the fits end; fits cut short keep
  // the groups done, and say so.
  NameClaim claim;  // the file's name, claimed until the file has been written (declared first: released last)
  std::unique_ptr<ResultFile> unit23;
  int groups_written = 0;
  const bool resfile = split && GLMOPTS.RESFILE;
  if (resfile) {
    // These names must stay in step with the values gathered for each group below: the coefficient
    // columns of the full design, then the module's own constant when it fits.
    std::vector<std::string> names = {"Group", "Line"};
    for (int j = 1; j <= ncoefcol; ++j) names.push_back(column_name(j, OUT.NIVCOL, constcol, firstfe, M));
    if (altlog) names.emplace_back("Constant");
    names.emplace_back("-2LL");
    std::string fname;
    const std::string word = safe_file_part(trimmed(DATASET.VARNAME[static_cast<std::size_t>(M.DVVAR)]));
    ResolvedName look;  // the look that found the name free: the file is written through it
    // When no name is claimed unit23 stays null, and the groups are fitted and printed without a
    // file.
    if (CLAIMNONLOG(word, "col", fname, claim, &look)) {
      unit23 = std::make_unique<ResultFile>(std::move(look), "Results per group");
      unit23->if_cut_short("STRUCTURE", "group", "groups");
      write_pstar_header(unit23->out(), names);
    }
  }
  // Every return from here on goes through this, so that a file begun is finished with the count
  // of groups written, also when the fits stop early.
  auto ended = [&](PstarEnd end) {
    if (unit23) unit23->finish(count_of(groups_written, "group", "groups"));
    return end;
  };

  const int last = split ? DATAOPTS.HIGHGP : 1;
  for (int g = 1; g <= last; ++g) {
    interruption_point();  // Ctrl-C stops the fit before the next group
    PstarData& D = W.D;
    int nkeep = 0;
    // Flags left from the group before would hide columns of this one. In a run that is not split
    // they stay false, so all columns count as kept.
    W.COLGONE.fill(false);
    if (split) {
      // The range is tested first because g is the index into DOGROUP.
      if (g > MAXGROUPS || !M.DOGROUP[static_cast<std::size_t>(g)]) continue;
      if (unit23) unit23->part_begins(g);
      con().both(edit_line("(1X,'Analysis of group # ',I2)", g));
      int nout = 0;
      bool ierr = false;
      // Copies the rows of group g and at the same time changes the column length from MAXDYADS to
      // PSTAR_LDX, the length all later calls on D.X are given.
      SLICEMAT(W.XFULL.data(), D.X.data(), MAXDYADS, PSTAR_LDX, OUT.NOBS, ncoefcol, W.GPLIST.data(), g, nout, ierr);
      if (ierr) return ended(PstarEnd::STRUCTURE);
      SLICEMAT(W.YFULL.data(), D.Y.data(), MAXDYADS, PSTAR_LDX, OUT.NOBS, 1, W.GPLIST.data(), g, nout, ierr);
      D.NOBS = nout;
      if (altlog) con().both(free_form("Note: Choice parameter will be listed as constant."));
      // A column that varies over the whole data may be constant within one group. nkeep gets the
      // number of columns left, while COLGONE marks those taken out by their number in the full
      // design. From here on the fit counts kept columns only, and COLGONE is the way back to the
      // design's numbering.
      drop_group_constants(D.X.data(), PSTAR_LDX, D.NOBS, ncoefcol, constcol, !altlog, nkeep, W.COLGONE);
      for (int j = 1; j <= ncoefcol; ++j) {
        if (!W.COLGONE[static_cast<std::size_t>(j)]) continue;
        con().log_then_screen(edit_line(
            "(1X,'Variable number ',I2,' was constant and ',' had to be eliminated in analysis of group # ',I2)", j,
            g));
      }
      if (D.NOBS == 0 || nkeep == 0) {
        fit_failed("no valid rows or columns in this group");
        continue;
      }
    } else {
      MATCOPY(W.XFULL.data(), D.X.data(), MAXDYADS, PSTAR_LDX, OUT.NOBS, ncoefcol);
      std::copy(W.YFULL.begin(), W.YFULL.begin() + OUT.NOBS, D.Y.begin());
      D.NOBS = OUT.NOBS;
      nkeep = ncoefcol;
    }
    // The response stands after the coefficient columns for the library and
    // the logistic module; the simplex's objective reads Y.
    std::copy(D.Y.begin(), D.Y.begin() + D.NOBS, D.X.begin() + static_cast<std::ptrdiff_t>(nkeep) * PSTAR_LDX);

    bool ierr = false;
    // The count nkeep + 1 takes in the response column just placed. BSTART is handed over from its
    // element 1 because the start values are read from BSTART[1] on below.
    DOSTART(MAINOPTS.STARTMETHOD, D.X.data(), D.Y.data(), PSTAR_LDX, MAXCOEF, D.NOBS, nkeep + 1, W.BSTART.data() + 1,
            M.DEBUGMAT, ierr, W.GLMINIT, W.COEF.data(), W.BSAVE.data(), altlog, /*FIRSTFIT=*/true,
            /*NBFLAG1=*/false, /*NBFLAG2=*/false, INVOPTS.WARN);
    if (ierr) return ended(PstarEnd::ENDED);
    std::array<int, MAXCOEF + 2> nvef{}, indef{};
    int nef = 0, ncol = nkeep + 1, ncolsave = 0;
    SETNEFS(nef, ncol, 0, 0, nvef.data(), indef.data(), 0, false, ncolsave);

    double loglik = 0.0;
    int ncoefest = 0, nrmiss = 0;
    bool converged = true;
    if (simplex) {
      bool reported = false;
      // Evaluates FUNK3 on the rows of this pass. However many points meet a logarithm of zero,
      // the error is shown once for each run of the simplex, since reported is cleared only before
      // a run. D and reported are held by reference, so the function must not outlive the pass.
      const SimplexObjective funk = [&](const double* P, int, int n) {
        bool nonfinite = false;
        const double v = FUNK3(D, P, n, nonfinite);
        if (nonfinite && !reported) {
          reported = true;
          bool e = false;
          ERRMESS(LOG_OF_ZERO, e);
        }
        return v;
      };
      std::vector<double> paramv(SIMPLEX_LD, 0.0);
      GlmStatus glm = GlmStatus::OK;
      // Each turn is one whole simplex run from the values in BSTART. A split run makes a single
      // turn and asks nothing; otherwise the user may ask for another, which starts from the
      // estimates just found.
      for (;;) {
        SIMPFLAGS.POSCLAMP = false;
        reported = false;
        INITAMOB(W.BSTART.data() + 1, W.SIMPLEX.data(), W.STARTLLS.data() + 1, /*PERTURB=*/true, M.FIXLAST,
                 SIMPOPTS.SIMPQUIET, std::max(nkeep - 2, 0), 0, nkeep, nkeep, MAXCOEF, funk);
        int iter = 0;
        bool serr = false;
        AMOEBA(W.SIMPLEX.data(), W.STARTLLS.data() + 1, SIMPLEX_LD, nkeep, nkeep, SIMPOPTS.DS_TOL, funk, iter, serr,
               SIMPOPTS.DS_ITER, 0, nkeep, paramv.data(), /*HOLDLAST=*/false, SIMPOPTS.SIMPQUIET,
               /*OVERFLOWCHK=*/false, /*POSONLY=*/false);
        con().screen(" ");
        for (int j = 1; j <= nkeep; ++j) {
          // Reads the first vertex of the table, whose parameter j stands (j - 1) columns on: with
          // columns of 102 entries, parameter 3 is cell 204.
          W.B[static_cast<std::size_t>(j)] = W.SIMPLEX.cells[static_cast<std::size_t>((j - 1) * SIMPLEX_LD)];
          coef(W, j, 1) = W.B[static_cast<std::size_t>(j)];
          con().both(edit_line("(1X,'Parameter #',I2,':',5X,F7.3)", j, W.B[static_cast<std::size_t>(j)]));
        }
        con().log_then_screen(edit_line("(1X,'Log-likelihood: ',F10.4)", W.STARTLLS[1]));
        if (serr) {
          bool e = false;
          ERRMESS(SIMPLEX_FAILED, e);
        }
        // The library evaluates the fit at the simplex estimates (no
        // iteration): the coefficient table, and the residuals and the
        // inverse information that tell how far the estimates are from the
        // maximum.
        W.GLMINIT = 1;
        glm = DCTGLM(D.NOBS, ncolsave, D.X.data(), PSTAR_LDX, MODEL_LOGIT, ncolsave, 0, 0, 0, GLMOPTS.INFOPT,
                     /*MAXIT=*/0, GLMOPTS.CONVTOL, nef, nvef.data(), indef.data(), W.GLMINIT, GLMOPTS.IMSLLEV, ncoefest,
                     W.COEF.data(), MAXCOEF, loglik, W.COV.data(), MAXCOEF, W.XMEAN.data(), W.CASE.data(), PSTAR_LDX,
                     W.GR.data(), W.MIADD.data(), nrmiss, missval);
        // A failed evaluation counts as converged here only to keep the warning below from being
        // shown; the failure itself is reported after the loop. The order of the test also keeps
        // score_statistic from reading CASE and COV after such a failure.
        converged = glm != GlmStatus::OK || score_statistic(D, nkeep, W.CASE.data() + PSTAR_LDX, W.COV.data(), MAXCOEF,
                                                            missval) <= PSTAR_SCORE_LIMIT;
        if (!converged) con().both(free_form(SIMPLEX_SHORT));
        if (split) break;
        con().screen(free_form("Restart algorithm?"));
        const YesNo a = YESNO([](const std::string& typed) { con().log(free_form("Restart algorithm? " + typed)); });
        if (a != YesNo::YES) break;
        for (int j = 1; j <= nkeep; ++j) W.BSTART[static_cast<std::size_t>(j)] = W.B[static_cast<std::size_t>(j)];
      }
      if (glm != GlmStatus::OK) {
        fit_failed(glm_failure_words(glm));
        continue;
      }
      // The table's estimates are the simplex's.
      for (int j = 1; j <= nkeep; ++j) coef(W, j, 1) = W.B[static_cast<std::size_t>(j)];
      // DCTGLM has set loglik too; the simplex's own value, with its sign turned, takes its place
      // beside the simplex's estimates.
      loglik = -W.STARTLLS[1];
    } else if (altlog) {
      for (int i = 0; i < D.NOBS; ++i) {
        W.ONEVEC[static_cast<std::size_t>(i)] = 1;
        // The module takes the response as integers, and the cast cuts off any fraction.
        W.INTY[static_cast<std::size_t>(i)] = static_cast<int>(D.Y[static_cast<std::size_t>(i)]);
      }
      // The module estimates a constant besides the npred design columns, so nef grows by one and
      // the later loops over W.COEF take that constant in. npred keeps the count of columns the
      // module is given.
      const int npred = nef;
      nef = npred + 1;
      std::array<double, MAXCOEF + 2> start{}, beta{}, sebeta{};
      for (int j = 1; j <= npred; ++j) start[static_cast<std::size_t>(j)] = W.BSTART[static_cast<std::size_t>(j)];
      double pearson = 0.0, dev = 0.0;
      int ndf = 0, ifault = 0;
      bool lerr = false;
      LOGISTIC_REGRESSION::LOGISTIC(MODOPTS.BIGBETA, PSTAR_LDX, start.data(), MODOPTS.HANDLE, GLMOPTS.MAXIT,
                                    GLMOPTS.CONVTOL, M.DEBUGMAT, /*VERBOSE=*/true, D.NOBS, D.X.data(), lerr, npred,
                                    W.INTY.data(), W.ONEVEC.data(), pearson, dev, ndf, beta.data(), sebeta.data(),
                                    ifault);
      int ncoef = npred;
      FIXTORVEL(dev, loglik, ifault, lerr, ncoef, W.COEF.data(), beta.data(), sebeta.data(), ncoefest, W.BSAVE.data(),
                MODEL_LOGIT, MAXCOEF, INVOPTS.WARN);
      if (lerr) {
        fit_failed(logistic_failure_words(ifault));
        continue;
      }
      // A fit that ended at the iteration limit without lerr still prints its estimates, marked as
      // not converged. The library's route differs: there NO_CONVERGENCE is a failed fit without
      // results.
      converged = ifault != LOGISTIC_REGRESSION::FAULT_ITERATIONS;
    } else {
      const GlmStatus s =
          DCTGLM(D.NOBS, ncolsave, D.X.data(), PSTAR_LDX, MODEL_LOGIT, ncolsave, 0, 0, 0, GLMOPTS.INFOPT, GLMOPTS.MAXIT,
                 GLMOPTS.CONVTOL, nef, nvef.data(), indef.data(), W.GLMINIT, GLMOPTS.IMSLLEV, ncoefest, W.COEF.data(),
                 MAXCOEF, loglik, W.COV.data(), MAXCOEF, W.XMEAN.data(), W.CASE.data(), PSTAR_LDX, W.GR.data(),
                 W.MIADD.data(), nrmiss, missval);
      if (s != GlmStatus::OK) {
        fit_failed(glm_failure_words(s));
        continue;
      }
    }
    // After a split run this shared value is that of the last group fitted.
    GLMOPTS.LOGLIK = loglik;

    // Results.
    std::array<double, MAXCOEF + 1> b{};
    // b counts from 0 and the rows of W.COEF from 1, so coefficient 1 goes to b[0].
    for (int k = 1; k <= nef && k <= MAXCOEF; ++k) b[static_cast<std::size_t>(k - 1)] = coef(W, k, 1);
    // On the module's route FIXTORVEL was handed BSAVE already. DOSTART is given BSAVE again for
    // the next group.
    if (!altlog) {
      for (int k = 1; k <= nef; ++k) W.BSAVE[static_cast<std::size_t>(k)] = coef(W, k, 1);
    }
    bool printer_constant = constant;
    if (split) {
      // A constant column kept in the group that is not a chosen variable's
      // is the group's constant.
      printer_constant = false;
      // With 3 variable columns among 6, columns 4 to 6 are looked at, and one that was kept is
      // enough.
      for (int j = OUT.NIVCOL + 1; j <= ncoefcol; ++j) {
        if (!W.COLGONE[static_cast<std::size_t>(j)]) printer_constant = true;
      }
    }
    // The module's constant has no column in the design, so the loop above cannot find it; the
    // user's choice decides.
    if (altlog) printer_constant = M.SAVECONST;
    // The block holds pointers into W, M and the local b, so it must be printed before this pass
    // ends.
    ResultBlock R;
    R.NVARS = DYADSTOR.NVARS;
    R.IVDO = &M.IVDO;
    R.REVERSE = &M.REVERSE;
    R.HAVENAMES = DATASET.HAVENAMES;
    R.VARNAME = &DATASET.VARNAME;
    R.MODEL = MODEL_LOGIT;
    // In a split run a group effect column can be no more than that group's constant, which
    // R.CONSTANT covers.
    R.FIXEFF = DATAOPTS.FIXEFF && !split;
    R.PRTFIX = DATAOPTS.PRTFIX;
    R.LL = loglik;
    R.NCOEFEST = ncoefest;
    R.NCOEFSENT = nef;
    R.NDFADJ = altlog ? 0 : nrmiss;
    R.GPSTACK = &M.GPSTACK;
    R.NGPDO = M.NGPDO;
    R.COEF = W.COEF.data();
    R.B = b.data();
    R.CONSTANT = printer_constant;
    R.GLMFLAG = true;
    R.NVALID = D.NOBS;
    R.COEFONLY = simplex;
    R.COLGONE = split ? &W.COLGONE : nullptr;
    R.ALTLOG = altlog;
    R.DVVAR = M.DVVAR;
    R.CONVERGED = converged;
    if (simplex) R.NOTE = SIMPLEX_SHORT_NOTE;
    R.MISSVAL = missval;
    double pval = 0.0;
    DUMPRESULTS(R, pval);

    if (unit23) {
      const int filecols = ncoefcol + (altlog ? 1 : 0);
      std::array<bool, MAXCOEF + 1> gone{};
      std::vector<std::array<double, 4>> values(static_cast<std::size_t>(filecols));
      // k counts the rows of W.COEF, which has kept columns only, while j counts the columns of
      // the file. With column 2 of 4 gone, file column 3 takes row 2 and file column 2 stays
      // marked as gone.
      int k = 0;
      for (int j = 1; j <= filecols; ++j) {
        // The module's constant comes last in the file and is no design column, so COLGONE is not
        // asked about it.
        const bool module_constant = altlog && j == filecols;
        gone[static_cast<std::size_t>(j)] = !module_constant && W.COLGONE[static_cast<std::size_t>(j)];
        if (gone[static_cast<std::size_t>(j)]) continue;
        ++k;
        for (int c = 1; c <= 4; ++c)
          values[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c - 1)] = coef(W, k, c);
      }
      write_pstar_group(unit23->out(), g, filecols, gone, values, loglik, D.NOBS, nef, ncoefest, missval);
      ++groups_written;
    }
    MENUSHOWN = true;
  }
  return ended(PstarEnd::DONE);
}

}  // namespace kebo
