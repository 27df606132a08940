#include "app/data_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_map>

#include "app/node_names.h"
#include "console/messages.h"
#include "console/questions.h"
#include "data/datafile.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "data/group_judge.h"
#include "data/place_ranks.h"
#include "data/record_order.h"
#include "kebo_limits.h"
#include "matrix/edit.h"
#include "matrix/sort.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/interrupt_note.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool valid_id(int id) { return id >= 1 && id <= MAXID; }

// One key for an ordered pair of numbers.
long long pair_key(int first, int second) {
  return (static_cast<long long>(static_cast<unsigned>(first)) << 32) | static_cast<unsigned>(second);
}

// The three double-semi-partialling answers follow the current mode.
void set_dsp_answers() {
  switch (MAIN.DSPMODE) {
    case 1:
      MAIN.DSP_SOME = true;
      MAIN.DSP_ONE_AT_A_TIME = false;
      break;
    case 2:
      MAIN.DSP_SOME = true;
      MAIN.DSP_ONE_AT_A_TIME = true;
      MAIN.DSP_NONSIGNIFICANT = false;
      break;
    case 3:
      MAIN.DSP_SOME = true;
      MAIN.DSP_ONE_AT_A_TIME = true;
      MAIN.DSP_NONSIGNIFICANT = true;
      break;
    default:
      MAIN.DSP_SOME = false;
      break;
  }
}

void debug_listings() {
  const DyadStor& st = DYADSTOR;
  const DataSet& ds = DATASET;
  con().log(" MAPPING OF PERSONS TO CONSECUTIVE CASES");
  con().log("  COM      EGO    ALTER   EGOFIX  ALTERFIX");
  for (int d = 1; d <= st.NDYADS; ++d) {
    con().log(edit("(1X,5(2X,I4,2X))", st.COMID[at(d)], st.EGO[at(d)], st.ALTER[at(d)], ds.EGOFIX[at(d)],
                   ds.ALTERFIX[at(d)]));
  }
  con().log(" MAPPING OF (fixed) PERSONS TO REVERSE LIST");
  con().log("  Pat1    EGO1   ALTER1  Pat2\t   EGO2    ALTER2");
  for (int k = 1; k <= st.NDYADS; ++k) {
    const int l = ds.REVLIST[at(k)];  // 0: no reverse record, shown as zeros
    con().log(
        edit("(1X,6(2X,I4,2X))", k, ds.EGOFIX[at(k)], ds.ALTERFIX[at(k)], l, ds.EGOFIX[at(l)], ds.ALTERFIX[at(l)]));
  }
}

EditOutput eliminated_line(int g) { return edit("(1X,'Group #',I2,' is eliminated from further analysis.')", g); }
EditOutput mismatch_line(int g) {
  return edit("(1X,'Number of rows of data for group #',I2,' does not match group size.')", g);
}

// The places of the file that RECORDS (numbers of a judgement: the store's
// records, then the self records, then those past the stop) stand in, by
// their lines: "line 9", "lines 10-20", "lines 3-8, 21-26, 30 and 2 more
// places", or without the file's lines "records 3-8". RANK gives each
// record's place among every record of the file (consecutive ranks: no
// record between), POSITION(r) its line (or number).
template <class Rank, class Position>
std::string places_text(std::vector<int> records, bool lines, const Rank& rank, const Position& position) {
  constexpr std::size_t SHOWN_PLACES = 3;
  std::sort(records.begin(), records.end(), [&](int a, int b) { return rank(a) < rank(b); });
  std::vector<std::pair<int, int>> runs;  // first and last record of each run
  for (int d : records) {
    if (runs.empty() || rank(runs.back().second) != rank(d) - 1) {
      runs.emplace_back(d, d);
    } else {
      runs.back().second = d;
    }
  }
  const bool one = runs.size() == 1 && runs.front().first == runs.front().second;
  std::string text = one ? (lines ? "line " : "record ") : (lines ? "lines " : "records ");
  for (std::size_t k = 0; k < runs.size() && k < SHOWN_PLACES; ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(position(runs[k].first));
    if (runs[k].second != runs[k].first) {
      text += '-';
      text += std::to_string(position(runs[k].second));
    }
  }
  if (runs.size() > SHOWN_PLACES) {
    const std::size_t more = runs.size() - SHOWN_PLACES;
    text += " and " + std::to_string(more) + (more == 1 ? " more place" : " more places");
  }
  return text;
}

constexpr std::size_t SHOWN_PERSONS = 4;  // persons named one by one; more are given by their count and range

// Persons by their identifiers (ascending): "person 5", "persons 4 and 5",
// "12 persons, 1 to 40".
std::string persons_text(const std::vector<int>& ids) {
  if (ids.size() == 1) return "person " + std::to_string(ids.front());
  if (ids.size() <= SHOWN_PERSONS) return "persons " + and_joined(ids);
  return std::to_string(ids.size()) + " persons, " + std::to_string(ids.front()) + " to " + std::to_string(ids.back());
}

// The check of the records: the kernel judges the groups of the whole
// table; this says and asks about its plans, then has the store rebuilt at
// one point after the last answer.
class Walk {
 public:
  enum class End { Done, MainMenu, BadIdentifier };

  // PARTIAL: the load stopped before the end of its file. FILE: where the
  // records stand in the file, its self records and what it holds past a
  // stop (read, never copied: the records past a stop may be many).
  Walk(bool partial, LoadedFile& file) : partial_(partial), file_(file), past_(file.PAST) {
    for (const SelfRecord& r : file.SELFRECS) self_.push_back(r.REC);
  }

  End run() {
    DyadStor& st = DYADSTOR;
    DataSet& ds = DATASET;
    ds.GROUPIN.fill(false);
    st.COMTOT.fill(0);
    std::fill(ds.EGOFIX.begin(), ds.EGOFIX.end(), 0);
    std::fill(ds.ALTERFIX.begin(), ds.ALTERFIX.end(), 0);
    std::fill(ds.REVLIST.begin(), ds.REVLIST.end(), 0);
    // A group number that indexes no group (0 among them) breaks the shape.
    if (first_group_out_of_range(st) != 0) {
      ERRMESS(178, ierr_);
      return End::MainMenu;
    }
    if (!identifiers_in_range()) return End::BadIdentifier;
    judgement_ = judge_groups(st, self_, past_, file_.CUT);
    number_places();
    // What no answer can mend, before any question: persons held under two
    // group numbers.
    say_disputes();
    // The lines and questions, group by group; a group is a safe point.
    long long added = 0;
    for (GroupPlan& p : judgement_.groups) {
      interruption_point();
      say_and_ask(p, added);
    }
    say_past_store_limit();
    // Every answer is in: a Ctrl-C since stops the load before the store is rebuilt.
    interruption_point();
    rebuild();
    return End::Done;
  }

  bool changed() const { return changed_; }
  // The store changed only in the order of its records.
  bool reordered() const { return changed_ && !squared_; }
  // By group number: left out for its persons, more than a group may have.
  const std::vector<bool>& too_large() const { return too_large_; }

 private:
  // Each record of the judgement's place in the file: its line where the
  // lines are known (else its number), read where it lies (the lines do not
  // change before the rebuild, which names no place).
  int position(int r) const {
    if (!lines_) return r;
    const int n = DYADSTOR.NDYADS;
    if (r <= n) return at(r) < file_.LINES.size() ? file_.LINES[at(r)] : 0;
    if (at(r - n - 1) < self_.size()) return self_[at(r - n - 1)].LINE;
    return past_[at(r - n - 1) - self_.size()].LINE;
  }

  // Each record's rank among them all, by place and then by number; where
  // the records are named by their lines, the file's records of no group
  // (the one the load stopped at) rank among them, so that no run of lines
  // named passes over one.
  void number_places() {
    lines_ = !file_.LINES.empty();
    ranks_.number(DYADSTOR.NDYADS + static_cast<int>(self_.size()), past_.size(),
                  [this](int r) { return position(r); }, lines_ ? past_.outside() : std::vector<int>{});
  }

  std::string places(const std::vector<int>& records) const {
    return places_text(records, lines_, [this](int r) { return ranks_.rank(r); },
                       [this](int r) { return position(r); });
  }

  // An identifier outside 1..10000 cannot be numbered (one below 1 could
  // otherwise stand in for a missing pair): the record of the lowest group,
  // ego and alter among those holding one is named with the limit, and the
  // file is not taken.
  bool identifiers_in_range() {
    FileRecord found;
    if (first_identifier_out_of_range(DYADSTOR, self_, found) == 0) return true;
    const int ego = found.EGO, alter = found.ALTER;
    const std::string record = "group " + std::to_string(found.G) + " has a record of ego " +
                               std::to_string(ego) + " and alter " + std::to_string(alter) + ".";
    ERRBEEP();
    con().log_then_screen(free_form("Unable to fix individual numbering system."));
    if (ego > MAXID || alter > MAXID) {
      con().both(free_form("Person identifiers run from 1 to " + std::to_string(MAXID) + ", but " + record));
    } else {
      // Persons numbered from 0 (or below): the file's numbering, not the program's.
      con().both(free_form("Person identifiers start at 1, but " + record));
    }
    return false;
  }

  // The persons held under two or more group numbers: one line for each
  // set of numbers they join, with the records of each number that hold
  // them, so that the counts point at the slip; or, where every group
  // numbers its persons from 1, one line that says so.
  void say_disputes() const {
    if (judgement_.disputes.empty()) return;
    ERRBEEP();
    if (judgement_.numbered_from_one) {
      const Dispute& d = judgement_.disputes.front();
      constexpr std::size_t NAMED_GROUPS = 5;
      const std::string which = d.groups.size() <= NAMED_GROUPS
                                    ? "Groups " + and_joined(d.groups) + " each number their persons"
                                    : "All " + std::to_string(d.groups.size()) + " groups number their persons";
      con().both(free_form(which +
                           " from 1, but a person belongs to one group: every group is left out; number each "
                           "group's persons on from those of the group before it and load the file again."));
      return;
    }
    for (const Dispute& d : judgement_.disputes) {
      // "Persons 4 and 5 are", or "12 persons, 1 to 40, are".
      std::string who = persons_text(d.persons) + (d.persons.size() > SHOWN_PERSONS ? "," : "");
      who[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(who[0])));
      std::vector<std::string> held;
      for (std::size_t k = 0; k < d.groups.size(); ++k) {
        const std::size_t n = d.records[k].size();
        held.push_back("in " + std::to_string(n) + (n == 1 ? " record" : " records") + " of group " +
                       std::to_string(d.groups[k]) + " (" + places(d.records[k]) + ")");
      }
      con().both(free_form(who + (d.persons.size() == 1 ? " is" : " are") + " held " + and_joined(held) +
                           "; a person belongs to one group: groups " + and_joined(d.groups) +
                           " are left out; correct the group number of the record that is wrong and load the "
                           "file again."));
    }
  }

  // The record of the group that holds a pair an earlier one holds (or a
  // person to itself), with how many of the group's records hold that pair
  // and, under NAME_MISSING, the first pair none holds.
  std::string twice_line(const GroupPlan& p, bool name_missing) const {
    const DyadStor& st = DYADSTOR;
    const bool self = p.order.self >= 0;
    if (!self && p.order.twice < 0 && !p.self_twice.empty()) {
      // A person's self record held twice: its records by their lines.
      const std::size_t n = p.self_twice.size();
      return "Group " + std::to_string(p.g) + " holds " + std::to_string(n) + " self records of person " +
             std::to_string(self_[at(p.self_twice.front() - st.NDYADS - 1)].EGO) + " (" + places(p.self_twice) + ").";
    }
    if (!self && p.order.twice < 0) return "Group " + std::to_string(p.g) + " holds more records than pairs.";
    const int d = p.records[at(self ? p.order.self : p.order.twice)];
    const int ego = st.EGO[at(d)], alter = st.ALTER[at(d)];
    const std::string group = "Group " + std::to_string(p.g);
    if (self) return group + " has a record of ego " + std::to_string(ego) + " and alter " + std::to_string(alter) + ".";
    int held = 0;
    for (int r : p.records) held += st.EGO[at(r)] == ego && st.ALTER[at(r)] == alter ? 1 : 0;
    std::string line = group + " holds " + std::to_string(held) + " records of ego " + std::to_string(ego) +
                       " and alter " + std::to_string(alter);
    if (name_missing) {
      long long missing = 0;  // the first place of the standard order no record holds
      for (int j : p.order.by_place)
        if (p.order.place[at(j)] == missing) ++missing;
      int e = 0, a = 0;
      standard_pair(missing, static_cast<int>(p.order.persons.size()), e, a);
      line += " and none of ego " + std::to_string(p.order.persons[at(e - 1)]) + " and alter " +
              std::to_string(p.order.persons[at(a - 1)]);
    }
    return line + ".";
  }

  // The line of a number that stands for groups with no person in common,
  // each part by its lines, its persons' self records among them (so that
  // renumbering the lines named moves the whole part), and its persons:
  // "lines 3-8 (persons 1, 2 and 3)".
  std::string split_line(const GroupPlan& p) const {
    std::string line = "Group " + std::to_string(p.g) + "'s number stands for " + std::to_string(p.parts.size()) +
                       " groups with no person in common: ";
    std::vector<std::string> parts;
    for (const GroupPart& part : p.parts) {
      std::vector<int> records = part.records;
      for (int r : p.selfs)
        if (std::binary_search(part.persons.begin(), part.persons.end(), self_[at(r - DYADSTOR.NDYADS - 1)].EGO))
          records.push_back(r);
      parts.push_back(places(records) + " (" + persons_text(part.persons) + ")");
    }
    return line + and_joined(parts) + "; renumber one of them to use it.";
  }

  // The lines of a group, and the question for a short one; ADDED (in/out)
  // counts the records squaring adds to the store.
  void say_and_ask(GroupPlan& p, long long& added) {
    using V = GroupPlan::Verdict;
    const int g = p.g;
    switch (p.verdict) {
      case V::Usable:
        p.usable = true;
        if (p.places > 1) {
          con().both(free_form(gathered_line(p)));
        } else if (!p.order.in_order()) {
          con().both(
              free_form("Group " + std::to_string(g) + "'s records were put in the order ego by ego, alters ascending."));
        }
        return;
      case V::Disputed:  // named before any question
        return;
      case V::TooLarge:  // named after the walk, with any other group of too many persons
        too_large_[at(g)] = true;
        return;
      case V::Split:
        ERRBEEP();
        con().both(free_form(split_line(p)));
        break;
      case V::Long:
        ERRBEEP();
        con().both(mismatch_line(g));
        con().log_then_screen(free_form("Do you have duplicate records for the same dyads?"));
        con().both(free_form(twice_line(p, false)));
        con().log_then_screen(free_form("KEBO can't fix this."));
        break;
      case V::Twice:
        ERRBEEP();
        if (p.count() == p.need()) {
          // A pair held twice where the count is right leaves one missing, which the line names.
          con().both(free_form(twice_line(p, p.order.twice >= 0)));
        } else {
          // Short as well: squaring would keep one record of the pair and drop the other's values.
          con().both(mismatch_line(g));
          con().both(free_form(twice_line(p, false)));
          con().log_then_screen(free_form("KEBO can't fix this."));
        }
        break;
      case V::Cut: {
        ERRBEEP();
        con().both(mismatch_line(g));
        const long long held = p.count() + static_cast<long long>(p.selfs.size());
        con().both(free_form("The load stopped inside group " + std::to_string(g) + ", after " +
                             std::to_string(held) + (held == 1 ? " record" : " records") +
                             " of it; a part of a group is not made square."));
        break;
      }
      case V::LoneSelf:
        ERRBEEP();
        con().both(free_form(lone_line(p)));
        if (p.records.empty()) return;  // a number of self records alone: no group to leave out
        break;
      case V::Short:
        ask_square(p, added);
        p.usable = p.square;
        if (p.usable) return;
        break;
    }
    con().both(eliminated_line(g));
  }

  // The line of a number's self records of persons no other record of it
  // holds: "Group 3 has a self record of person 20 (line 60), whom no other
  // record of group 3 holds; correct its group or person and load the file
  // again." (the group is left out when it has other records).
  std::string lone_line(const GroupPlan& p) const {
    std::vector<int> persons;
    for (int r : p.lone) persons.push_back(self_[at(r - DYADSTOR.NDYADS - 1)].EGO);
    std::sort(persons.begin(), persons.end());
    persons.erase(std::unique(persons.begin(), persons.end()), persons.end());
    const bool one = p.lone.size() == 1;
    const std::string group = "group " + std::to_string(p.g);
    return "Group " + std::to_string(p.g) + " has " + (one ? "a self record of " : "self records of ") +
           persons_text(persons) + " (" + places(p.lone) + "), whom no other record of " + group + " holds; " +
           (p.records.empty() ? "" : group + " is left out: ") + "correct " + (one ? "its" : "their") +
           " group or person and load the file again.";
  }

  static std::string gathered_line(const GroupPlan& p) {
    return "Group " + std::to_string(p.g) + "'s records, in " + std::to_string(p.places) +
           " places of the file, were gathered in the order ego by ego, alters ascending.";
  }

  // The squaring of a short group: asked, or done without a question under
  // FIXALL, within the store's capacity; " converted to square." is said
  // only of a group that is squared.
  void ask_square(GroupPlan& p, long long& added) {
    const int g = p.g;
    ERRBEEP();
    con().both(mismatch_line(g));
    bool square = false;
    const bool fixall = MAINOPTS.FIXALL;
    if (fixall) {
      square = true;
    } else {
      const std::string question[] = {"Do you want to have KEBO try to turn this into a square data matrix?"};
      CHGDFLT(question, 1, MAIN.FIXTHISGP[at(g)]);
      square = MAIN.FIXTHISGP[at(g)];
      if (square && ask_fixall_) {
        ask_fixall_ = false;
        const std::string others[] = {"Do you want to do this with any other similarly mis-shaped data?"};
        CHGDFLT(others, 1, MAINOPTS.FIXALL);
      }
    }
    if (square && DYADSTOR.NDYADS + added + p.missing() > MAXDYADS) {
      ERRMESS(180, ierr_);
      MAINOPTS.FIXALL = false;
      square = false;
    }
    if (square && fixall) {
      MAIN.FIXTHISGP[at(g)] = true;
      con().both(edit("(1X,'Group #',I2,' converted to square.')", g));
    }
    if (square) added += p.missing();
    p.square = square;
  }

  // At the store's limit, the groups the file has records of past it: those
  // the store holds a part of, and those it holds none of.
  void say_past_store_limit() const {
    if (!partial_ || !file_.STOREFULL || past_.empty()) return;
    std::vector<int> groups_past;  // ascending, once each
    for (const FileRecord& r : past_) groups_past.push_back(r.G);
    std::sort(groups_past.begin(), groups_past.end());
    groups_past.erase(std::unique(groups_past.begin(), groups_past.end()), groups_past.end());
    std::vector<int> part, none;
    for (int g : groups_past) {
      const bool held = std::any_of(judgement_.groups.begin(), judgement_.groups.end(),
                                    [g](const GroupPlan& p) { return p.g == g; });
      (held ? part : none).push_back(g);
    }
    const std::string limit = " the store's limit of " + std::to_string(MAXDYADS) + " records";
    if (!part.empty()) {
      const bool one = part.size() == 1;
      con().both(free_form((one ? "Group " : "Groups ") + and_joined(part) + (one ? " has" : " have") +
                           " records past" + limit + "; the load holds only a part of " + (one ? "it." : "them.")));
    }
    if (!none.empty()) {
      const bool one = none.size() == 1;
      con().both(free_form((one ? "Group " : "Groups ") + and_joined(none) + (one ? " lies" : " lie") +
                           " wholly past" + limit + "; the load holds none of " + (one ? "its" : "their") +
                           " records."));
    }
  }

  // The store rebuilt at one point, after the last answer; then the persons
  // of each group, and the case numbers, reverse records and group flags of
  // the kept ones, stretch by stretch.
  void rebuild() {
    DyadStor& st = DYADSTOR;
    DataSet& ds = DATASET;
    bool moved = false;
    std::vector<int> from;
    const std::vector<StoreStretch> stretches = rebuild_store(st, judgement_, DATAOPTS.MISSVAL, moved, &from);
    changed_ = moved;
    // The records' lines follow them (a record squaring added has none).
    std::vector<int>& file_lines = file_.LINES;
    if (!file_lines.empty()) {
      std::vector<int> lines(from.size(), 0);
      for (std::size_t k = 1; k < from.size(); ++k)
        if (from[k] > 0 && at(from[k]) < file_lines.size()) lines[k] = file_lines[at(from[k])];
      file_lines = std::move(lines);
    }
    // What squaring added to each group.
    for (const GroupPlan& p : judgement_.groups) {
      st.COMTOT[at(p.g)] = p.persons;
      ds.GROUPIN[at(p.g)] = p.usable;
      if (!p.square) continue;
      squared_ = true;
      if (p.places > 1) con().both(free_form(gathered_line(p)));
      const long long m = p.missing();
      con().both(free_form("Squaring added " + std::to_string(m) + (m == 1 ? " record" : " records") +
                           " of missing values (" + free_number(DATAOPTS.MISSVAL) + ") to group " +
                           std::to_string(p.g) + "."));
    }
    // Each kept group's case numbers follow the kept group before it in the
    // store; a group left out has none (0).
    std::vector<int> egoptr(MAXID + 1, 0);
    int offset = 0;
    for (const StoreStretch& s : stretches) {
      const GroupPlan& p = judgement_.groups[at(s.plan)];
      for (std::size_t i = 0; i < p.order.persons.size(); ++i) egoptr[at(p.order.persons[i])] = static_cast<int>(i) + 1;
      renumber_group(s.first, s.last, egoptr, p.persons, offset);
      pair_reverse_records(s.first, s.last);
    }
  }

  bool partial_ = false;
  LoadedFile& file_;  // its lines follow the records through the rebuild
  std::vector<FileRecord> self_;  // the data set's self records
  const PastList& past_;  // the file's records past the stop of a load in part
  bool lines_ = false;            // the records are named by their lines
  PlaceRanks ranks_;              // of the records of the judgement (number_places)
  GroupJudgement judgement_;
  std::vector<bool> too_large_ = std::vector<bool>(MAXGROUPS + 1, false);
  bool ask_fixall_ = true;  // the question about other mis-shaped groups may still be asked
  bool changed_ = false;
  bool squared_ = false;
  bool ierr_ = false;
};

}  // namespace

void renumber_group(int s, int e, const std::vector<int>& EGOPTR, int PERSONS, int& OFFSET) {
  const DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  auto case_of = [&](int id) { return valid_id(id) ? EGOPTR[at(id)] : 0; };
  for (int k = s; k <= e; ++k) {
    ds.EGOFIX[at(k)] = case_of(st.EGO[at(k)]) + OFFSET;
    ds.ALTERFIX[at(k)] = case_of(st.ALTER[at(k)]) + OFFSET;
  }
  OFFSET += PERSONS;
}

void pair_reverse_records(int s, int e) {
  DataSet& ds = DATASET;
  if (e < s) return;
  // partner[k - s]: the first later record holding record k's reverse pair
  // (0: none), found by a scan from the end that keeps, for each pair, the
  // earliest record met so far.
  std::vector<int> partner(static_cast<std::size_t>(e - s + 1), 0);
  std::unordered_map<long long, int> earliest;
  for (int k = e; k >= s; --k) {
    auto it = earliest.find(pair_key(ds.ALTERFIX[at(k)], ds.EGOFIX[at(k)]));
    if (it != earliest.end()) partner[at(k - s)] = it->second;
    earliest[pair_key(ds.EGOFIX[at(k)], ds.ALTERFIX[at(k)])] = k;
  }
  // Record by record in order, each pairing sets both ends; a later pairing
  // of the same record overwrites an earlier one.
  for (int k = s; k <= e; ++k) {
    const int l = partner[at(k - s)];
    if (l == 0) continue;
    ds.REVLIST[at(k)] = l;
    ds.REVLIST[at(l)] = k;
  }
}

Next check_data(const LoadReport& LOAD, std::string_view SOURCE) {
  // The load put its picture of the file in place (put_loaded_file): the
  // check judges the data set as a part of that file.
  return check_data_set(LOAD.outcome, DATASET.LOADED, SOURCE);
}

Next check_data_set(LoadOutcome OUTCOME, LoadedFile& FILE, std::string_view SOURCE) {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  switch (OUTCOME) {
    case LoadOutcome::Refused:
      // Its line said; the caller gives up what it read.
      return Next::Question;
    case LoadOutcome::NoVariables:
      // Back to the question, also for the file of the settings, so that
      // another file, "$NONE" or "EXIT" can be answered; nothing was read.
      MAIN.KNOWN = false;
      return Next::Question;
    case LoadOutcome::Whole:
    case LoadOutcome::Part:
      break;
  }
  const bool partial = OUTCOME == LoadOutcome::Part;
  // A load that stopped early is never offered for saving over its file.
  auto finish = [&](Next next) {
    if (partial) ds.DATACHANGED = false;
    return next;
  };
  // A newly loaded file starts unmarked; only a change to it (squaring here,
  // later commands) marks it.
  ds.DATACHANGED = false;
  ds.REORDERED = false;

  // The names of the store are those its loader put there (the data file's
  // reader or IMPORT): the check never renames a variable.
  if (!ds.HAVENAMES) MAIN.BYNAME = false;

  // No records: no data.
  if (st.NDYADS == 0) {
    ds.NODATA = true;
    return finish(Next::MainMenu);
  }

  // What was read. The records are taken for data that are not network data
  // only where every one of the file is of one group and one ego
  // (not_network_data): those past a stop and the self records too.
  std::vector<FileRecord> self;
  for (const SelfRecord& r : FILE.SELFRECS) self.push_back(r.REC);
  if (not_network_data(st, self, FILE.PAST)) {
    con().both(free_form("Non-network data detected."));
    MAIN.NETDATA = false;
  }
  st.NGROUPS = groups_held(st);
  {
    // The nouns agree with their counts: "1 dyad", "1 group".
    const std::string dyads = st.NDYADS == 1 ? " dyad" : " dyads";
    const std::string groups = st.NGROUPS == 1 ? " group" : " groups";
    const std::string of = SOURCE.empty() ? "" : " of " + std::string(SOURCE);
    con().log_then_screen(edit("(1X,'KEBO read ',I5,A,' from ',I2,A,A,'.')", st.NDYADS, dyads, st.NGROUPS, groups, of));
  }
  say_leftover_temporaries(ds.DATANAME);

  // The double-semi-partialling answers.
  set_dsp_answers();

  // The walk, once for the data in the store.
  std::vector<bool> too_large(MAXGROUPS + 1, false);
  if (MAIN.NETDATA && !MAIN.DATACHECKED) {
    Walk walk(partial, FILE);
    Walk::End end = walk.run();
    if (walk.changed()) ds.DATACHANGED = true;
    ds.REORDERED = walk.reordered();
    if (end == Walk::End::MainMenu) return finish(Next::MainMenu);
    if (end == Walk::End::BadIdentifier) {
      forget_data_set();
      return Next::Question;
    }
    too_large = walk.too_large();
  } else if (!MAIN.DATACHECKED) {
    st.COMTOT.fill(0);  // persons are not counted in data that are not network data
  }
  MAIN.DATACHECKED = true;

  // The debug listings.
  if (MAIN.DEBUGFIX) debug_listings();

  // The final pass over the groups: those of more persons than a group may
  // have (left out by the walk, or usable from a walk done before).
  for (int g = 1; g <= MAXGROUPS; ++g) {
    const bool large = too_large[at(g)] || (ds.GROUPIN[at(g)] && st.COMTOT[at(g)] > MAXGPSIZE);
    if (!ds.GROUPIN[at(g)] && !large) continue;
    if (large) {
      con().both(edit("(1X,'WARNING:  Group ',I2,' exceeds maximum of ',I4,' persons.')", g, MAXGPSIZE));
      ds.ERRGP[at(g)] = true;
    }
    if (ds.ERRGP[at(g)]) {
      con().both(edit("(1X,'Group #',I2,' eliminated.')", g));
      ds.GROUPIN[at(g)] = false;
    }
  }

  // The end of the check, and the node names file.
  if (MAINOPTS.DEBUGREG) con().log(free_form("Finished first run-through."));
  READ_NODE_NAMES(ds.OUTSHORT);
  return finish(Next::MainMenu);
}

}  // namespace kebo
