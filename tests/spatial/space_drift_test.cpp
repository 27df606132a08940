// When a dichotomous network falls apart: its ties (either direction, the
// diagonal left out) leave the persons in groups with a scored pair between
// two of them. Worked by hand on small networks of codes: ties joining
// everyone, one tie one way joining two groups, an isolate, non-ties coded
// 2, missing cells, a diagonal tie, and a person whose every pair is missing.
#include "spatial/space_drift.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spatial/space_problem.h"

namespace kebo::testing {
namespace {

constexpr int M = -99;  // the missing code, as the network holds it

// The network of ROWS (ego rows; ROWS[i][j] the code of pair (i+1, j+1)).
SpaceNetwork network(const std::vector<std::vector<int>>& rows, bool diagonal_left_out = true) {
  SpaceNetwork net;
  net.N = static_cast<int>(rows.size());
  net.NDIM = 1;
  net.BFIXFLG = diagonal_left_out;
  net.CODES.assign(rows.size() * rows.size(), 0);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows.size(); ++j) net.CODES[i + j * rows.size()] = rows[i][j];
  return net;
}

TEST(SpaceDrift, ANetworkFallsApartWhereNoTieJoinsItsGroups) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> rows;
    bool apart;
    bool diagonal_left_out = true;
  };
  const std::vector<Case> cases = {
      {"a chain of ties one way: one group", {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}, false},
      {"two pairs, no tie between", {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}, true},
      {"two pairs joined by one tie one way", {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 1, 0}}, false},
      {"non-ties coded 2 between the pairs", {{0, 1, 2, 2}, {1, 0, 2, 2}, {2, 2, 0, 1}, {2, 2, 1, 0}}, true},
      {"an isolate beside a triangle", {{0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}}, true},
      // Person 4 has no scored pair: its place does not enter the likelihood.
      {"a person whose pairs are all missing", {{0, 1, 1, M}, {1, 0, 1, M}, {1, 1, 0, M}, {M, M, M, 0}}, false},
      // The pairs between the groups missing but one non-tie: that pair's probability falls apart.
      {"two pairs, one scored non-tie between", {{0, 1, M, M}, {1, 0, M, 0}, {M, M, 0, 1}, {M, M, 1, 0}}, true},
      {"two pairs, every pair between missing", {{0, 1, M, M}, {1, 0, M, M}, {M, M, 0, 1}, {M, M, 1, 0}}, false},
      // A tie of a person to itself joins nothing, also where the diagonal is fitted.
      {"a diagonal tie, diagonal fitted", {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, true, false},
      {"codes other than 0, 1, 2 are missing", {{0, 1, 7}, {1, 0, 7}, {7, 7, 0}}, false},
      {"no tie at all", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, true},
      {"every pair a tie", {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(falls_apart(network(c.rows, c.diagonal_left_out)), c.apart);
  }
}

}  // namespace
}  // namespace kebo::testing
