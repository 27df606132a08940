// The judgement of a store's groups as the file holds them: persons belong to
// the group whose record the file has them in first, a record holding another
// group's person makes its group unusable and leaves the persons' group short
// of that pair, a number used for two sets of persons is two groups, a group
// with records past a stop is never squared, and the store is rebuilt from
// the plans.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "data/group_judge.h"
#include "kebo_limits.h"

namespace kebo {
namespace {

using V = GroupPlan::Verdict;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

struct Rec {
  int g, ego, alter;
};

// A group's pairs ego by ego, alters ascending.
std::vector<Rec> standard(int g, const std::vector<int>& ids) {
  std::vector<Rec> out;
  for (int e : ids)
    for (int a : ids)
      if (a != e) out.push_back({g, e, a});
  return out;
}

std::vector<Rec> operator+(std::vector<Rec> a, const std::vector<Rec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The value a record carries: its place in the file, so that a record that
// moved shows where it came from.
double value_of(int file_place) { return 100.0 + file_place; }

DyadStor& store_of(const std::vector<Rec>& recs) {
  static DyadStor st;  // made once: only records 1..NDYADS are read
  st.NDYADS = 0;
  st.NVARS = 1;
  for (const Rec& r : recs) {
    const int d = ++st.NDYADS;
    st.COMID[at(d)] = r.g;
    st.EGO[at(d)] = r.ego;
    st.ALTER[at(d)] = r.alter;
    st.VARS(1, d) = value_of(d);
  }
  return st;
}

const GroupPlan& plan(const GroupJudgement& j, int g) {
  for (const GroupPlan& p : j.groups)
    if (p.g == g) return p;
  throw std::runtime_error("no group " + std::to_string(g));
}

std::vector<bool> past(std::initializer_list<int> groups) {
  std::vector<bool> out(MAXGROUPS + 1, false);
  for (int g : groups) out[at(g)] = true;
  return out;
}

TEST(GroupJudge, EachGroupIsJudgedAsTheFileHoldsIt) {
  const std::vector<int> one = {1, 2, 3}, two = {4, 5, 6, 7}, three = {8, 9, 10};
  // Group 3's record 9 -> 8 typed as group 1's, where group 3 stands.
  std::vector<Rec> mistyped_back = standard(1, one) + standard(2, two) + standard(3, three);
  mistyped_back[18 + 3].g = 1;  // 9 -> 10: persons 9 and 10 met in group 3's earlier records
  // Group 1's record 2 -> 3 typed as group 3's, where group 1 stands.
  std::vector<Rec> mistyped_ahead = standard(1, one) + standard(2, two) + standard(3, three);
  mistyped_ahead[3].g = 3;
  // Group 1's number used again for persons 11, 12, 13.
  const std::vector<Rec> used_again = standard(1, one) + standard(2, two) + standard(1, {11, 12, 13});
  // Group 1's last record after group 2: one group, gathered.
  std::vector<Rec> late = standard(1, one) + standard(2, two);
  std::rotate(late.begin() + 5, late.begin() + 6, late.end());
  // Group 1's places 1 -> 2 and 3 -> 4 joined only through a third, 2 -> 3.
  const std::vector<Rec> chained = {{1, 1, 2}, {2, 10, 11}, {1, 3, 4}, {2, 11, 10}, {1, 2, 3}};
  // Both groups short of their last pair.
  std::vector<Rec> shorts = standard(1, one);
  shorts.pop_back();
  std::vector<Rec> short2 = standard(2, two);
  short2.pop_back();
  shorts = shorts + short2;
  struct Want {
    int g;
    V verdict;
    int persons;
    int foreign;
    int borrowed_from;
  };
  struct Case {
    const char* name;
    std::vector<Rec> recs;
    std::vector<bool> past;
    std::vector<Want> want;
  };
  const Case cases[] = {
      {"whole groups", standard(1, one) + standard(2, two), {}, {{1, V::Usable, 3, 0, 0}, {2, V::Usable, 4, 0, 0}}},
      // Group 1 holds group 3's pair and is left out; group 3 is short of that pair only.
      {"a record of group 3 typed as group 1",
       mistyped_back,
       {},
       {{1, V::Borrowed, 3, 1, 3}, {2, V::Usable, 4, 0, 0}, {3, V::Short, 3, 0, 0}}},
      {"a record of group 1 typed as group 3",
       mistyped_ahead,
       {},
       {{1, V::Short, 3, 0, 0}, {2, V::Usable, 4, 0, 0}, {3, V::Borrowed, 3, 1, 1}}},
      {"group 1's number used again", used_again, {}, {{1, V::Split, 6, 0, 0}, {2, V::Usable, 4, 0, 0}}},
      {"a late answer", late, {}, {{1, V::Usable, 3, 0, 0}, {2, V::Usable, 4, 0, 0}}},
      {"places joined through a third", chained, {}, {{1, V::Short, 4, 0, 0}, {2, V::Usable, 2, 0, 0}}},
      // Short groups: squarable, unless the file has records of them past the stop.
      {"short groups, both with records past a stop", shorts, past({1, 2}), {{1, V::Cut, 3, 0, 0}, {2, V::Cut, 4, 0, 0}}},
      {"short groups, one with records past a stop", shorts, past({1}), {{1, V::Cut, 3, 0, 0}, {2, V::Short, 4, 0, 0}}},
      {"short groups, a load read whole", shorts, {}, {{1, V::Short, 3, 0, 0}, {2, V::Short, 4, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroupJudgement j = judge_groups(store_of(c.recs), c.past);
    ASSERT_EQ(j.groups.size(), c.want.size());
    for (const Want& w : c.want) {
      SCOPED_TRACE("group " + std::to_string(w.g));
      const GroupPlan& p = plan(j, w.g);
      EXPECT_EQ(static_cast<int>(p.verdict), static_cast<int>(w.verdict));
      EXPECT_EQ(p.persons, w.persons);
      EXPECT_EQ(static_cast<int>(p.foreign.size()), w.foreign);
      EXPECT_EQ(p.borrowed_from, w.borrowed_from);
    }
  }
  // The mistyped record is named by its place, and group 3 lacks that pair alone.
  const GroupJudgement j = judge_groups(store_of(mistyped_back), {});
  EXPECT_EQ(plan(j, 1).foreign, std::vector<int>{22});
  EXPECT_EQ(plan(j, 3).missing(), 1);
  // The two groups of one number: their records and persons apart.
  const GroupJudgement again = judge_groups(store_of(used_again), {});
  const GroupPlan& split = plan(again, 1);
  ASSERT_EQ(split.parts.size(), 2u);
  EXPECT_EQ(split.parts[0].persons, one);
  EXPECT_EQ(split.parts[1].persons, (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(split.parts[0].places, (std::vector<std::pair<int, int>>{{1, 6}}));
  EXPECT_EQ(split.parts[1].places, (std::vector<std::pair<int, int>>{{19, 24}}));
}

TEST(GroupJudge, OnlyRecordsThatCannotBeANetworkAreNonNetworkData) {
  struct Case {
    const char* name;
    std::vector<Rec> recs;
    bool not_network;
  };
  const Case cases[] = {
      // Ego 1 at both ends, as a file sorted by another column leaves it.
      {"one group shuffled", {{1, 1, 2}, {1, 2, 1}, {1, 2, 3}, {1, 3, 1}, {1, 3, 2}, {1, 1, 3}}, false},
      {"one ego throughout", {{4, 7, 1}, {4, 7, 2}}, true},
      {"an alter that is no ego", {{1, 1, 2}, {1, 2, 1}, {1, 2, 5}, {1, 1, 3}}, true},
      {"another group between", {{1, 1, 2}, {2, 4, 5}, {1, 1, 3}}, false},
      {"the last record of another ego", {{1, 1, 2}, {1, 1, 3}, {1, 2, 1}}, false},
      {"one record", {{1, 1, 2}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(not_network_data(store_of(c.recs)), c.not_network);
  }
}

TEST(GroupJudge, TheStoreIsRebuiltFromThePlans) {
  // Group 1 short of 3 -> 1 and gathered from two places; group 2's number
  // used for two sets of persons; group 3 whole, out of order.
  std::vector<Rec> recs = {{1, 1, 2}, {1, 1, 3}, {1, 2, 1}, {1, 2, 3},  // group 1 without 3 -> 1, 3 -> 2
                           {2, 4, 5}, {2, 5, 4},                        // group 2, persons 4 and 5
                           {1, 3, 2},                                   // group 1's late 3 -> 2
                           {3, 7, 6}, {3, 6, 7},                        // group 3 out of order
                           {2, 8, 9}, {2, 9, 8}};                       // group 2 again: persons 8 and 9
  DyadStor& st = store_of(recs);
  GroupJudgement j = judge_groups(st, {});
  ASSERT_EQ(static_cast<int>(plan(j, 1).verdict), static_cast<int>(V::Short));
  ASSERT_EQ(static_cast<int>(plan(j, 2).verdict), static_cast<int>(V::Split));
  ASSERT_EQ(static_cast<int>(plan(j, 3).verdict), static_cast<int>(V::Usable));
  for (GroupPlan& p : j.groups) p.square = p.verdict == V::Short;
  bool moved = false;
  const std::vector<StoreStretch> stretches = rebuild_store(st, j, -99.0, moved);
  EXPECT_TRUE(moved);
  // Group 1 squared in the standard order, each record with its file value
  // (its place in the file) and 3 -> 1 missing; group 2's places apart,
  // each where the file has it; group 3 put in order.
  const std::vector<Rec> want = {{1, 1, 2}, {1, 1, 3}, {1, 2, 1}, {1, 2, 3}, {1, 3, 1}, {1, 3, 2},
                                 {2, 4, 5}, {2, 5, 4}, {3, 6, 7}, {3, 7, 6}, {2, 8, 9}, {2, 9, 8}};
  const double values[] = {101, 102, 103, 104, -99, 107, 105, 106, 109, 108, 110, 111};
  ASSERT_EQ(st.NDYADS, static_cast<int>(want.size()));
  for (int d = 1; d <= st.NDYADS; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(st.COMID[at(d)], want[at(d - 1)].g);
    EXPECT_EQ(st.EGO[at(d)], want[at(d - 1)].ego);
    EXPECT_EQ(st.ALTER[at(d)], want[at(d - 1)].alter);
    EXPECT_EQ(st.VARS(1, d), values[d - 1]);
  }
  ASSERT_EQ(stretches.size(), 4u);
  const int firsts[] = {1, 7, 9, 11}, lasts[] = {6, 8, 10, 12};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(stretches[k].first, firsts[k]);
    EXPECT_EQ(stretches[k].last, lasts[k]);
  }
  // A store already in order is left as it is.
  DyadStor& whole = store_of(standard(1, {1, 2, 3}) + standard(2, {4, 5}));
  rebuild_store(whole, judge_groups(whole, {}), -99.0, moved);
  EXPECT_FALSE(moved);
}

// Files of 2 to 5 groups whose persons' identifiers are unique across the
// file, in the standard order or shuffled within groups, with one to three
// records given another group's number where they stand, and now and then a
// group number used again for new persons. What the file means is read
// here from its records alone: each person's group is the group of the
// first record holding it; a record holding a person of another group makes
// its group unusable; the places of one number that share no person, even
// through other places, are two groups; any other group is whole, short or
// holds more than its pairs. Each usable group, squared where short, must
// then hold exactly its own persons' pairs in the standard order with the
// file's values, and no group usable holds another group's person.
void check_mistyped_files(unsigned seed, int files) {
  std::mt19937 draw(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draw); };
  int splits = 0, borrowed = 0, shorts = 0;
  for (int f = 0; f < files; ++f) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(f));
    std::vector<Rec> recs;
    int id = uniform(0, 5);
    const int ngroups = uniform(2, 5);
    std::vector<int> numbers;
    for (int k = 0; k < ngroups; ++k) {
      const int g = k + 1;
      numbers.push_back(g);
      std::vector<int> ids;
      for (int n = uniform(2, 6); n > 0; --n) ids.push_back(id += uniform(1, 3));
      std::vector<Rec> group = standard(g, ids);
      if (uniform(0, 2) == 0) std::shuffle(group.begin(), group.end(), draw);
      recs = recs + group;
    }
    if (uniform(0, 3) == 0) {  // a number used again for new persons
      std::vector<int> ids;
      for (int n = uniform(2, 4); n > 0; --n) ids.push_back(id += uniform(1, 3));
      recs = recs + standard(uniform(1, ngroups), ids);
    }
    for (int m = uniform(1, 3); m > 0; --m) {  // records given another group's number
      Rec& r = recs[at(uniform(0, static_cast<int>(recs.size()) - 1))];
      int g = uniform(1, ngroups - 1);
      if (g >= r.g) ++g;
      r.g = g;
    }
    DyadStor& st = store_of(recs);

    // What the file means, read here.
    std::map<int, int> owner;
    for (const Rec& r : recs)
      for (int p : {r.ego, r.alter}) owner.emplace(p, r.g);
    struct Meaning {
      std::vector<int> records;  // from 0, in file order
      std::set<int> persons;     // its own
      bool foreign = false;
      int components = 0;
    };
    std::map<int, Meaning> groups;
    for (std::size_t k = 0; k < recs.size(); ++k) {
      Meaning& m = groups[recs[k].g];
      m.records.push_back(static_cast<int>(k));
      if (owner[recs[k].ego] != recs[k].g || owner[recs[k].alter] != recs[k].g) m.foreign = true;
    }
    for (const auto& [p, g] : owner) groups[g].persons.insert(p);
    for (auto& [g, m] : groups) {
      // Places: runs of consecutive records; their own persons; joined while any two share one.
      std::vector<std::set<int>> places;
      for (std::size_t i = 0; i < m.records.size(); ++i) {
        const int k = m.records[i];
        if (i == 0 || m.records[i - 1] != k - 1) places.emplace_back();
        const Rec& r = recs[at(k)];
        if (owner[r.ego] == g && owner[r.alter] == g) {
          places.back().insert(r.ego);
          places.back().insert(r.alter);
        }
      }
      places.erase(std::remove_if(places.begin(), places.end(), [](const std::set<int>& s) { return s.empty(); }),
                   places.end());
      for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t a = 0; a < places.size() && !joined; ++a)
          for (std::size_t b = a + 1; b < places.size() && !joined; ++b) {
            std::vector<int> both;
            std::set_intersection(places[a].begin(), places[a].end(), places[b].begin(), places[b].end(),
                                  std::back_inserter(both));
            if (both.empty()) continue;
            places[a].insert(places[b].begin(), places[b].end());
            places.erase(places.begin() + static_cast<long>(b));
            joined = true;
          }
      }
      m.components = static_cast<int>(places.size());
    }

    GroupJudgement j = judge_groups(st, {});
    ASSERT_EQ(j.groups.size(), groups.size());
    for (GroupPlan& p : j.groups) {
      SCOPED_TRACE("group " + std::to_string(p.g));
      const Meaning& m = groups.at(p.g);
      const int n = static_cast<int>(m.persons.size());
      std::set<std::pair<int, int>> pairs;
      for (int k : m.records) pairs.insert({recs[at(k)].ego, recs[at(k)].alter});
      const int count = static_cast<int>(m.records.size());
      V want = V::Usable;
      if (m.components > 1) {
        want = V::Split;
      } else if (m.foreign) {
        want = V::Borrowed;
      } else if (count > n * (n - 1)) {
        want = V::Long;
      } else if (static_cast<int>(pairs.size()) < count) {
        want = V::Twice;
      } else if (count < n * (n - 1)) {
        want = V::Short;
      }
      EXPECT_EQ(static_cast<int>(p.verdict), static_cast<int>(want));
      EXPECT_EQ(p.persons, n);
      splits += want == V::Split;
      borrowed += want == V::Borrowed;
      shorts += want == V::Short;
      p.square = want == V::Short;
      p.usable = want == V::Short || want == V::Usable;
    }
    // The store after squaring every short group: each usable group holds
    // its own persons' pairs in the standard order, with the file's values.
    const std::vector<Rec> file = recs;
    bool moved = false;
    const std::vector<StoreStretch> stretches = rebuild_store(st, j, -99.0, moved);
    for (const StoreStretch& s : stretches) {
      const GroupPlan& p = j.groups[at(s.plan)];
      if (!p.usable) continue;
      SCOPED_TRACE("usable group " + std::to_string(p.g));
      const Meaning& m = groups.at(p.g);
      const std::vector<int> ids(m.persons.begin(), m.persons.end());
      const std::vector<Rec> want = standard(p.g, ids);
      ASSERT_EQ(s.last - s.first + 1, static_cast<int>(want.size()));
      for (std::size_t k = 0; k < want.size(); ++k) {
        const int d = s.first + static_cast<int>(k);
        ASSERT_TRUE(st.COMID[at(d)] == p.g && st.EGO[at(d)] == want[k].ego && st.ALTER[at(d)] == want[k].alter)
            << "record " << d;
        double value = -99.0;
        for (int r : m.records)
          if (file[at(r)].ego == want[k].ego && file[at(r)].alter == want[k].alter) value = value_of(r + 1);
        EXPECT_EQ(st.VARS(1, d), value) << "record " << d;
      }
    }
    int total = 0;
    for (const StoreStretch& s : stretches) total += s.last - s.first + 1;
    EXPECT_EQ(total, st.NDYADS);
  }
  // The family spans what it is for.
  EXPECT_GT(splits, 0);
  EXPECT_GT(borrowed, files / 2);
  EXPECT_GT(shorts, files / 2);
}

TEST(GroupJudge, FilesWithRecordsOfAnotherGroupsNumberAreJudgedAsTheyHoldThem) { check_mistyped_files(98, 400); }

// A second family, drawn after the code was final.
TEST(GroupJudge, ASecondFamilyOfFilesWithRecordsOfAnotherGroupsNumber) { check_mistyped_files(61216, 400); }

}  // namespace
}  // namespace kebo
