// The arithmetic of the p* fits, without any message: the design of the
// current fit (PSTARDAT), the objective FUNK3 and its twin SUB3, the removal
// of the columns that are constant in one group, and the per-group results
// file's layout.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "kebo_limits.h"

namespace kebo {

// Rows and columns PSTARDAT can hold; X is column-major with leading
// dimension PSTAR_LDX, indexed from 1 as X(i, j) at [(i-1) + (j-1)*PSTAR_LDX].
constexpr int PSTAR_LDX = MAXDYADS;
constexpr int PSTAR_MAXCOL = MAXCOEF + 1;  // the coefficient columns and the response

// PSTARDAT: the design of the current fit (coefficient columns 1..NCOEFCOL,
// the response Y kept apart), and the work vector of the objective, so that
// an evaluation allocates nothing. The caller owns it.
struct PstarData {
  std::vector<double> X;    // PSTAR_LDX x PSTAR_MAXCOL
  std::vector<double> Y;    // PSTAR_LDX
  std::vector<double> ETA;  // PSTAR_LDX: the linear predictor of the last evaluation
  int NOBS = 0;             // rows of the fit
  // Sizes the storage (throws std::bad_alloc when it cannot be had).
  void prepare();
  double& x(int i, int j) { return X[static_cast<std::size_t>((i - 1) + (j - 1) * PSTAR_LDX)]; }
};

// FUNK3(D, PARAM, NCOEF, NONFINITE): the negative log-likelihood of the
// logistic model at PARAM(1..NCOEF) (PARAM points at element 1) over the rows
// 1..D.NOBS: minus the sum of y log p + (1 - y) log(1 - p), p = e^s/(e^s + 1),
// s = sum over j of X(i, j) PARAM(j). The logarithms are taken through the
// stable log-sigmoid (log p = -log(1 + e^-s), log(1 - p) = -log(1 + e^s)), so
// a term equals -log(p^y (1-p)^(1-y)) wherever that is finite and stays finite
// where p rounds to 0 or 1; a term with y = 0 (or 1) does not read log p (or
// log(1 - p)), and a response other than 0 or 1 enters through the same
// formula (0.5 gives -log sqrt(p(1-p))). A term that is still not finite (s
// not a number or infinite against the response) adds nothing and sets
// NONFINITE (out; never cleared here). 0 for a design without rows. One pass
// over contiguous columns into D.ETA; nothing is allocated.
double FUNK3(PstarData& D, const double* PARAM, int NCOEF, bool& NONFINITE);

// SUB3(D, PARAM, NCOEF, SUM): the log-likelihood itself into SUM (set to 0
// first), the same terms added without the check.
void SUB3(PstarData& D, const double* PARAM, int NCOEF, double& SUM);

// The score statistic of the logit fit at the coefficients of the last
// evaluation: g'Vg over the coefficient columns 1..NCOEF of D, g(j) = sum over
// rows i = 1..D.NOBS of X(i, j) RESID(i), the gradient of the log-likelihood
// (RESID(1..NOBS), the raw residuals y - p at those coefficients), V the
// inverse information (COV, leading dimension LDCOV). To second order it is
// twice the log-likelihood still to gain before the maximum, the same in any
// scaling of the columns. A row whose residual is MISSVAL adds nothing; a
// coefficient whose variance is MISSVAL (aliased) is left out.
double score_statistic(const PstarData& D, int NCOEF, const double* RESID, const double* COV, int LDCOV,
                       double MISSVAL);

// Removes from X (leading dimension LDX, rows 1..NROW, columns 1..NCOL) the
// columns whose values are all equal over those rows, keeping the order of
// the others; NKEEP (out) is the number kept and COLGONE(j) (out, j = 1..NCOL)
// marks the removed ones. With KEEPCONST one constant column stays as the
// constant: CONSTCOL when it is given (1..NCOL), otherwise the first constant
// column that is not all zero (none when there is no such column). Without
// KEEPCONST every constant column goes. A design without rows keeps nothing.
void drop_group_constants(double* X, int LDX, int NROW, int NCOL, int CONSTCOL, bool KEEPCONST, int& NKEEP,
                          std::array<bool, MAXCOEF + 1>& COLGONE);

// The per-group results file. The header: each name of NAMES on a line of
// its own, 8 characters wide; the first two are "Group" and "Line", the last
// "-2LL" (followed by its five blanks).
void write_pstar_header(std::ostream& out, const std::vector<std::string>& NAMES);

// The four lines of one group: line k (1 to 4) holds the group number, k, then
// for each coefficient column j = 1..NCOL of the full design column k of the
// coefficient table (estimate, standard error, z, p) of that column, or
// MISSVAL for a column eliminated in the group, then the extra value of the
// line: -2LL, the group's rows, the effect count NEF, the coefficients
// estimated. VALUES(j, k) is the table entry of column j (ignored where
// COLGONE(j)); written free-form.
void write_pstar_group(std::ostream& out, int GROUP, int NCOL, const std::array<bool, MAXCOEF + 1>& COLGONE,
                       const std::vector<std::array<double, 4>>& VALUES, double LOGLIK, int NROWS, int NEF,
                       int NCOEFEST, double MISSVAL);

}  // namespace kebo
