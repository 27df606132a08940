// DUMPRESULTS and DUMPCONST: the result block of one regression-type fit on
// the screen and in the log.
#pragma once

#include <array>
#include <string>

#include "kebo_limits.h"
#include "qap/group_arrays.h"
#include "qap/pvalue_counts.h"

namespace kebo {

// What the result block is printed from; the printer reads it and writes
// nothing back but PVAL.
struct ResultBlock {
  bool FIRSTFIT = false;  // the observed fit before any permutation: log line "Finished first multiple regression"
  int NVARS = 0;          // IVDO, REVERSE, VARNAME are read for 1..NVARS
  const VarFlags* IVDO = nullptr;     // chosen independent variables
  const VarFlags* REVERSE = nullptr;  // taken from the reverse dyad: marked "*"
  bool HAVENAMES = false;             // lines name variables by VARNAME, else by number
  const std::array<std::string, MAXVARS + 1>* VARNAME = nullptr;
  int MODEL = 6;  // model code 0..13
  bool FIXEFF = false;
  bool PRTFIX = false;                 // print the group parameters
  double LL = 0.0;                     // log-likelihood
  int NCOEFEST = 0;                    // coefficients estimated
  int NCOEFSENT = 0;                   // coefficients handed to the fitter
  int NDFADJ = 0;                      // rows the fitter left out; subtracted from the degrees of freedom
  const GroupList* GPSTACK = nullptr;  // groups of the fit, the last the reference
  int NGPDO = 1;
  const double* COEF = nullptr;  // COEF(k, c), c = estimate, S.E., Z, p: at [(k-1) + (c-1)*MAXCOEF]
  const double* B = nullptr;     // estimates, B(k) at [k-1]
  bool CONSTANT = true;
  bool GLMFLAG = false;                                    // print the likelihood block
  int NVALID = 0;                                          // rows of the fit
  bool COEFONLY = false;                                   // estimates only
  const std::array<bool, MAXCOEF + 1>* COLGONE = nullptr;  // by position among the chosen variables: eliminated
  int OFFCOL = 0;        // model 11: the coefficient whose line is labelled "(offset)"
  bool QAPMODE = false;  // p-values from the permutation counts (bin 1)
  const PValueCounts* COUNTS = nullptr;
  bool VARPERM = false;            // show the p-value ranges
  int NUNDER = 0;                  // permutations whose fit was underidentified
  const double* PRANGE = nullptr;  // spread of each p-value over the bins, PRANGE(k) at [k-1]
  bool ALTLOG = false;             // the alternative logistic fitter: its constant last
  int DVVAR = 0;                   // the dependent variable
  bool CONVERGED = true;           // false: the fit stopped at its iteration limit
  const char* NOTE = nullptr;      // the line shown when it did not converge (NOT_CONVERGED_NOTE when null)
  double MISSVAL = -99.0;          // an estimate equal to it prints as missing
};

// The line shown after the coefficients of a fit that stopped at its
// iteration limit.
inline constexpr const char* NOT_CONVERGED_NOTE =
    "Note: the fit stopped at its iteration limit; the estimates are those of the last iteration.";

// DUMPRESULTS(R, PVAL): the result block, screen and log unless said:
// "Finished first multiple regression" (log, FIRSTFIT); " *** REGRESSION
// PARAMETERS ***"; the heading (log) "Analying <dv> using <model> model" or
// "Analying independence using <model>"; a line per chosen variable (the
// elimination line for those in COLGONE, which take no coefficient); the
// constant (DUMPCONST), unless the logit model's constant comes last under
// ALTLOG; for model 11 the overdispersion lines; with FIXEFF the group
// parameters and the reference line (or "Group parameters suppressed;
// constant is reference group."); the constant last for the logit model under
// ALTLOG; NOTE (or NOT_CONVERGED_NOTE) when the fit did not converge; with GLMFLAG the
// likelihood block (the final likelihood, the warning and warning 61 when
// NCOEFEST differs from NCOEFSENT, "-2LH Chi-Sq: ... df => p=" with the
// upper-tail probability P(chi-square >= -2 LL), or error 155 when it cannot be
// computed); "and n permutations led to underidentification." when NUNDER >=
// 1; "Valid N:"; the closing rule.
// Coefficient order in B, COEF, PRANGE and the counts: the kept chosen
// variables, the constant (not for the logit model under ALTLOG), the NGPDO-1
// group parameters, the constant of the logit model under ALTLOG; for model 11
// the overdispersion parameter after them all, as the fitter's table gives it.
// A p-value whose denominator is 0, and any missing or undefined number,
// prints as "." in its field.
// PVAL (in/out): the chi-square probability when the likelihood block gives
// one, else the last p-value of a variable or group line in permutation mode,
// else unchanged.
void DUMPRESULTS(const ResultBlock& R, double& PVAL);

// DUMPCONST(R, ICOL, ICOEF): the constant's line; ICOL and ICOEF (in/out) gain 1
// and the line shows coefficient ICOEF.
void DUMPCONST(const ResultBlock& R, int& ICOL, int& ICOEF);

}  // namespace kebo
