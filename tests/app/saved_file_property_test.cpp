// SAVE over a sequence of commands, on the studies with slips: each study's
// file is loaded, whole or in part (a record count typed at a random place,
// inside a group too), then 3 to 6 steps run among SAVE (each answer to "Add
// diagonals to file?"; "Save anyway?" answered yes for a part saved over its
// file; after IMPORT, a save to the new name), IMPORT appending a variable
// (diagonals present or not, preserved or not), DROP of a variable and CREATE
// of twice a variable, the last step a SAVE. The runs are whole runs of the
// program in process, answered question by question as a user would answer
// them. A model of the test's own follows each step by the README's rules,
// from the study's records alone (never the program's output), and after
// every SAVE
// (a) the file on disk holds, as a multiset of records (group, ego, alter,
//     values; self records included), what the model says it holds;
// and then
// (b) each line a later check of the data set names (IMPORT's, which checks
//     the data set again) holds, in the file the data set was last loaded
//     from or saved to, the record the line says it holds;
// (c) each file saved, loaded afresh, gives the verdicts the file's records
//     give when read here (but for a file of one group whose records all
//     have one ego, which is not network data), and its check names its own
//     lines rightly.
// The data set's verdicts after the load and after each IMPORT are the
// model's too, and so is its count of variables after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_internal.h"
#include "app/main_program.h"
#include "console/dialogue_memory.h"
#include "data/dyadstore.h"
#include "data/import.h"
#include "kebo_limits.h"
#include "options.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/slips_study.h"
#include "support/temp_folder.h"
#include "support/watching_screen.h"

namespace kebo {
namespace {

using testing::slips::draw_study;
using testing::slips::file_text;
using testing::slips::read_here;
using testing::slips::Study;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr double MISSING = -99.0;  // the missing-value code of every run here

// A record of the model: group, ego, alter and a value for each variable.
struct Rec {
  int g = 0, e = 0, a = 0;
  std::vector<double> v;
};
using Row = std::tuple<int, int, int, std::vector<double>>;
Row row(const Rec& r) { return {r.g, r.e, r.a, r.v}; }

// What the data set holds, by the README's rules, from the study's records.
struct Model {
  bool fixall = false;
  int nvars = 2;
  std::vector<std::string> names{"VAR001", "VAR002"};
  std::vector<Rec> pairs;    // the store's records, every group's
  std::vector<Rec> selves;   // the data set's self records
  std::vector<bool> in_file;  // by self record: one of the file's, which every save writes
  std::vector<Rec> past;     // the records the file holds past the stop of a load in part
  std::set<int> cut;         // groups a stop cut, once a save replaced their file
  std::vector<bool> kept;    // by group number
  bool part = false;         // read in part, and not saved since
  bool over_read = true;     // a save writes over the file read (or saved) last
  bool diagout = false;      // the last answer to "Add diagonals to file?"
  std::string dataname = "study.dat";
};

// The groups judged as the README says: the groups of the records the data
// set holds and those past a stop, read here (read_here), less every group
// a stop cut; a short group kept is squared with records of missing values.
void judge(Model& m) {
  std::vector<testing::slips::Record> all;
  for (const std::vector<Rec>* list : {&m.pairs, &m.selves, &m.past})
    for (const Rec& r : *list) all.push_back({r.g, r.e, r.a, r.g, 0});
  m.kept = read_here(all, m.fixall);
  std::set<int> cut = m.cut;
  for (const Rec& r : m.past) cut.insert(r.g);
  for (int g : cut) m.kept[at(g)] = false;
  for (int g = 1; g <= MAXGROUPS; ++g) {
    if (!m.kept[at(g)]) continue;
    std::set<int> persons;
    std::set<std::pair<int, int>> held;
    for (const Rec& r : m.pairs) {
      if (r.g != g) continue;
      persons.insert(r.e);
      persons.insert(r.a);
      held.insert({r.e, r.a});
    }
    for (int e : persons)
      for (int a : persons)
        if (e != a && held.count({e, a}) == 0) m.pairs.push_back({g, e, a, std::vector<double>(at(m.nvars), MISSING)});
  }
}

void load(Model& m, const Study& s, int count) {
  const int total = static_cast<int>(s.records.size());
  for (int k = 0; k < total; ++k) {
    const testing::slips::Record& r = s.records[at(k)];
    Rec made{r.group, r.ego, r.alter, {r.serial, r.value()}};
    if (count > 0 && k >= count) {
      m.past.push_back(made);
    } else if (r.self()) {
      m.selves.push_back(made);
      m.in_file.push_back(true);
    } else {
      m.pairs.push_back(made);
    }
  }
  m.part = count > 0;
  judge(m);
}

bool holds_self_values(const Model& m) {
  for (const Rec& r : m.selves)
    for (double v : r.v)
      if (v != MISSING) return true;
  return false;
}

// SAVE with the answer DIAGOUT: what the file holds, and the data set's
// picture of its file is that file from then on.
std::multiset<Row> save(Model& m, bool diagout) {
  std::multiset<Row> out;
  for (const Rec& r : m.pairs) out.insert(row(r));
  std::set<int> with_self;
  for (const Rec& r : m.selves) with_self.insert(r.e);
  for (const Rec& r : m.past)
    if (r.e == r.a) with_self.insert(r.e);
  for (std::size_t k = 0; k < m.selves.size(); ++k) {
    if (!m.in_file[k] && !diagout) continue;
    out.insert(row(m.selves[k]));
    m.in_file[k] = true;
  }
  if (diagout) {
    // A self record of missing values for each person of the data set's
    // records without one whom one group number holds (the records past a
    // stop count).
    std::map<int, std::set<int>> numbers_of;
    for (const std::vector<Rec>* list : {&m.pairs, &m.selves, &m.past})
      for (const Rec& r : *list) {
        numbers_of[r.e].insert(r.g);
        numbers_of[r.a].insert(r.g);
      }
    std::set<int> persons;
    for (const Rec& r : m.pairs) persons.insert({r.e, r.a});
    for (int p : persons) {
      const std::set<int>& numbers = numbers_of[p];
      if (numbers.size() != 1 || with_self.count(p) > 0) continue;
      Rec made{*numbers.begin(), p, p, std::vector<double>(at(m.nvars), MISSING)};
      out.insert(row(made));
      m.selves.push_back(made);
      m.in_file.push_back(true);
    }
  }
  for (const Rec& r : m.past) m.cut.insert(r.g);
  m.past.clear();
  m.part = false;
  m.over_read = true;
  m.diagout = diagout;
  return out;
}

// The cell of row I and column J (from 1) of group G's matrix file.
double cell(int g, int i, int j) { return 1000.0 * g + 31.0 * i + j; }

// The ranks (from 1) of the persons of each kept group, ascending.
std::map<int, std::map<int, int>> kept_ranks(const Model& m) {
  std::map<int, std::set<int>> persons;
  for (const Rec& r : m.pairs) {
    if (!m.kept[at(r.g)]) continue;
    persons[r.g].insert(r.e);
    persons[r.g].insert(r.a);
  }
  std::map<int, std::map<int, int>> ranks;
  for (const auto& [g, ids] : persons) {
    int k = 0;
    for (int p : ids) ranks[g][p] = ++k;
  }
  return ranks;
}

// IMPORT appending a variable from a file for each kept group.
void import(Model& m, bool preserved, const std::string& name, const std::string& dataname) {
  const auto ranks = kept_ranks(m);
  for (Rec& r : m.pairs) {
    const auto group = ranks.find(r.g);
    r.v.push_back(group == ranks.end() ? MISSING : cell(r.g, group->second.at(r.e), group->second.at(r.a)));
  }
  std::set<int> with_self;
  for (Rec& r : m.selves) {
    with_self.insert(r.e);
    const auto group = ranks.find(r.g);
    const bool own = preserved && group != ranks.end() && group->second.count(r.e) > 0;
    r.v.push_back(own ? cell(r.g, group->second.at(r.e), group->second.at(r.e)) : MISSING);
  }
  if (preserved) {
    for (const auto& [g, persons] : ranks)
      for (const auto& [p, k] : persons) {
        if (with_self.count(p) > 0) continue;
        Rec made{g, p, p, std::vector<double>(at(m.nvars), MISSING)};
        made.v.push_back(cell(g, k, k));
        m.selves.push_back(made);
        m.in_file.push_back(false);
      }
  }
  ++m.nvars;
  m.names.push_back(name);
  m.dataname = dataname;
  m.over_read = false;
  judge(m);
}

void drop(Model& m, int k) {
  for (std::vector<Rec>* list : {&m.pairs, &m.selves})
    for (Rec& r : *list) r.v.erase(r.v.begin() + k);
  m.names.erase(m.names.begin() + k);
  --m.nvars;
}

// CREATE of twice variable K ($K DUP +): missing where K is, and in every
// group left out; no self values of its own.
void create(Model& m, int k, const std::string& name) {
  for (Rec& r : m.pairs) {
    const double x = r.v[at(k)];
    r.v.push_back(!m.kept[at(r.g)] || x == MISSING ? MISSING : 2 * x);
  }
  for (Rec& r : m.selves) r.v.push_back(MISSING);
  ++m.nvars;
  m.names.push_back(name);
}

// The record lines of a data file's text as a multiset (the count line and
// a names line left out).
std::multiset<Row> file_rows(const std::string& text) {
  std::multiset<Row> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream items(line);
    int g = 0, e = 0, a = 0;
    if (!(items >> g >> e >> a)) continue;
    std::vector<double> values;
    for (double v = 0; items >> v;) values.push_back(v);
    out.insert({g, e, a, values});
  }
  return out;
}

// The records one multiset holds more of than the other, each way.
std::string difference(const std::multiset<Row>& got, const std::multiset<Row>& want) {
  std::string text;
  auto show = [&](const char* what, const std::multiset<Row>& one, const std::multiset<Row>& other) {
    std::vector<Row> more;
    std::set_difference(one.begin(), one.end(), other.begin(), other.end(), std::back_inserter(more));
    for (const auto& [g, e, a, v] : more) {
      text += what + (" " + std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a));
      for (double x : v) text += " " + std::to_string(x);
      text += "\n";
    }
  };
  show("file only:", got, want);
  show("model only:", want, got);
  return text;
}

std::vector<testing::slips::Record> as_records(const std::multiset<Row>& rows) {
  std::vector<testing::slips::Record> out;
  for (const auto& [g, e, a, v] : rows) out.push_back({g, e, a, g, 0});
  return out;
}

// The numbers a text lists ("1, 2 and 3", "10-16, 18-19"): each range
// expanded.
std::vector<int> listed(const std::string& text) {
  std::vector<int> out;
  static const std::regex item("([0-9]+)(-([0-9]+))?");
  for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it) {
    const int from = std::stoi((*it)[1]);
    const int to = (*it)[3].matched ? std::stoi((*it)[3]) : from;
    for (int k = from; k <= to; ++k) out.push_back(k);
  }
  return out;
}

// Whether a persons text ("person 5", "persons 4 and 5", "12 persons, 1 to
// 40") takes in person P.
bool among(const std::string& persons, int p) {
  static const std::regex range("([0-9]+) persons, ([0-9]+) to ([0-9]+)");
  std::smatch m;
  if (std::regex_search(persons, m, range)) return p >= std::stoi(m[2]) && p <= std::stoi(m[3]);
  const std::vector<int> ids = listed(persons);
  return std::find(ids.begin(), ids.end(), p) != ids.end();
}

// Checks each line of SAID that names lines of the file FILE against the
// records those lines hold: a person held under two numbers, a person's
// self records held twice, a number that stands for two groups, a self
// record of a person its group holds no other record of. Returns what
// does not hold; counts the lines checked in NAMED.
std::vector<std::string> named_line_faults(const std::string& said, const std::string& file, int& named) {
  std::vector<std::array<int, 3>> lines{{0, 0, 0}};  // by file line from 1: group, ego, alter (-1: no record)
  {
    std::istringstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream items(line);
      std::array<int, 3> r{-1, -1, -1};
      if (!(items >> r[0] >> r[1] >> r[2])) r = {-1, -1, -1};
      lines.push_back(r);
    }
  }
  std::vector<std::string> faults;
  // Each place of PLACES ("line 9", "lines 10-16, 18-19 and 2 more places")
  // holds a record of group G that meets WANT; without more places, COUNT of
  // them (when COUNT >= 0).
  auto places = [&](const std::string& shown, const std::string& text, int g, int count,
                    const std::function<bool(int, int)>& want) {
    const std::size_t more = text.find(" and ");
    const std::string named_part = text.substr(text.find(' ') + 1, more == std::string::npos ? std::string::npos
                                                                                              : more - text.find(' ') - 1);
    if (text.rfind("line", 0) != 0) faults.push_back("not by lines: " + shown);
    const std::vector<int> at_lines = listed(named_part);
    if (count >= 0 && more == std::string::npos && static_cast<int>(at_lines.size()) != count)
      faults.push_back("names " + std::to_string(at_lines.size()) + " lines for " + std::to_string(count) + ": " + shown);
    for (int l : at_lines) {
      ++named;
      if (l < 1 || at(l) >= lines.size() || lines[at(l)][0] != g || !want(lines[at(l)][1], lines[at(l)][2]))
        faults.push_back("line " + std::to_string(l) + " holds no such record: " + shown);
    }
  };
  static const std::regex dispute("^ (.*?) (?:is|are) held (.*); a person belongs to one group");
  static const std::regex held("in ([0-9]+) records? of group ([0-9]+) \\(((?:lines?|records?) [^)]*)\\)");
  static const std::regex twice("Group ([0-9]+) holds ([0-9]+) self records of person ([0-9]+) \\(((?:lines?|records?) [^)]*)\\)");
  static const std::regex split("Group ([0-9]+)'s number stands for [0-9]+ groups with no person in common: (.*); renumber");
  static const std::regex part("((?:lines?|records?) [0-9][0-9, -]*(?: and [0-9]+ more places?)?) \\(([^)]*)\\)");
  static const std::regex lone("Group ([0-9]+) has (?:a self record of|self records of) (.*?) \\(((?:lines?|records?) [^)]*)\\), whom");
  std::istringstream in(said);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, dispute)) {
      const std::string who = m[1], rest = m[2];
      for (std::sregex_iterator it(rest.begin(), rest.end(), held), end; it != end; ++it)
        places(line, (*it)[3], std::stoi((*it)[2]), std::stoi((*it)[1]),
               [&](int e, int a) { return among(who, e) || among(who, a); });
    } else if (std::regex_search(line, m, twice)) {
      const int p = std::stoi(m[3]);
      places(line, m[4], std::stoi(m[1]), std::stoi(m[2]), [&](int e, int a) { return e == p && a == p; });
    } else if (std::regex_search(line, m, split)) {
      const int g = std::stoi(m[1]);
      const std::string parts = m[2];
      for (std::sregex_iterator it(parts.begin(), parts.end(), part), end; it != end; ++it) {
        const std::string persons = (*it)[2];
        places(line, (*it)[1], g, -1, [&](int e, int a) { return among(persons, e) && among(persons, a); });
      }
    } else if (std::regex_search(line, m, lone)) {
      const std::string persons = m[2];
      places(line, m[3], std::stoi(m[1]), -1, [&](int e, int a) { return e == a && among(persons, e); });
    }
  }
  return faults;
}

// Typed input answered at the moment it is read, by a function of the
// dialogue so far; end of input when it gives none.
class Answering : public std::streambuf {
 public:
  explicit Answering(std::function<std::optional<std::string>()> next) : next_(std::move(next)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (ended_) return traits_type::eof();
    const std::optional<std::string> line = next_();
    if (!line) {
      ended_ = true;
      return traits_type::eof();
    }
    line_ = *line + "\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::function<std::optional<std::string>()> next_;
  std::string line_;
  bool ended_ = false;
};

// What the family spans.
struct Counts {
  int parts = 0, cut_inside = 0, saves = 0, anyway = 0, new_names = 0, imports = 0,
      preserved = 0, not_preserved = 0, without_diagonals = 0, drops = 0, creates = 0, fresh = 0,
      named = 0, import_checks_named = 0, made_up = 0, cut_at_import = 0;
  std::array<int, 3> answers{};  // saves answered y, n, Enter
};

enum class Step { Save, Import, Drop, Create };

// One sequence: the study, its load, its steps, and the fresh loads of the
// files it saved, answered and checked at each question.
class Sequence {
 public:
  Sequence(const Study& s, std::mt19937& draw, Counts& counts)
      : s_(s), draw_(draw), counts_(counts), study_(file_text(s.records)) {
    m_.fixall = s.fixall;
    const int total = static_cast<int>(s.records.size());
    int first_pair = 0;
    while (s.records[at(first_pair)].self()) ++first_pair;
    // A part holds some record of two persons (a part of self records alone
    // is refused).
    if (uniform(0, 2) > 0) count_ = uniform(first_pair + 1, total - 1);
    // A part of one group whose records all have one ego is taken for data
    // that are not network data, which no group verdict is given for: the
    // whole file is read instead.
    std::set<int> numbers, egos;
    for (int k = 0; k < count_; ++k) {
      numbers.insert(s.records[at(k)].group);
      egos.insert(s.records[at(k)].ego);
    }
    if (numbers.size() == 1 && egos.size() == 1) count_ = 0;
    // IMPORT twice as often as the others: it cannot run where no group is
    // kept, and gives way to a SAVE there.
    static constexpr Step kinds[] = {Step::Save, Step::Import, Step::Import, Step::Drop, Step::Create};
    for (int k = uniform(3, 6); k > 1; --k) steps_.push_back(kinds[uniform(0, 4)]);
    steps_.push_back(Step::Save);
    // A part is saved over its file first in half the sequences, so that
    // the steps after it meet the groups its stop cut.
    if (count_ > 0 && uniform(0, 1) == 0) steps_.front() = Step::Save;
    std::ofstream("study.dat") << study_;
  }

  std::optional<std::string> answer(const std::string& screen) {
    // A question asked again and again (an answer refused) ends the run.
    if (++answers_ > MOST_ANSWERS) {
      ADD_FAILURE() << "more than " << MOST_ANSWERS << " answers:\n" << screen.substr(seen_) << trace();
      return std::nullopt;
    }
    const std::string said = screen.substr(seen_);
    seen_ = screen.size();
    const std::string text = said_since_menu_ + said;
    struct Key {
      const char* text;
      int what;
    };
    static const Key keys[] = {{"Data file? (Include extension", 1},
                               {"Enter number of cases if known", 2},
                               {"try to turn this into a square data matrix?", 3},
                               {"similarly mis-shaped data?", 3},
                               {"*** MAIN MENU ***", 4},
                               {"Add diagonals to file?", 5},
                               {"Save anyway?", 6},
                               {"Please enter a name for the new output file", 7},
                               {"or Append (A) to it?", 8},
                               {"Import a series of common-name groups", 9},
                               {"variable name at root of file names?", 10},
                               {"What is highest group number?", 11},
                               {"Are diagonals present?", 12},
                               {"Should diagonals be preserved?", 13},
                               {"Select a unneeded variable to use.", 14},
                               {"If you are making a combination", 15},
                               {"Variable Name:", 16},
                               {"Debug execute stack routine?", 15},
                               {"Do you want to make another variable?", 15},
                               {"save new version?", 17}};
    int what = 0;
    std::size_t where = 0;
    for (const Key& k : keys) {
      const std::size_t p = said.rfind(k.text);
      if (p != std::string::npos && (what == 0 || p >= where)) {
        what = k.what;
        where = p;
      }
    }
    if (!words_.empty() && said.ends_with(">> ")) {
      const std::string word = words_.front();
      words_.erase(words_.begin());
      said_since_menu_ = text;
      return word;
    }
    said_since_menu_ = what == 4 ? std::string() : text;
    switch (what) {
      case 1:
        return loading_;
      case 2:
        return loading_ == "study.dat" && count_ > 0 ? std::to_string(count_) : "";
      case 3:
        return "n";
      case 4:
        return at_menu(text);
      case 5: {
        const bool shown_yes = said.find("(default=yes)", where) != std::string::npos;
        EXPECT_EQ(shown_yes, m_.diagout || holds_self_values(m_)) << trace();
        return save_answer_;
      }
      case 6:
        asked_anyway_ = true;
        return "y";
      case 7:
        return "out" + std::to_string(imports_);
      case 8:
        return "A";
      case 9:
        return "y";
      case 10:
        return root_;
      case 11:
        return std::to_string(highest_);
      case 12:
        return present_ ? "y" : "n";
      case 13:
        return preserved_ ? "y" : "n";
      case 14:
        return m_.names[at(drop_)];
      case 15:
        return "";
      case 16:
        return create_name_;
      case 17:
        return "n";
      default:
        ADD_FAILURE() << "a question this test does not answer:\n" << said << trace();
        return std::nullopt;
    }
  }

  std::string trace() const {
    std::string steps;
    for (Step k : done_) steps += std::string(" ") + "SIDC"[static_cast<int>(k)];
    return "\nstudy (count " + std::to_string(count_) + ", fixall " + std::to_string(s_.fixall) + "; steps" + steps +
           "):\n" + study_;
  }

 private:
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draw_); }

  // At the main menu: the step just done is checked, and the next one typed.
  std::optional<std::string> at_menu(const std::string& said) {
    if (!loaded_) {
      loaded_ = true;
      load(m_, s_, count_);
      check_kept("the load");
      counts_.parts += count_ > 0;
      counts_.cut_inside += said.find("The load stopped inside") != std::string::npos;
      picture_ = study_;
      check_named(said, picture_, "the load");
    } else if (fresh_ > 0) {
      // A file saved, loaded afresh.
      const std::string& f = saved_[at(fresh_ - 1)];
      const std::vector<testing::slips::Record> records = as_records(file_rows(f));
      std::set<int> numbers, egos;
      for (const testing::slips::Record& r : records) {
        numbers.insert(r.group);
        egos.insert(r.ego);
      }
      // A file of one group whose records all have one ego is not network data.
      const bool network = numbers.size() > 1 || egos.size() > 1;
      const std::vector<bool> want = read_here(records, m_.fixall);
      for (int g = 1; g <= MAXGROUPS && network; ++g)
        EXPECT_EQ(DATASET.GROUPIN[at(g)], want[at(g)]) << "group " << g << " of saved file " << fresh_ << "\n"
                                                       << f << trace();
      check_named(said, f, "saved file " + std::to_string(fresh_) + " loaded afresh");
      ++counts_.fresh;
    } else if (!done_.empty()) {
      after_step(done_.back(), said);
    }
    if (next_ < steps_.size()) return start(steps_[next_++]);
    if (fresh_ < static_cast<int>(saved_.size())) {
      loading_ = "fresh" + std::to_string(++fresh_) + ".dat";
      return "NEW";
    }
    return std::nullopt;  // the end of input at the menu ends the run
  }

  std::optional<std::string> start(Step step) {
    // A step that cannot run here gives way to a SAVE.
    if (step == Step::Import && kept_ranks(m_).empty()) step = Step::Save;
    if (step == Step::Drop && m_.nvars < 2) step = Step::Save;
    done_.push_back(step);
    switch (step) {
      case Step::Save:
        save_answer_ = std::string(1, "yn "[uniform(0, 2)]);
        if (save_answer_ == " ") save_answer_.clear();
        asked_anyway_ = false;
        return "SAVE";
      case Step::Import: {
        ++imports_;
        root_ = "IM" + std::to_string(imports_);
        present_ = uniform(0, 3) > 0;
        preserved_ = present_ && uniform(0, 1) == 0;
        const auto ranks = kept_ranks(m_);
        highest_ = ranks.rbegin()->first;
        for (const auto& [g, persons] : ranks) {
          const int n = static_cast<int>(persons.size());
          std::ofstream out(root_ + std::to_string(g) + ".dat");
          for (int i = 1; i <= n; ++i) {
            std::string line;
            for (int j = 1; j <= n; ++j)
              if (j != i || present_) line += (line.empty() ? "" : " ") + std::to_string(static_cast<int>(cell(g, i, j)));
            out << line << '\n';
          }
        }
        picture_at_import_ = picture_;
        return "IMPORT";
      }
      case Step::Drop:
        drop_ = uniform(0, m_.nvars - 1);
        return "DROP";
      case Step::Create: {
        const int k = uniform(0, m_.nvars - 1);
        create_name_ = "CR" + std::to_string(done_.size());
        words_ = {"$" + m_.names[at(k)], "DUP", "+", "END"};
        create_from_ = k;
        return "CREATE";
      }
    }
    return std::nullopt;
  }

  void after_step(Step step, const std::string& said) {
    switch (step) {
      case Step::Save: {
        const bool anyway = m_.part && m_.over_read;
        EXPECT_EQ(asked_anyway_, anyway) << trace();
        counts_.anyway += asked_anyway_;
        const bool diagout =
            save_answer_ == "y" || (save_answer_.empty() && (m_.diagout || holds_self_values(m_)));
        const std::size_t selves_before = m_.selves.size();
        const std::multiset<Row> want = save(m_, diagout);
        counts_.made_up += static_cast<int>(m_.selves.size() - selves_before);
        const std::string name = m_.dataname;
        const bool fresh_name = said.find("New data file saved to " + name + ".") != std::string::npos;
        EXPECT_TRUE(fresh_name || said.find("Changed file saved to " + name + ";") != std::string::npos)
            << said << trace();
        counts_.new_names += fresh_name;
        ++counts_.saves;
        ++counts_.answers[at(save_answer_ == "y" ? 0 : save_answer_ == "n" ? 1 : 2)];
        const std::string text = testing::text_of(name);
        const std::multiset<Row> got = file_rows(text);
        EXPECT_TRUE(got == want) << "save " << saved_.size() + 1 << " (answered \"" << save_answer_ << "\"):\n"
                                 << difference(got, want) << text << trace();
        saved_.push_back(text);
        std::ofstream("fresh" + std::to_string(saved_.size()) + ".dat") << text;
        picture_ = text;
        break;
      }
      case Step::Import: {
        ++counts_.imports;
        counts_.preserved += preserved_;
        counts_.not_preserved += present_ && !preserved_;
        counts_.without_diagonals += !present_;
        counts_.cut_at_import += !m_.cut.empty();  // the check after it keeps a saved part's cut
        import(m_, preserved_, root_, "out" + std::to_string(imports_) + ".dat");
        check_kept("IMPORT " + std::to_string(imports_));
        const int before = counts_.named;
        check_named(said, picture_at_import_, "IMPORT " + std::to_string(imports_));
        counts_.import_checks_named += counts_.named > before;
        break;
      }
      case Step::Drop:
        drop(m_, drop_);
        ++counts_.drops;
        break;
      case Step::Create:
        create(m_, create_from_, create_name_);
        ++counts_.creates;
        break;
    }
    EXPECT_EQ(DYADSTOR.NVARS, m_.nvars) << said << trace();
  }

  void check_kept(const std::string& when) {
    for (int g = 1; g <= MAXGROUPS; ++g)
      EXPECT_EQ(DATASET.GROUPIN[at(g)], m_.kept[at(g)]) << "group " << g << " after " << when << trace();
  }

  void check_named(const std::string& said, const std::string& file, const std::string& when) {
    for (const std::string& fault : named_line_faults(said, file, counts_.named))
      ADD_FAILURE() << when << ": " << fault << "\nthe file:\n" << file << trace();
  }

  static constexpr int MOST_ANSWERS = 400;

  const Study& s_;
  std::mt19937& draw_;
  Counts& counts_;
  const std::string study_;
  Model m_;
  int count_ = 0;  // records typed at the load; 0: the whole file
  std::vector<Step> steps_, done_;
  std::size_t next_ = 0;
  std::size_t seen_ = 0;          // the screen's text up to the last answer
  std::string said_since_menu_;   // the screen's text since the last main menu
  bool loaded_ = false;
  std::string loading_ = "study.dat";
  std::string picture_, picture_at_import_;  // the text of the data set's file
  std::vector<std::string> saved_;  // the text of each file saved
  int answers_ = 0;
  int fresh_ = 0;
  std::string save_answer_;
  bool asked_anyway_ = false;
  int imports_ = 0;
  std::string root_;
  int highest_ = 0;
  bool present_ = true, preserved_ = false;
  int drop_ = 0;
  std::string create_name_;
  int create_from_ = 0;
  std::vector<std::string> words_;
};

void check_sequences(unsigned seed, int sequences) {
  std::mt19937 draw(seed);
  Counts counts;
  int unused = 0;
  for (int k = 0; k < sequences; ++k) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", sequence " + std::to_string(k));
    const Study s = draw_study(draw, unused, unused, unused, unused);
    testing::TempFolder folder("saved-property");
    std::ofstream("KEBO.STS") << testing::settings_file([&] {
      MAINOPTS.FIXALL = s.fixall;
      MAINOPTS.PATHPROMPT = false;
    });
    DYADSTOR.reset();
    DATASET.reset();
    DATAOPTS.reset();
    MAIN.reset();
    DIALOGUE_MEMORY.reset();
    IMPORT_MEMORY.reset();
    reset_all_options();
    set_clock(DateTime{2009, 3, 5, 14, 7, 0, 0});
    Sequence sequence(s, draw, counts);
    testing::WatchingScreen shown([](const std::string&) {});
    Answering typed([&] { return sequence.answer(shown.text()); });
    int status = -1;
    {
      std::istream in(&typed);
      std::ostream screen(&shown);
      Console console(in, screen, /*terminal=*/false);
      ScopedConsole scope(console);
      status = run_program();
    }
    set_clock(std::nullopt);
    EXPECT_EQ(status, 0) << shown.text().substr(shown.text().size() > 3000 ? shown.text().size() - 3000 : 0)
                         << sequence.trace();
  }
  DYADSTOR.reset();
  DATASET.reset();
  MAIN.reset();
  reset_all_options();
  // The family spans what it is for.
  std::ostringstream spans;
  spans << "parts " << counts.parts << ", cut inside " << counts.cut_inside << ", saves " << counts.saves << " (y "
        << counts.answers[0] << ", n " << counts.answers[1] << ", Enter " << counts.answers[2] << "), anyway "
        << counts.anyway << ", new names " << counts.new_names << ", imports " << counts.imports << " (preserved "
        << counts.preserved << ", not " << counts.not_preserved << ", without diagonals " << counts.without_diagonals
        << "), drops " << counts.drops << ", creates " << counts.creates << ", fresh loads " << counts.fresh
        << ", lines named " << counts.named << " (in " << counts.import_checks_named << " IMPORT checks), made up "
        << counts.made_up << ", cut at import " << counts.cut_at_import;
  SCOPED_TRACE(spans.str());
  std::cout << "[ family  ] " << spans.str() << '\n';
  EXPECT_GT(counts.parts, sequences / 3);
  EXPECT_GT(counts.cut_inside, sequences / 10);
  for (int n : counts.answers) EXPECT_GT(n, sequences / 3);
  EXPECT_GT(counts.anyway, sequences / 10);
  EXPECT_GT(counts.new_names, sequences / 4);
  EXPECT_GT(counts.preserved, sequences / 10);
  EXPECT_GT(counts.not_preserved, sequences / 10);
  EXPECT_GT(counts.without_diagonals, sequences / 20);
  EXPECT_GT(counts.drops, sequences / 3);
  EXPECT_GT(counts.creates, sequences / 3);
  EXPECT_EQ(counts.fresh, counts.saves);
  EXPECT_GT(counts.import_checks_named, sequences / 20);
  EXPECT_GT(counts.cut_at_import, sequences / 40);
  EXPECT_GT(counts.made_up, sequences);
}

TEST(SavedFileProperty, EverySaveOfASequenceHoldsWhatTheModelSaysAndLoadsAgainAlike) { check_sequences(118, 120); }

// A second family, drawn once the code was final.
TEST(SavedFileProperty, ASecondFamilyOfSequences) { check_sequences(9264, 120); }

// A third, drawn once the reader asked nothing and the records past a stop
// were packed.
TEST(SavedFileProperty, AThirdFamilyOfSequences) { check_sequences(60317, 120); }

}  // namespace
}  // namespace kebo
