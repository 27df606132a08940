#include "describe/chains.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace kebo {
namespace {

constexpr double MISS = -99.0;

struct Tie {
  int from, to;
  double value = 1.0;
};

// An n x n group matrix (leading dimension n + 1) with the given ties, the rest
// 0 and the diagonal `diag`.
std::vector<double> group(int n, const std::vector<Tie>& ties, double diag = 0.0) {
  const int ld = n + 1;
  std::vector<double> m(static_cast<std::size_t>(ld) * (n > 0 ? n : 1), 0.0);
  for (int i = 1; i <= n; ++i) m[(i - 1) + static_cast<std::size_t>(i - 1) * ld] = diag;
  for (const auto& t : ties) m[(t.from - 1) + static_cast<std::size_t>(t.to - 1) * ld] = t.value;
  return m;
}

struct Case {
  const char* name;
  int n;
  std::vector<Tie> ties;
  ChainStatus status;
  std::int64_t links;
  std::vector<std::int64_t> counts;  // per length 1, 2, ...
  double mean, median, mode;
};

// Every expected value by hand.
const std::vector<Case> CASES = {
    {"path 1 -> 2 -> 3", 3, {{1, 2}, {2, 3}}, ChainStatus::DESCRIBED, 2, {0, 1}, 2, 2, 2},
    {"two separate ties", 4, {{1, 2}, {3, 4}}, ChainStatus::DESCRIBED, 2, {2}, 1, 1, 1},
    {"reciprocal pair", 3, {{1, 2}, {2, 1}}, ChainStatus::DESCRIBED, 2, {2}, 1, 1, 1},
    {"3-cycle", 3, {{1, 2}, {2, 3}, {3, 1}}, ChainStatus::DESCRIBED, 3, {0, 3}, 2, 2, 2},
    {"two shortest paths from 1 to 4", 4, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}, ChainStatus::DESCRIBED, 4, {0, 2}, 2, 2, 2},
    // Lengths 1, 2, 2, 3 from the chain 1 -> 2 -> 3 -> 4 plus 5 -> 6: the path's pairs
    // (1,3), (2,4) are not maximal, (1,4) is; (5,6) is. So one of 1 and one of 3.
    {"path of three with a separate tie",
     6,
     {{1, 2}, {2, 3}, {3, 4}, {5, 6}},
     ChainStatus::DESCRIBED,
     4,
     {1, 0, 1},
     2,
     2,
     1},
    {"zeros and missing values", 4, {{1, 2, MISS}, {3, 4, MISS}, {2, 1, 0.0}}, ChainStatus::NO_TIES, 0, {}, 0, 0, 0},
    {"one person", 1, {}, ChainStatus::NO_TIES, 0, {}, 0, 0, 0},
    // Valued: 2 * 3 = 6 paths' worth from 1 to 3; the ties themselves are not maximal.
    {"valued path", 3, {{1, 2, 2.0}, {2, 3, 3.0}}, ChainStatus::DESCRIBED, 5, {0, 6}, 2, 2, 2},
    // Valued: 3 -> 1 of 0.5 does not stop 1 -> 2 being maximal (0.5 truncates to 0), but 1 -> 2 stops
    // 3 -> 1; the length-2 value 0.5 from 3 to 2 is below 1 and ends the lengths.
    {"valued, below one", 3, {{1, 2, 1.0}, {3, 1, 0.5}}, ChainStatus::DESCRIBED, 1, {1}, 1, 1, 1},
    {"a half tie alone", 2, {{1, 2, 0.5}}, ChainStatus::NO_TIES, 0, {}, 0, 0, 0},
    {"complete network",
     3,
     {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}},
     ChainStatus::NO_CHAINS,
     6,
     {0},
     MISS,
     MISS,
     MISS},
};

void expect_case(const Case& c, const ChainReport& r) {
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.n, c.n);
  EXPECT_EQ(r.links, c.links);
  EXPECT_EQ(r.counts, c.counts);
  EXPECT_EQ(r.longest, static_cast<int>(c.counts.size()));
  if (c.status == ChainStatus::DESCRIBED || c.status == ChainStatus::NO_CHAINS) {
    EXPECT_EQ(r.mean, c.mean);
    EXPECT_EQ(r.median, c.median);
    EXPECT_EQ(r.mode, c.mode);
  }
}

TEST(Chains, FixtureGroups) {
  ChainWork work;
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    const auto m = group(c.n, c.ties);
    ChainReport r;
    EXPECT_EQ(chain_counts(m.data(), c.n + 1, c.n, MISS, work, r), c.status);
    expect_case(c, r);
  }
}

TEST(Chains, TheDiagonalTakesNoPart) {
  // The missing code there (the diagonal setting on) or a self-pair value
  // changes nothing; one work object serves every group in turn.
  ChainWork work;
  for (double diag : {MISS, 1.0, 5.0}) {
    for (const auto& c : CASES) {
      SCOPED_TRACE(std::string(c.name) + ", diagonal " + std::to_string(diag));
      const auto m = group(c.n, c.ties, diag);
      ChainReport r;
      chain_counts(m.data(), c.n + 1, c.n, MISS, work, r);
      expect_case(c, r);
    }
  }
}

TEST(Chains, PathCountEqualToTheMissingCodeIsACount) {
  // By hand: 1 -> 4 directly and through 2 and 3. Only the direct tie is a
  // maximal chain; the two paths of length 2 from 1 to 4 reach a pair already
  // reached, so nothing is counted at length 2, even with the missing code 2.
  ChainWork work;
  const auto m = group(4, {{1, 2}, {1, 3}, {2, 4}, {3, 4}, {1, 4}});
  for (double miss : {MISS, 2.0}) {
    SCOPED_TRACE("missing code " + std::to_string(miss));
    ChainReport r;
    EXPECT_EQ(chain_counts(m.data(), 5, 4, miss, work, r), ChainStatus::DESCRIBED);
    EXPECT_EQ(r.counts, std::vector<std::int64_t>{1});
    EXPECT_EQ(r.mean, 1.0);
  }
}

TEST(Chains, NoPersons) {
  ChainWork work;
  const double cell = 0.0;
  ChainReport r;
  r.counts = {9};
  EXPECT_EQ(chain_counts(&cell, 1, 0, MISS, work, r), ChainStatus::NO_PERSONS);
  EXPECT_TRUE(r.counts.empty());
}

// An independent count: breadth-first search from each person gives the
// distance and the number of shortest paths to every other person; a pair
// (i, j) is a maximal chain when no third person sends a tie to i and j sends
// none to a third person.
std::pair<std::vector<std::int64_t>, int> bfs_counts(int n, const std::vector<std::vector<bool>>& tie) {
  std::vector<std::int64_t> counts(static_cast<std::size_t>(n), 0);
  int longest = 0;
  for (int s = 0; s < n; ++s) {
    std::vector<int> dist(static_cast<std::size_t>(n), -1);
    std::vector<std::int64_t> paths(static_cast<std::size_t>(n), 0);
    std::queue<int> q;
    dist[s] = 0;
    paths[s] = 1;
    q.push(s);
    while (!q.empty()) {
      const int u = q.front();
      q.pop();
      for (int v = 0; v < n; ++v) {
        if (!tie[u][v] || v == u) continue;
        if (dist[v] < 0) {
          dist[v] = dist[u] + 1;
          q.push(v);
        }
        if (dist[v] == dist[u] + 1) paths[v] += paths[u];
      }
    }
    for (int t = 0; t < n; ++t) {
      if (t == s || dist[t] < 1) continue;
      longest = std::max(longest, dist[t]);
      bool maximal = true;
      for (int k = 0; k < n; ++k)
        if (k != s && k != t && (tie[k][s] || tie[t][k])) maximal = false;
      if (maximal) counts[dist[t] - 1] += paths[t];
    }
  }
  counts.resize(static_cast<std::size_t>(longest));
  return {counts, longest};
}

TEST(Chains, CountsAgreeWithBreadthFirstSearch) {
  // Pseudo-random 0/1 networks from a fixed congruential sequence, sparse
  // enough for long chains, up to the largest group.
  std::uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  ChainWork work;
  struct Net {
    int n;
    double density;
  };
  for (const Net& net : {Net{5, 0.3}, Net{8, 0.2}, Net{15, 0.12}, Net{30, 0.05}, Net{60, 0.03}, Net{120, 0.012},
                         Net{120, 0.004}, Net{40, 0.5}}) {
    SCOPED_TRACE("n = " + std::to_string(net.n) + ", density " + std::to_string(net.density));
    std::vector<std::vector<bool>> tie(static_cast<std::size_t>(net.n), std::vector<bool>(net.n, false));
    std::vector<Tie> ties;
    for (int i = 0; i < net.n; ++i)
      for (int j = 0; j < net.n; ++j)
        if (i != j && next() < net.density) {
          tie[i][j] = true;
          ties.push_back({i + 1, j + 1});
        }
    const auto m = group(net.n, ties, MISS);
    ChainReport r;
    chain_counts(m.data(), net.n + 1, net.n, MISS, work, r);
    const auto [counts, longest] = bfs_counts(net.n, tie);
    EXPECT_EQ(r.links, static_cast<std::int64_t>(ties.size()));
    EXPECT_EQ(r.longest, longest);
    EXPECT_EQ(r.counts, counts);
  }
}

}  // namespace
}  // namespace kebo
