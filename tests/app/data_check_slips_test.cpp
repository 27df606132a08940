// Studies with the slips real files have, planted at random places: a
// record given another group's number (or one no group has), an ego or an
// alter typed as another group's person, two classes under one number,
// every group numbering its persons from 1; besides late answers, persons
// who never answered and pairs left out; and, in half the studies, every
// person's self record, with slips among them: one typed with another
// group's person, one held twice, one of a person no other record holds.
// Each study's true groups are known here from how it was made, and the file
// is read here as well, from its records alone (persons under two numbers,
// the sets of persons a number's records join, pairs and self records held
// twice, self records of persons no pair of their number holds), with code
// of its own. The data check must then give
// (a) the same verdicts, lines (but for the lines they name), store, in
//     the standard order, and diagonal values of the kept persons, for five
//     other orders of the same records;
// (b) the same verdicts, values and diagonal values for the file SAVE
//     writes (with or without "Add diagonals to file?"), loaded again; where
//     nothing was squared, that file holds the file's records, self records
//     included, as a multiset, and, under "Add diagonals to file?", one self
//     record of missing values for each person that has none and that one
//     number alone holds;
// (c) no kept group holding a record or a person that the truth puts in
//     another group, and each kept person's diagonal value that of its own
//     self record (the missing code without one);
// (d) case numbers 1..K over the kept groups' K persons, one range a group,
//     and none for a record of a group left out.
// And for loads in part (record counts typed, and a store of fewer records
// than the file holds), every squaring answered yes:
// (e) no kept group holds other records than the whole file gives it (all
//     of them, self records included), and no pair squaring made up is one
//     the file holds.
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
#include "support/slips_study.h"
#include "support/temp_folder.h"

namespace kebo {
namespace {

// The studies, their files and the reading of their groups of their own.
using testing::slips::draw_study;
using testing::slips::file_text;
using testing::slips::read_here;
using testing::slips::Record;
using testing::slips::Study;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double MISSING = -99.0;  // the missing-value code the loads keep

// The store's records as a set: group, ego, alter and both values, sorted.
using Row = std::tuple<int, int, int, double, double>;

// A kept person's diagonal: whether the data set holds its own self record,
// and the values a fit takes.
using Diagonal = std::tuple<bool, double, double>;

// What one load left: the verdicts, the lines and the store.
struct Loaded {
  std::vector<bool> kept;             // GROUPIN by group number
  std::vector<Row> rows;              // the store in the standard order
  std::map<int, Diagonal> diagonals;  // by person of a kept group
  std::vector<std::string> lines;     // the log, each place it names masked
  bool squared = false;               // squaring added records
  std::string saved;                  // the text SAVE writes
};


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

// Loads TEXT as the program does after its questions, and checks it: the
// whole file, or (LINES > 0) its first LINES records, or (MAXREC > 0) what a
// store of MAXREC records holds of it. ANSWER: the answer to every squaring
// question. The text SAVE writes is made with DIAGOUT.
Loaded load(const std::string& text, bool fixall, bool diagout, int lines = 0, int maxrec = 0,
            const std::string& answer = "n") {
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
  request.MAXREC = maxrec > 0 ? maxrec : MAXDYADS;
  request.MAXVAR = MAXVARS;
  request.lines = lines > 0 ? lines : MAXDYADS + MAXID;
  request.missing = DATAOPTS.MISSVAL;
  const ParsedRecords r = parser.records(request, store_arrays());
  const bool whole = r.end == ParseEnd::EndOfFile || (r.end == ParseEnd::AllRead && !r.more);
  if (lines == 0 && maxrec == 0) {
    EXPECT_EQ(r.end, ParseEnd::EndOfFile);
  }
  Loaded out;
  // A part of self records alone is refused (GETDATA): nothing to check.
  if (r.stored == 0) return out;
  ds.LOADED.SELFRECS = r.selfrecs;  // the load's picture of the file: its self records
  ds.LOADED.SPARE = r.spare;
  st.NDYADS = r.stored;
  st.NVARS = 2;
  std::string answers;
  for (int k = 0; k < 2 * MAXGROUPS; ++k) answers += answer + "\n";
  ScriptConsole script(answers);
  LoadReport report = whole ? testing::whole_load(r.record_lines)
                                  : testing::part_load(r.past, r.end == ParseEnd::StoreFull, r.record_lines);
  EXPECT_EQ(check_data(std::move(report)), Next::MainMenu);
  out.kept.assign(ds.GROUPIN.begin(), ds.GROUPIN.end());
  for (int d = 1; d <= st.NDYADS; ++d) {
    out.rows.emplace_back(st.COMID[at(d)], st.EGO[at(d)], st.ALTER[at(d)], st.VARS(1, d), st.VARS(2, d));
    if (!ds.GROUPIN[at(st.COMID[at(d)])]) continue;
    for (int p : {st.EGO[at(d)], st.ALTER[at(d)]})
      out.diagonals[p] = {ds.DIAGREAD[at(p)], ds.DIAGS(p, 1), ds.DIAGS(p, 2)};
  }
  std::sort(out.rows.begin(), out.rows.end());
  out.lines = masked(script.log_lines());
  for (const std::string& line : out.lines) out.squared = out.squared || line.find("Squaring added") != std::string::npos;
  std::ostringstream saved;
  write_data_file(saved, /*HAVENAMES=*/false, ds.VARNAME.data(), diagout);
  out.saved = saved.str();
  return out;
}

// The records of a saved text, after its count line, as a multiset.
std::multiset<Row> saved_records(const std::string& text) {
  std::multiset<Row> out;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream items(line);
    int g = 0, e = 0, a = 0;
    double v1 = 0, v2 = 0;
    items >> g >> e >> a >> v1 >> v2;
    out.insert({g, e, a, v1, v2});
  }
  return out;
}

// The diagonal a kept person must have: its one self record's values, or
// none (the missing code).
Diagonal own_diagonal(const std::vector<Record>& records, int p) {
  for (const Record& r : records)
    if (r.self() && r.ego == p) return {true, r.serial, r.value()};
  return {false, MISSING, MISSING};
}

// (e) Loads in part of the study S: a few counts typed and a store of fewer
// records than the file holds, every squaring answered yes.
void check_parts(const Study& s, std::mt19937& draw, int& parts, int& cut) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draw); };
  const int total = static_cast<int>(s.records.size());
  int dyads = 0;
  for (const Record& r : s.records) dyads += r.self() ? 0 : 1;
  std::set<std::pair<int, int>> held;  // every pair of persons the file holds, under any number
  std::map<int, std::multiset<std::tuple<int, int, double>>> of;  // by number: its records (ego, alter, serial)
  for (const Record& r : s.records) {
    if (!r.self()) held.insert({r.ego, r.alter});
    of[r.group].insert({r.ego, r.alter, r.serial});
  }
  const std::string text = file_text(s.records);
  struct Part {
    int lines, maxrec;
  };
  const std::vector<Part> loads = {{uniform(1, total - 1), 0}, {uniform(1, total - 1), 0}, {0, uniform(1, dyads - 1)}};
  for (const Part& part : loads) {
    SCOPED_TRACE("lines " + std::to_string(part.lines) + ", store of " + std::to_string(part.maxrec));
    const Loaded l = load(text, s.fixall, false, part.lines, part.maxrec, "y");
    if (l.kept.empty()) continue;  // self records alone: refused
    ++parts;
    for (const std::string& line : l.lines) cut += line.find("The load stopped inside") != std::string::npos;
    const DyadStor& st = DYADSTOR;
    const DataSet& ds = DATASET;
    std::map<int, std::multiset<std::tuple<int, int, double>>> kept_records;
    for (int d = 1; d <= st.NDYADS; ++d) {
      const int g = st.COMID[at(d)];
      if (!ds.GROUPIN[at(g)]) continue;
      if (st.VARS(1, d) == MISSING) {
        EXPECT_EQ(held.count({st.EGO[at(d)], st.ALTER[at(d)]}), 0u)
            << "group " << g << " squared with a pair the file holds: " << st.EGO[at(d)] << " " << st.ALTER[at(d)]
            << "\n" << text;
        continue;
      }
      kept_records[g].insert({st.EGO[at(d)], st.ALTER[at(d)], st.VARS(1, d)});
    }
    for (const SelfRecord& r : ds.LOADED.SELFRECS)
      if (ds.GROUPIN[at(r.REC.G)]) kept_records[r.REC.G].insert({r.REC.EGO, r.REC.EGO, ds.DIAGS(r.REC.EGO, 1)});
    for (int g = 1; g <= MAXGROUPS; ++g) {
      if (!ds.GROUPIN[at(g)]) continue;
      EXPECT_TRUE(kept_records[g] == of[g]) << "group " << g << " is kept with other records than the file's\n" << text;
    }
  }
}

void check_studies(unsigned seed, int studies) {
  std::mt19937 draw(seed);
  int splits = 0, from_ones = 0, selves = 0, disputed = 0, squared = 0, left_out = 0, kept_groups = 0;
  int self_slips = 0, lone = 0, twice = 0, multisets = 0, added = 0, parts = 0, cut = 0;
  for (int k = 0; k < studies; ++k) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", study " + std::to_string(k));
    const Study s = draw_study(draw, splits, from_ones, selves, self_slips);
    const std::string text = file_text(s.records);
    const Loaded first = load(text, s.fixall, s.diagout);
    const DyadStor& st = DYADSTOR;
    const DataSet& ds = DATASET;

    // The verdicts, as read here.
    const std::vector<bool> expected = read_here(s.records, s.fixall);
    for (int g = 1; g <= MAXGROUPS; ++g) EXPECT_EQ(first.kept[at(g)], expected[at(g)]) << "group " << g << "\n" << text;
    for (const std::string& line : first.lines) {
      disputed += line.find("a person belongs to one group") != std::string::npos;
      squared += line.find("Squaring added") != std::string::npos;
      lone += line.find("has a self record of") != std::string::npos;
      twice += line.find("self records of person") != std::string::npos;
    }

    // (c) A kept group holds only its own records and persons, and each of
    // its persons the diagonal of its own self record.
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
    for (const auto& [p, diagonal] : first.diagonals) EXPECT_EQ(diagonal, own_diagonal(s.records, p)) << "person " << p;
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

    // (b) The saved file: the file's records as a multiset where nothing was
    // squared, with one self record of missing values for each person without
    // one under "Add diagonals to file?".
    if (!first.squared) {
      std::multiset<Row> want;
      std::map<int, std::set<int>> numbers_of;  // by person: the numbers holding it
      std::set<int> with_self;
      for (const Record& r : s.records) {
        want.insert({r.group, r.ego, r.alter, r.serial, r.value()});
        numbers_of[r.ego].insert(r.group);
        numbers_of[r.alter].insert(r.group);
        if (r.self()) with_self.insert(r.ego);
      }
      if (s.diagout)
        for (const auto& [p, numbers] : numbers_of)
          if (numbers.size() == 1 && with_self.count(p) == 0) {
            want.insert({*numbers.begin(), p, p, MISSING, MISSING});
            ++added;
          }
      EXPECT_TRUE(saved_records(first.saved) == want) << text << "\nsaved:\n" << first.saved;
      ++multisets;
    }

    // (a) Five other orders: the same verdicts, lines, store and diagonals.
    for (int order = 0; order < 5; ++order) {
      std::vector<Record> shuffled = s.records;
      std::shuffle(shuffled.begin(), shuffled.end(), draw);
      const Loaded other = load(file_text(shuffled), s.fixall, s.diagout);
      EXPECT_EQ(other.kept, first.kept) << "order " << order;
      EXPECT_EQ(other.lines, first.lines) << "order " << order;
      EXPECT_TRUE(other.rows == first.rows) << "order " << order;
      EXPECT_TRUE(other.diagonals == first.diagonals) << "order " << order;
    }

    // (b) Saved and loaded again: the same verdicts, values and diagonals
    // (a person given a self record of missing values has one of its own now).
    const Loaded again = load(first.saved, s.fixall, s.diagout);
    EXPECT_EQ(again.kept, first.kept);
    EXPECT_TRUE(again.rows == first.rows);
    for (const auto& [p, diagonal] : first.diagonals) {
      const auto& [own, v1, v2] = diagonal;
      EXPECT_EQ(again.diagonals.at(p), (Diagonal{own || s.diagout, v1, v2})) << "person " << p;
    }

    // (e) Loads in part.
    check_parts(s, draw, parts, cut);
  }
  // The family spans what it is for.
  EXPECT_GT(splits, studies / 20);
  EXPECT_GT(from_ones, studies / 20);
  EXPECT_GT(selves, studies / 3);
  EXPECT_GT(self_slips, studies / 3);
  EXPECT_GT(lone, studies / 20);
  EXPECT_GT(twice, studies / 30);
  EXPECT_GT(disputed, studies / 4);
  EXPECT_GT(squared, studies / 10);
  EXPECT_GT(left_out, studies / 4);
  EXPECT_GT(kept_groups, studies);
  EXPECT_GT(multisets, studies / 2);
  EXPECT_GT(added, studies);
  EXPECT_GT(cut, parts / 3);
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

TEST_F(DataCheckSlips, StudiesWithSlipsAreJudgedAlikeInAnyOrderInPartAndAfterASave) { check_studies(104, 300); }

// A second family, drawn after the code was final.
TEST_F(DataCheckSlips, ASecondFamilyOfStudiesWithSlips) { check_studies(41974, 300); }

// A third, drawn once the self records, the loads in part and the saves
// with "Add diagonals to file?" were final.
TEST_F(DataCheckSlips, AThirdFamilyWithSelfRecordsAndLoadsInPart) { check_studies(73941, 300); }

}  // namespace
}  // namespace kebo
