/*
 * Counts pairs of coded values into a table owned by the caller and derives chi-square statistics
 * or an odds ratio from the counts. Both entry points set the category ranges, clear the table,
 * count the accepted cases and then fill the percentages. chi_square finds its ranges in a first
 * pass over the data, while odds_ratio is given them. The ranges must be set before anything else
 * touches the table, because they decide where each cell lies.
 */
#include "qap/crosstab.h"

#include <algorithm>
#include <cmath>

namespace kebo {

namespace {

// Categories beyond this size are not tabulated (they would not fit an integer).
constexpr double CATEGORY_LIMIT = 1e9;

// SKIP is read only when USESKIP is set, so it need not point to anything otherwise.
bool counted(const bool* SKIP, bool USESKIP, int k) { return !(USESKIP && SKIP[k]); }

// Clears the table over its ranges and fills the percentages of the counts.
void clear(CrossTab& T) {
  // Cells are packed by the current ranges, so only the first rows() * cols() entries belong to
  // this table; entries behind them may still hold values of an earlier, larger one.
  const auto cells = static_cast<std::size_t>(T.rows() * T.cols());
  std::fill(T.count.begin(), T.count.begin() + cells, 0.0);
  std::fill(T.expect.begin(), T.expect.begin() + cells, 0.0);
  std::fill(T.rowp.begin(), T.rowp.begin() + cells, 0.0);
  std::fill(T.colp.begin(), T.colp.begin() + cells, 0.0);
  std::fill(T.amarg.begin(), T.amarg.begin() + T.rows(), 0.0);
  std::fill(T.bmarg.begin(), T.bmarg.begin() + T.cols(), 0.0);
  T.total = 0.0;
}

// The caller must have checked that i and j lie in the table's ranges, since the index is not
// tested here.
void add(CrossTab& T, int i, int j) {
  T.cell(T.count, i, j) += 1.0;
  T.amarg[static_cast<std::size_t>(i - T.lo1)] += 1.0;
  T.bmarg[static_cast<std::size_t>(j - T.lo2)] += 1.0;
  T.total += 1.0;
}

void percentages(CrossTab& T, bool ROWPCT, bool COLPCT) {
  for (int i = T.lo1; i <= T.hi1; ++i)
    for (int j = T.lo2; j <= T.hi2; ++j) {
      const double a = T.amarg[static_cast<std::size_t>(i - T.lo1)];
      const double b = T.bmarg[static_cast<std::size_t>(j - T.lo2)];
      const double n = T.cell(T.count, i, j);
      // A row total of 40 with 10 cases in the cell gives 25. Rows without cases, and percentages
      // not asked for, keep the 0 from clear.
      if (ROWPCT && a > 0.0) T.cell(T.rowp, i, j) = n * 100.0 / a;
      if (COLPCT && b > 0.0) T.cell(T.colp, i, j) = n * 100.0 / b;
    }
}

}  // namespace

CrossTab::CrossTab()
    : count(MAXCATS * MAXCATS),
      expect(MAXCATS * MAXCATS),
      rowp(MAXCATS * MAXCATS),
      colp(MAXCATS * MAXCATS),
      amarg(MAXCATS),
      bmarg(MAXCATS) {}

CrossTabStatus chi_square(CrossTab& T, const double* A, const double* B, const bool* SKIP, bool USESKIP, int N,
                          double MISSVAL, bool ROWPCT, bool COLPCT, double& LCHISQ, double& PCHISQ) {
  // The categories that occur.
  double lo1 = 0.0, hi1 = -1.0, lo2 = 0.0, hi2 = -1.0;
  bool any = false;
  for (int k = 0; k < N; ++k) {
    // The raw value is compared with MISSVAL here, before truncation; odds_ratio compares the
    // truncated one. With a code of -9, the value -9.4 is category -9 here but missing there.
    if (!counted(SKIP, USESKIP, k) || A[k] == MISSVAL || B[k] == MISSVAL) continue;
    const double a = std::trunc(A[k]);
    const double b = std::trunc(B[k]);
    if (!any) {
      lo1 = hi1 = a;
      lo2 = hi2 = b;
      any = true;
    }
    lo1 = std::min(lo1, a);
    hi1 = std::max(hi1, a);
    lo2 = std::min(lo2, b);
    hi2 = std::max(hi2, b);
  }
  // Not a number fails these tests too.
  if (any &&
      !(hi1 - lo1 < MAXCATS && hi2 - lo2 < MAXCATS && std::fabs(lo1) <= CATEGORY_LIMIT &&
        std::fabs(hi1) <= CATEGORY_LIMIT && std::fabs(lo2) <= CATEGORY_LIMIT && std::fabs(hi2) <= CATEGORY_LIMIT))
    return CrossTabStatus::TOO_MANY_CATEGORIES;
  // Narrowed to int only after the limit test. With no case the starting bounds 0 and -1 remain,
  // which make rows() and cols() 0 and skip the loops below.
  T.lo1 = static_cast<int>(lo1);
  T.hi1 = static_cast<int>(hi1);
  T.lo2 = static_cast<int>(lo2);
  T.hi2 = static_cast<int>(hi2);
  clear(T);
  for (int k = 0; k < N; ++k) {
    if (!counted(SKIP, USESKIP, k) || A[k] == MISSVAL || B[k] == MISSVAL) continue;
    add(T, static_cast<int>(A[k]), static_cast<int>(B[k]));
  }
  percentages(T, ROWPCT, COLPCT);
  double pearson = 0.0;
  double lr = 0.0;
  for (int i = T.lo1; i <= T.hi1; ++i) {
    const double a = T.amarg[static_cast<std::size_t>(i - T.lo1)];
    for (int j = T.lo2; j <= T.hi2; ++j) {
      const double b = T.bmarg[static_cast<std::size_t>(j - T.lo2)];
      if (!(a > 0.0) || !(b > 0.0)) continue;  // an empty row or column
      // With row total 30, column total 40 and 100 cases, e is 12; an observed 10 adds 4/12 to
      // Pearson's sum and 20 ln(10/12), about -3.65, to the other. Single likelihood-ratio terms
      // can thus be negative.
      const double e = b * a / T.total;
      const double o = T.cell(T.count, i, j);
      T.cell(T.expect, i, j) = e;
      pearson += (e - o) * (e - o) / e;
      if (o > 0.0) lr += 2.0 * o * std::log(o / e);
    }
  }
  PCHISQ = pearson;
  LCHISQ = lr;
  return CrossTabStatus::OK;
}

CrossTabStatus odds_ratio(CrossTab& T, const double* A, const double* B, int LO1, int HI1, int LO2, int HI2,
                          const bool* SKIP, bool USESKIP, int N, double MISSVAL, bool ROWPCT, bool COLPCT,
                          double& ODDSR) {
  // Widened before subtracting so that far-apart int bounds cannot overflow. Bounds 0 and 99 pass,
  // 0 and 100 do not; a reversed range passes and gives an empty table.
  if (static_cast<long long>(HI1) - LO1 >= MAXCATS || static_cast<long long>(HI2) - LO2 >= MAXCATS)
    return CrossTabStatus::TOO_MANY_CATEGORIES;
  T.lo1 = LO1;
  T.hi1 = HI1;
  T.lo2 = LO2;
  T.hi2 = HI2;
  clear(T);
  for (int k = 0; k < N; ++k) {
    if (!counted(SKIP, USESKIP, k)) continue;
    const double a = std::trunc(A[k]);
    const double b = std::trunc(B[k]);
    if (a == MISSVAL || b == MISSVAL) continue;
    // Nothing is counted outside the table (a permuted value outside the
    // observed range, say).
    if (!(a >= LO1 && a <= HI1 && b >= LO2 && b <= HI2)) continue;
    add(T, static_cast<int>(a), static_cast<int>(b));
  }
  percentages(T, ROWPCT, COLPCT);
  // Without rows or columns there are no corner cells to read, so this must come before the
  // products.
  if (T.rows() == 0 || T.cols() == 0) {
    ODDSR = ODDS_UNDEFINED;
    return CrossTabStatus::UNDEFINED_ODDS;
  }
  // Only the four corner cells enter the ratio; categories between the bounds are tabulated but
  // ignored. Corners 10 and 20 in row LO1, 30 and 40 in row HI1, give 400 / 600, about 0.67.
  const double numerator = T.cell(T.count, HI1, HI2) * T.cell(T.count, LO1, LO2);
  const double denominator = T.cell(T.count, LO1, HI2) * T.cell(T.count, HI1, LO2);
  if (denominator != 0.0) {
    ODDSR = numerator / denominator;
  } else if (numerator != 0.0) {
    // The status stays OK in this case, so callers recognise it only by the value.
    ODDSR = ODDS_INFINITE;
  } else {
    ODDSR = ODDS_UNDEFINED;
    return CrossTabStatus::UNDEFINED_ODDS;
  }
  return CrossTabStatus::OK;
}

}  // namespace kebo
