// Records of complete groups in the store's standard layout, for the tests of
// routines that walk the dyad records: each group's persons numbered on from
// the previous group's, its records ego by ego with alters ascending and no
// self-pair; arrays indexed by record from 1 (element 0 unused), VARS with the
// store's leading dimension.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "kebo_limits.h"

namespace kebo::testing {

struct GroupStore {
  std::vector<int> EGO{0}, ALTER{0}, COMID{0}, REVLIST{0};
  std::vector<double> VARS;
  int NDYADS = 0;
  int persons = 0;

  // Groups (group number, persons), in record order.
  explicit GroupStore(const std::vector<std::pair<int, int>>& groups) {
    for (auto [g, n] : groups) {
      const int first = NDYADS + 1;
      const int f = persons + 1;
      for (int i = f; i < f + n; ++i) {
        for (int j = f; j < f + n; ++j) {
          if (i == j) continue;
          EGO.push_back(i);
          ALTER.push_back(j);
          COMID.push_back(g);
          ++NDYADS;
        }
      }
      for (int d = first; d <= NDYADS; ++d) {
        int i = EGO[d], j = ALTER[d];
        REVLIST.push_back(first + (j - f) * (n - 1) + (i - f) - 1 + (i < j ? 1 : 0));
      }
      persons += n;
    }
    VARS.assign(static_cast<std::size_t>(MAXVARS) * static_cast<std::size_t>(NDYADS + 1), 0.0);
  }
  double& var(int v, int d) {
    return VARS[static_cast<std::size_t>(v - 1) + static_cast<std::size_t>(d - 1) * MAXVARS];
  }
  // Sets variable v on records 1..NDYADS.
  void set(int v, const std::vector<double>& values) {
    for (std::size_t d = 0; d < values.size(); ++d) var(v, static_cast<int>(d) + 1) = values[d];
  }
  // Variable v of each record, indexed from 1 (element 0 unused).
  std::vector<double> column(int v) {
    std::vector<double> c{0.0};
    for (int d = 1; d <= NDYADS; ++d) c.push_back(var(v, d));
    return c;
  }
};

}  // namespace kebo::testing
