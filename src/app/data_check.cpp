#include "app/data_check.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "app/node_names.h"
#include "console/messages.h"
#include "console/questions.h"
#include "data/datafile.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
#include "data/record_order.h"
#include "kebo_limits.h"
#include "matrix/edit.h"
#include "matrix/sort.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"

namespace kebo {

namespace {

constexpr int END_MARKER = 999;  // group, ego and alter after the last record read


std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool valid_id(int id) { return id >= 1 && id <= MAXID; }

// One key for an ordered pair of numbers.
long long pair_key(int first, int second) {
  return (static_cast<long long>(static_cast<unsigned>(first)) << 32) | static_cast<unsigned>(second);
}

// Whether a record of another group than the first record's lies in the store.
bool another_group_between() {
  const DyadStor& st = DYADSTOR;
  for (int r = 2; r < st.NDYADS; ++r)
    if (st.COMID[at(r)] != st.COMID[1]) return true;
  return false;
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

// A group's records, what the check finds of them and what it does.
struct GroupPlan {
  // What the records are found to be, judged over the whole table before
  // any question.
  enum class Verdict {
    Usable,    // n(n-1) records, each pair once
    Short,     // fewer, each pair once: squaring may be offered
    Cut,       // fewer, in the group the end of a stopped load cut: never squared
    Long,      // more records than pairs
    Twice,     // a pair held twice (or a record of a person to itself) in a group not longer
    Borrowed,  // identifiers of an earlier group
  };
  int g = 0;
  std::vector<int> records;  // store indices, in file order
  int places = 0;            // the places of the file the records stand in
  int persons = 0;           // persons met first in this group (COMTOT)
  int borrowed_from = 0;     // an earlier group whose identifier the group holds (0: none)
  RecordPlaces order;        // the records against the standard order of their persons
  Verdict verdict = Verdict::Usable;
  bool square = false;  // to be made square (a short group, by the answer or FIXALL)
  bool usable = false;  // GROUPIN after the check

  long long need() const { return static_cast<long long>(persons) * (persons - 1); }
  long long count() const { return static_cast<long long>(records.size()); }
  // Written in the standard order (a whole group put in order, or a short one squared).
  bool standard() const { return (verdict == Verdict::Usable && !order.in_order()) || square; }
};

EditOutput eliminated_line(int g) { return edit("(1X,'Group #',I2,' is eliminated from further analysis.')", g); }
EditOutput mismatch_line(int g) {
  return edit("(1X,'Number of rows of data for group #',I2,' does not match group size.')", g);
}

// The check of the records: judged group by group over the whole table,
// then the lines and questions, then the store rebuilt at one point.
class Walk {
 public:
  enum class End { Done, MainMenu, BadIdentifier };

  // PARTIAL: the load stopped before the end of its file, so that the group
  // of the last record read may hold more records the load did not reach.
  explicit Walk(bool partial) : partial_(partial) {}

  End run() {
    DyadStor& st = DYADSTOR;
    DataSet& ds = DATASET;
    ds.GROUPIN.fill(false);
    st.COMTOT.fill(0);
    std::fill(ds.EGOFIX.begin(), ds.EGOFIX.end(), 0);
    std::fill(ds.ALTERFIX.begin(), ds.ALTERFIX.end(), 0);
    std::fill(ds.REVLIST.begin(), ds.REVLIST.end(), 0);
    // A group number that indexes no group (0 among them) breaks the shape.
    for (int r = 1; r <= st.NDYADS; ++r) {
      const int g = st.COMID[at(r)];
      if (g < 1 || g > MAXGROUPS) {
        ERRMESS(178, ierr_);
        return End::MainMenu;
      }
    }
    if (!identifiers_in_range()) return End::BadIdentifier;
    gather();
    judge();
    // The lines and questions, group by group.
    long long added = 0;
    for (GroupPlan& p : plans_) say_and_ask(p, added);
    rebuild();
    return End::Done;
  }

  bool changed() const { return changed_; }

 private:
  // An identifier outside 1..10000 cannot be numbered (one below 1 could
  // otherwise stand in for a missing pair): the first such record, in file
  // order, is named with the limit, and the file is not taken.
  bool identifiers_in_range() {
    const DyadStor& st = DYADSTOR;
    for (int r = 1; r <= st.NDYADS; ++r) {
      const int ego = st.EGO[at(r)], alter = st.ALTER[at(r)];
      if (valid_id(ego) && valid_id(alter)) continue;
      const std::string record = "group " + std::to_string(st.COMID[at(r)]) + " has a record of ego " +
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
    return true;
  }

  // The groups in the order the file first has them, each with its records
  // in file order, wherever in the file they stand.
  void gather() {
    const DyadStor& st = DYADSTOR;
    std::array<int, MAXGROUPS + 1> plan_of{};  // by group number: 1 + index into plans_, 0 for none yet
    for (int r = 1; r <= st.NDYADS; ++r) {
      const int g = st.COMID[at(r)];
      if (plan_of[at(g)] == 0) {
        plans_.push_back(GroupPlan{});
        plans_.back().g = g;
        plan_of[at(g)] = static_cast<int>(plans_.size());
      }
      GroupPlan& p = plans_[at(plan_of[at(g)] - 1)];
      if (p.records.empty() || p.records.back() != r - 1) ++p.places;
      p.records.push_back(r);
    }
  }

  // Each group's persons (an identifier belongs to the group that has it
  // first) and its verdict.
  void judge() {
    const DyadStor& st = DYADSTOR;
    egoptr_.assign(MAXID + 1, 0);
    std::vector<int> owner(MAXID + 1, 0);
    // The group the end of a stopped load cut: that of the last record read.
    const int cut_group = partial_ && st.NDYADS >= 1 ? st.COMID[at(st.NDYADS)] : 0;
    for (GroupPlan& p : plans_) {
      std::vector<int> persons;
      for (int d : p.records) {
        for (int id : {st.EGO[at(d)], st.ALTER[at(d)]}) {
          if (egoptr_[at(id)] != 0) {
            if (owner[at(id)] != p.g && p.borrowed_from == 0) p.borrowed_from = owner[at(id)];
            continue;
          }
          persons.push_back(id);
          egoptr_[at(id)] = static_cast<int>(persons.size());
          owner[at(id)] = p.g;
        }
      }
      // Case numbers in ascending identifier order.
      std::vector<int> sorted(persons.size());
      INTSORT(persons.data(), sorted.data(), static_cast<int>(persons.size()));
      for (std::size_t i = 0; i < sorted.size(); ++i) egoptr_[at(sorted[i])] = static_cast<int>(i) + 1;
      p.persons = static_cast<int>(persons.size());
      p.order = record_places(st, p.records);
      using V = GroupPlan::Verdict;
      if (p.borrowed_from != 0) {
        p.verdict = V::Borrowed;
      } else if (p.count() > p.need()) {
        p.verdict = V::Long;
      } else if (p.order.twice >= 0 || p.order.self >= 0) {
        p.verdict = V::Twice;
      } else if (p.count() == p.need()) {
        p.verdict = V::Usable;
      } else {
        p.verdict = p.g == cut_group ? V::Cut : V::Short;
      }
    }
  }

  // The record of the group that holds a pair an earlier one holds (or a
  // person to itself), with how many of the group's records hold that pair
  // and, under NAME_MISSING, the first pair none holds.
  std::string twice_line(const GroupPlan& p, bool name_missing) const {
    const DyadStor& st = DYADSTOR;
    const bool self = p.order.self >= 0;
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

  // The lines of a group, and the question for a short one; ADDED (in/out)
  // counts the records squaring adds to the store.
  void say_and_ask(GroupPlan& p, long long& added) {
    using V = GroupPlan::Verdict;
    const int g = p.g;
    const std::string gathered = "Group " + std::to_string(g) + "'s records, in " + std::to_string(p.places) +
                                 " places of the file, were gathered";
    if (p.verdict == V::Usable) {
      if (p.places > 1) {
        con().both(free_form(gathered + " in the order ego by ego, alters ascending."));
      } else if (!p.order.in_order()) {
        con().both(
            free_form("Group " + std::to_string(g) + "'s records were put in the order ego by ego, alters ascending."));
      }
      p.usable = true;
      return;
    }
    if (p.places > 1) con().both(free_form(gathered + "."));
    switch (p.verdict) {
      case V::Borrowed:
        ERRBEEP();
        if (p.count() != p.need()) con().both(mismatch_line(g));
        con().log_then_screen(free_form("Group " + std::to_string(g) + "'s persons carry identifiers of group " +
                                        std::to_string(p.borrowed_from) +
                                        "'s (identifiers are unique across the file)."));
        con().log_then_screen(free_form("KEBO can't fix this."));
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
          con().both(free_form(twice_line(p, true)));
        } else {
          // Short as well: squaring would keep one record of the pair and drop the other's values.
          con().both(mismatch_line(g));
          con().both(free_form(twice_line(p, false)));
          con().log_then_screen(free_form("KEBO can't fix this."));
        }
        break;
      case V::Cut:
        ERRBEEP();
        con().both(mismatch_line(g));
        con().both(free_form("The load stopped inside group " + std::to_string(g) + ", after " +
                             std::to_string(p.count()) + (p.count() == 1 ? " record" : " records") +
                             " of it; a part of a group is not made square."));
        break;
      case V::Short:
        ask_square(p, added);
        break;
      case V::Usable:
        break;
    }
    p.usable = p.square;
    if (!p.usable) con().both(eliminated_line(g));
  }

  // The squaring of a short group: asked, or done without a question under
  // FIXALL, within the store's capacity.
  void ask_square(GroupPlan& p, long long& added) {
    const int g = p.g;
    ERRBEEP();
    con().both(mismatch_line(g));
    bool square = false;
    if (MAINOPTS.FIXALL) {
      square = true;
      MAIN.FIXTHISGP[at(g)] = true;
      con().both(edit("(1X,'Group #',I2,' converted to square.')", g));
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
    const long long missing = p.need() - p.count();
    if (square && DYADSTOR.NDYADS + added + missing > MAXDYADS) {
      ERRMESS(180, ierr_);
      MAINOPTS.FIXALL = false;
      square = false;
    }
    if (square) added += missing;
    p.square = square;
  }

  // The store rebuilt at one point, after the last answer: the groups
  // together in the order the file first has them, a whole group out of
  // order and a squared one in the standard order (a pair no record holds
  // gets the missing value in every variable), any other group's records as
  // the file has them; then the case numbers, the reverse records and the
  // group flags.
  void rebuild() {
    DyadStor& st = DYADSTOR;
    DataSet& ds = DATASET;
    bool moved = false;
    for (const GroupPlan& p : plans_) moved = moved || p.places > 1 || p.standard();
    if (moved) {
      const int nvars = std::max(st.NVARS, 0);
      std::vector<int> comid, ego, alter;
      std::vector<double> values;
      auto copy = [&](int d) {
        comid.push_back(st.COMID[at(d)]);
        ego.push_back(st.EGO[at(d)]);
        alter.push_back(st.ALTER[at(d)]);
        for (int v = 1; v <= nvars; ++v) values.push_back(st.VARS(v, d));
      };
      for (const GroupPlan& p : plans_) {
        if (!p.standard()) {
          for (int d : p.records) copy(d);
          continue;
        }
        // Every pair in the standard order: its record, or a new one of missing values.
        const std::vector<int>& persons = p.order.persons;
        const int n = static_cast<int>(persons.size());
        std::size_t next = 0;  // into by_place
        for (long long place = 0; place < p.order.pairs(); ++place) {
          if (next < p.order.by_place.size() && p.order.place[at(p.order.by_place[next])] == place) {
            copy(p.records[at(p.order.by_place[next++])]);
            continue;
          }
          int e = 0, a = 0;
          standard_pair(place, n, e, a);
          comid.push_back(p.g);
          ego.push_back(persons[at(e - 1)]);
          alter.push_back(persons[at(a - 1)]);
          for (int v = 1; v <= nvars; ++v) values.push_back(DATAOPTS.MISSVAL);
        }
      }
      st.NDYADS = static_cast<int>(comid.size());
      for (int d = 1; d <= st.NDYADS; ++d) {
        st.COMID[at(d)] = comid[at(d - 1)];
        st.EGO[at(d)] = ego[at(d - 1)];
        st.ALTER[at(d)] = alter[at(d - 1)];
        for (int v = 1; v <= nvars; ++v) st.VARS(v, d) = values[at((d - 1) * nvars + v - 1)];
      }
      changed_ = true;
    }
    // What squaring added to each group.
    for (const GroupPlan& p : plans_) {
      if (!p.square) continue;
      const long long m = p.need() - p.count();
      con().both(free_form("Squaring added " + std::to_string(m) + (m == 1 ? " record" : " records") +
                           " of missing values (" + free_number(DATAOPTS.MISSVAL) + ") to group " +
                           std::to_string(p.g) + "."));
    }
    // Case numbers, reverse records and flags, group by group in the store's order.
    int s = 1;
    for (const GroupPlan& p : plans_) {
      const int e = s + static_cast<int>(p.standard() ? p.order.pairs() : p.count()) - 1;
      st.COMTOT[at(p.g)] = p.persons;
      ds.GROUPIN[at(p.g)] = p.usable;
      renumber_group(s, e, egoptr_, p.persons, offset_);
      pair_reverse_records(s, e);
      s = e + 1;
    }
  }

  bool partial_ = false;
  std::vector<GroupPlan> plans_;  // the groups in the order the file first has them
  std::vector<int> egoptr_;       // case number of each identifier in the group where it was first met
  int offset_ = 0;                // case numbers given to the groups before
  bool ask_fixall_ = true;        // the question about other mis-shaped groups may still be asked
  bool changed_ = false;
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

Next check_data(bool IERR, int ISTAT, std::string_view SOURCE) {
  DyadStor& st = DYADSTOR;
  DataSet& ds = DATASET;
  const bool partial = (IERR && ISTAT != READ_END_OF_FILE) || ISTAT == READ_MORE_RECORDS;
  // A load that stopped early is never offered for saving over its file.
  auto finish = [&](Next next) {
    if (partial) ds.DATACHANGED = false;
    return next;
  };
  bool ierr = false;
  // A newly loaded file starts unmarked; only a change to it (squaring here,
  // later commands) marks it.
  ds.DATACHANGED = false;

  // The names of the store are those its loader put there (the data file's
  // reader or IMPORT): the check never renames a variable.
  if (!ds.HAVENAMES) MAIN.BYNAME = false;

  // What the reader reported.
  if (IERR) {
    if (ISTAT == READ_NO_VARIABLES) {
      // Back to the question, also for the file of the settings, so that
      // another file, "$NONE" or "EXIT" can be answered.
      MAIN.KNOWN = false;
      return Next::Question;
    }
    // A group number out of range was refused with the range: the records
    // before it are read whole, and the file did not end there.
    const bool group_refused = ISTAT == READ_GROUP_RANGE || ISTAT == READ_FIRST_GROUP;
    if (ISTAT != READ_END_OF_FILE && !group_refused) {
      if (ds.HAVENAMES && ds.NODATA) {
        ERRMESS(182, ierr);
        con().both(free_form("Re-edit file and try again."));
        return finish(Next::MainMenu);
      }
      // Where reading stopped: the record after the last one stored.
      const int r = st.NDYADS + 1;
      ERRMESS(183, ierr);
      con().both(free_form("recnum, group, ego, alter"));
      con().both(free_form(r, st.COMID[at(r)], st.EGO[at(r)], st.ALTER[at(r)]));
    }
    if (!group_refused) con().both(free_form("Surprised by End of File"));
    const int r = st.NDYADS + 1;
    st.COMID[at(r)] = END_MARKER;
    st.EGO[at(r)] = END_MARKER;
    st.ALTER[at(r)] = END_MARKER;
  }

  // No records: no data.
  if (st.NDYADS == 0) {
    ds.NODATA = true;
    return finish(Next::MainMenu);
  }

  // What was read. Records of one ego in one group at both ends of the file
  // are taken for data that are not network data, unless another group's
  // records stand between them (a group split in the file).
  if (st.EGO[1] == st.EGO[at(st.NDYADS)] && st.COMID[1] == st.COMID[at(st.NDYADS)] && !another_group_between()) {
    con().both(free_form("Non-network data detected."));
    MAIN.NETDATA = false;
  }
  st.NGROUPS = groups_held(st);
  if (SOURCE.empty()) {
    con().log_then_screen(edit("(1X,'KEBO read ',I5,' dyads from ',I2,' groups.')", st.NDYADS, st.NGROUPS));
  } else {
    con().log_then_screen(
        edit("(1X,'KEBO read ',I5,' dyads from ',I2,' groups of ',A,'.')", st.NDYADS, st.NGROUPS, std::string(SOURCE)));
  }
  say_leftover_temporaries(ds.DATANAME);

  // The double-semi-partialling answers.
  set_dsp_answers();

  // The walk, once for the data in the store.
  if (MAIN.NETDATA && !MAIN.DATACHECKED) {
    Walk walk(partial);
    Walk::End end = walk.run();
    if (walk.changed()) ds.DATACHANGED = true;
    if (end == Walk::End::MainMenu) return finish(Next::MainMenu);
    if (end == Walk::End::BadIdentifier) {
      forget_data_set();
      return Next::Question;
    }
  } else if (!MAIN.DATACHECKED) {
    st.COMTOT.fill(0);  // persons are not counted in data that are not network data
  }
  MAIN.DATACHECKED = true;

  // The debug listings.
  if (MAIN.DEBUGFIX) debug_listings();

  // The final pass over the usable groups.
  for (int g = 1; g <= MAXGROUPS; ++g) {
    if (!ds.GROUPIN[at(g)]) continue;
    if (st.COMTOT[at(g)] > MAXGPSIZE) {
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
