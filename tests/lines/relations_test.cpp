#include "lines/relations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "lines/lines_state.h"
#include "lines_testing.h"

namespace kebo {
namespace {

using testing::lines_with_ties;
using testing::random_lines;

// The closed neighbourhood of person i in the tie graph of MATRIX (a tie when
// either cell holds 1 or 3) among the active lines: itself and the persons it
// is tied to; with `near`, without a and b.
std::set<int> neighbourhood(testing::Network& net, LinesState& S, int i, bool near, int a, int b) {
  std::set<int> out;
  for (int l = 1; l <= net.N; ++l) {
    if (!S.active(l) || (near && (l == a || l == b))) continue;
    int c1 = net.M()(i, l);
    int c2 = net.M()(l, i);
    if (l == i || c1 == 1 || c1 == 3 || c2 == 1 || c2 == 3) out.insert(l);
  }
  return out;
}

bool subset(const std::set<int>& a, const std::set<int>& b) {
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

TEST(Relations, CodesAreSubsetTestsOfNeighbourhoods) {
  std::mt19937 gen(20261212);
  std::uniform_int_distribution<int> code(-1, 4);
  std::bernoulli_distribution off(0.2);
  for (int trial = 0; trial < 300; ++trial) {
    const int N = 2 + trial % 9;
    const bool near = trial % 2 == 1;
    testing::Network net(N);
    for (int i = 1; i <= N; ++i) {
      for (int k = 1; k <= N; ++k) {
        if (i != k) net.M()(i, k) = code(gen) < 0 ? -99 : code(gen);
      }
    }
    auto S = std::make_unique<LinesState>();
    start_lines(*S, net.M(), N, net.G());
    for (int i = 2; i <= N; ++i) {
      if (off(gen)) S->RMAT()(i, i) = 0;  // merged away
    }
    if (N > 2 && !S->active(2)) S->RMAT()(1, 2) = 7;  // a stale code of an inactive line stays
    bool found = false;
    SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), N, near);
    if (N > 2 && !S->active(2)) {
      EXPECT_EQ(S->RMAT()(1, 2), 7);
    }
    bool any = false;
    std::vector<int> numinc(static_cast<std::size_t>(N + 1), 0);
    for (int j = 1; j <= N; ++j) {
      for (int k = j + 1; k <= N; ++k) {
        if (!S->active(j) || !S->active(k)) continue;
        std::set<int> nj = neighbourhood(net, *S, j, near, j, k);
        std::set<int> nk = neighbourhood(net, *S, k, near, j, k);
        bool jk = subset(nj, nk);
        bool kj = subset(nk, nj);
        int both = near ? 4 : 3;
        int one = near ? 1 : 2;
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " pair " << j << "," << k);
        EXPECT_EQ(S->RMAT()(j, k), jk && kj ? both : jk ? one : 0);
        EXPECT_EQ(S->RMAT()(k, j), jk && kj ? both : kj ? one : 0);
        if (jk != kj) numinc[static_cast<std::size_t>(jk ? k : j)] += 1;
        any = any || jk || kj;
      }
    }
    EXPECT_EQ(found, any);
    for (int i = 1; i <= N; ++i) EXPECT_EQ(S->NUMINC()(i), numinc[static_cast<std::size_t>(i)]) << trial;
  }
}

TEST(Relations, HandExamples) {
  // Four lines: 1 tied to 2 and 3; 2 tied to 1, 3 and 4.
  auto S = lines_with_ties(4, {{1, 2}, {1, 3}, {2, 3}, {2, 4}});
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 4, false);
  EXPECT_EQ(S->RMAT()(1, 2), 2);
  EXPECT_EQ(S->RMAT()(2, 1), 0);
  EXPECT_EQ(S->NUMINC()(2), 3);  // lines 1, 3 and 4 ({1,2,3}, {1,2,3}, {2,4} within {1,2,3,4})
  EXPECT_TRUE(found);

  // Lines 1 and 2 tied to each other and to 3: equivalent. Untied with the same
  // ties: nothing in plain mode, near-equivalent in near mode.
  auto tied = lines_with_ties(3, {{1, 2}, {1, 3}, {2, 3}});
  SETUPR(tied->YMAT(), tied->RMAT(), found, tied->NUMINC(), 3, false);
  EXPECT_EQ(tied->RMAT()(1, 2), 3);
  EXPECT_EQ(tied->RMAT()(2, 1), 3);
  EXPECT_EQ(tied->NUMINC()(1), 0);
  auto untied = lines_with_ties(3, {{1, 3}, {2, 3}});
  SETUPR(untied->YMAT(), untied->RMAT(), found, untied->NUMINC(), 3, false);
  EXPECT_EQ(untied->RMAT()(1, 2), 0);
  EXPECT_EQ(untied->RMAT()(1, 3), 2);
  SETUPR(untied->YMAT(), untied->RMAT(), found, untied->NUMINC(), 3, true);
  EXPECT_EQ(untied->RMAT()(1, 2), 4);
  EXPECT_EQ(untied->RMAT()(2, 1), 4);
}

// The union search as written: every combination of the candidates, size by
// size from 2 to L, each size in lexicographic order, until fewer candidates
// than the size remain; members collected in the order met.
UnionFound brute_force_union(LinesState& S, int t, int N, bool list, int L) {
  UnionFound out;
  std::vector<int> cand;
  for (int x = 1; x <= N; ++x) {
    int code = S.RMAT()(x, t);
    if (x != t && S.active(x) && (code == 1 || code == 2)) cand.push_back(x);
  }
  for (int k = 2; k <= L; ++k) {
    if (static_cast<int>(cand.size()) < k) break;
    std::vector<bool> pick(cand.size(), false);
    std::fill(pick.begin(), pick.begin() + k, true);
    do {  // prev_permutation of a leading run of trues walks the k-subsets lexicographically
      std::vector<int> members;
      for (std::size_t j = 0; j < cand.size(); ++j) {
        if (pick[j]) members.push_back(cand[j]);
      }
      bool same = true;
      for (int r = 1; r <= N && same; ++r) {
        if (!S.active(r)) continue;
        int any = 0;
        for (int m : members) any = any || S.YMAT()(m, r) == 1;
        same = any == S.YMAT()(t, r);
      }
      if (!same) continue;
      out.ISUNION = true;
      if (!list) return out;
      for (int m : members) {
        if (std::find(out.members.begin(), out.members.end(), m) == out.members.end()) out.members.push_back(m);
      }
    } while (std::prev_permutation(pick.begin(), pick.end()));
  }
  return out;
}

TEST(Relations, UnionSearchAgreesWithTryingEveryCombination) {
  std::mt19937 gen(7);
  int unions = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const int N = 3 + trial % 8;
    auto S = random_lines(gen, N, 0.5, 0.1);
    bool found = false;
    SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), N, trial % 3 == 0);
    for (int t = 1; t <= N; ++t) {
      if (!S->active(t)) continue;
      for (int L : {1, 2, 3, N}) {
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " line " << t << " L " << L);
        UnionFound expect = brute_force_union(*S, t, N, true, L);
        UnionFound got = union_search(t, S->RMAT(), S->YMAT(), N, true, L);
        EXPECT_EQ(got.ISUNION, expect.ISUNION);
        EXPECT_EQ(got.members, expect.members);
        EXPECT_EQ(union_search(t, S->RMAT(), S->YMAT(), N, false, L).ISUNION, expect.ISUNION);
        unions += expect.ISUNION ? 1 : 0;
      }
    }
  }
  EXPECT_GT(unions, 100);  // the trials meet unions often enough to mean something
}

TEST(Relations, UnionSearchOfManyLinesAnswersQuickly) {
  // Line 100 tied to every line; lines 1..99 each tied to it and to the next,
  // a path. A union of line 100 is a set of path lines that covers the path.
  std::vector<std::pair<int, int>> ties;
  for (int i = 1; i < 100; ++i) {
    ties.push_back({i, 100});
    if (i + 1 < 100) ties.push_back({i, i + 1});
  }
  auto S = lines_with_ties(100, ties);
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 100, false);
  // By hand: line i covers itself and its neighbours, so the 33 lines 2, 5, ...,
  // 98 cover 1..99 (and no other 33 do); 32 cannot (3 each, 96 < 99).
  EXPECT_TRUE(union_search(100, S->RMAT(), S->YMAT(), 100, false, 33).ISUNION);
  EXPECT_FALSE(union_search(100, S->RMAT(), S->YMAT(), 100, false, 32).ISUNION);
  UnionFound exact = union_search(100, S->RMAT(), S->YMAT(), 100, true, 33);
  ASSERT_EQ(exact.members.size(), 33u);
  for (std::size_t j = 0; j < 33; ++j) EXPECT_EQ(exact.members[j], static_cast<int>(3 * j + 2));
  UnionFound listed = union_search(100, S->RMAT(), S->YMAT(), 100, true, 34);
  EXPECT_TRUE(listed.ISUNION);
  EXPECT_EQ(listed.members.size(), 99u);  // with one line to spare every line appears
}

TEST(Relations, UnionSizeLimit) {
  EXPECT_EQ(union_size_limit(9, true, 5), 5);
  EXPECT_EQ(union_size_limit(3, true, 5), 3);
  EXPECT_EQ(union_size_limit(9, false, 5), 9);
  // A limit below 2 searches nothing: the path 1-2-3 makes line 2 the union of 1 and 3.
  auto S = lines_with_ties(3, {{1, 2}, {2, 3}});
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 3, false);
  EXPECT_TRUE(union_search(2, S->RMAT(), S->YMAT(), 3, false, 2).ISUNION);
  EXPECT_FALSE(union_search(2, S->RMAT(), S->YMAT(), 3, false, 1).ISUNION);
}

TEST(Relations, UnionPassClearsTheRelationsOfUnionLines) {
  // Lines 1 and 2 included in line 3, which is tied to exactly their ties;
  // line 4 is equivalent to line 3 (tied to 3 and to what 3 is tied to).
  auto S = lines_with_ties(5, {{1, 3}, {2, 3}, {1, 5}, {2, 4}, {3, 4}, {3, 5}, {4, 5}, {1, 4}, {2, 5}});
  // Ties by hand: N[1]={1,3,4,5}, N[2]={2,3,4,5}, N[3]={1,2,3,4,5}, N[4]={1,2,3,4,5}, N[5]={1,2,3,4,5}.
  bool found = false;
  SETUPR(S->YMAT(), S->RMAT(), found, S->NUMINC(), 5, false);
  EXPECT_EQ(S->RMAT()(1, 3), 2);
  EXPECT_EQ(S->RMAT()(3, 4), 3);
  EXPECT_EQ(S->NUMINC()(3), 2);
  std::vector<UnionListing> listed = union_pass(S->YMAT(), S->RMAT(), S->NUMINC(), true, 5, 5, true, 5, S->UNCHECK());
  // Lines 3, 4 and 5 each include 1 and 2, whose ties together are theirs.
  for (int t : {3, 4, 5}) EXPECT_TRUE(S->UNCHECK()(t)) << t;
  EXPECT_FALSE(S->UNCHECK()(1));
  EXPECT_EQ(S->RMAT()(1, 3), 0);
  EXPECT_EQ(S->RMAT()(2, 5), 0);
  EXPECT_EQ(S->RMAT()(3, 4), 3);  // a plain equivalence stays
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].line, 3);
  EXPECT_EQ(listed[0].members, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace kebo
