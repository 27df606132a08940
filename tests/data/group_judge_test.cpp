// The judgement of a store's groups from its records as a set: a person the
// file holds under two group numbers leaves out every number that holds it,
// a number whose persons no record joins stands for two groups, a group with
// records past a stop is never squared, the verdicts do not change with the
// order of the records, and the store is rebuilt from the plans with the
// records of a group left out where the file has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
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

// The records of `recs` without the pair (ego, alter).
std::vector<Rec> without(std::vector<Rec> recs, int ego, int alter) {
  recs.erase(std::remove_if(recs.begin(), recs.end(), [&](const Rec& r) { return r.ego == ego && r.alter == alter; }),
             recs.end());
  return recs;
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

// Records kept apart from the store (self records, records past a stop).
std::vector<FileRecord> others(const std::vector<Rec>& recs) {
  std::vector<FileRecord> out;
  for (const Rec& r : recs) out.push_back({r.g, r.ego, r.alter, 0});
  return out;
}

// Every person's self record, of the groups' persons.
std::vector<Rec> selfs_of(int g, const std::vector<int>& ids) {
  std::vector<Rec> out;
  for (int id : ids) out.push_back({g, id, id});
  return out;
}

// What a judgement says, with records named by their group, ego and alter,
// so that judgements of one file in two orders can be compared.
using Triple = std::tuple<int, int, int>;
struct Said {
  std::vector<std::tuple<int, int, int, std::vector<std::vector<int>>>> groups;  // number, verdict, persons, parts
  std::vector<std::tuple<std::vector<int>, std::vector<int>, std::vector<std::multiset<Triple>>>> disputes;
  bool from_one = false;
  bool operator==(const Said&) const = default;
};

// SELF and PAST: the lists judged with the store, whose records are
// numbered on from its own.
Said said(const DyadStor& st, const std::vector<Rec>& self, const std::vector<Rec>& past_stop,
          const GroupJudgement& j) {
  auto triple = [&](int r) {
    if (r <= st.NDYADS) return Triple{st.COMID[at(r)], st.EGO[at(r)], st.ALTER[at(r)]};
    const std::size_t k = at(r - st.NDYADS - 1);
    const Rec& o = k < self.size() ? self[k] : past_stop[k - self.size()];
    return Triple{o.g, o.ego, o.alter};
  };
  Said s;
  for (const GroupPlan& p : j.groups) {
    std::vector<std::vector<int>> parts;
    for (const GroupPart& part : p.parts) parts.push_back(part.persons);
    s.groups.emplace_back(p.g, static_cast<int>(p.verdict), p.persons, parts);
  }
  for (const Dispute& d : j.disputes) {
    std::vector<std::multiset<Triple>> records;
    for (const std::vector<int>& held : d.records) {
      std::multiset<Triple>& set = records.emplace_back();
      for (int r : held) set.insert(triple(r));
    }
    s.disputes.emplace_back(d.persons, d.groups, records);
  }
  s.from_one = j.numbered_from_one;
  return s;
}

TEST(GroupJudge, EachGroupIsJudgedFromItsRecordsAsASetInAnyOrder) {
  const std::vector<int> one = {1, 2, 3}, two = {4, 5, 6, 7}, three = {8, 9, 10};
  const std::vector<Rec> friends = standard(1, one) + standard(2, two);
  // friends.dat with one record changed: FIRST the record's place (from 0).
  auto changed = [&](std::size_t k, Rec r) {
    std::vector<Rec> recs = friends + standard(3, three);
    recs[k] = r;
    return recs;
  };
  std::vector<Rec> numbered_from_one = standard(1, one) + standard(2, {1, 2, 3, 4});
  std::vector<Rec> late = friends;  // group 1's last record after group 2
  std::rotate(late.begin() + 5, late.begin() + 6, late.end());
  // Persons 1-3 answered, person 4 never did: 9 records of 12.
  std::vector<Rec> never_answered;
  for (int e : {1, 2, 3})
    for (int a : {1, 2, 3, 4})
      if (a != e) never_answered.push_back({1, e, a});
  std::vector<Rec> shorts = without(without(friends, 3, 2), 7, 6);
  std::vector<int> many;
  for (int p = 1; p <= MAXGPSIZE + 1; ++p) many.push_back(100 + p);
  // Every person's self record, as a file with them holds them.
  const std::vector<Rec> own = selfs_of(1, one) + selfs_of(2, two);
  // Group 2's self record of person 7 typed with group 1's person 3.
  std::vector<Rec> slipped = own;
  for (Rec& r : slipped)
    if (r.ego == 7) r = {2, 3, 3};
  struct Want {
    int g;
    V verdict;
    int persons;
  };
  struct Case {
    const char* name;
    std::vector<Rec> recs;
    std::vector<Rec> past;  // the records past a load's stop
    std::vector<Want> want;
    std::vector<int> disputed;  // the persons held under two numbers
    std::vector<Rec> self = {};  // the self records
  };
  const std::vector<Case> cases = {
      {"whole groups", friends, {}, {{1, V::Usable, 3}, {2, V::Usable, 4}}, {}},
      {"whole groups with every self record", friends, {}, {{1, V::Usable, 3}, {2, V::Usable, 4}}, {}, own},
      // A self record is a record of its group: one typed with another
      // group's person brings that person into its group.
      {"a self record typed with another group's person", friends, {},
       {{1, V::Disputed, 3}, {2, V::Disputed, 4}}, {3}, slipped},
      {"a self record held twice", friends, {}, {{1, V::Twice, 3}, {2, V::Usable, 4}}, {},
       own + std::vector<Rec>{{1, 3, 3}}},
      {"a self record of a person no other record of its group holds", friends, {},
       {{1, V::LoneSelf, 3}, {2, V::Usable, 4}}, {}, own + std::vector<Rec>{{1, 20, 20}}},
      {"a number of self records alone", friends, {}, {{1, V::Usable, 3}, {2, V::Usable, 4}, {3, V::LoneSelf, 0}}, {},
       own + std::vector<Rec>{{3, 20, 20}}},
      {"a self record holding a person of another number alone", friends, {},
       {{1, V::Disputed, 3}, {2, V::Usable, 4}, {3, V::Disputed, 0}}, {2}, std::vector<Rec>{{3, 2, 2}}},
      // A load in part: a number with records past the stop is cut, whatever its part holds.
      {"a whole part with records past the stop", friends, {{1, 3, 8}}, {{1, V::Cut, 3}, {2, V::Usable, 4}}, {}},
      {"a split part with records past the stop", standard(1, one) + standard(1, three), {{1, 1, 2}},
       {{1, V::Cut, 6}}, {}},
      {"a self record past the stop", friends, {{2, 7, 7}}, {{1, V::Usable, 3}, {2, V::Cut, 4}}, {}, own},
      {"a missing pair held past the stop under another number", without(friends, 3, 2), {{2, 3, 2}},
       {{1, V::Disputed, 3}, {2, V::Disputed, 4}}, {2, 3}},
      {"a number held only past the stop shares a person", friends, {{5, 4, 30}, {5, 30, 4}},
       {{1, V::Usable, 3}, {2, V::Disputed, 4}}, {4}},
      // The slips: neither number's records are squared, whichever is wrong.
      {"group 2's first record typed as group 1's", changed(6, {1, 4, 5}), {},
       {{1, V::Disputed, 5}, {2, V::Disputed, 4}, {3, V::Usable, 3}}, {4, 5}},
      {"group 1's last record typed as group 2's", changed(5, {2, 3, 2}), {},
       {{1, V::Disputed, 3}, {2, V::Disputed, 6}, {3, V::Usable, 3}}, {2, 3}},
      {"a record inside group 2 typed as group 3's", changed(10, {3, 5, 6}), {},
       {{1, V::Usable, 3}, {2, V::Disputed, 4}, {3, V::Disputed, 5}}, {5, 6}},
      {"an ego typed as another group's person", changed(0, {1, 5, 2}), {},
       {{1, V::Disputed, 4}, {2, V::Disputed, 4}, {3, V::Usable, 3}}, {5}},
      {"an alter typed as another group's person", changed(1, {1, 1, 5}), {},
       {{1, V::Disputed, 4}, {2, V::Disputed, 4}, {3, V::Usable, 3}}, {5}},
      {"a group number that does not exist", changed(6, {9, 4, 5}), {},
       {{1, V::Usable, 3}, {2, V::Disputed, 4}, {3, V::Usable, 3}, {9, V::Disputed, 2}}, {4, 5}},
      {"two groups under one number, together", standard(1, one) + standard(1, two), {}, {{1, V::Split, 7}}, {}},
      {"two groups under one number, apart", friends + standard(1, three), {},
       {{1, V::Split, 6}, {2, V::Usable, 4}}, {}},
      {"every group numbered from 1", numbered_from_one, {}, {{1, V::Disputed, 3}, {2, V::Disputed, 4}},
       {1, 2, 3}},
      {"a late answer", late, {}, {{1, V::Usable, 3}, {2, V::Usable, 4}}, {}},
      {"a person who never answered", never_answered, {}, {{1, V::Short, 4}}, {}},
      {"short groups, a load read whole", shorts, {}, {{1, V::Short, 3}, {2, V::Short, 4}}, {}},
      {"short groups, one with records past a stop", shorts, {{1, 3, 2}}, {{1, V::Cut, 3}, {2, V::Short, 4}}, {}},
      {"a pair twice", friends + std::vector<Rec>{{2, 4, 5}}, {}, {{1, V::Usable, 3}, {2, V::Long, 4}}, {}},
      {"a pair twice in a short group", without(friends, 7, 6) + std::vector<Rec>{{2, 4, 5}}, {},
       {{1, V::Usable, 3}, {2, V::Twice, 4}}, {}},
      {"more persons than a group may have", standard(1, many), {}, {{1, V::TooLarge, MAXGPSIZE + 1}}, {}},
  };
  std::mt19937 draw(104);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DyadStor& st = store_of(c.recs);
    const GroupJudgement j = judge_groups(st, others(c.self), others(c.past));
    ASSERT_EQ(j.groups.size(), c.want.size());
    for (std::size_t k = 0; k < c.want.size(); ++k) {
      const Want& w = c.want[k];
      SCOPED_TRACE("group " + std::to_string(w.g));
      EXPECT_EQ(j.groups[k].g, w.g);  // by group number
      EXPECT_EQ(static_cast<int>(j.groups[k].verdict), static_cast<int>(w.verdict));
      EXPECT_EQ(j.groups[k].persons, w.persons);
    }
    std::vector<int> disputed;
    for (const Dispute& d : j.disputes) disputed.insert(disputed.end(), d.persons.begin(), d.persons.end());
    EXPECT_EQ(disputed, c.disputed);
    // Five other orders of the same records: the same judgement.
    const Said first = said(st, c.self, c.past, j);
    for (int k = 0; k < 5; ++k) {
      std::vector<Rec> shuffled = c.recs, self = c.self, past_stop = c.past;
      std::shuffle(shuffled.begin(), shuffled.end(), draw);
      std::shuffle(self.begin(), self.end(), draw);
      std::shuffle(past_stop.begin(), past_stop.end(), draw);
      DyadStor& other = store_of(shuffled);
      EXPECT_TRUE(said(other, self, past_stop, judge_groups(other, others(self), others(past_stop))) == first)
          << "order " << k;
    }
  }

  // The slip on group 2's first record: the one record of group 1 and the
  // nine of group 2 that hold persons 4 and 5, by their places.
  const GroupJudgement slip = judge_groups(store_of(changed(6, {1, 4, 5})), {}, {});
  ASSERT_EQ(slip.disputes.size(), 1u);
  EXPECT_EQ(slip.disputes[0].groups, (std::vector<int>{1, 2}));
  EXPECT_EQ(slip.disputes[0].records[0], std::vector<int>{7});
  EXPECT_EQ(slip.disputes[0].records[1], (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 16, 17}));
  EXPECT_FALSE(slip.numbered_from_one);
  EXPECT_TRUE(judge_groups(store_of(numbered_from_one), {}, {}).numbered_from_one);
  // Two groups of one number: their records and persons apart, by their lowest person.
  const GroupJudgement again = judge_groups(store_of(friends + standard(1, three)), {}, {});
  const GroupPlan& split = plan(again, 1);
  ASSERT_EQ(split.parts.size(), 2u);
  EXPECT_EQ(split.parts[0].persons, one);
  EXPECT_EQ(split.parts[1].persons, three);
  EXPECT_EQ(split.parts[0].records, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(split.parts[1].records, (std::vector<int>{19, 20, 21, 22, 23, 24}));
}

TEST(GroupJudge, APairHeldTwiceAndARecordOfAPersonToItselfAreNamedByPlaceNotByOrder) {
  // Group 1 holds 2 -> 3 and 1 -> 2 twice: the pair named is 1 -> 2, the
  // first of the standard order, whichever the file has first.
  const std::vector<Rec> twice = standard(1, {1, 2, 3}) + std::vector<Rec>{{1, 2, 3}, {1, 1, 2}};
  // Records of persons 3 and 2 to themselves.
  const std::vector<Rec> self = standard(1, {1, 2, 3}) + std::vector<Rec>{{1, 3, 3}, {1, 2, 2}};
  std::vector<Rec> reversed = twice;
  std::reverse(reversed.begin(), reversed.end());
  std::vector<Rec> self_reversed = self;
  std::reverse(self_reversed.begin(), self_reversed.end());
  for (const auto& recs : {twice, reversed}) {
    DyadStor& st = store_of(recs);
    const GroupPlan p = judge_groups(st, {}, {}).groups.front();
    ASSERT_GE(p.order.twice, 0);
    const int d = p.records[at(p.order.twice)];
    EXPECT_EQ(st.EGO[at(d)], 1);
    EXPECT_EQ(st.ALTER[at(d)], 2);
  }
  for (const auto& recs : {self, self_reversed}) {
    DyadStor& st = store_of(recs);
    const GroupPlan p = judge_groups(st, {}, {}).groups.front();
    ASSERT_GE(p.order.self, 0);
    EXPECT_EQ(st.EGO[at(p.records[at(p.order.self)])], 2);
  }
}

TEST(GroupJudge, OnlyRecordsOfOneGroupAndOneEgoAreNonNetworkData) {
  struct Case {
    const char* name;
    std::vector<Rec> recs;
    bool not_network;
    std::vector<Rec> past = {};  // records past a load's stop
    std::vector<Rec> self = {};  // self records
  };
  const Case cases[] = {
      // Ego 1 at both ends, as a file sorted by another column leaves it.
      {"one group shuffled", {{1, 1, 2}, {1, 2, 1}, {1, 2, 3}, {1, 3, 1}, {1, 3, 2}, {1, 1, 3}}, false},
      {"one ego throughout", {{4, 7, 1}, {4, 7, 2}}, true},
      // Person 4 never answered: a network with a person who gave no record.
      {"an alter that is no ego, ego 1 at both ends",
       {{1, 1, 2}, {1, 2, 1}, {1, 2, 4}, {1, 3, 1}, {1, 2, 3}, {1, 3, 2}, {1, 3, 4}, {1, 1, 3}, {1, 1, 4}},
       false},
      {"another group between", {{1, 1, 2}, {2, 4, 5}, {1, 1, 3}}, false},
      {"one ego in two groups", {{1, 1, 2}, {2, 1, 3}}, false},
      {"one record", {{1, 1, 2}}, true},
      // A part is judged as the whole file has it.
      {"one ego read, another past the stop", {{1, 1, 2}, {1, 1, 3}}, false, {{1, 2, 1}}},
      {"one ego read and past the stop", {{1, 1, 2}}, true, {{1, 1, 3}}},
      {"one ego, a self record of another person", {{1, 1, 2}}, false, {}, {{1, 2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(not_network_data(store_of(c.recs), others(c.self), others(c.past)), c.not_network);
  }
}

TEST(GroupJudge, TheRecordNamedForAnIdentifierOutOfRangeIsTheLowest) {
  // Group 2 has 4 -> 10007 and group 1 has 0 -> 1, in either order.
  const std::vector<Rec> recs = {{2, 4, 10007}, {1, 2, 3}, {1, 0, 1}, {1, 5, 0}};
  std::vector<Rec> reversed(recs.rbegin(), recs.rend());
  for (const auto& r : {recs, reversed}) {
    DyadStor& st = store_of(r);
    FileRecord found;
    const int d = first_identifier_out_of_range(st, {}, found);
    ASSERT_GT(d, 0);
    EXPECT_EQ(st.COMID[at(d)], 1);
    EXPECT_EQ(st.EGO[at(d)], 0);
    EXPECT_EQ(st.ALTER[at(d)], 1);
    EXPECT_EQ(found, (FileRecord{1, 0, 1, 0}));
    // A self record is judged with them: group 1's self record of person 0 is lower still.
    const int s = first_identifier_out_of_range(st, {{2, 10007, 10007, 9}, {1, 0, 0, 8}}, found);
    EXPECT_EQ(s, st.NDYADS + 2);
    EXPECT_EQ(found, (FileRecord{1, 0, 0, 8}));
  }
}

TEST(GroupJudge, TheStoreIsRebuiltFromThePlans) {
  // Group 1 short of 3 -> 1 and gathered from two places; group 2's number
  // used for two sets of persons; group 3 whole, out of order; group 9 a
  // slip of group 3's 6 -> 7 standing between group 1's records.
  std::vector<Rec> recs = {{1, 1, 2}, {1, 1, 3}, {9, 6, 7}, {1, 2, 1}, {1, 2, 3},  // group 1 without 3 -> 1, 3 -> 2
                           {2, 4, 5}, {2, 5, 4},                                   // group 2, persons 4 and 5
                           {1, 3, 2},                                              // group 1's late 3 -> 2
                           {3, 7, 6}, {3, 6, 8}, {3, 8, 6},                        // group 3 without 6 -> 7
                           {2, 8 + 10, 9 + 10}, {2, 9 + 10, 8 + 10}};              // group 2 again: persons 18 and 19
  DyadStor& st = store_of(recs);
  GroupJudgement j = judge_groups(st, {}, {});
  ASSERT_EQ(static_cast<int>(plan(j, 1).verdict), static_cast<int>(V::Short));
  ASSERT_EQ(static_cast<int>(plan(j, 2).verdict), static_cast<int>(V::Split));
  ASSERT_EQ(static_cast<int>(plan(j, 3).verdict), static_cast<int>(V::Disputed));
  ASSERT_EQ(static_cast<int>(plan(j, 9).verdict), static_cast<int>(V::Disputed));
  for (GroupPlan& p : j.groups) p.usable = p.square = p.verdict == V::Short;
  bool moved = false;
  const std::vector<StoreStretch> stretches = rebuild_store(st, j, -99.0, moved);
  EXPECT_TRUE(moved);
  // Group 1 squared in the standard order where the file first has it, each
  // record with its file value (its place in the file) and 3 -> 1 missing;
  // every record of a group left out after it in file order.
  const std::vector<Rec> want = {{1, 1, 2}, {1, 1, 3}, {1, 2, 1},  {1, 2, 3},  {1, 3, 1},  {1, 3, 2},  {9, 6, 7},
                                 {2, 4, 5}, {2, 5, 4}, {3, 7, 6},  {3, 6, 8},  {3, 8, 6},  {2, 18, 19}, {2, 19, 18}};
  const double values[] = {101, 102, 104, 105, -99, 108, 103, 106, 107, 109, 110, 111, 112, 113};
  ASSERT_EQ(st.NDYADS, static_cast<int>(want.size()));
  for (int d = 1; d <= st.NDYADS; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(st.COMID[at(d)], want[at(d - 1)].g);
    EXPECT_EQ(st.EGO[at(d)], want[at(d - 1)].ego);
    EXPECT_EQ(st.ALTER[at(d)], want[at(d - 1)].alter);
    EXPECT_EQ(st.VARS(1, d), values[d - 1]);
  }
  // Only the kept group has a stretch.
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_EQ(stretches[0].first, 1);
  EXPECT_EQ(stretches[0].last, 6);
  // A store already in order is left as it is.
  DyadStor& whole = store_of(standard(1, {1, 2, 3}) + standard(2, {4, 5}));
  GroupJudgement kept = judge_groups(whole, {}, {});
  for (GroupPlan& p : kept.groups) p.usable = true;
  rebuild_store(whole, kept, -99.0, moved);
  EXPECT_FALSE(moved);
}

}  // namespace
}  // namespace kebo
