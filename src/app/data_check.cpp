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
#include "data/group_judge.h"
#include "data/record_order.h"
#include "kebo_limits.h"
#include "matrix/edit.h"
#include "matrix/sort.h"
#include "options.h"
#include "platform/console.h"
#include "platform/edit_list.h"
#include "platform/text_tokens.h"

namespace kebo {

namespace {

constexpr int END_MARKER = 999;  // group, ego and alter after the last record read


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

// The check of the records: the kernel judges the groups of the whole
// table; this says and asks about its plans, then has the store rebuilt at
// one point after the last answer.
class Walk {
 public:
  enum class End { Done, MainMenu, BadIdentifier };

  // PARTIAL: the load stopped before the end of its file. WHERE (may be
  // null): where the records stand in the file and which groups have
  // records past the stop; without it, the group of the last record read is
  // taken for the one the stop cut.
  Walk(bool partial, const RecordsRead* where) : partial_(partial), where_(where) {}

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
    judgement_ = judge_groups(st, past_stop());
    // The lines and questions, group by group.
    long long added = 0;
    for (GroupPlan& p : judgement_.groups) say_and_ask(p, added);
    say_past_store_limit();
    rebuild();
    return End::Done;
  }

  bool changed() const { return changed_; }
  // The store changed only in the order of its records.
  bool reordered() const { return changed_ && !squared_; }

 private:
  // By group number: the file has records of the group past the stop.
  std::vector<bool> past_stop() const {
    std::vector<bool> past(MAXGROUPS + 1, false);
    if (!partial_) return past;
    if (where_ == nullptr) {
      if (DYADSTOR.NDYADS >= 1) past[at(DYADSTOR.COMID[at(DYADSTOR.NDYADS)])] = true;
      return past;
    }
    for (int g : where_->groups_past)
      if (g >= 1 && g <= MAXGROUPS) past[at(g)] = true;
    return past;
  }

  // "Line 644 of the data file", or without the file's lines "Record 642 of
  // the data".
  std::string where_is(int d) const {
    if (where_ != nullptr && at(d) < where_->line.size() && where_->line[at(d)] > 0)
      return "Line " + std::to_string(where_->line[at(d)]) + " of the data file";
    return "Record " + std::to_string(d) + " of the data";
  }

  // An identifier outside 1..10000 cannot be numbered (one below 1 could
  // otherwise stand in for a missing pair): the first such record, in file
  // order, is named with the limit, and the file is not taken.
  bool identifiers_in_range() {
    const DyadStor& st = DYADSTOR;
    const int r = first_identifier_out_of_range(st);
    if (r == 0) return true;
    const int ego = st.EGO[at(r)], alter = st.ALTER[at(r)];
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

  // The first record of the group that carries another group's person,
  // with its line and the groups its persons belong to: " Line 644 of the
  // data file is a record of group 1 (ego 38, alter 37) holding persons 38
  // and 37 of group 3."
  std::string foreign_line(const GroupPlan& p) const {
    const DyadStor& st = DYADSTOR;
    const int d = p.foreign.front();
    const int ego = st.EGO[at(d)], alter = st.ALTER[at(d)];
    const int eo = judgement_.owner[at(ego)], ao = judgement_.owner[at(alter)];
    std::string holding;
    if (eo != p.g && ao != p.g && eo == ao) {
      holding = "persons " + std::to_string(ego) + " and " + std::to_string(alter) + " of group " + std::to_string(eo);
    } else {
      if (eo != p.g) holding = "person " + std::to_string(ego) + " of group " + std::to_string(eo);
      if (ao != p.g) {
        if (!holding.empty()) holding += " and ";
        holding += "person " + std::to_string(alter) + " of group " + std::to_string(ao);
      }
    }
    std::string line = where_is(d) + " is a record of group " + std::to_string(p.g) + " (ego " +
                       std::to_string(ego) + ", alter " + std::to_string(alter) + ") holding " + holding;
    const std::size_t more = p.foreign.size() - 1;
    if (more > 0) {
      line += "; " + std::to_string(more) + (more == 1 ? " more record" : " more records") + " of group " +
              std::to_string(p.g) + (more == 1 ? " holds" : " hold") + " persons of other groups";
    }
    return line + ".";
  }

  // The places of one part of a split number: "lines 3-8 (persons 1, 2, 3)".
  std::string part_text(const GroupPart& part) const {
    constexpr std::size_t SHOWN_PLACES = 3, SHOWN_PERSONS = 4;
    std::string text;
    const bool lines = where_ != nullptr && !where_->line.empty();
    auto number = [&](int d) {
      return lines && at(d) < where_->line.size() ? where_->line[at(d)] : d;
    };
    const bool one = part.places.size() == 1 && part.places.front().first == part.places.front().second;
    text = one ? (lines ? "line " : "record ") : (lines ? "lines " : "records ");
    for (std::size_t k = 0; k < part.places.size() && k < SHOWN_PLACES; ++k) {
      if (k > 0) text += ", ";
      const auto [first, last] = part.places[k];
      text += std::to_string(number(first));
      if (last != first) {
        text += '-';
        text += std::to_string(number(last));
      }
    }
    if (part.places.size() > SHOWN_PLACES) {
      const std::size_t more = part.places.size() - SHOWN_PLACES;
      text += " and " + std::to_string(more) + (more == 1 ? " more place" : " more places");
    }
    const std::vector<int>& ids = part.persons;
    if (ids.size() <= SHOWN_PERSONS) {
      text += " (person" + std::string(ids.size() == 1 ? " " : "s ") + and_joined(ids) + ")";
    } else {
      text += " (" + std::to_string(ids.size()) + " persons, " + std::to_string(ids.front()) + " to " +
              std::to_string(ids.back()) + ")";
    }
    return text;
  }

  // The line of a number that stands for groups with no person in common.
  std::string split_line(const GroupPlan& p) const {
    std::string line = "Group " + std::to_string(p.g) + "'s number stands for " + std::to_string(p.parts.size()) +
                       " groups with no person in common: ";
    std::vector<std::string> parts;
    for (const auto& part : p.parts) parts.push_back(part_text(part));
    return line + and_joined(parts) + "; renumber one of them to use it.";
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
    // Two groups with one number are not gathered.
    if (p.places > 1 && p.verdict != V::Split) con().both(free_form(gathered + "."));
    switch (p.verdict) {
      case V::Split:
        ERRBEEP();
        con().both(free_form(split_line(p)));
        if (!p.foreign.empty()) con().both(free_form(foreign_line(p)));
        break;
      case V::Borrowed:
        ERRBEEP();
        if (p.count() != p.need()) con().both(mismatch_line(g));
        con().log_then_screen(free_form("Group " + std::to_string(g) + "'s persons carry identifiers of group " +
                                        std::to_string(p.borrowed_from) +
                                        "'s (identifiers are unique across the file)."));
        con().both(free_form(foreign_line(p)));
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

  // At the store's limit, the groups the file has records of past it.
  void say_past_store_limit() const {
    if (!partial_ || where_ == nullptr || !where_->store_full || where_->groups_past.empty()) return;
    const std::vector<int>& groups = where_->groups_past;
    const std::string which = groups.size() == 1 ? "Group " + and_joined(groups) + " has" : "Groups " + and_joined(groups) + " have";
    con().both(free_form(which + " records past the store's limit of " + std::to_string(MAXDYADS) +
                         " records; the load holds only a part of " + (groups.size() == 1 ? "it." : "them.")));
  }

  // The store rebuilt at one point, after the last answer; then the case
  // numbers, the reverse records and the group flags, stretch by stretch.
  void rebuild() {
    DyadStor& st = DYADSTOR;
    DataSet& ds = DATASET;
    bool moved = false;
    const std::vector<StoreStretch> stretches = rebuild_store(st, judgement_, DATAOPTS.MISSVAL, moved);
    changed_ = moved;
    // What squaring added to each group.
    for (const GroupPlan& p : judgement_.groups) {
      if (!p.square) continue;
      squared_ = true;
      const long long m = p.missing();
      con().both(free_form("Squaring added " + std::to_string(m) + (m == 1 ? " record" : " records") +
                           " of missing values (" + free_number(DATAOPTS.MISSVAL) + ") to group " +
                           std::to_string(p.g) + "."));
    }
    // Each stretch's case numbers follow the stretch before it.
    for (const StoreStretch& s : stretches) {
      const GroupPlan& p = judgement_.groups[at(s.plan)];
      st.COMTOT[at(p.g)] = p.persons;
      ds.GROUPIN[at(p.g)] = p.usable;
      renumber_group(s.first, s.last, judgement_.egoptr, p.persons, offset_);
      pair_reverse_records(s.first, s.last);
    }
  }

  bool partial_ = false;
  const RecordsRead* where_ = nullptr;
  GroupJudgement judgement_;
  int offset_ = 0;          // case numbers given to the stretches before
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

Next check_data(bool IERR, int ISTAT, std::string_view SOURCE, const RecordsRead* WHERE) {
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
  ds.REORDERED = false;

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
  // are taken for data that are not network data only where they cannot be
  // a network of their group (not_network_data).
  if (not_network_data(st)) {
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
    Walk walk(partial, WHERE);
    Walk::End end = walk.run();
    if (walk.changed()) ds.DATACHANGED = true;
    ds.REORDERED = walk.reordered();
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
