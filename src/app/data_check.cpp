#include "app/data_check.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "app/node_names.h"
#include "console/messages.h"
#include "console/questions.h"
#include "data/datafile.h"
#include "data/datawriter.h"
#include "data/dyadstore.h"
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

// The walk over the records, group by group.
class Walk {
 public:
  enum class End { Done, MainMenu, BadIdentifier };

  End run() {
    DyadStor& st = DYADSTOR;
    DataSet& ds = DATASET;
    ds.GROUPIN.fill(false);
    st.COMTOT.fill(0);
    std::fill(ds.EGOFIX.begin(), ds.EGOFIX.end(), 0);
    std::fill(ds.ALTERFIX.begin(), ds.ALTERFIX.end(), 0);
    std::fill(ds.REVLIST.begin(), ds.REVLIST.end(), 0);
    egoptr_.assign(MAXID + 1, 0);
    owner_.assign(MAXID + 1, 0);
    persons_.clear();
    int start = 1;
    for (int r = 1; r <= st.NDYADS; ++r) {
      const int g = st.COMID[at(r)];
      const bool change = r > 1 && g != st.COMID[at(r - 1)];
      if (r == 1 || change) {
        // A group number that indexes no group (0 among them) breaks the shape.
        if (g < 1 || g > MAXGROUPS) {
          ERRMESS(178, ierr_);
          return End::MainMenu;
        }
        if (change && r < st.NDYADS && ds.GROUPIN[at(g)]) {
          con().both(edit("(1X,'WARNING:  Group ',I2,' is not contiguous--eliminated')", g));
          ds.ERRGP[at(g)] = true;
          ds.GROUPIN[at(g)] = false;
          return End::MainMenu;
        }
      }
      if (change) {
        r += close_group(start, r - 1);
        start = r;
      }
      const int ego = st.EGO[at(r)], alter = st.ALTER[at(r)];
      // An identifier outside 1..10000 cannot be numbered (one below 1 could
      // otherwise stand in for a missing pair).
      if (!valid_id(ego) || !valid_id(alter)) {
        ERRBEEP();
        con().log_then_screen(free_form("Unable to fix individual numbering system."));
        if (ego > MAXID || alter > MAXID) {
          con().log(free_form("This is an unanticipated programming error."));
          con().log(free_form("because some id numbers > 10,000."));
        } else {
          // Persons numbered from 0 (or below): the file's numbering, not the program's.
          con().both(free_form("Person identifiers start at 1, but group " + std::to_string(g) +
                               " has a record of ego " + std::to_string(ego) + " and alter " + std::to_string(alter) +
                               "."));
        }
        return End::BadIdentifier;
      }
      add_person(ego, g);
      add_person(alter, g);
    }
    if (st.NDYADS >= start) close_group(start, st.NDYADS);
    return End::Done;
  }

  bool squared() const { return squared_; }
  bool reordered() const { return reordered_; }

 private:
  // Adds identifier id to the persons of group g, unless it was met before;
  // one met in an earlier group is remembered as borrowed from it.
  void add_person(int id, int g) {
    if (egoptr_[at(id)] != 0) {
      if (owner_[at(id)] != g && borrowed_from_ == 0) borrowed_from_ = owner_[at(id)];
      return;
    }
    persons_.push_back(id);
    egoptr_[at(id)] = static_cast<int>(persons_.size());
    owner_[at(id)] = g;
  }

  // A group that holds identifiers of an earlier group cannot be numbered:
  // identifiers are unique across the file.
  void refuse_borrowed(int g, bool count_differs) {
    ERRBEEP();
    if (count_differs)
      con().both(edit("(1X,'Number of rows of data for group #',I2,' does not match group size.')", g));
    con().log_then_screen(free_form("Group " + std::to_string(g) + "'s persons carry identifiers of group " +
                                    std::to_string(borrowed_from_) + "'s (identifiers are unique across the file)."));
    con().log_then_screen(free_form("KEBO can't fix this."));
  }

  // A complete group (n(n-1) records, no identifier of another group) in
  // another order is put in the standard order and said so; one that holds
  // a pair twice (and so lacks another) is named and refused. Returns false
  // for a refused group.
  bool order_complete_group(int s, int e, int g, const std::vector<int>& sorted) {
    const int n = static_cast<int>(sorted.size());
    std::vector<int> record_of(static_cast<std::size_t>(e - s + 1), 0);  // place in the standard order -> record
    int twice = 0;                                                       // a record whose pair came before
    bool in_order = true;
    for (int k = s; k <= e; ++k) {
      const int place = standard_place(k, n);
      if (place < 0 || record_of[at(place)] != 0) {
        if (twice == 0) twice = k;
        continue;
      }
      record_of[at(place)] = k;
      if (place != k - s) in_order = false;
    }
    if (twice != 0) {
      refuse_twice(s, e, g, twice, sorted, record_of);
      return false;
    }
    if (in_order) return true;
    put_in_order(s, record_of);
    reordered_ = true;
    con().both(free_form("Group " + std::to_string(g) + "'s records were put in the order ego by ego, alters ascending."));
    return true;
  }

  // Record k's place (from 0) in its group's standard order of n persons, or
  // -1 for a record whose ego is its alter.
  int standard_place(int k, int n) const {
    const DyadStor& st = DYADSTOR;
    const int a = egoptr_[at(st.EGO[at(k)])], b = egoptr_[at(st.ALTER[at(k)])];
    if (a == b) return -1;
    return (a - 1) * (n - 1) + (b < a ? b : b - 1) - 1;
  }

  // Names the record that cannot take a place of its own (a pair held twice,
  // with the first pair missing, or a record of one person to itself).
  void refuse_twice(int s, int e, int g, int twice, const std::vector<int>& sorted,
                    const std::vector<int>& record_of) {
    const DyadStor& st = DYADSTOR;
    const int ego = st.EGO[at(twice)], alter = st.ALTER[at(twice)];
    const std::string group = "Group " + std::to_string(g);
    std::string line;
    if (ego == alter) {
      line = group + " has a record of ego " + std::to_string(ego) + " and alter " + std::to_string(alter);
    } else {
      int held = 0;
      for (int k = s; k <= e; ++k) held += st.EGO[at(k)] == ego && st.ALTER[at(k)] == alter ? 1 : 0;
      line = group + " holds " + std::to_string(held) + " records of ego " + std::to_string(ego) + " and alter " +
             std::to_string(alter);
      const int n = static_cast<int>(sorted.size());
      for (int place = 0; place < static_cast<int>(record_of.size()); ++place) {
        if (record_of[at(place)] != 0) continue;
        const int i = place / (n - 1) + 1, c = place % (n - 1) + 1, j = c < i ? c : c + 1;
        line += " and none of ego " + std::to_string(sorted[at(i - 1)]) + " and alter " +
                std::to_string(sorted[at(j - 1)]);
        break;
      }
    }
    ERRBEEP();
    con().both(free_form(line + "."));
  }

  // Moves the group's records (from s on) so that the record at place p of
  // the standard order is record_of[p].
  static void put_in_order(int s, const std::vector<int>& record_of) {
    DyadStor& st = DYADSTOR;
    const int nvars = st.NVARS;
    const std::size_t count = record_of.size();
    std::vector<int> egos(count), alters(count);
    std::vector<double> values(count * static_cast<std::size_t>(nvars > 0 ? nvars : 0));
    for (std::size_t p = 0; p < count; ++p) {
      const int k = record_of[p];
      egos[p] = st.EGO[at(k)];
      alters[p] = st.ALTER[at(k)];
      for (int v = 1; v <= nvars; ++v) values[p * at(nvars) + at(v - 1)] = st.VARS(v, k);
    }
    for (std::size_t p = 0; p < count; ++p) {
      const int d = s + static_cast<int>(p);
      st.EGO[at(d)] = egos[p];
      st.ALTER[at(d)] = alters[p];
      for (int v = 1; v <= nvars; ++v) st.VARS(v, d) = values[p * at(nvars) + at(v - 1)];
    }
  }

  // Closes the group of records s..e; returns the records inserted by squaring.
  int close_group(int s, int e) {
    DyadStor& st = DYADSTOR;
    DataSet& ds = DATASET;
    const int g = st.COMID[at(s)];
    const int n = static_cast<int>(persons_.size());
    st.COMTOT[at(g)] = n;
    std::vector<int> sorted(persons_.size());
    INTSORT(persons_.data(), sorted.data(), n);
    for (int i = 0; i < n; ++i) egoptr_[at(sorted[at(i)])] = i + 1;
    const long long need = static_cast<long long>(n) * (n - 1);
    const long long count = e - s + 1;
    int inserted = 0;
    if (borrowed_from_ != 0) {
      refuse_borrowed(g, count != need);
      ds.GROUPIN[at(g)] = false;
      con().both(edit("(1X,'Group #',I2,' is eliminated from further analysis.')", g));
    } else if (count == need) {
      ds.GROUPIN[at(g)] = order_complete_group(s, e, g, sorted);
      if (!ds.GROUPIN[at(g)]) con().both(edit("(1X,'Group #',I2,' is eliminated from further analysis.')", g));
    } else {
      ERRBEEP();
      con().both(edit("(1X,'Number of rows of data for group #',I2,' does not match group size.')", g));
      bool square = false;
      if (count > need) {
        con().log_then_screen(free_form("Do you have duplicate records for the same dyads?"));
        con().log_then_screen(free_form("KEBO can't fix this."));
      } else if (MAINOPTS.FIXALL) {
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
      const long long missing = need - count;
      if (square && st.NDYADS + missing > MAXDYADS) {
        ERRMESS(180, ierr_);
        MAINOPTS.FIXALL = false;
        square = false;
      }
      if (square) {
        inserted = static_cast<int>(missing);
        square_group(s, e, g, sorted, inserted);
        e += inserted;
        ds.GROUPIN[at(g)] = true;
        squared_ = true;
      } else {
        ds.GROUPIN[at(g)] = false;
        con().both(edit("(1X,'Group #',I2,' is eliminated from further analysis.')", g));
      }
    }
    renumber_group(s, e, egoptr_, n, offset_);
    pair_reverse_records(s, e);
    persons_.clear();
    borrowed_from_ = 0;
    return inserted;
  }

  std::vector<int> egoptr_;   // case number of each identifier in the group where it was first met
  std::vector<int> owner_;    // the group where each identifier was first met
  std::vector<int> persons_;  // the current group's identifiers in order of first appearance
  int borrowed_from_ = 0;     // an earlier group whose identifier the current group holds (0: none)
  int offset_ = 0;            // case numbers given to the groups before
  bool ask_fixall_ = true;    // the question about other mis-shaped groups may still be asked
  bool squared_ = false;
  bool reordered_ = false;
  bool ierr_ = false;
};

}  // namespace

void square_group(int s, int e, int g, const std::vector<int>& PERSONS, int M) {
  DyadStor& st = DYADSTOR;
  const int nvars = st.NVARS;
  // The group's existing records, by pair; the first of two records of one
  // pair is the one kept.
  const int count = e - s + 1;
  std::vector<double> values(static_cast<std::size_t>(count) * static_cast<std::size_t>(nvars > 0 ? nvars : 0));
  std::unordered_map<long long, int> existing;
  for (int k = 0; k < count; ++k) {
    const int d = s + k;
    for (int v = 1; v <= nvars; ++v) values[at(k * nvars + v - 1)] = st.VARS(v, d);
    existing.emplace(pair_key(st.EGO[at(d)], st.ALTER[at(d)]), k);
  }
  int rows = nvars, cols = st.NDYADS;
  INSERTRCREAL(st.vars.data(), MAXVARS, MAXDYADS, rows, cols, s, M, /*BYROW=*/false);
  bool ierr = false;
  for (std::vector<int>* ids : {&st.COMID, &st.EGO, &st.ALTER}) {
    int n = st.NDYADS, one = 1;
    INSERTRCINT(ids->data() + 1, MAXDYADS, 1, n, one, s, M, /*BYROW=*/true, ierr);
  }
  st.NDYADS += M;
  // Every pair in the standard order: its existing record, or a new one of missing values.
  int place = s;
  for (int ego : PERSONS) {
    for (int alter : PERSONS) {
      if (alter == ego) continue;
      st.COMID[at(place)] = g;
      st.EGO[at(place)] = ego;
      st.ALTER[at(place)] = alter;
      auto it = existing.find(pair_key(ego, alter));
      for (int v = 1; v <= nvars; ++v) {
        st.VARS(v, place) = it != existing.end() ? values[at(it->second * nvars + v - 1)] : DATAOPTS.MISSVAL;
      }
      ++place;
    }
  }
}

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

  // What was read.
  if (st.EGO[1] == st.EGO[at(st.NDYADS)] && st.COMID[1] == st.COMID[at(st.NDYADS)]) {
    con().both(free_form("Non-network data detected."));
    MAIN.NETDATA = false;
  }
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
    Walk walk;
    Walk::End end = walk.run();
    if (walk.squared() || walk.reordered()) ds.DATACHANGED = true;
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
