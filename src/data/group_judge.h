// The judgement of a newly read store's groups, free of dialogue: which
// persons each group number holds, which persons the file holds under two
// or more numbers, which numbers stand for two groups, what each group's
// records are found to be, and the store rebuilt from the plans once the
// squaring answers are in. The data check (app/data_check.*) says and asks
// about these plans; it decides nothing itself.
//
// Every verdict is read from the records as a set: the order the file holds
// them in changes only where they stand (the lines the data check names).
// - A person belongs to one group (identifiers are global to the file). A
//   person the file holds under two or more group numbers is disputed:
//   nothing tells which record is the slip, so every number that holds a
//   disputed person is left out, with its records as the file has them.
// - A number's persons are joined by its records (ego with alter). A number
//   whose persons fall into two or more joined sets stands for two or more
//   groups: it is left out until one of them is renumbered. A late answer
//   and a person who never answered are joined to their group through its
//   records.
// - Any other number is one group: whole, short (squaring may be offered),
//   cut by a stop, longer than its pairs, holding a pair twice, or larger
//   than a group may be.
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

// Persons the file holds under two or more group numbers, with every number
// that holds one of them (numbers joined through a person they share).
struct Dispute {
  std::vector<int> persons;  // the disputed identifiers, ascending
  std::vector<int> groups;   // the numbers that hold them, ascending
  // By groups[k]: that number's records holding a disputed person, store
  // indices ascending.
  std::vector<std::vector<int>> records;
};

// A group number's records, what they are found to be and what is done
// with them.
struct GroupPlan {
  enum class Verdict {
    Usable,    // n(n-1) records, each pair once
    Short,     // fewer, each pair once: squaring may be offered
    Cut,       // fewer, and the file has records of the group past the load's stop: never squared
    Long,      // more records than pairs
    Twice,     // a pair held twice (or a record of a person to itself) in a group not longer
    Disputed,  // it holds a person the file holds under another number too
    Split,     // its persons fall into sets that no record joins: two or more groups with one number
    TooLarge,  // whole or short, but of more persons than a group may have (MAXGPSIZE)
  };
  int g = 0;
  std::vector<int> records;  // every record of the number, store indices ascending (file order)
  int places = 0;            // the places of the file the records stand in (runs of consecutive records)
  int persons = 0;           // the persons its records hold (COMTOT)
  int dispute = -1;          // Disputed: its index in GroupJudgement::disputes
  std::vector<GroupPart> parts;  // Split: the groups the number stands for, by their lowest identifier
  bool past_stop = false;        // the file has records of the group past the load's stop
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
// order, among those whose group number lies outside 1..MAXGROUPS, or whose
// ego or alter lies outside 1..MAXID; 0: none. The lowest, so that the
// record named does not depend on the order of the file.
int first_group_out_of_range(const DyadStor& STORE);
int first_identifier_out_of_range(const DyadStor& STORE);

// Whether records 1..NDYADS are taken for data that are not network data:
// every record is of one group and one ego. A network's records, in any
// order and with persons who never answered, are not.
bool not_network_data(const DyadStor& STORE);

// The judgement of records 1..NDYADS of STORE (group numbers in
// 1..MAXGROUPS, identifiers in 1..MAXID: see the two checks above).
// PAST_STOP (by group number, 0..MAXGROUPS; shorter: false beyond): the file
// has records of the group past the load's stop; a short group among them
// is Cut.
GroupJudgement judge_groups(const DyadStor& STORE, const std::vector<bool>& PAST_STOP);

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
// was added. The records are moved at one point, after all are laid out.
std::vector<StoreStretch> rebuild_store(DyadStor& STORE, const GroupJudgement& JUDGEMENT, double MISSVAL, bool& MOVED);

}  // namespace kebo
