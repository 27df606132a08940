// The loop of the QAP permutation run: the bins and passes of the fixed or
// the variable stopping rule, the progress marks, the permutation numbers and
// the pooling of the bins. What one permutation does (relabel, rebuild,
// refit, count) is the caller's step, so the loop is the same for every
// model and for each trial of the Monte Carlo mode.
#pragma once

#include <functional>
#include <span>

#include "app/qap_stopping.h"
#include "qap/pvalue_counts.h"

namespace kebo {

// Permutations of one bin under the variable rule: 20, or 10 for the models
// of the likelihood fitters, so that a pass has 100 (or 50).
inline constexpr int VARIABLE_BIN_SIZE = 20;
inline constexpr int VARIABLE_BIN_SIZE_GLM = 10;

struct RunSettings {
  bool VARPERM = false;    // the variable rule (else a fixed number)
  int NFIXPERM = 3000;     // permutations of the fixed rule
  bool GLMFLAG = false;    // the model is fitted by a likelihood fitter
  bool PERMDOT = true;     // a "." for each permutation
  bool DEBUGPERM = false;  // a log line for each permutation
  bool PERMLOG = false;    // the deviation line after each unfinished pass
  StoppingRule RULE;       // the variable rule's settings
  int NCOEFP = 0;          // coefficients the variable rule watches
  int NCOL = 0;            // coefficients (or pairs) counted, pooled at the end
};

// What one permutation came to.
enum class PermOutcome {
  COUNTED,      // counted into its bin
  NOT_COUNTED,  // skipped (the caller has noted why)
  FAILED,       // the run's failure exit: no results
};

// The step of one permutation: bin b (1..5), number j within the bin, and
// NPERM, the number the permutation files carry (j under the fixed rule, the
// permutations of the earlier passes under the variable rule).
using PermutationStep = std::function<PermOutcome(int BIN, int J, int NPERM)>;

// What went wrong in one permutation's rebuild and refit.
enum class RefitTrouble {
  NONE,    // a result (one that stopped at its iteration limit included)
  DESIGN,  // the design could not be rebuilt, or not with the observed columns
  START,   // the start values could not be computed
  OLS,     // the least-squares refit failed
  GLM,     // the library fitter returned a failure status
  FIT,     // the logistic, Poisson or negative binomial module failed
};

// Settles one permutation: a result is counted (COUNTED); a failed refit is
// never counted and adds 1 to NUNDER, except a design that cannot be rebuilt
// with DROP_VAR on, which gives error 157 "Unaccountable regression error."
// instead; a failure of the logistic, Poisson or negative binomial module
// takes the failure exit (FAILED).
PermOutcome settle_refit(RefitTrouble TROUBLE, bool DROP_VAR, int& NUNDER);

struct RunResult {
  bool failed = false;  // a step took the failure exit
  int NPERM = 0;        // permutations made (under the fixed rule the last number)
};

// NCOEFP, the coefficients the variable rule watches: the independent-variable
// columns NIVCOL for a model with a dependent variable when IGNCONST is set;
// every pair, NCOL(NCOL-1)/2 of NCOL variables, for an association model;
// otherwise NCOL, less 1 for a likelihood model and less 1 more with an
// offset column.
int watched_coefficients(bool DVMODEL, bool IGNCONST, int NIVCOL, int NCOL, bool GLMFLAG, bool OFFSET_COLUMN);

// Runs the permutations. PRANGE (100 entries) is cleared first and receives
// the spreads of the watched coefficients; COUNTS are not cleared here. Under
// the variable rule the bins are pooled into bin 1 when the run ends.
RunResult run_permutations(const RunSettings& S, PValueCounts& COUNTS, std::span<double> PRANGE,
                           const PermutationStep& STEP);

}  // namespace kebo
