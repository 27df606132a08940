// Cross-classification of two integer-coded variables: the chi-square
// statistics of independence and the odds ratio of a two-by-two table,
// without any message. CHISQ and ODDSRAT (qap/crosstab_print.cpp) print the
// tables and notes from what these leave in the table.
#pragma once

#include <string>
#include <vector>

namespace kebo {

// The most categories a variable may have in a table.
inline constexpr int MAXCATS = 100;
// The odds ratio when only its denominator is zero: the single-precision 9.0E30.
inline constexpr double ODDS_INFINITE = 8.999999984311469e30;
// The odds ratio when numerator and denominator are both zero.
inline constexpr double ODDS_UNDEFINED = -1.0;

// A table and its margins, kept by the caller so that a permutation loop
// allocates nothing. Row categories lo1..hi1, column categories lo2..hi2; cell
// (i, j) at (i - lo1) + (j - lo2) * rows(). Percentages of a row or column
// without cases are 0.
struct CrossTab {
  int lo1 = 0, hi1 = -1, lo2 = 0, hi2 = -1;
  double total = 0.0;
  std::vector<double> count, expect, rowp, colp;  // MAXCATS x MAXCATS
  std::vector<double> amarg, bmarg;               // MAXCATS
  CrossTab();                                     // throws std::bad_alloc when the storage cannot be had
  int rows() const { return hi1 >= lo1 ? hi1 - lo1 + 1 : 0; }
  int cols() const { return hi2 >= lo2 ? hi2 - lo2 + 1 : 0; }
  double& cell(std::vector<double>& t, int i, int j) {
    return t[static_cast<std::size_t>((i - lo1) + (j - lo2) * rows())];
  }
};

enum class CrossTabStatus {
  OK = 0,
  TOO_MANY_CATEGORIES,  // a variable's categories span more than MAXCATS integers
  UNDEFINED_ODDS,       // the odds ratio's numerator and denominator are both zero
};

// chi_square(TABLE, A, B, SKIP, USESKIP, N, MISSVAL, ROWPCT, COLPCT, LCHISQ,
//            PCHISQ)
// Cross-classifies cases k = 1..N (A(k) the row, B(k) the column variable; a
// case is left out when USESKIP and SKIP(k), or when A(k) or B(k) equals
// MISSVAL exactly). A value's category is the value truncated toward zero;
// the categories of a variable run from the smallest to the largest that
// occurs. Expected counts are row total x column total / total; Pearson's
// statistic sums (E - O)^2 / E and the likelihood-ratio statistic 2 O ln(O/E)
// (O > 0) over the cells whose row and column have cases: an empty row or
// column (a category inside the range without cases) is left out. No case:
// an empty table, both statistics 0. Row and column percentages with ROWPCT,
// COLPCT. A span of more than MAXCATS categories (or a category beyond
// +-1e9): TOO_MANY_CATEGORIES, the statistics not written.
CrossTabStatus chi_square(CrossTab& TABLE, const double* A, const double* B, const bool* SKIP, bool USESKIP, int N,
                          double MISSVAL, bool ROWPCT, bool COLPCT, double& LCHISQ, double& PCHISQ);

// odds_ratio(TABLE, A, B, LO1, HI1, LO2, HI2, SKIP, USESKIP, N, MISSVAL,
//            ROWPCT, COLPCT, ODDSR)
// The table over row categories LO1..HI1 and column categories LO2..HI2 of
// the cases k = 1..N (not skipped as above; a case is missing when its
// truncated row or column value equals MISSVAL; a case whose category lies
// outside the ranges is left out); ODDSR (out) = n(HI1,HI2) n(LO1,LO2) /
// (n(LO1,HI2) n(HI1,LO2)), ODDS_INFINITE when only the denominator is zero,
// ODDS_UNDEFINED with UNDEFINED_ODDS when both are. Ranges of more than
// MAXCATS categories: TOO_MANY_CATEGORIES, ODDSR not written.
CrossTabStatus odds_ratio(CrossTab& TABLE, const double* A, const double* B, int LO1, int HI1, int LO2, int HI2,
                          const bool* SKIP, bool USESKIP, int N, double MISSVAL, bool ROWPCT, bool COLPCT,
                          double& ODDSR);

// CHISQ(A, B, LCHISQ, PCHISQ, SKIP, USESKIP, N, IERR, DEBUG, PRINTTABLES,
//       ROWNAME, COLNAME, ROWPCT, COLPCT, SHOWEXP, MISSVAL, WORK)
// chi_square with its printing. DEBUG: "CHISQ frequencies:" and the counts,
// "CHISQ expected:" and the expected counts (ZMATDUMP, log). PRINTTABLES:
// the title "Cross-Classification between " ROWNAME " (row) and " COLNAME
// " (column)" (screen, then log), MAT4DUMP of the counts with the expected
// counts (SHOWEXP) and percentages (ROWPCT, COLPCT), then "Press <CR> to
// continue...." and a typed line. Too many categories: the line " A variable
// of this table has more than 100 categories; it cannot be tabulated."
// (screen and log) and IERR set. IERR (in/out) is never cleared. WORK
// (optional) the caller's table.
void CHISQ(const double* A, const double* B, double& LCHISQ, double& PCHISQ, const bool* SKIP, bool USESKIP, int N,
           bool& IERR, bool DEBUG, bool PRINTTABLES, const std::string& ROWNAME, const std::string& COLNAME,
           bool ROWPCT, bool COLPCT, bool SHOWEXP, double MISSVAL, CrossTab* WORK = nullptr);

// ODDSRAT(A, B, ODDSR, LO1, HI1, LO2, HI2, SKIP, USESKIP, N, IERR, DEBUG,
//         PRINTTABLES, ROWNAME, COLNAME, ROWPCT, COLPCT, MISSVAL, WORK)
// odds_ratio with its printing: DEBUG "ODDS frequencies:" and the counts
// (log); PRINTTABLES as CHISQ without expected counts; an undefined ratio
// writes "Undefined odds" to the log and sets IERR; too many categories as
// CHISQ. IERR (in/out) is never cleared.
void ODDSRAT(const double* A, const double* B, double& ODDSR, int LO1, int HI1, int LO2, int HI2, const bool* SKIP,
             bool USESKIP, int N, bool& IERR, bool DEBUG, bool PRINTTABLES, const std::string& ROWNAME,
             const std::string& COLNAME, bool ROWPCT, bool COLPCT, double MISSVAL, CrossTab* WORK = nullptr);

}  // namespace kebo
