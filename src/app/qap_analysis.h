// The second half of the QAP command: from the choices of the dialogue
// (app/qap_command.h) to the observed fit, the permutation run and the
// printed results; and the Monte Carlo mode on the last analysis's design.
// The design, the observed estimates and the counts live here from one
// analysis to the next (LAST), so the Monte Carlo mode can rerun the last
// design. An analysis is built apart and becomes LAST only when it ends (its
// results printed, or its fit or data refused): one stopped midway (Ctrl-C in
// its permutations) leaves LAST as it was.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "app/qap_monte_carlo.h"
#include "kebo_limits.h"
#include "qap/pvalue_counts.h"

namespace kebo {

// What the dialogue hands over. The independent variables and their reverse
// marks are QAP.IVDO and QAP.REVERSE, the chosen groups QAP.DOGROUP,
// QAP.GPSTACK and QAP.NGPDO (app/qap_state.h).
struct QapChoice {
  int MODEL = 6;           // model code 0..13 (GETANALCOM)
  bool DVMODEL = true;     // the model has a dependent variable
  bool GLMFLAG = false;    // the model is fitted by a likelihood fitter
  bool WRITEMODE = false;  // the WRITE model
  bool NBFLAG1 = false;    // negative binomial start values
  bool NBFLAG2 = false;
  bool DOQAP = true;       // the permutation test follows the observed fit
  int DVVAR = 0;           // the dependent variable (0 for the association models)
  bool LOGGED = false;     // the dependent variable was chosen logged
  std::vector<double> DV;  // the dependent variable of every record (CHECKDV): record d at DV[d-1]
  int NIV = 0;             // independent variables chosen
  int PIVOTVAR = 0;        // pivotal variable of double semi-partialling (0: none)
  double DISTPARM = 1.0;   // distribution constant of model 1
  int OFFVAR = 0;          // offset variable (0: none)
  int WTVAR = 0;           // weight variable (0: none)
  int NVARSAVE = 0;        // variable count before the random-error copies
};

// Where the dialogue goes on after an analysis.
enum class AnalysisEnd {
  ANALYSIS_MENU,    // the analysis ended (results printed, observed only, WRITE, or a failed fit)
  VARIABLES_AGAIN,  // the data or the fit failed: the variable choice again (association: the
                    // variables; with a dependent variable: the independent variables)
};

// Clears the counts, builds the model's data, fits the observed data (or
// writes the WRITE file), prints the observed results when no permutation
// test follows (or DEBUGREG is on), and with DOQAP runs the permutations and
// prints the results. Leaves the store's variable count as it found it: the
// caller drops the random-error copies.
AnalysisEnd run_qap_analysis(QapChoice& C);

// The Monte Carlo mode for the model just chosen, on the design of the last
// analysis with a dependent variable that fitted that model (refused with a
// clear message when there is none).
MonteCarloExit run_qap_monte_carlo(MonteCarloState& MC, const QapChoice& C);

// NEW, LOAD and IMPORT: the last design belongs to the old data.
void forget_qap_design();

// One analysis: its inputs, design, fit, counts and work storage.
struct QapAnalysis;

// LAST as the command unit keeps it (app/command_unit.h): the analysis LAST
// holds, shared (an analysis in LAST is never changed, but for what the
// Monte Carlo mode changes in it), and a copy of what that mode changes: the
// observed estimates it sets to zero, the counts, the p-value ranges and the
// count of underidentified permutations of its trials. What else a trial
// changes in it is work storage.
class LastAnalysisCopy {
 public:
  LastAnalysisCopy();
  ~LastAnalysisCopy();
  LastAnalysisCopy(const LastAnalysisCopy&) = delete;
  LastAnalysisCopy& operator=(const LastAnalysisCopy&) = delete;
  // LAST copied in (LAST unchanged).
  void take();
  // The copy put in place of LAST.
  void put_back() const;
  // The analysis let go (the copy kept as storage for a later take).
  void let_go();

 private:
  std::shared_ptr<QapAnalysis> analysis_;
  std::vector<double> b_;
  PValueCounts counts_;
  std::array<double, MAXCOEF> prange_{};
  int nunder_ = 0;
};

// What the last analysis left: its observed estimates (coefficients, or the
// pair statistics in pair order), the pooled p-value PNUM(1,k)/PDEN(1,k) of
// each (-1 where nothing was counted) with its denominator, the
// permutations that led to underidentification, the rows of the observed
// design, and whether the Monte Carlo mode can rerun it.
struct QapSummary {
  std::vector<double> B, P, PNUM, PDEN;
  int NUNDER = 0;
  int NOBS = 0;
  bool have_design = false;
};
QapSummary last_qap_summary();

// The shortcuts of the permutation run. Each leaves every count and printed
// number as the plain loop (rebuild the design, refit it from scratch) gives
// them; each can be turned off so that a test can run the same seeded
// analysis with and without it. The dialogue never changes them.
struct QapShortcuts {
  // No record of a chosen group lacks its dependent value (and no double
  // semi-partialling, no compression): every permutation has the observed
  // rows, so only the response is gathered; the design is not rebuilt.
  bool KEEP_ROWS = true;
  // With KEEP_ROWS, least squares factors the design once and each refit
  // only solves for the permuted response on that factor.
  bool FACTOR_ONCE = true;
  // Association models: the columns of the unpermuted variables are built
  // once; each permutation gathers only the permuted ones.
  bool ASSOC_COLUMNS_ONCE = true;
  // With KEEP_ROWS, the likelihood refits keep across the permutations what
  // depends only on the design, which stays that of the first refit: the
  // library fitter its copy of the design with its checks, the rows of the
  // fit, their constants and the aliasing test; the logistic module and the
  // negative binomial fitter the factor of their least-squares start values,
  // the logistic module its predictors' ranges. (The alternate Poisson
  // fitter's one such piece, the factor of its start, whose weights also
  // depend on the first positive count, is not kept: its storage would raise
  // the run's peak memory for a few percent of its time.)
  bool KEEP_FIT_DESIGN = true;
  // The library fitter's refits leave out what the run never reads
  // (covariance matrix, means, case statistics, gradient, rows used, the
  // iteration trace), and a logit refit sums its log-likelihood only where
  // a bound cannot settle a step's test (numlib/glm.h, GlmWork::lean).
  bool LEAN_REFITS = true;
};
QapShortcuts& qap_shortcuts();

// Runs the permutations of the last analysis with a dependent variable again
// on its kept design (the counts cleared first), with the settings as they
// stand: the loop the Monte Carlo mode repeats, for benchmarks. False when
// there is no such design or the run took its failure exit.
bool rerun_qap_permutations();

}  // namespace kebo
