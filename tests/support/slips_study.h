// The studies with slips that the data check's tests draw: random group
// files with the slips real files have (a record under another group's
// number or one no group has, an ego or an alter typed as another group's
// person, two classes under one number, every group numbering its persons
// from 1, late answers, persons who never answered, pairs left out) and, in
// half the studies, every person's self record with slips of its own; the
// file's text; and the file's groups read from its records alone, with code
// of its own (never the program's).
#pragma once

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kebo_limits.h"

namespace kebo::testing::slips {

inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

// One record of a study: as the file has it, and as it truly is (a self
// record: ego = alter).
struct Record {
  int group, ego, alter;     // as written
  int true_group;            // the group it belongs to
  double serial;             // its first value: a number of its own
  double value() const { return 0.5 * alter - ego; }
  bool self() const { return ego == alter; }
};

struct Study {
  std::vector<Record> records;
  std::map<int, std::set<int>> true_persons;  // by true group: its persons
  bool fixall = false;
  bool diagout = false;  // SAVE's answer to "Add diagonals to file?"
};

inline std::string file_text(const std::vector<Record>& records) {
  std::string text = "$NVAR:  2\n";
  for (const Record& r : records) {
    std::ostringstream line;
    line << r.group << ' ' << r.ego << ' ' << r.alter << ' ' << r.serial << ' ' << r.value() << '\n';
    text += line.str();
  }
  return text;
}

// The file's groups read here from its records alone: which numbers are
// kept (whole, or short and squared under FIXALL), with a reading of its own.
inline std::vector<bool> read_here(const std::vector<Record>& records, bool fixall) {
  std::map<int, std::set<int>> numbers_of;       // by person: the numbers holding it
  std::map<int, std::vector<const Record*>> of;  // by number: its records
  for (const Record& r : records) {
    numbers_of[r.ego].insert(r.group);
    numbers_of[r.alter].insert(r.group);
    of[r.group].push_back(&r);
  }
  std::vector<bool> kept(MAXGROUPS + 1, false);
  for (const auto& [g, recs] : of) {
    std::set<int> persons, selves;  // of its pairs; of its self records
    std::set<std::pair<int, int>> held;
    bool shared = false, twice = false;
    long long count = 0;
    for (const Record* r : recs) {
      for (int p : {r->ego, r->alter}) shared = shared || numbers_of[p].size() > 1;
      twice = twice || !held.insert({r->ego, r->alter}).second;  // a pair, or a self record, held twice
      if (r->self()) {
        selves.insert(r->ego);
        continue;
      }
      persons.insert(r->ego);
      persons.insert(r->alter);
      ++count;
    }
    if (persons.empty()) continue;  // self records alone: no group
    // A self record of a person that no pair of the number holds.
    const bool lone = std::any_of(selves.begin(), selves.end(), [&](int p) { return persons.count(p) == 0; });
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
    kept[at(g)] = !shared && reached.size() == persons.size() && !twice && !lone &&
                  (count == n * (n - 1) || (count < n * (n - 1) && fixall));
  }
  return kept;
}

// A study drawn at random, with its slips.
inline Study draw_study(std::mt19937& draw, int& kind_counts_split, int& kind_counts_from_one, int& kind_counts_selves,
                 int& kind_counts_self_slips) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draw); };
  Study s;
  s.fixall = uniform(0, 1) == 0;
  s.diagout = uniform(0, 1) == 0;
  const bool with_selves = uniform(0, 1) == 0;  // every person's self record
  kind_counts_selves += with_selves;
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
    for (int e : persons) {
      if (silent && e == persons.back()) continue;
      for (int a : persons)
        if (a != e || with_selves) group.push_back({g, e, a, g, 0});
    }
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
  // The self records' slips: one typed with another group's person, one
  // held twice, one of a person no other record holds.
  for (int m = with_selves ? uniform(0, 2) : 0; m > 0; --m) {
    std::vector<std::size_t> selves;
    for (std::size_t k = 0; k < s.records.size(); ++k)
      if (s.records[k].self()) selves.push_back(k);
    if (selves.empty()) break;
    const std::size_t k = selves[at(uniform(0, static_cast<int>(selves.size()) - 1))];
    const Record r = s.records[k];
    ++kind_counts_self_slips;
    switch (uniform(0, 2)) {
      case 0: {  // typed with another group's person
        int other = numbers[at(uniform(0, ngroups - 1))];
        if (other == r.true_group) other = numbers[at((std::find(numbers.begin(), numbers.end(), other) - numbers.begin() + 1) % ngroups)];
        const std::set<int>& theirs = s.true_persons[other];
        const int person = *std::next(theirs.begin(), uniform(0, static_cast<int>(theirs.size()) - 1));
        s.records[k].ego = s.records[k].alter = person;
        break;
      }
      case 1:  // held twice, with a value of its own
        s.records.insert(s.records.begin() + uniform(0, static_cast<int>(s.records.size())), r);
        break;
      default: {  // of a person no other record holds, in a group or under a number of its own
        const int lone = 5000 + uniform(0, 99);
        const int g = uniform(0, 1) == 0 ? r.group : uniform(31, 99);
        s.records.insert(s.records.begin() + uniform(0, static_cast<int>(s.records.size())), {g, lone, lone, g, 0});
        break;
      }
    }
  }
  for (Record& r : s.records) r.serial = ++serial;
  return s;
}

}  // namespace kebo::testing::slips
