// The judgement of a newly read store's groups, free of dialogue: which
// persons each group number holds, which persons the file holds under two
// or more numbers, which numbers stand for two groups, what each group's
// records are found to be, and the store rebuilt from the plans once the
// squaring answers are in. The data check (app/data_check.*) says and asks
// about these plans; it decides nothing itself.
//
// Every verdict is read from the records as a set, the file's every record:
// the store's records, the self records (ego = alter) the data set keeps
// apart, each a record of its group, and, after a load in part, the file's
// records past the stop. The order the file holds them in changes only where
// they stand (the lines the data check names).
// - A person belongs to one group (identifiers are global to the file). A
//   person the file holds under two or more group numbers is disputed:
//   nothing tells which record is the slip, so every number that holds a
//   disputed person is left out, with its records as the file has them.
// - A number's persons are joined by its records (ego with alter). A number
//   whose persons fall into two or more joined sets stands for two or more
//   groups: it is left out until one of them is renumbered. A late answer
//   and a person who never answered are joined to their group through its
//   records.
// - A number the file has records of past a load's stop is cut: its part
//   is neither kept, nor judged as two groups, nor squared.
// - Any other number is one group: whole, short (squaring may be offered),
//   longer than its pairs, holding a pair twice (a person's self record
//   twice among them), holding a self record of a person no other record of
//   it holds, or larger than a group may be.
#pragma once

#include <utility>
#include <vector>

#include "data/dyadstore.h"
#include "data/record_order.h"

namespace kebo {

// One of the groups a number stands for: the records whose persons its
// records join.
struct GroupPart {
  std::vector<int> records;  // store indices, ascending (file order)
  std::vector<int> persons;  // their identifiers, ascending, once each
};

// The records a judgement counts are numbered from 1: the store's records
// 1..NDYADS, then the self records (SELF), then the records past a load's
// stop (PAST), each list in its own order (judge_groups).

// Persons the file holds under two or more group numbers, with every number
// that holds one of them (numbers joined through a person they share; a
// number the file has records of only past a load's stop among them).
struct Dispute {
  std::vector<int> persons;  // the disputed identifiers, ascending
  std::vector<int> groups;   // the numbers that hold them, ascending
  // By groups[k]: that number's records holding a disputed person, by their
  // numbers in the judgement, ascending.
  std::vector<std::vector<int>> records;
};

// A group number's records, what they are found to be and what is done
// with them.
struct GroupPlan {
  enum class Verdict {
    Usable,    // n(n-1) records, each pair once
    Short,     // fewer, each pair once: squaring may be offered
    Cut,       // the file has records of the number past the load's stop: never kept, split or squared
    Long,      // more records than pairs
    Twice,     // a pair held twice (or a person's self record twice) in a group not longer
    Disputed,  // it holds a person the file holds under another number too
    Split,     // its persons fall into sets that no record joins: two or more groups with one number
    TooLarge,  // whole or short, but of more persons than a group may have (MAXGPSIZE)
    LoneSelf,  // it holds a self record of a person no other record of it holds
  };
  int g = 0;
  std::vector<int> records;  // every record of the number the store holds, store indices ascending (file order)
  std::vector<int> selfs;    // its self records, by their numbers in the judgement, ascending
  int past = 0;              // its records past the load's stop
  std::vector<int> lone;     // LoneSelf: its self records of persons no other record of it holds
  std::vector<int> self_twice;  // Twice: the self records of the lowest person whose self record it holds twice
  int places = 0;            // the places of the file the records stand in (runs of consecutive records)
  int persons = 0;           // the persons its records hold (COMTOT)
  int dispute = -1;          // Disputed: its index in GroupJudgement::disputes
  std::vector<GroupPart> parts;  // Split: the groups the number stands for, by their lowest identifier
  RecordPlaces order;            // the records against the standard order of their persons
  Verdict verdict = Verdict::Usable;
  bool square = false;  // to be made square: set by the caller for a Short group
  bool usable = false;  // kept (GROUPIN after the check): set by the caller

  long long need() const { return static_cast<long long>(persons) * (persons - 1); }
  long long count() const { return static_cast<long long>(records.size()); }
  // Records squaring adds.
  long long missing() const { return need() - count(); }
  // Kept and written in the standard order (a whole group out of order, or a short one squared).
  bool standard() const { return usable && ((verdict == Verdict::Usable && !order.in_order()) || square); }
};

// The groups of a store as the file holds them.
struct GroupJudgement {
  std::vector<GroupPlan> groups;  // by group number, ascending
  std::vector<Dispute> disputes;  // by their lowest group number
  // Two or more groups, each numbering its persons from 1: one dispute
  // holding every group.
  bool numbered_from_one = false;
};

// The record (store index) with the lowest group, ego and alter, in that
// order, among those whose group number lies outside 1..MAXGROUPS; 0: none.
// The lowest, so that the record named does not depend on the order of the
// file.
int first_group_out_of_range(const DyadStor& STORE);

// The same among the store's records and the self records SELF (numbered on
// from NDYADS + 1, as in a judgement) whose ego or alter lies outside
// 1..MAXID; 0: none. What the record holds: FOUND (out).
int first_identifier_out_of_range(const DyadStor& STORE, const std::vector<FileRecord>& SELF, FileRecord& FOUND);

// Whether records 1..NDYADS are taken for data that are not network data:
// every record is of one group and one ego, the self records SELF and, after
// a load in part, the file's records PAST past the stop among them (a part
// is judged as the whole file has it). A network's records, in any order and
// with persons who never answered, are not.
bool not_network_data(const DyadStor& STORE, const std::vector<FileRecord>& SELF = {},
                      const PastList& PAST = {});

// The judgement of records 1..NDYADS of STORE (group numbers in
// 1..MAXGROUPS, identifiers in 1..MAXID: see the two checks above) with the
// self records SELF (ego = alter, identifiers in 1..MAXID) the data set keeps
// apart and, after a load in part, the file's records PAST past the stop
// (those of a group outside 1..MAXGROUPS or an identifier outside 1..MAXID
// are passed over). A plan is made for each number the store's records or
// SELF hold; a number held only past the stop appears in disputes alone.
// CUT (ascending) gives numbers that a stop cut besides those PAST holds (a
// part saved over its file no longer has its records past the stop): they
// are cut too.
GroupJudgement judge_groups(const DyadStor& STORE, const std::vector<FileRecord>& SELF,
                            const PastList& PAST, const std::vector<int>& CUT = {});

// One kept group's stretch of the rebuilt store.
struct StoreStretch {
  int plan = 0;   // index into GroupJudgement::groups
  int first = 0;  // store indices after the rebuild
  int last = 0;
};

// The store rebuilt from the plans (`usable` and, for Short groups,
// `square` set by the caller): each kept group together where the file
// first has it, in the standard order where it is out of order or squared
// (a pair no record holds gets MISSVAL in every variable), otherwise in file
// order; the records of a group left out stay where the file has them,
// never moved among another number's records. Returns the kept groups'
// stretches in store order; MOVED (out) tells whether any record moved or
// was added; FROM (out, when given; by record of the new store from 1,
// element 0 unused) the record each came from, 0 for one squaring added.
// The records are moved at one point, after all are laid out.
std::vector<StoreStretch> rebuild_store(DyadStor& STORE, const GroupJudgement& JUDGEMENT, double MISSVAL, bool& MOVED,
                                        std::vector<int>* FROM = nullptr);

}  // namespace kebo
