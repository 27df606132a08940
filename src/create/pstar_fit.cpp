/*
 * Evaluates the logistic log-likelihood of the design held in PstarData, measures how far an
 * estimate lies from the maximum, packs out columns that do not vary, and writes one group's
 * results as text. prepare() has to run before an evaluation. FUNK3 and SUB3 both refill D.ETA
 * through the same predictor routine and sum the same row terms, differing only in sign and in how
 * they treat a term that is not finite. The score statistic reads X but not ETA; its residuals and
 * covariance come from the caller.
 */
#include "create/pstar_fit.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

// log(1 + e^x) without overflow: x + log1p(e^-x) for x > 0.
double softplus(double x) { return x > 0.0 ? x + std::log1p(std::exp(-x)) : std::log1p(std::exp(x)); }

// y log p + (1 - y) log(1 - p) at the linear predictor s.
double log_term(double s, double y) {
  double t = 0.0;
  // The two guards keep 0 times infinity, which is NaN, out of the sum: with y = 0 and s =
  // -infinity, log p is infinite but the row's term is 0. For y = 1 and s = 0 the term is -log 2,
  // about -0.693.
  if (y != 0.0) t += y * -softplus(-s);
  if (y != 1.0) t += (1.0 - y) * -softplus(s);
  return t;
}

// ETA is zeroed first because each column adds its share to it; with NCOEF = 0 it stays 0, which
// means p = 0.5 for every row.
void linear_predictor(PstarData& D, const double* PARAM, int NCOEF) {
  double* eta = D.ETA.data();
  const int n = D.NOBS;
  std::fill(eta, eta + n, 0.0);
  for (int j = 1; j <= NCOEF; ++j) {
    const double b = PARAM[j - 1];
    const double* col = D.X.data() + static_cast<std::size_t>(j - 1) * PSTAR_LDX;
    for (int i = 0; i < n; ++i) eta[i] += col[i] * b;
  }
}

}  // namespace

void PstarData::prepare() {
  const auto cells = static_cast<std::size_t>(PSTAR_LDX) * PSTAR_MAXCOL;
  // Storage that is already large enough keeps its old contents, so NOBS, not zeros, tells which
  // rows are in use.
  if (X.size() < cells) X.assign(cells, 0.0);
  if (Y.size() < static_cast<std::size_t>(PSTAR_LDX)) Y.assign(PSTAR_LDX, 0.0);
  if (ETA.size() < static_cast<std::size_t>(PSTAR_LDX)) ETA.assign(PSTAR_LDX, 0.0);
}

double FUNK3(PstarData& D, const double* PARAM, int NCOEF, bool& NONFINITE) {
  linear_predictor(D, PARAM, NCOEF);
  double sum = 0.0;
  for (int i = 0; i < D.NOBS; ++i) {
    const double t = log_term(D.ETA[static_cast<std::size_t>(i)], D.Y[static_cast<std::size_t>(i)]);
    // Skipping the term keeps the sum usable after one bad row. The returned value does not show
    // the omission, so the caller clears NONFINITE beforehand and tests it afterwards.
    if (std::isfinite(t)) {
      sum -= t;
    } else {
      NONFINITE = true;
    }
  }
  return sum;
}

void SUB3(PstarData& D, const double* PARAM, int NCOEF, double& SUM) {
  linear_predictor(D, PARAM, NCOEF);
  SUM = 0.0;
  for (int i = 0; i < D.NOBS; ++i)
    SUM += log_term(D.ETA[static_cast<std::size_t>(i)], D.Y[static_cast<std::size_t>(i)]);
}

double score_statistic(const PstarData& D, int NCOEF, const double* RESID, const double* COV, int LDCOV,
                       double MISSVAL) {
  std::vector<double> g(static_cast<std::size_t>(std::max(NCOEF, 0)), 0.0);
  for (int j = 1; j <= NCOEF; ++j) {
    const double* col = D.X.data() + static_cast<std::size_t>(j - 1) * PSTAR_LDX;
    double s = 0.0;
    for (int i = 0; i < D.NOBS; ++i) {
      if (RESID[i] != MISSVAL) s += col[i] * RESID[i];
    }
    g[static_cast<std::size_t>(j - 1)] = s;
  }
  auto cov = [&](int j, int k) { return COV[static_cast<std::size_t>((j - 1) + (k - 1) * LDCOV)]; };
  double stat = 0.0;
  for (int j = 1; j <= NCOEF; ++j) {
    // The diagonal entry decides for the whole row and column, so the missing-value marker is
    // never multiplied in as a covariance. With one column, g = 2 and variance 0.25, the statistic
    // is 2 * 0.25 * 2 = 1.
    if (cov(j, j) == MISSVAL) continue;
    for (int k = 1; k <= NCOEF; ++k) {
      if (cov(k, k) == MISSVAL) continue;
      stat += g[static_cast<std::size_t>(j - 1)] * cov(j, k) * g[static_cast<std::size_t>(k - 1)];
    }
  }
  return stat;
}

void drop_group_constants(double* X, int LDX, int NROW, int NCOL, int CONSTCOL, bool KEEPCONST, int& NKEEP,
                          std::array<bool, MAXCOEF + 1>& COLGONE) {
  auto col = [&](int j) { return X + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(LDX); };
  std::array<bool, MAXCOEF + 1> constant{};
  std::array<bool, MAXCOEF + 1> zero{};
  for (int j = 1; j <= NCOL; ++j) {
    const double* c = col(j);
    bool same = true;
    bool allzero = true;
    for (int i = 0; i < NROW; ++i) {
      // The comparison is exact, and a column holding NaN never counts as constant because NaN
      // differs from itself.
      if (c[i] != c[0]) same = false;
      if (c[i] != 0.0) allzero = false;
    }
    constant[static_cast<std::size_t>(j)] = same;
    zero[static_cast<std::size_t>(j)] = allzero;
  }
  int keep = 0;
  if (KEEPCONST && NROW > 0) {
    if (CONSTCOL >= 1 && CONSTCOL <= NCOL) {
      keep = CONSTCOL;
    } else {
      // Reached when CONSTCOL is outside 1..NCOL, for example 0. An all-zero column is passed over
      // because it cannot act as an intercept.
      for (int j = 1; j <= NCOL && keep == 0; ++j) {
        if (constant[static_cast<std::size_t>(j)] && !zero[static_cast<std::size_t>(j)]) keep = j;
      }
    }
  }
  NKEEP = 0;
  for (int j = 1; j <= NCOL; ++j) {
    const auto js = static_cast<std::size_t>(j);
    const bool gone = NROW == 0 || (constant[js] && j != keep);
    COLGONE[js] = gone;
    if (gone) continue;
    ++NKEEP;
    // Packing in place works because NKEEP never exceeds j, so a copy cannot overwrite a column
    // still to be visited. If only column 2 of 4 goes, 3 moves to 2 and 4 to 3. Columns beyond
    // NKEEP keep stale values.
    if (NKEEP != j) std::copy(col(j), col(j) + NROW, col(NKEEP));
  }
}

void write_pstar_header(std::ostream& out, const std::vector<std::string>& NAMES) {
  for (const std::string& n : NAMES) out << padded(n, NAMELEN) << (n == "-2LL" ? " " : "") << '\n';
}

void write_pstar_group(std::ostream& out, int GROUP, int NCOL, const std::array<bool, MAXCOEF + 1>& COLGONE,
                       const std::vector<std::array<double, 4>>& VALUES, double LOGLIK, int NROWS, int NEF,
                       int NCOEFEST, double MISSVAL) {
  const double extra[4] = {-2.0 * LOGLIK, static_cast<double>(NROWS), static_cast<double>(NEF),
                           static_cast<double>(NCOEFEST)};
  for (int k = 1; k <= 4; ++k) {
    std::vector<EditValue> items;
    items.emplace_back(static_cast<long long>(GROUP));
    items.emplace_back(static_cast<long long>(k));
    for (int j = 1; j <= NCOL; ++j) {
      const auto js = static_cast<std::size_t>(j);
      // VALUES is indexed by the column's place in the full design, not by its packed place: a
      // column 3 that was packed into 2 is still read at VALUES[2].
      double v = COLGONE[js] ? MISSVAL : VALUES[js - 1][static_cast<std::size_t>(k - 1)];
      if (!std::isfinite(v)) v = MISSVAL;
      items.emplace_back(v);
    }
    double e = extra[k - 1];
    if (!std::isfinite(e)) e = MISSVAL;
    items.emplace_back(e);
    out << free_form(std::span<const EditValue>(items)) << '\n';
  }
}

}  // namespace kebo
