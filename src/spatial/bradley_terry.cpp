#include "spatial/bradley_terry.h"

#include <cmath>

#include "status/std_errors.h"

namespace kebo {

void SETBTMAT(int FIRSTDY, int LASTDY, int N, const std::function<int(int)>& EGOFIX,
              const std::function<int(int)>& ALTERFIX, const std::function<double(int)>& VALUE, double MISSVAL,
              BtDesign& DESIGN) {
  DESIGN = BtDesign{};
  DESIGN.N = N;
  std::vector<int> ego, alter;
  std::vector<double> freq;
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
  DESIGN.NROW = rows;
  DESIGN.X.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(N + 1), 0.0);
  auto x = [&](int r, int c) -> double& {
    return DESIGN.X[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(rows)];
  };
  for (int r = 1; r <= rows; ++r) {
    const int e = ego[static_cast<std::size_t>(r - 1)];
    const int a = alter[static_cast<std::size_t>(r - 1)];
    if (e >= 1 && e < N) x(r, e) = 1.0;
    if (a >= 1 && a < N) x(r, a) = -1.0;
    x(r, N) = 1.0;
    x(r, N + 1) = freq[static_cast<std::size_t>(r - 1)];
  }
}

void bt_summary(const BtDesign& DESIGN, const double* COEF, double MISSVAL, int NCOEF, const int* IADD,
                BtSummary& SUMMARY) {
  const int N = DESIGN.N;
  SUMMARY = BtSummary{};
  SUMMARY.B.assign(static_cast<std::size_t>(N), 0.0);
  SUMMARY.ESTIMATED.assign(static_cast<std::size_t>(N), true);
  std::vector<double> estimated;
  for (int k = 1; k < N; ++k) {
    const double b = COEF[k - 1];
    const bool ok = b != MISSVAL && std::isfinite(b);
    SUMMARY.ESTIMATED[static_cast<std::size_t>(k - 1)] = ok;
    SUMMARY.B[static_cast<std::size_t>(k - 1)] = ok ? b : MISSVAL;
    if (ok) estimated.push_back(b);
  }
  estimated.push_back(0.0);  // the reference
  STDDEV(estimated.data(), static_cast<int>(estimated.size()), SUMMARY.SD);
  const int rows = DESIGN.NROW;
  int in_fit = 0;
  for (int r = 1; r <= rows; ++r) {
    const double f =
        DESIGN.X[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(N) * static_cast<std::size_t>(rows)];
    if (f > 0.0 && IADD[r - 1] == 1) ++in_fit;
  }
  SUMMARY.DF = in_fit - NCOEF;
}

}  // namespace kebo
