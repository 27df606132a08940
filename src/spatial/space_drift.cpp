/*
 * Joins tied persons into groups, then looks for a scored pair whose ends lie in different groups.
 */
#include "spatial/space_drift.h"

#include <cstddef>
#include <numeric>
#include <vector>

namespace kebo {

bool falls_apart(const SpaceNetwork& NET) {
  const int N = NET.N;
  // The groups the ties join, by union-find: root[i] leads to i's group's first person.
  std::vector<int> root(static_cast<std::size_t>(N + 1));
  std::iota(root.begin(), root.end(), 0);
  auto find = [&root](int i) {
    while (root[static_cast<std::size_t>(i)] != i) i = root[static_cast<std::size_t>(i)];
    return i;
  };
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (i == j || !NET.scored(i, j) || NET.code(i, j) != 1) continue;
      const int ri = find(i), rj = find(j);
      // The larger root is hung under the smaller, so links only lead downward and find ends.
      if (ri != rj) root[static_cast<std::size_t>(ri < rj ? rj : ri)] = ri < rj ? ri : rj;
    }
  // Needs all ties joined first, as a later one can merge groups.
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (i != j && NET.scored(i, j) && find(i) != find(j)) return true;
  return false;
}

}  // namespace kebo
