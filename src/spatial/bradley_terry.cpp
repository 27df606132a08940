/*
 * Prepares the design of a paired-comparison fit and interprets the coefficients that come back.
 * SETBTMAT lays out the rows; the fit itself happens elsewhere, between it and bt_summary. The
 * summary relies on bt_linked_sets to decide which statuses are finite and on bt_reference for the
 * person they are measured against, so the fit must have used that same reference.
 */
#include "spatial/bradley_terry.h"

#include <algorithm>
#include <cmath>

#include "status/std_errors.h"

namespace kebo {

namespace {

// The frequency (wins) of design row r.
double row_wins(const BtDesign& DESIGN, int r) {
  // The frequency is column N + 1, which starts after N full columns of NROW entries.
  const std::size_t column = static_cast<std::size_t>(DESIGN.N) * static_cast<std::size_t>(DESIGN.NROW);
  return DESIGN.X[column + static_cast<std::size_t>(r - 1)];
}

}  // namespace

void SETBTMAT(int FIRSTDY, int LASTDY, int N, const std::function<int(int)>& EGOFIX,
              const std::function<int(int)>& ALTERFIX, const std::function<double(int)>& VALUE, double MISSVAL,
              BtDesign& DESIGN) {
  DESIGN = BtDesign{};
  DESIGN.N = N;
  if (N < 2) return;
  std::vector<int> ego, alter;
  std::vector<double> freq;
  // Read before the loop, so the first record sets the numbering even when its own value is
  // missing. With a first ego of case 10, case 11 is position 2.
  const int base = FIRSTDY <= LASTDY ? EGOFIX(FIRSTDY) : 0;
  for (int r = FIRSTDY; r <= LASTDY; ++r) {
    const double v = VALUE(r);
    if (v == MISSVAL) {
      ++DESIGN.MISSING;
      continue;
    }
    ego.push_back(EGOFIX(r) - base + 1);
    alter.push_back(ALTERFIX(r) - base + 1);
    freq.push_back(std::trunc(v));
  }
  const int rows = static_cast<int>(freq.size());
  // The row count is the leading dimension of X, so the records are gathered first and the matrix
  // is filled afterwards.
  DESIGN.NROW = rows;
  DESIGN.X.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(N + 1), 0.0);
  auto x = [&](int r, int c) -> double& {
    return DESIGN.X[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(rows)];
  };
  DESIGN.EGO = ego;
  DESIGN.ALTER = alter;
  for (int r = 1; r <= rows; ++r) {
    const int e = ego[static_cast<std::size_t>(r - 1)];
    const int a = alter[static_cast<std::size_t>(r - 1)];
    // Person N gets no entry, since column N holds the response. With N = 3, ego 2 beating alter 3
    // and a value of 4.7, the row is 0, 1, 1, 4.
    if (e >= 1 && e < N) x(r, e) = 1.0;
    if (a >= 1 && a < N) x(r, a) = -1.0;
    x(r, N) = 1.0;
    x(r, N + 1) = freq[static_cast<std::size_t>(r - 1)];
  }
}

int bt_linked_sets(const BtDesign& DESIGN, std::vector<int>& SET) {
  const int N = DESIGN.N;
  const int rows = DESIGN.NROW;
  const auto n = static_cast<std::size_t>(std::max(N, 0));
  // reach(j, k): a chain of wins leads from j to k (j reaches itself).
  std::vector<char> reach(n * n, 0);
  auto at = [n](int j, int k) { return static_cast<std::size_t>(j - 1) * n + static_cast<std::size_t>(k - 1); };
  for (int k = 1; k <= N; ++k) reach[at(k, k)] = 1;
  for (int r = 1; r <= rows; ++r) {
    const int e = DESIGN.EGO[static_cast<std::size_t>(r - 1)];
    const int a = DESIGN.ALTER[static_cast<std::size_t>(r - 1)];
    if (row_wins(DESIGN, r) > 0.0 && e >= 1 && e <= N && a >= 1 && a <= N) reach[at(e, a)] = 1;
  }
  // The intermediary m must be the outermost loop: after pass m, reach holds every chain whose
  // inner persons are among 1..m.
  for (int m = 1; m <= N; ++m)  // Warshall's closure
    for (int j = 1; j <= N; ++j)
      if (reach[at(j, m)])
        for (int k = 1; k <= N; ++k)
          if (reach[at(m, k)]) reach[at(j, k)] = 1;
  SET.assign(n, 0);
  int sets = 0;
  for (int j = 1; j <= N; ++j) {
    if (SET[static_cast<std::size_t>(j - 1)] != 0) continue;
    ++sets;
    // Starting at j is enough, because an earlier person linked with j would already have given j
    // a set. If 1 and 2 beat each other and 2 also beats 3, the sets are 1, 1, 2.
    for (int k = j; k <= N; ++k)
      if (reach[at(j, k)] && reach[at(k, j)]) SET[static_cast<std::size_t>(k - 1)] = sets;
  }
  return sets;
}

int bt_reference(const BtDesign& DESIGN) {
  const int N = DESIGN.N;
  std::vector<char> compared(static_cast<std::size_t>(std::max(N, 0)) + 1, 0);
  for (int r = 1; r <= DESIGN.NROW; ++r) {
    // A row without wins carries no weight, so it does not count as a comparison for either
    // person.
    if (!(row_wins(DESIGN, r) > 0.0)) continue;
    for (int p : {DESIGN.EGO[static_cast<std::size_t>(r - 1)], DESIGN.ALTER[static_cast<std::size_t>(r - 1)]}) {
      if (p >= 1 && p <= N) compared[static_cast<std::size_t>(p)] = 1;
    }
  }
  for (int k = N; k >= 1; --k) {
    if (compared[static_cast<std::size_t>(k)]) return k;
  }
  return 0;
}

void bt_summary(const BtDesign& DESIGN, const double* COEF, double MISSVAL, BtSummary& SUMMARY) {
  const int N = DESIGN.N;
  SUMMARY = BtSummary{};
  SUMMARY.B.assign(static_cast<std::size_t>(N), 0.0);
  SUMMARY.ESTIMATED.assign(static_cast<std::size_t>(N), true);
  std::vector<int> set;
  const int sets = bt_linked_sets(DESIGN, set);
  // With no comparison at all, person N stands in as the reference: no one
  // is linked with it.
  const int ref = bt_reference(DESIGN);
  SUMMARY.REFERENCE = ref == 0 ? N : ref;
  const int reference = set[static_cast<std::size_t>(SUMMARY.REFERENCE - 1)];
  std::vector<double> estimated;
  SUMMARY.REFERENCE_ALONE = true;
  for (int k = 1; k <= N; ++k) {
    // The reference keeps its initial values, status 0 and estimated.
    if (k == SUMMARY.REFERENCE) continue;
    const auto at = static_cast<std::size_t>(k - 1);
    // COEF has N - 1 entries, so it must not be read for person N.
    const double b = k < N ? COEF[k - 1] : MISSVAL;  // person N has a status only as the reference
    const bool linked = set[at] == reference;
    if (linked) SUMMARY.REFERENCE_ALONE = false;
    // The fitter may return a finite number for a person outside the reference's set; the link
    // test discards it all the same.
    const bool ok = linked && b != MISSVAL && std::isfinite(b);
    SUMMARY.ESTIMATED[at] = ok;
    SUMMARY.B[at] = ok ? b : MISSVAL;
    if (ok) estimated.push_back(b);
  }
  // Decided before the reference's 0 is added, or the list would never be empty.
  SUMMARY.SD_DEFINED = !estimated.empty();
  estimated.push_back(0.0);  // the reference
  if (SUMMARY.SD_DEFINED) STDDEV(estimated.data(), static_cast<int>(estimated.size()), SUMMARY.SD);
  // Rows inside a linked set, less each set's contrasts.
  const int rows = DESIGN.NROW;
  int in_fit = 0;
  for (int r = 1; r <= rows; ++r) {
    const int e = DESIGN.EGO[static_cast<std::size_t>(r - 1)];
    const int a = DESIGN.ALTER[static_cast<std::size_t>(r - 1)];
    if (row_wins(DESIGN, r) > 0.0 && e >= 1 && e <= N && a >= 1 && a <= N &&
        set[static_cast<std::size_t>(e - 1)] == set[static_cast<std::size_t>(a - 1)])
      ++in_fit;
  }
  // The contrasts of all sets, persons less one in each, add up to N - sets. With 1 and 2 beating
  // each other and 2 beating 3, two rows lie inside a set and DF = 2 - (3 - 2) = 1.
  SUMMARY.DF = in_fit - (N - sets);
}

}  // namespace kebo
