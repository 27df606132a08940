// The chi-square and odds-ratio analyses of every pair of the chosen dyadic
// variables (model codes 8, 9 and 10) on the association design: column
// 2k-1 of X holds variable k on the row's dyad, column 2k on the dyad the
// current permutation maps the row to.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kebo_limits.h"
#include "qap/crosstab.h"

namespace kebo {

// The order of the statistic matrices (100 variables).
inline constexpr int ASSOC_LD = 100;
// ln(OR + 1e-8): the single-precision 1.0E-8.
inline constexpr double ODDS_OFFSET = 9.99999993922529e-9;

// The work storage of DOCHIS and DODDS, owned by the caller (one per
// analysis), so that the permutation loop allocates nothing: the category
// range of each variable (index k, from 1), the rows listwise deletion drops,
// the pair statistics of both kinds (ASSOC_LD x ASSOC_LD) and the table.
struct AssocWork {
  std::array<double, ASSOC_LD + 1> lowest{}, highest{};
  std::unique_ptr<bool[]> skip = std::make_unique<bool[]>(MAXDYADS);
  std::vector<double> pchi = std::vector<double>(ASSOC_LD * ASSOC_LD, 0.0);
  std::vector<double> lchi = std::vector<double>(ASSOC_LD * ASSOC_LD, 0.0);
  CrossTab table;
};

// DOCHIS(X, LDX, LISTWISE, NOBS, NCOL, CHIS, MODEL, CHIVEC, MISSVAL, DEBUG,
//        PRINTTABLES, VARNAME, VARSTACK, ROWPCT, COLPCT, SHOWEXP, IERR,
//        IGNORE, INPERM, WORK)
// X (in; leading dimension LDX, rows 1..NOBS, columns 1..2 NCOL). Ranges:
// per variable k the truncated values of its observed column 2k-1 (LOWEST
// from 99999 down, HIGHEST from 0 up); under LISTWISE a row with the missing
// code in either column of any variable is dropped from every table. A
// variable whose range is one value has no variance, and one whose range
// spans more than 100 categories cannot be tabulated: both are eliminated
// (IGNORE(k), from 1), with, outside permutations (INPERM false), the buzz
// and "WARNING: At least one variable has been eliminated because of lack of
// variance." or "WARNING: The <ordinal> variable has more than 100
// categories.  Eliminated from analysis." and, once, "Name will appear in
// square brackets in results." (log, then screen). Fewer than two usable
// variables: error 162, IERR. Each pair i < j of usable variables is
// cross-classified (CHISQ: rows column 2i-1, columns column 2j; names
// VARNAME(VARSTACK(2i-1)) and VARNAME(VARSTACK(2j))); CHIS(i, j) (CHIS:
// ASSOC_LD x ASSOC_LD) gets the likelihood-ratio statistic for MODEL 9, else
// Pearson's. A pair that fails: outside permutations "Chi-sq returned error
// for variables" i j (log), the buzz, "Error with chi-sq" (screen), IERR and
// an immediate return; in a permutation the pair holds MISSVAL and the others
// go on. Pairs with an eliminated variable hold MISSVAL (not tested, shown as
// missing). Then the statistics are mirrored (FLIPDOWN) and the chosen kind
// packed into CHIVEC in pair order (MAT2LIN, with DEBUG's dump). IERR (in/out)
// is never cleared. VARSTACK is indexed by column from 1 (element 0 unused);
// VARNAME(v) is at [v-1].
void DOCHIS(const double* X, int LDX, bool LISTWISE, int NOBS, int NCOL, double* CHIS, int MODEL, double* CHIVEC,
            double MISSVAL, bool DEBUG, bool PRINTTABLES, const std::string* VARNAME, const int* VARSTACK, bool ROWPCT,
            bool COLPCT, bool SHOWEXP, bool& IERR, bool* IGNORE, bool INPERM, AssocWork& WORK);

// DODDS(X, LDX, LISTWISE, NOBS, NCOL, ODDS, MODEL, ODDSVEC, MISSVAL, DEBUG,
//       PRINTTABLES, VARNAME, VARSTACK, ROWPCT, COLPCT, SHOWEXP, INPERM, IERR,
//       IGNORE, WORK)
// The ranges as in DOCHIS; a variable is usable when it is a dichotomy
// (HIGHEST = LOWEST + 1); each other one is eliminated (IGNORE), outside
// permutations with "WARNING:  The <ordinal> variable not dichotomous.
// Eliminated from analysis." and, for the first, "Name will appear in square
// brackets in results." (log, then screen). Fewer than two usable: "Not
// enough valid variables for analysis." (screen, then log) and IERR set, so
// the caller runs no permutations. Each pair i < j of usable variables:
// ODDSRAT over LOWEST..HIGHEST of both (rows column 2i-1, columns column 2j);
// ODDS(i, j) = ln(OR + ODDS_OFFSET), or MISSVAL when the ratio is undefined
// (outside permutations the line " Odds-ratio undefined or other error for
// variables" I2 " and " I2 "." (log, then screen) and the buzz). Pairs with
// an eliminated variable hold MISSVAL. Then FLIPDOWN and MAT2LIN into
// ODDSVEC. MODEL and SHOWEXP are not read. IERR (in/out) is never cleared.
void DODDS(const double* X, int LDX, bool LISTWISE, int NOBS, int NCOL, double* ODDS, int MODEL, double* ODDSVEC,
           double MISSVAL, bool DEBUG, bool PRINTTABLES, const std::string* VARNAME, const int* VARSTACK, bool ROWPCT,
           bool COLPCT, bool SHOWEXP, bool INPERM, bool& IERR, bool* IGNORE, AssocWork& WORK);

}  // namespace kebo
