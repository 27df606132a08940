// Data files of ranked networks for the status commands' tests.
#pragma once

#include <sstream>
#include <string>

namespace kebo::testing {

// GROUPS networks of four persons, one per group (group g: persons 10g+1 to
// 10g+4), with the status codes of RANK (1: the row person above, 2: equal,
// 3: the column person above; -99 on the diagonal, never written).
inline std::string four_person_groups(int groups) {
  constexpr int M = -99;
  const int net[4][4] = {{M, 1, 1, 2}, {2, M, 2, 1}, {3, 1, M, 3}, {3, 2, 2, M}};
  std::ostringstream out;
  out << "$NVAR:  1\nGroup Ego Alter RANK\n";
  for (int g = 1; g <= groups; ++g)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (i != j) out << g << ' ' << 10 * g + 1 + i << ' ' << 10 * g + 1 + j << ' ' << net[i][j] << '\n';
  return out.str();
}

}  // namespace kebo::testing
