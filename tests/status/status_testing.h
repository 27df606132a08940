// Helpers of the status-model tests: a clean set of stores, a network from
// its rows, group codes and the model switches.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "status/paramvec.h"
#include "status/peck_fit.h"
#include "status/stores.h"

namespace kebo::testing {

// The missing code the test networks use.
inline constexpr int MISS = -99;

// Fills MATRIX and NPERS from the rows of a network (the diagonal is taken as
// given; tests put MISS or any value there).
inline void load_network(const std::vector<std::vector<int>>& rows) {
  PECKCOM.NPERS = static_cast<int>(rows.size());
  PECKCOM.PMISS = MISS;
  for (int i = 1; i <= PECKCOM.NPERS; ++i) {
    for (int j = 1; j <= PECKCOM.NPERS; ++j) PECKCOM.matrix(i, j) = rows[i - 1][j - 1];
  }
}

// GROUP, NUMGP (the largest code) and LASTGP (each code's last person), as
// the group check leaves them.
inline void set_groups(const std::vector<int>& codes) {
  PECKCOM.NUMGP = 0;
  for (int i = 1; i <= static_cast<int>(codes.size()); ++i) {
    const int g = codes[i - 1];
    PECKCOM.group(i) = g;
    PECKCOM.NUMGP = std::max(PECKCOM.NUMGP, g);
    PECKCOM.lastgp(g) = i;
  }
}

// Clears the model switches and sets the one of status model `model`.
inline void set_model(int model) { set_model_switch(model); }

// Sets NFREE for the current model switches by a silent first-call packing.
inline int first_pack() {
  StatusParams p;
  std::vector<double> out(PARAM_DIM, 0.0);
  PARAMFOLD(p, out.data(), true, nullptr);
  return PECKCOM.NFREE;
}

// Sets the status shortcuts for the life of the object, then turns every one
// back on (as the program runs).
class ShortcutsScope {
 public:
  explicit ShortcutsScope(const StatusShortcuts& s) { status_shortcuts() = s; }
  ~ShortcutsScope() { status_shortcuts() = StatusShortcuts{}; }
  ShortcutsScope(const ShortcutsScope&) = delete;
  ShortcutsScope& operator=(const ShortcutsScope&) = delete;
};

// The settings of the shortcuts of the minimiser and the pair odds that a
// test compares with the plain road: all of them, and each alone.
struct ShortcutSetting {
  const char* name;
  StatusShortcuts shortcuts;
};
inline std::vector<ShortcutSetting> shortcut_settings() {
  StatusShortcuts reuse = StatusShortcuts::plain(), mirrored = reuse, gradient = reuse;
  reuse.REUSE_EVALUATIONS = true;
  mirrored.MIRRORED_ODDS = true;
  gradient.LAYOUT_GRADIENT = true;
  return {{"all shortcuts", StatusShortcuts{}},
          {"reused evaluations alone", reuse},
          {"mirrored odds alone", mirrored},
          {"layout gradient alone", gradient}};
}

// Whether two doubles are the same to the bit.
inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A fixture that starts and ends with clean stores.
class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_status_stores(); }
  void TearDown() override { reset_status_stores(); }
};

}  // namespace kebo::testing

namespace kebo::testing {

// Six persons in three groups (1, 2, 1, 2, 3, 3), with missing cells and two
// cells holding codes that are no outcome (0 and 4).
inline const std::vector<std::vector<int>>& six_person_rows() {
  static const std::vector<std::vector<int>> rows = {
      {MISS, 1, 3, 2, MISS, 1}, {3, MISS, 2, 1, 1, 0},    {1, 2, MISS, MISS, 3, 2},
      {2, 3, 1, MISS, 2, 3},    {MISS, 3, 1, 2, MISS, 1}, {3, 4, 2, 1, 3, MISS},
  };
  return rows;
}
inline const std::vector<int>& six_person_groups() {
  static const std::vector<int> groups = {1, 2, 1, 2, 3, 3};
  return groups;
}

// Loads the six-person network for `model` (model 5: a comparability
// matrix with a few incomparable pairs) and returns NFREE.
inline int load_six_persons(int model) {
  load_network(six_person_rows());
  set_groups(six_person_groups());
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) PECKCOM.cmat(i, j) = (i * j) % 5 == 3 ? 0 : 1;
  }
  set_model(model);
  return first_pack();
}

// A parameter vector of `n` entries away from any symmetry.
inline std::vector<double> test_vector(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) v[static_cast<std::size_t>(k - 1)] = 0.4 * std::sin(1.3 * k + 0.5) + 0.1;
  return v;
}

// A generated network of n persons in three groups of consecutive persons:
// outcomes drawn from statuses spread over 0..2 (b = 0.5), each cell missing
// with probability `missing`; with `chains` no pair across the first and the
// second half is observed; person `absent` (0: none) has no observed cell.
// The comparability matrix of the partial order leaves about one pair in
// eight incomparable. Returns NPERS.
struct NetworkShape {
  const char* name;
  int n;
  unsigned seed;
  double missing;
  bool chains;
  int absent;
};
inline int load_generated(const NetworkShape& s) {
  std::mt19937 gen(s.seed);
  std::uniform_real_distribution<double> u;
  std::vector<std::vector<int>> rows(static_cast<std::size_t>(s.n),
                                     std::vector<int>(static_cast<std::size_t>(s.n), MISS));
  std::vector<double> status(static_cast<std::size_t>(s.n));
  for (double& a : status) a = 2.0 * u(gen);
  for (int i = 0; i < s.n; ++i)
    for (int j = 0; j < s.n; ++j) {
      const double x = u(gen), y = u(gen);
      if (i == j || y < s.missing || i + 1 == s.absent || j + 1 == s.absent) continue;
      if (s.chains && (2 * i < s.n) != (2 * j < s.n)) continue;
      const double an = std::exp(status[i] - status[j] - 0.5), cn = std::exp(status[j] - status[i] - 0.5);
      const double t = x * (1.0 + an + cn);
      rows[i][j] = t < an ? 1 : (t < an + 1.0 ? 2 : 3);
    }
  load_network(rows);
  std::vector<int> codes(static_cast<std::size_t>(s.n));
  for (int i = 0; i < s.n; ++i) codes[i] = 1 + 3 * i / s.n;
  set_groups(codes);
  for (int i = 1; i <= s.n; ++i)
    for (int j = 1; j <= s.n; ++j) PECKCOM.cmat(i, j) = (i * 7 + j * 3) % 8 == 0 ? 0 : 1;
  return s.n;
}

}  // namespace kebo::testing
