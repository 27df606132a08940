#include "qap/permute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/random.h"
#include "support/group_store.h"

namespace kebo {
namespace {

using testing::GroupStore;

struct PermFixture {
  GroupStore s;
  std::vector<int> comtot = std::vector<int>(MAXGROUPS + 1, 0);
  std::vector<int> permkey;
  std::vector<double> dv, dvperm;
  GroupFlags dogroup{};
  PermWork work;
  PermInput in;
  PermReport rep;
  explicit PermFixture(const std::vector<std::pair<int, int>>& groups) : s(groups) {
    for (auto [g, n] : groups) {
      comtot[g] = n;
      dogroup[g] = true;
    }
    permkey.assign(s.NDYADS + 1, -1);
    dvperm.assign(s.NDYADS + 1, -1.0);
    dv.assign(s.NDYADS + 1, 0.0);
    for (int d = 1; d <= s.NDYADS; ++d) dv[d] = 100.0 + d;
    in.COMTOT = comtot.data();
    in.COMID = s.COMID.data();
    in.EGO = s.EGO.data();
    in.ALTER = s.ALTER.data();
    in.DV = dv.data();
    in.NDYADS = s.NDYADS;
    in.DOGROUP = &dogroup;
    in.VARS = s.VARS.data();
  }
  std::vector<int> keys(int from, int to) { return std::vector<int>(permkey.begin() + from, permkey.begin() + to + 1); }
};

// The run time's generator from seed 12345, by hand (48271 s mod 2^31-1,
// times 2^-31): 0.2775 (discarded), 0.7256, 0.6979, 0.9412, 0.4131, 0.7202,
// 0.3765, 0.4136, 0.5766, 0.6612, 0.4672, 0.0137, 0.6256, ...
constexpr unsigned SEED = 12345;

TEST(Permute, RecordMapsWorkedByHandForSeed12345) {
  struct Case {
    const char* name;
    bool fast;
    bool constrain;
    std::vector<int> keys;  // records of the chosen group
    float next;             // the generator's next deviate after the call
  };
  // Three persons, sort: keys 0.7256 0.6979 0.9412 rank persons 2, 1, 3, so
  // 1->2, 2->1, 3->3 and the records (1,2)(1,3)(2,1)(2,3)(3,1)(3,2) go to
  // d3 d4 d1 d2 d6 d5. Bumping reaches the same images after 11 draws:
  // p1->slot 3; p2->3 bumps 1->3 bumps 2->2; p3->3 bumps 1->2 bumps 2->2
  // bumps 1->2 bumps 2->2 bumps 1->2 bumps 2->1.
  const Case three[] = {{"sort", true, false, {3, 4, 1, 2, 6, 5}, 0.4131f},
                        {"bumping", false, false, {3, 4, 1, 2, 6, 5}, 0.6256f}};
  for (const Case& c : three) {
    SCOPED_TRACE(c.name);
    PermFixture f({{1, 3}});
    f.in.FASTPERM = c.fast;
    f.in.DVMODEL = true;
    seed_runtime_random(SEED);
    ASSERT_TRUE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
    EXPECT_EQ(f.keys(1, 6), c.keys);
    EXPECT_EQ(f.dvperm[1], 103.0);
    EXPECT_NEAR(runtime_uniform(), c.next, 1e-4);
  }
}

TEST(Permute, LaterGroupSortAndConstrainedWorkedByHand) {
  // Group 1 (3 persons, records 1..6) is not chosen; group 2 has persons
  // 4..7 on records 7..18. Keys 0.7256 0.6979 0.9412 0.4131 rank indices
  // 4, 2, 1, 3: 4->7, 5->5, 6->4, 7->6.
  PermFixture f({{1, 3}, {2, 4}});
  f.dogroup[1] = false;
  f.in.FASTPERM = true;
  seed_runtime_random(SEED);
  ASSERT_TRUE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
  EXPECT_EQ(f.keys(1, 6), std::vector<int>(6, -1));
  EXPECT_EQ(f.keys(7, 18), (std::vector<int>{17, 16, 18, 12, 10, 11, 9, 7, 8, 15, 14, 13}));

  // Constrained, blocks 0, 1, 0, 1 (person 4's first record is d7, 5's d10,
  // 6's d13, 7's d16). Persons by sorted position: 4, 2, 1, 3. Index 1 sits
  // at position 3 (block 0): takes index 1; index 2 at position 2 (block 1):
  // 2; index 3 at position 4 (block 1): 4; index 4 at position 1 (block 0):
  // the untaken 3. So 4->6, 5->5, 6->4, 7->7: blocks kept, and block 0 does
  // not map two persons onto one.
  PermFixture c({{1, 3}, {2, 4}});
  c.dogroup[1] = false;
  c.in.FASTPERM = true;
  c.in.CONSTRAIN = true;
  c.in.BLOCKVAR = 2;
  c.in.NVARS = 2;
  c.s.var(2, 7) = 0.0;
  c.s.var(2, 10) = 1.0;
  c.s.var(2, 13) = 0.7;  // truncated to 0
  c.s.var(2, 16) = 1.9;  // truncated to 1
  seed_runtime_random(SEED);
  ASSERT_TRUE(draw_permutation(c.work, c.in, c.permkey.data(), c.dvperm.data(), c.rep));
  EXPECT_EQ(c.work.PERMLIST[4], 6);
  EXPECT_EQ(c.work.PERMLIST[5], 5);
  EXPECT_EQ(c.work.PERMLIST[6], 4);
  EXPECT_EQ(c.work.PERMLIST[7], 7);
}

TEST(Permute, NoChosenGroupConsumesOneDeviate) {
  PermFixture f({{1, 3}});
  f.dogroup[1] = false;
  seed_runtime_random(SEED);
  ASSERT_TRUE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
  EXPECT_NEAR(runtime_uniform(), 0.7256f, 1e-4);
  EXPECT_EQ(f.keys(1, 6), std::vector<int>(6, -1));
}

TEST(Permute, EveryOrderingOfFourPersonsEquallyOften) {
  // 24 orderings, 24000 permutations over 20 seeds: the chi-square statistic
  // on 23 degrees of freedom is below 60 (P about 4e-5 under uniformity).
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "sort" : "bumping");
    PermFixture f({{1, 4}});
    f.in.FASTPERM = fast;
    std::map<std::vector<int>, int> seen;
    for (unsigned seed = 1; seed <= 20; ++seed) {
      seed_runtime_random(seed * 7919u);
      for (int t = 0; t < 1200; ++t) {
        ASSERT_TRUE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
        ++seen[std::vector<int>(f.work.PERMLIST.begin() + 1, f.work.PERMLIST.begin() + 5)];
      }
    }
    ASSERT_EQ(seen.size(), 24u);
    double chi = 0.0;
    for (auto& [order, count] : seen) {
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
      chi += (count - 1000.0) * (count - 1000.0) / 1000.0;
    }
    EXPECT_LT(chi, 60.0);
  }
}

TEST(Permute, TwoPersonGroupIsIdentityOrSwap) {
  PermFixture f({{1, 2}});
  for (unsigned seed = 1; seed <= 10; ++seed) {
    seed_runtime_random(seed);
    ASSERT_TRUE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
    const std::vector<int> k = f.keys(1, 2);
    EXPECT_TRUE(k == (std::vector<int>{1, 2}) || k == (std::vector<int>{2, 1}));
  }
}

TEST(Permute, BrokenLayoutFails) {
  PermFixture f({{1, 3}});
  f.s.EGO[4] = 9;  // a person outside the group's range
  seed_runtime_random(SEED);
  EXPECT_FALSE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
  EXPECT_EQ(f.rep.failure, PermFailure::negative_record);
  EXPECT_EQ(f.rep.d, 4);
  EXPECT_NE(f.permkey[3], -1);
  EXPECT_EQ(f.permkey[4], -1);
}

TEST(Permute, AGroupOutsideTheTablesIsRefusedBeforeItIsDrawn) {
  // Group 2's persons numbered past PERMLIST (case numbers carried on over
  // groups that are not in the store), or its pairs more than the records
  // left: refused at its first record, by every method, with group 1's
  // records mapped and nothing of group 2's written.
  struct Case {
    const char* name;
    bool fast, constrain;
    bool past_table;  // else past the records
  };
  const Case cases[] = {{"bumping, persons past the table", false, false, true},
                        {"sort, persons past the table", true, false, true},
                        {"constrained, persons past the table", false, true, true},
                        {"bumping, pairs past the records", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PermFixture f({{1, 3}, {2, 3}});
    if (c.past_table) {
      for (int d = 7; d <= 12; ++d) {
        f.s.EGO[d] += MAXDYADS;
        f.s.ALTER[d] += MAXDYADS;
      }
    } else {
      f.comtot[2] = 4;
    }
    f.in.FASTPERM = c.fast;
    f.in.CONSTRAIN = c.constrain;
    f.in.BLOCKVAR = 1;
    f.in.NVARS = 1;
    seed_runtime_random(SEED);
    EXPECT_FALSE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
    EXPECT_EQ(f.rep.failure, PermFailure::group_outside);
    EXPECT_EQ(f.rep.d, 7);
    EXPECT_EQ(f.rep.g, 2);
    for (int d = 1; d <= 6; ++d) EXPECT_NE(f.permkey[d], -1) << d;
    EXPECT_EQ(f.keys(7, 12), std::vector<int>(6, -1));
  }
}

TEST(Permute, ABlockVariableOutsideTheStoreIsRefusedBeforeAnyDraw) {
  const std::pair<int, int> outside[] = {{0, 2}, {3, 2}, {-1, 5}, {2, 0}};  // (BLOCKVAR, NVARS)
  for (auto [blockvar, nvars] : outside) {
    SCOPED_TRACE(blockvar);
    PermFixture f({{1, 3}});
    f.in.CONSTRAIN = true;
    f.in.BLOCKVAR = blockvar;
    f.in.NVARS = nvars;
    seed_runtime_random(SEED);
    EXPECT_FALSE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
    EXPECT_EQ(f.rep.failure, PermFailure::block_variable_outside);
    EXPECT_EQ(f.keys(1, 6), std::vector<int>(6, -1));
    EXPECT_NEAR(runtime_uniform(), 0.2775f, 1e-4);  // the first deviate of the seed: nothing drawn
  }
}

TEST(Permute, ConstrainedPermutationsKeepBlocksWhateverTheFasterSwitch) {
  // Blocks 0 0 1 1 1 over five persons: every image stays in its block, and
  // the 2 x 6 orderings within the blocks come about equally often.
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast);
    PermFixture f({{1, 5}});
    f.in.FASTPERM = fast;
    f.in.CONSTRAIN = true;
    f.in.BLOCKVAR = 1;
    f.in.NVARS = 1;
    const double block[] = {0, 0, 1, 1, 1};
    for (int i = 1; i <= 5; ++i) f.s.var(1, 1 + (i - 1) * 4) = block[i - 1];
    std::map<std::vector<int>, int> seen;
    seed_runtime_random(SEED);
    for (int t = 0; t < 6000; ++t) {
      ASSERT_TRUE(draw_permutation(f.work, f.in, f.permkey.data(), f.dvperm.data(), f.rep));
      std::vector<int> image(f.work.PERMLIST.begin() + 1, f.work.PERMLIST.begin() + 6);
      for (int i = 1; i <= 5; ++i) ASSERT_EQ(block[image[i - 1] - 1], block[i - 1]);
      ++seen[image];
    }
    ASSERT_EQ(seen.size(), 12u);
    double chi = 0.0;  // 11 degrees of freedom: below 40 has P about 4e-5 under uniformity
    for (auto& [image, count] : seen) chi += (count - 500.0) * (count - 500.0) / 500.0;
    EXPECT_LT(chi, 40.0);
  }
}

TEST(Permute, FileNames) {
  const std::pair<int, const char*> cases[] = {
      {9, "QAP--9.DAT"}, {10, "QAP-10.DAT"}, {99, "QAP-99.DAT"}, {100, "QAP100.DAT"}, {999, "QAP999.DAT"}};
  for (auto [n, name] : cases) EXPECT_EQ(permutation_file_name(n), name);
}

}  // namespace
}  // namespace kebo
