// Studies with the slips real files have, planted at random places: a
// record given another group's number (or one no group has), an ego or an
// alter typed as another group's person, two classes under one number,
// every group numbering its persons from 1; besides late answers, persons
// who never answered and pairs left out. Each study's true groups are known
// here from how it was made, and the file is read here as well, from its
// records alone (persons under two numbers, the sets of persons a number's
// records join, pairs held twice), with code of its own. The data check
// must then give
// (a) the same verdicts, lines (but for the lines they name) and store, in
//     the standard order, for five other orders of the same records;
// (b) the same verdicts and values for the file SAVE writes, loaded again;
// (c) no kept group holding a record or a person that the truth puts in
//     another group;
// (d) case numbers 1..K over the kept groups' K persons, one range a group,
//     and none for a record of a group left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_internal.h"
#include "app/data_check.h"
#include "console/dialogue_memory.h"
#include "data/datafile.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "data/record_parser.h"
#include "kebo_limits.h"
#include "options.h"
#include "platform/console.h"
#include "support/loads.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// One record of a study: as the file has it, and as it truly is.
struct Record {
  int group, ego, alter;     // as written
  int true_group;            // the group it belongs to
  double serial;             // its first value: a number of its own
  double value() const { return 0.5 * alter - ego; }
};

struct Study {
  std::vector<Record> records;
  std::map<int, std::set<int>> true_persons;  // by true group: its persons
  bool fixall = false;
};

// The store's records as a set: group, ego, alter and both values, sorted.
using Row = std::tuple<int, int, int, double, double>;

// What one load left: the verdicts, the lines and the store.
struct Loaded {
  std::vector<bool> kept;   // GROUPIN by group number
  std::vector<Row> rows;    // the store in the standard order
  std::vector<std::string> lines;  // the log, each place it names masked
  std::string saved;        // the text SAVE writes
};

std::string file_text(const std::vector<Record>& records) {
  std::string text = "$NVAR:  2\n";
  for (const Record& r : records) {
    std::ostringstream line;
    line << r.group << ' ' << r.ego << ' ' << r.alter << ' ' << r.serial << ' ' << r.value() << '\n';
    text += line.str();
  }
  return text;
}

// The lines of the log with the places they name masked, less those that
// tell that records were moved (which depends on where they stood).
std::vector<std::string> masked(const std::vector<std::string>& log) {
  static const std::regex places(
      "\\b(lines?|records?) [0-9]+(-[0-9]+)?(, [0-9]+(-[0-9]+)?)*( and [0-9]+ more places?)?");
  std::vector<std::string> out;
  for (const std::string& line : log) {
    if (line.find("were put in the order") != std::string::npos ||
        line.find("places of the file, were gathered") != std::string::npos)
      continue;
    out.push_back(std::regex_replace(line, places, "PLACES"));
  }
  return out;
}

// Loads TEXT as the program does after its questions, and checks it.
Loaded load(const std::string& text, bool fixall) {
  DYADSTOR.reset();
  DATASET.reset();
  DATAOPTS.reset();
  MAIN.reset();
  reset_all_options();
  DIALOGUE_MEMORY.reset();
  MAINOPTS.FIXALL = fixall;
  DATASET.OUTSHORT = "study";
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  std::istringstream in(text);
  DataFileParser parser(in);
  EXPECT_EQ(parser.head().fault.kind, TableFault::None);
  RecordRequest request;
  request.NVARS = request.file_vars = 2;
  request.MAXREC = MAXDYADS;
  request.MAXVAR = MAXVARS;
  request.MAXGRP = LASTGROUP;
  request.lines = MAXDYADS + MAXID;
  request.missing = DATAOPTS.MISSVAL;
  const ParsedRecords r = parser.records(request, store_arrays());
  EXPECT_EQ(r.end, ParseEnd::EndOfFile);
  st.NDYADS = r.stored;
  st.NVARS = 2;
  std::string answers;
  for (int k = 0; k < 2 * MAXGROUPS; ++k) answers += "n\n";  // no to every squaring asked
  ScriptConsole script(answers);
  EXPECT_EQ(check_data(testing::whole_load(r.record_lines)), Next::MainMenu);
  Loaded out;
  out.kept.assign(ds.GROUPIN.begin(), ds.GROUPIN.end());
  for (int d = 1; d <= st.NDYADS; ++d)
    out.rows.emplace_back(st.COMID[at(d)], st.EGO[at(d)], st.ALTER[at(d)], st.VARS(1, d), st.VARS(2, d));
  std::sort(out.rows.begin(), out.rows.end());
  out.lines = masked(script.log_lines());
  std::ostringstream saved;
  write_data_file(saved, /*HAVENAMES=*/false, ds.VARNAME.data(), /*DIAGOUT=*/false, /*DIAGPRESERVED=*/false,
                  MatrixView<const double>(ds.diags.data(), MAXID, MAXID, MAXVARS), ds.DIAGREAD.data());
  out.saved = saved.str();
  return out;
}

// The file's groups read here from its records alone: which numbers are
// kept (whole, or short and squared under FIXALL), with a reading of its own.
std::vector<bool> read_here(const std::vector<Record>& records, bool fixall) {
  std::map<int, std::set<int>> numbers_of;  // by person: the numbers holding it
  std::map<int, std::vector<const Record*>> of;  // by number: its records
  for (const Record& r : records) {
    numbers_of[r.ego].insert(r.group);
    numbers_of[r.alter].insert(r.group);
    of[r.group].push_back(&r);
  }
  std::vector<bool> kept(MAXGROUPS + 1, false);
  for (const auto& [g, recs] : of) {
    std::set<int> persons;
    std::set<std::pair<int, int>> pairs;
    bool shared = false, twice = false;
    for (const Record* r : recs) {
      for (int p : {r->ego, r->alter}) {
        persons.insert(p);
        shared = shared || numbers_of[p].size() > 1;
      }
      twice = twice || !pairs.insert({r->ego, r->alter}).second;
    }
    // The persons the first person's records reach, one record at a time.
    std::set<int> reached = {*persons.begin()};
    for (bool more = true; more;) {
      more = false;
      for (const Record* r : recs)
        if (reached.count(r->ego) != reached.count(r->alter)) {
          reached.insert(r->ego);
          reached.insert(r->alter);
          more = true;
        }
    }
    const long long n = static_cast<long long>(persons.size());
    const long long count = static_cast<long long>(recs.size());
    kept[at(g)] = !shared && reached.size() == persons.size() && !twice &&
                  (count == n * (n - 1) || (count < n * (n - 1) && fixall));
  }
  return kept;
}

// A study drawn at random, with its slips.
Study draw_study(std::mt19937& draw, int& kind_counts_split, int& kind_counts_from_one) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draw); };
  Study s;
  s.fixall = uniform(0, 1) == 0;
  const int ngroups = uniform(2, 6);
  const bool from_one = uniform(0, 9) == 0;  // every group numbers its persons from 1
  kind_counts_from_one += from_one;
  std::vector<int> numbers;
  for (int g = 1; g <= 30; ++g) numbers.push_back(g);
  std::shuffle(numbers.begin(), numbers.end(), draw);
  numbers.resize(static_cast<std::size_t>(ngroups));
  std::sort(numbers.begin(), numbers.end());
  int id = uniform(0, 4);
  double serial = 0;
  for (int g : numbers) {
    if (from_one) id = 0;
    std::vector<int> persons;
    for (int n = uniform(3, 7); n > 0; --n) persons.push_back(id += from_one ? 1 : uniform(1, 4));
    s.true_persons[g].insert(persons.begin(), persons.end());
    std::vector<Record> group;
    // Now and then the last person never answered, or a pair is left out.
    const bool silent = uniform(0, 5) == 0;
    for (int e : persons)
      for (int a : persons)
        if (a != e && !(silent && e == persons.back())) group.push_back({g, e, a, g, 0});
    if (uniform(0, 3) == 0) group.erase(group.begin() + uniform(0, static_cast<int>(group.size()) - 1));
    if (uniform(0, 3) == 0) std::shuffle(group.begin(), group.end(), draw);
    s.records.insert(s.records.end(), group.begin(), group.end());
  }
  // A late answer: a record moved to the end of the file.
  if (uniform(0, 4) == 0) {
    const std::size_t k = at(uniform(0, static_cast<int>(s.records.size()) - 1));
    const Record late = s.records[k];
    s.records.erase(s.records.begin() + static_cast<long>(k));
    s.records.push_back(late);
  }
  // The slips: two classes under one number alone, or up to two others.
  if (!from_one && uniform(0, 6) == 0) {
    ++kind_counts_split;
    const int from = numbers[at(uniform(1, ngroups - 1))];
    const int to = numbers[at(uniform(0, ngroups - 2))];
    for (Record& r : s.records)
      if (r.group == from) r.group = to;
  } else {
    for (int m = uniform(0, 2); m > 0; --m) {
      Record& r = s.records[at(uniform(0, static_cast<int>(s.records.size()) - 1))];
      // Another group, and one of its persons.
      int other = numbers[at(uniform(0, ngroups - 1))];
      if (other == r.true_group) other = numbers[at((std::find(numbers.begin(), numbers.end(), other) - numbers.begin() + 1) % ngroups)];
      const std::set<int>& theirs = s.true_persons[other];
      const int person = *std::next(theirs.begin(), uniform(0, static_cast<int>(theirs.size()) - 1));
      switch (uniform(0, 3)) {
        case 0:  // the group number of another group
          r.group = other;
          break;
        case 1:  // a number no group has
          r.group = uniform(31, 99);
          break;
        case 2:  // the ego typed as another group's person
          if (person != r.alter) r.ego = person;
          break;
        default:  // the alter typed as another group's person
          if (person != r.ego) r.alter = person;
          break;
      }
    }
  }
  for (Record& r : s.records) r.serial = ++serial;
  return s;
}

void check_studies(unsigned seed, int studies) {
  std::mt19937 draw(seed);
  int splits = 0, from_ones = 0, disputed = 0, squared = 0, left_out = 0, kept_groups = 0;
  for (int k = 0; k < studies; ++k) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", study " + std::to_string(k));
    const Study s = draw_study(draw, splits, from_ones);
    const std::string text = file_text(s.records);
    const Loaded first = load(text, s.fixall);
    const DyadStor& st = DYADSTOR;
    const DataSet& ds = DATASET;

    // The verdicts, as read here.
    const std::vector<bool> expected = read_here(s.records, s.fixall);
    for (int g = 1; g <= MAXGROUPS; ++g) EXPECT_EQ(first.kept[at(g)], expected[at(g)]) << "group " << g << "\n" << text;
    for (const std::string& line : first.lines) {
      disputed += line.find("a person belongs to one group") != std::string::npos;
      squared += line.find("Squaring added") != std::string::npos;
    }

    // (c) A kept group holds only its own records and persons.
    std::map<int, std::set<int>> true_groups_of;  // by person
    for (const auto& [g, persons] : s.true_persons)
      for (int p : persons) true_groups_of[p].insert(g);
    std::map<double, int> true_group_of_serial;
    for (const Record& r : s.records) true_group_of_serial[r.serial] = r.true_group;
    std::set<int> kept_numbers;
    for (int d = 1; d <= st.NDYADS; ++d) {
      const int g = st.COMID[at(d)];
      if (!ds.GROUPIN[at(g)]) continue;
      kept_numbers.insert(g);
      if (st.VARS(1, d) != DATAOPTS.MISSVAL) {
        EXPECT_EQ(true_group_of_serial[st.VARS(1, d)], g) << "record " << d;
      }
      for (int p : {st.EGO[at(d)], st.ALTER[at(d)]})
        EXPECT_EQ(true_groups_of[p], std::set<int>{g}) << "person " << p << " of group " << g;
    }
    kept_groups += static_cast<int>(kept_numbers.size());
    for (int g = 1; g <= MAXGROUPS; ++g) left_out += !first.kept[at(g)] && st.COMTOT[at(g)] > 0;

    // (d) Case numbers over the kept groups' persons only, one range a group.
    int persons = 0;
    for (int g : kept_numbers) persons += st.COMTOT[at(g)];
    std::map<int, std::pair<int, int>> range;  // by group: its lowest and highest case
    std::set<int> cases;
    for (int d = 1; d <= st.NDYADS; ++d) {
      const int g = st.COMID[at(d)];
      const int e = ds.EGOFIX[at(d)], a = ds.ALTERFIX[at(d)];
      if (!ds.GROUPIN[at(g)]) {
        EXPECT_TRUE(e == 0 && a == 0) << "record " << d;
        continue;
      }
      EXPECT_TRUE(e >= 1 && e <= persons && a >= 1 && a <= persons) << "record " << d;
      cases.insert(e);
      auto [it, fresh] = range.emplace(g, std::make_pair(e, e));
      it->second.first = std::min(it->second.first, std::min(e, a));
      it->second.second = std::max(it->second.second, std::max(e, a));
    }
    EXPECT_EQ(static_cast<int>(cases.size()), persons);
    for (const auto& [g, r] : range) EXPECT_EQ(r.second - r.first + 1, st.COMTOT[at(g)]) << "group " << g;

    // (a) Five other orders: the same verdicts, lines and store.
    for (int order = 0; order < 5; ++order) {
      std::vector<Record> shuffled = s.records;
      std::shuffle(shuffled.begin(), shuffled.end(), draw);
      const Loaded other = load(file_text(shuffled), s.fixall);
      EXPECT_EQ(other.kept, first.kept) << "order " << order;
      EXPECT_EQ(other.lines, first.lines) << "order " << order;
      EXPECT_TRUE(other.rows == first.rows) << "order " << order;
    }

    // (b) Saved and loaded again: the same verdicts and values.
    const Loaded again = load(first.saved, s.fixall);
    EXPECT_EQ(again.kept, first.kept);
    EXPECT_TRUE(again.rows == first.rows);
  }
  // The family spans what it is for.
  EXPECT_GT(splits, studies / 20);
  EXPECT_GT(from_ones, studies / 20);
  EXPECT_GT(disputed, studies / 4);
  EXPECT_GT(squared, studies / 10);
  EXPECT_GT(left_out, studies / 4);
  EXPECT_GT(kept_groups, studies);
}

class DataCheckSlips : public ::testing::Test {
 protected:
  void SetUp() override { folder_.emplace("slips"); }
  void TearDown() override {
    folder_.reset();
    DYADSTOR.reset();
    DATASET.reset();
    MAIN.reset();
    reset_all_options();
  }

 private:
  std::optional<testing::TempFolder> folder_;
};

TEST_F(DataCheckSlips, StudiesWithSlipsAreJudgedAlikeInAnyOrderAndAfterASave) { check_studies(104, 300); }

// A second family, drawn after the code was final.
TEST_F(DataCheckSlips, ASecondFamilyOfStudiesWithSlips) { check_studies(41974, 300); }

}  // namespace
}  // namespace kebo
