// The order of a group's records after the data check: every usable group
// holds its pairs ego by ego with alters ascending, each record carrying the
// values the file gave its pair, whatever order the file had them in; a
// group that cannot be put so is named and left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "app/app_internal.h"
#include "app/data_check.h"
#include "console/dialogue_memory.h"
#include "data/datafile.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "support/loads.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

using testing::part_load;
using testing::whole_load;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The values the file gives the pair (ego, alter): two variables, each a
// function of the pair alone, so a record that moved with its values shows.
double first_value(int ego, int alter) { return 1000.0 * ego + alter; }
double second_value(int ego, int alter) { return 0.5 * alter - ego; }

struct Record {
  int group, ego, alter;
};

// One group: its number and its persons' identifiers, ascending.
struct Group {
  int number;
  std::vector<int> persons;
};

// The group's pairs in the standard order, built by hand from the persons.
std::vector<Record> standard_records(const Group& g) {
  std::vector<Record> out;
  for (int e : g.persons)
    for (int a : g.persons)
      if (a != e) out.push_back({g.number, e, a});
  return out;
}

// The same pairs alter by alter, as R's expand.grid(ego, alter) lists them.
std::vector<Record> alter_by_alter(const Group& g) {
  std::vector<Record> out;
  for (int a : g.persons)
    for (int e : g.persons)
      if (a != e) out.push_back({g.number, e, a});
  return out;
}

class DataCheckOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("order");
    reset();
    DATASET.OUTSHORT = "study";
  }
  void TearDown() override {
    folder_.reset();
    reset();
  }
  static void reset() {
    DYADSTOR.reset();
    DATAOPTS.reset();
    DATASET.reset();
    MAIN.reset();
    reset_all_options();
    DIALOGUE_MEMORY.reset();
    DYADSTOR.NDYADS = 0;
    DYADSTOR.NVARS = 2;
  }
  // Puts the records into the store as the reader would, in file order.
  static void load(const std::vector<Record>& records) {
    DyadStor& st = DYADSTOR;
    int previous = 0;
    for (const Record& r : records) {
      const int d = ++st.NDYADS;
      st.COMID[at(d)] = r.group;
      st.EGO[at(d)] = r.ego;
      st.ALTER[at(d)] = r.alter;
      st.VARS(1, d) = first_value(r.ego, r.alter);
      st.VARS(2, d) = second_value(r.ego, r.alter);
      if (r.group != previous) ++st.NGROUPS;
      DATASET.GROUPIN[at(r.group)] = true;
      previous = r.group;
    }
  }
  // The store's records s..e hold exactly `expected`, each with its pair's
  // values, and the case numbers and reverse records follow them.
  static ::testing::AssertionResult holds(int s, const std::vector<Record>& expected, int offset) {
    const DyadStor& st = DYADSTOR;
    const DataSet& ds = DATASET;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const int d = s + static_cast<int>(k);
      const Record& r = expected[k];
      if (st.COMID[at(d)] != r.group || st.EGO[at(d)] != r.ego || st.ALTER[at(d)] != r.alter)
        return ::testing::AssertionFailure() << "record " << d << " is " << st.EGO[at(d)] << " " << st.ALTER[at(d)]
                                             << ", not " << r.ego << " " << r.alter;
      if (st.VARS(1, d) != first_value(r.ego, r.alter) || st.VARS(2, d) != second_value(r.ego, r.alter))
        return ::testing::AssertionFailure() << "record " << d << " holds another pair's values";
      const int l = ds.REVLIST[at(d)];
      if (l < 1 || st.EGO[at(l)] != r.alter || st.ALTER[at(l)] != r.ego)
        return ::testing::AssertionFailure() << "record " << d << " is paired with record " << l;
      if (ds.EGOFIX[at(d)] <= offset || ds.ALTERFIX[at(l)] != ds.EGOFIX[at(d)])
        return ::testing::AssertionFailure() << "record " << d << " has case " << ds.EGOFIX[at(d)];
    }
    return ::testing::AssertionSuccess();
  }
  static std::string reordered_line(int g) {
    return " Group " + std::to_string(g) + "'s records were put in the order ego by ego, alters ascending.";
  }

 private:
  std::optional<testing::TempFolder> folder_;
};

// The README's examples/friends.dat: group 1 of persons 1..3, group 2 of 4..7.
const Group FRIENDS1{1, {1, 2, 3}};
const Group FRIENDS2{2, {4, 5, 6, 7}};

TEST_F(DataCheckOrder, FriendsInOtherOrdersAreReadAsTheFileMeansThem) {
  std::vector<Record> swapped = standard_records(FRIENDS2);  // ego 4's first two records swapped
  std::swap(swapped[0], swapped[1]);
  std::vector<Record> reversed = standard_records(FRIENDS2);  // the group from its last record to its first
  std::reverse(reversed.begin(), reversed.end());
  struct Case {
    const char* name;
    std::vector<Record> group1, group2;
    std::vector<int> reordered;  // the groups the line names
  };
  const Case cases[] = {
      {"standard order", standard_records(FRIENDS1), standard_records(FRIENDS2), {}},
      {"group 2 alter by alter", standard_records(FRIENDS1), alter_by_alter(FRIENDS2), {2}},
      {"ego 4's first two records swapped", standard_records(FRIENDS1), swapped, {2}},
      {"both groups alter by alter", alter_by_alter(FRIENDS1), alter_by_alter(FRIENDS2), {1, 2}},
      {"group 2 backwards", standard_records(FRIENDS1), reversed, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    std::vector<Record> file = c.group1;
    file.insert(file.end(), c.group2.begin(), c.group2.end());
    load(file);
    ScriptConsole script;
    EXPECT_EQ(check_data(whole_load()), Next::MainMenu);
    std::vector<std::string> expected_log = {" KEBO read    18 dyads from  2 groups."};
    for (int g : c.reordered) expected_log.push_back(reordered_line(g));
    EXPECT_EQ(script.log_lines(), expected_log);
    EXPECT_EQ(script.screen_lines().size(), expected_log.size());
    EXPECT_EQ(DYADSTOR.NDYADS, 18);
    EXPECT_TRUE(DATASET.GROUPIN[1]);
    EXPECT_TRUE(DATASET.GROUPIN[2]);
    EXPECT_TRUE(holds(1, standard_records(FRIENDS1), 0));
    EXPECT_TRUE(holds(7, standard_records(FRIENDS2), 3));
    // The store now differs from the file when a group was put in order: EXIT offers to save it.
    EXPECT_EQ(DATASET.DATACHANGED, !c.reordered.empty());
  }
}

// Studies drawn at random: 1 to 4 groups of 2 to 8 persons, identifiers
// ascending across the file with gaps, each group's records in the standard
// order or in an order drawn at random. SEED picks the family.
void check_random_studies(unsigned seed, int studies) {
  std::mt19937 draw(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draw); };
  for (int study = 0; study < studies; ++study) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", study " + std::to_string(study));
    DYADSTOR.reset();
    DATASET.reset();
    MAIN.reset();
    DYADSTOR.NDYADS = 0;
    DYADSTOR.NVARS = 2;
    std::vector<Group> groups;
    int id = uniform(1, 5), number = 0;
    const int ngroups = uniform(1, 4);
    for (int k = 0; k < ngroups; ++k) {
      Group g{number += uniform(1, 3), {}};
      const int n = uniform(2, 8);
      for (int p = 0; p < n; ++p) g.persons.push_back(id += uniform(1, 4));
      groups.push_back(g);
    }
    std::vector<Record> file;
    std::vector<int> moved;
    for (const Group& g : groups) {
      std::vector<Record> records = standard_records(g);
      if (uniform(0, 3) > 0) std::shuffle(records.begin(), records.end(), draw);
      const std::vector<Record> standard = standard_records(g);
      bool same = true;
      for (std::size_t k = 0; k < records.size(); ++k)
        same = same && records[k].ego == standard[k].ego && records[k].alter == standard[k].alter;
      if (!same) moved.push_back(g.number);
      file.insert(file.end(), records.begin(), records.end());
    }
    for (const Record& r : file) {
      const int d = ++DYADSTOR.NDYADS;
      DYADSTOR.COMID[at(d)] = r.group;
      DYADSTOR.EGO[at(d)] = r.ego;
      DYADSTOR.ALTER[at(d)] = r.alter;
      DYADSTOR.VARS(1, d) = first_value(r.ego, r.alter);
      DYADSTOR.VARS(2, d) = second_value(r.ego, r.alter);
    }
    DYADSTOR.NGROUPS = ngroups;
    ScriptConsole script;
    check_data(whole_load());
    std::vector<std::string> lines = script.log_lines();
    // Complete groups are a network in any order, also one group whose first
    // and last records have one ego.
    EXPECT_TRUE(MAIN.NETDATA);
    ASSERT_FALSE(lines.empty());
    lines.erase(lines.begin());  // the count line
    std::vector<std::string> expected;
    for (int g : moved)
      expected.push_back(" Group " + std::to_string(g) + "'s records were put in the order ego by ego, alters ascending.");
    EXPECT_EQ(lines, expected);
    int s = 1, offset = 0;
    for (const Group& g : groups) {
      EXPECT_TRUE(DATASET.GROUPIN[at(g.number)]) << g.number;
      const std::vector<Record> standard = standard_records(g);
      const int n = static_cast<int>(g.persons.size());
      // Cases: the group's persons follow the groups before it, in ascending identifier order.
      EXPECT_EQ(DATASET.EGOFIX[at(s)], offset + 1);
      EXPECT_EQ(DATASET.EGOFIX[at(s + n * (n - 1) - 1)], offset + n);
      const ::testing::AssertionResult ok = [&] {
        const DyadStor& st = DYADSTOR;
        for (std::size_t k = 0; k < standard.size(); ++k) {
          const int d = s + static_cast<int>(k);
          if (st.EGO[at(d)] != standard[k].ego || st.ALTER[at(d)] != standard[k].alter ||
              st.VARS(1, d) != first_value(standard[k].ego, standard[k].alter) ||
              st.VARS(2, d) != second_value(standard[k].ego, standard[k].alter))
            return ::testing::AssertionFailure() << "group " << g.number << ", record " << d;
          const int l = DATASET.REVLIST[at(d)];
          if (st.EGO[at(l)] != standard[k].alter || st.ALTER[at(l)] != standard[k].ego)
            return ::testing::AssertionFailure() << "group " << g.number << ", reverse of record " << d;
        }
        return ::testing::AssertionSuccess();
      }();
      EXPECT_TRUE(ok);
      s += n * (n - 1);
      offset += n;
    }
    EXPECT_EQ(DYADSTOR.NDYADS, s - 1);
    EXPECT_EQ(DATASET.DATACHANGED, !moved.empty());
  }
}

TEST_F(DataCheckOrder, StudiesOfAnyShapeAndOrderEndInTheStandardOrder) { check_random_studies(86, 200); }

// A second family, drawn after the code was final.
TEST_F(DataCheckOrder, ASecondFamilyOfStudies) { check_random_studies(2226, 300); }

// Tables of any shape drawn at random, as users bring them: 1 to 5 groups
// of 2 to 7 persons numbered with gaps, each complete, short of pairs,
// holding a pair twice (complete or short) or both; the file's records in
// the standard order, shuffled within groups, moved to other places of the
// file or shuffled over the whole file; now and then an identifier outside
// 1..10000 or a load that stopped before the file's end. What each table
// means is worked out here from its records alone (a group's persons, its
// pairs, how often each is held, whether its records join its persons), and
// the check must leave that: every kept group together where the file first
// has it, a whole group in the standard order with each pair's values, a
// short group squared only where asked and never where the stop cut it,
// every other group left out with its records where the file has them; no
// question but for a short group. SEED picks the family.
void check_generated_tables(unsigned seed, int tables) {
  std::mt19937 draw(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draw); };
  for (int table = 0; table < tables; ++table) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", table " + std::to_string(table));
    DYADSTOR.reset();
    DATASET.reset();
    DATAOPTS.reset();
    MAIN.reset();
    reset_all_options();
    DYADSTOR.NDYADS = 0;
    DYADSTOR.NVARS = 2;
    // The file's records; a record's second value tells copies of one pair apart.
    struct Item {
      int group, ego, alter;
      double second;
    };
    std::vector<Item> file;
    std::vector<int> numbers;
    for (int g = 1; g <= 99; ++g) numbers.push_back(g);
    std::shuffle(numbers.begin(), numbers.end(), draw);
    int id = uniform(0, 3);
    const int ngroups = uniform(1, 5);
    for (int k = 0; k < ngroups; ++k) {
      Group g{numbers[static_cast<std::size_t>(k)], {}};
      const int n = uniform(2, 7);
      for (int p = 0; p < n; ++p) g.persons.push_back(id += uniform(1, 40));
      std::vector<Item> items;
      for (const Record& r : standard_records(g)) items.push_back({r.group, r.ego, r.alter, second_value(r.ego, r.alter)});
      const int kind = uniform(0, 4);  // 0, 1: whole; 2: short; 3: a pair twice; 4: short with a pair twice
      if (kind == 3 || kind == 4) {
        Item copy = items[static_cast<std::size_t>(uniform(0, static_cast<int>(items.size()) - 1))];
        copy.second += 0.25;  // another value for the same pair
        items.insert(items.begin() + uniform(0, static_cast<int>(items.size())), copy);
      }
      if (kind == 2 || kind == 4) {
        const int drop = uniform(1, std::max(1, static_cast<int>(items.size()) / 3));
        for (int d = 0; d < drop && items.size() > 1; ++d)
          items.erase(items.begin() + uniform(0, static_cast<int>(items.size()) - 1));
      }
      if (uniform(0, 2) == 0) std::shuffle(items.begin(), items.end(), draw);
      file.insert(file.end(), items.begin(), items.end());
    }
    const int layout = uniform(0, 3);  // 0: groups together; 1: a few records moved; 2, 3: all shuffled
    if (layout == 1) {
      for (int m = uniform(1, 3); m > 0 && file.size() > 1; --m) {
        const Item it = file[static_cast<std::size_t>(uniform(0, static_cast<int>(file.size()) - 1))];
        file.erase(std::find_if(file.begin(), file.end(), [&](const Item& x) {
          return x.group == it.group && x.ego == it.ego && x.alter == it.alter && x.second == it.second;
        }));
        file.insert(file.begin() + uniform(0, static_cast<int>(file.size())), it);
      }
    } else if (layout >= 2) {
      std::shuffle(file.begin(), file.end(), draw);
    }
    if (uniform(0, 14) == 0) {  // an identifier outside 1..10000
      Item& it = file[static_cast<std::size_t>(uniform(0, static_cast<int>(file.size()) - 1))];
      (uniform(0, 1) == 0 ? it.ego : it.alter) = uniform(0, 1) == 0 ? uniform(-3, 0) : uniform(10001, 20000);
    }
    const bool partial = uniform(0, 5) == 0;
    const bool fixall = uniform(0, 1) == 0;
    MAINOPTS.FIXALL = fixall;
    for (const Item& it : file) {
      const int d = ++DYADSTOR.NDYADS;
      DYADSTOR.COMID[at(d)] = it.group;
      DYADSTOR.EGO[at(d)] = it.ego;
      DYADSTOR.ALTER[at(d)] = it.alter;
      DYADSTOR.VARS(1, d) = first_value(it.ego, it.alter);
      DYADSTOR.VARS(2, d) = it.second;
    }

    // What the file means, from its records.
    auto out_of_range = [](const Item& it) { return it.ego < 1 || it.alter < 1 || it.ego > 10000 || it.alter > 10000; };
    std::optional<Item> bad;  // the lowest record by group, ego and alter holding an identifier out of range
    for (const Item& it : file)
      if (out_of_range(it) && (!bad || std::tie(it.group, it.ego, it.alter) < std::tie(bad->group, bad->ego, bad->alter)))
        bad = it;
    struct Meaning {
      int group = 0;
      std::vector<std::size_t> items;  // places in the file, in file order
      int places = 0;
      std::set<int> persons;
      std::map<std::pair<int, int>, int> held;
      int components = 0;  // the sets of persons its records join
    };
    std::map<int, Meaning> groups;
    for (std::size_t k = 0; k < file.size(); ++k) {
      const Item& it = file[k];
      Meaning& m = groups[it.group];
      m.group = it.group;
      if (k == 0 || file[k - 1].group != it.group) ++m.places;
      m.items.push_back(k);
      m.persons.insert(it.ego);
      m.persons.insert(it.alter);
      ++m.held[{it.ego, it.alter}];
    }
    for (auto& [g, m] : groups) {
      // Persons reached from each unreached one through the records.
      std::set<int> reached;
      for (int start : m.persons) {
        if (reached.count(start)) continue;
        ++m.components;
        std::vector<int> todo = {start};
        reached.insert(start);
        while (!todo.empty()) {
          const int p = todo.back();
          todo.pop_back();
          for (std::size_t k : m.items) {
            const Item& it = file[k];
            for (int other : {it.ego == p ? it.alter : 0, it.alter == p ? it.ego : 0})
              if (other != 0 && reached.insert(other).second) todo.push_back(other);
          }
        }
      }
    }
    // Records of one group and one ego are not network data.
    const bool network = !(groups.size() == 1 && std::all_of(file.begin(), file.end(), [&](const Item& it) {
                             return it.ego == file.front().ego;
                           }));
    std::string answers;
    for (std::size_t k = 0; k < groups.size() * 2; ++k) answers += "n\n";  // no to every squaring asked
    ScriptConsole script(answers);
    // A load in part: the file holds a record of the last record's group past the stop.
    const int cut_group = partial ? file.back().group : 0;
    const Next next = check_data(
        partial ? part_load({{cut_group, file.back().ego, file.back().alter, 0}}) : whole_load());
    const std::vector<std::string> lines = script.log_lines();
    const std::string log = script.log_text();
    if (!network) continue;  // taken as data that are not network data
    if (bad) {
      // Refused before any question, naming the lowest such record.
      EXPECT_EQ(next, Next::Question);
      const std::string record = "group " + std::to_string(bad->group) + " has a record of ego " +
                                 std::to_string(bad->ego) + " and alter " + std::to_string(bad->alter) + ".";
      EXPECT_NE(log.find(record), std::string::npos) << log;
      EXPECT_EQ(log.find("square data matrix"), std::string::npos);
      EXPECT_EQ(DYADSTOR.NDYADS, 0);
      continue;
    }
    EXPECT_EQ(next, Next::MainMenu);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], " KEBO read " + std::string(5 - std::to_string(file.size()).size(), ' ') +
                            std::to_string(file.size()) + " dyads from " + (groups.size() < 10 ? " " : "") +
                            std::to_string(groups.size()) + (groups.size() == 1 ? " group." : " groups."));
    EXPECT_EQ(DYADSTOR.NGROUPS, static_cast<int>(groups.size()));
    // The store expected: each kept group's records where the file first has
    // it, every record of a group left out where the file has it.
    struct Expected {
      int group, ego, alter;
      double first, second;
    };
    std::vector<std::pair<std::size_t, std::vector<Expected>>> pieces;
    int questions = 0;
    for (const auto& [g, m] : groups) {
      SCOPED_TRACE("group " + std::to_string(m.group));
      const int n = static_cast<int>(m.persons.size());
      const int count = static_cast<int>(m.items.size());
      bool twice = false;
      for (const auto& [pair, times] : m.held) twice = twice || times > 1;
      const bool one = m.components == 1;
      // A number with records past the stop is cut, whatever its part holds.
      const bool cut = m.group == cut_group;
      const bool whole = !cut && one && !twice && count == n * (n - 1);
      const bool is_short = !cut && one && !twice && count < n * (n - 1);
      const bool squared = is_short && fixall;
      if (is_short && !fixall) ++questions;
      EXPECT_EQ(DATASET.GROUPIN[at(m.group)], whole || squared);
      const std::string gathered = " Group " + std::to_string(m.group) + "'s records, in " + std::to_string(m.places) +
                                   " places of the file, were gathered";
      EXPECT_EQ(log.find(gathered) != std::string::npos, m.places > 1 && (whole || squared));
      std::vector<Expected> records;
      if (whole || squared) {
        // The standard order, each pair with the file's values or, squared, the missing code.
        for (int e : m.persons)
          for (int a : m.persons) {
            if (a == e) continue;
            const auto k = std::find_if(m.items.begin(), m.items.end(), [&](std::size_t i) {
              return file[i].ego == e && file[i].alter == a;
            });
            const bool held = k != m.items.end();
            records.push_back({m.group, e, a, held ? first_value(e, a) : -99.0, held ? file[*k].second : -99.0});
          }
        pieces.emplace_back(m.items.front(), records);
        if (squared) {
          const int m_added = n * (n - 1) - count;
          EXPECT_NE(log.find(" Squaring added " + std::to_string(m_added) + (m_added == 1 ? " record" : " records") +
                             " of missing values (-99) to group " + std::to_string(m.group) + "."),
                    std::string::npos);
        }
        continue;
      }
      // Left out, each record where the file has it.
      for (std::size_t k : m.items) {
        const Item& it = file[k];
        pieces.emplace_back(k, std::vector<Expected>{{it.group, it.ego, it.alter, first_value(it.ego, it.alter), it.second}});
      }
      if (cut) {
        EXPECT_NE(log.find(" The load stopped inside group " + std::to_string(m.group)), std::string::npos);
        EXPECT_EQ(log.find(" Group " + std::to_string(m.group) + "'s number stands for "), std::string::npos);
      } else if (!one) {
        EXPECT_NE(log.find(" Group " + std::to_string(m.group) + "'s number stands for "), std::string::npos);
      } else if (twice) {
        EXPECT_NE(log.find(" Group " + std::to_string(m.group) + " holds "), std::string::npos);
      }
    }
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int s = 1;
    for (const auto& [first, records] : pieces) {
      for (const Expected& e : records) {
        ASSERT_TRUE(DYADSTOR.COMID[at(s)] == e.group && DYADSTOR.EGO[at(s)] == e.ego && DYADSTOR.ALTER[at(s)] == e.alter)
            << "record " << s;
        EXPECT_EQ(DYADSTOR.VARS(1, s), e.first) << "record " << s;
        EXPECT_EQ(DYADSTOR.VARS(2, s), e.second) << "record " << s;
        if (DATASET.GROUPIN[at(e.group)]) {
          const int l = DATASET.REVLIST[at(s)];
          EXPECT_TRUE(l >= 1 && DYADSTOR.EGO[at(l)] == e.alter && DYADSTOR.ALTER[at(l)] == e.ego) << "record " << s;
        } else {
          EXPECT_EQ(DATASET.EGOFIX[at(s)], 0) << "record " << s;
        }
        ++s;
      }
    }
    EXPECT_EQ(DYADSTOR.NDYADS, s - 1);
    int asked = 0;
    for (std::size_t at_ = log.find("square data matrix"); at_ != std::string::npos;
         at_ = log.find("square data matrix", at_ + 1))
      ++asked;
    EXPECT_EQ(asked, questions);
  }
}

TEST_F(DataCheckOrder, GeneratedTablesOfAnyShapeAreJudgedWhole) { check_generated_tables(91, 400); }

// A second family, drawn after the code was final.
TEST_F(DataCheckOrder, ASecondFamilyOfGeneratedTables) { check_generated_tables(52061, 400); }

TEST_F(DataCheckOrder, AGroupThatCannotBePutInOrderIsNamedAndLeftOut) {
  struct Case {
    const char* name;
    std::vector<Record> file;
    std::vector<std::string> lines;  // after the count line
    bool group1, group2;             // usable afterwards
  };
  // Group 2 of friends with its record 6 -> 4 written as a second 4 -> 6:
  // 12 records for 4 persons, but one pair twice and one not at all.
  std::vector<Record> twice = standard_records(FRIENDS1);
  for (Record r : standard_records(FRIENDS2)) {
    if (r.ego == 6 && r.alter == 4) r = {2, 4, 6};
    twice.push_back(r);
  }
  // Persons numbered from 1 in each group: group 2 is persons 1..4.
  std::vector<Record> from_one = standard_records(FRIENDS1);
  for (const Record& r : standard_records(Group{2, {1, 2, 3, 4}})) from_one.push_back(r);
  // Group 2 with one of group 1's persons in place of person 7, in a group short of pairs.
  std::vector<Record> borrowed = standard_records(FRIENDS1);
  for (const Record& r : standard_records(Group{2, {3, 4, 5, 6}}))
    if (!(r.ego == 5 && r.alter == 6)) borrowed.push_back(r);
  const Case cases[] = {
      {"a pair twice",
       twice,
       {" Group 2 holds 2 records of ego 4 and alter 6 and none of ego 6 and alter 4.",
        " Group # 2 is eliminated from further analysis."},
       true,
       false},
      // Nothing tells which group the persons belong to: both are left out.
      {"persons numbered from 1 in each group",
       from_one,
       {" Groups 1 and 2 each number their persons from 1, but a person belongs to one group: every group is left "
        "out; number each group's persons on from those of the group before it and load the file again."},
       false,
       false},
      // No squaring is offered: it would drop the records of person 3.
      {"an identifier of group 1 in a short group 2",
       borrowed,
       {" Person 3 is held in 4 records of group 1 (records 2, 4-6) and in 6 records of group 2 (records 7-10, 13, "
        "15); a person belongs to one group: groups 1 and 2 are left out; correct the group number of the record "
        "that is wrong and load the file again."},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    MAINOPTS.FIXALL = true;  // a short group would be squared without a question
    load(c.file);
    const int records = DYADSTOR.NDYADS;
    ScriptConsole script;
    EXPECT_EQ(check_data(whole_load()), Next::MainMenu);
    std::vector<std::string> log = script.log_lines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()), c.lines);
    EXPECT_EQ(DATASET.GROUPIN[1], c.group1);
    EXPECT_EQ(DATASET.GROUPIN[2], c.group2);
    EXPECT_EQ(DYADSTOR.NDYADS, records);  // nothing inserted
    EXPECT_FALSE(DATASET.DATACHANGED);
    if (c.group1) {
      EXPECT_TRUE(holds(1, standard_records(FRIENDS1), 0));
    }
  }
}

TEST_F(DataCheckOrder, PersonsNumberedFromZeroAreRefusedWithTheFirstIdentifier) {
  // friends.dat with every identifier one lower: persons 0..2 and 3..6.
  std::vector<Record> file;
  for (const Group& g : {Group{1, {0, 1, 2}}, Group{2, {3, 4, 5, 6}}})
    for (const Record& r : standard_records(g)) file.push_back(r);
  load(file);
  ScriptConsole script;
  EXPECT_EQ(check_data(whole_load()), Next::Question);
  const std::vector<std::string> expected = {" KEBO read    18 dyads from  2 groups.",
                                             " Unable to fix individual numbering system.",
                                             " Person identifiers start at 1, but group 1 has a record of ego 0 and "
                                             "alter 1."};
  EXPECT_EQ(script.log_lines(), expected);
  EXPECT_EQ(script.screen_lines(), expected);
  EXPECT_EQ(DYADSTOR.NDYADS, 0);  // the store is given up
}

}  // namespace
}  // namespace kebo
