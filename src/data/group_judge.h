// The judgement of a newly read store's groups, free of dialogue: which
// group each person belongs to, which records carry a person of another
// group, which group numbers stand for two groups, what each group's records
// are found to be, and the store rebuilt from the plans once the squaring
// answers are in. The data check (app/data_check.*) says and asks about
// these plans; it decides nothing itself.
//
// Persons belong to the group whose record the file has them in first: the
// records are walked one by one in file order. A record of group g holding a
// person of another group h claims g but is no record of h: h is judged
// without it (short by that pair), and g, whose records carry another
// group's persons, is not usable. The places of one group number (its runs
// of consecutive records) that share persons, directly or through other
// places, are one group gathered where the file first has it; places that
// share no person are two groups with one number, left as the file has them
// and never squared.
#pragma once

#include <vector>

#include "data/dyadstore.h"
#include "data/record_order.h"

namespace kebo {

// Records of one group number whose persons make one group: one or more
// places of the file that share persons.
struct GroupPart {
  std::vector<int> records;  // store indices, in file order (records holding another group's person left out)
  std::vector<int> persons;  // their identifiers, ascending, once each
  std::vector<std::pair<int, int>> places;  // the places' first and last store indices, in file order
};

// A group's records, what they are found to be and what is done with them.
struct GroupPlan {
  enum class Verdict {
    Usable,    // n(n-1) records, each pair once
    Short,     // fewer, each pair once: squaring may be offered
    Cut,       // fewer, and the file has records of the group past the load's stop: never squared
    Long,      // more records than pairs
    Twice,     // a pair held twice (or a record of a person to itself) in a group not longer
    Borrowed,  // records that carry persons of another group
    Split,     // places that share no person: two groups with one number
  };
  int g = 0;
  std::vector<int> records;  // every record of the number, store indices, in file order
  int places = 0;            // the places of the file the records stand in
  int persons = 0;           // the persons that belong to the group (COMTOT)
  std::vector<int> foreign;  // the records that carry another group's person, in file order
  int borrowed_from = 0;     // the group of the first such person (0: none)
  std::vector<GroupPart> parts;  // Split: the groups the number stands for, by their first record
  bool past_stop = false;        // the file has records of the group past the load's stop
  RecordPlaces order;            // the records against the standard order of their persons
  Verdict verdict = Verdict::Usable;
  bool square = false;  // to be made square: set by the caller for a Short group
  bool usable = false;  // GROUPIN after the check: set by the caller

  long long need() const { return static_cast<long long>(persons) * (persons - 1); }
  long long count() const { return static_cast<long long>(records.size()); }
  // Records squaring adds.
  long long missing() const { return need() - count(); }
  // Written in the standard order (a whole group put in order, or a short one squared).
  bool standard() const { return (verdict == Verdict::Usable && !order.in_order()) || square; }
};

// The groups of a store as the file holds them.
struct GroupJudgement {
  std::vector<GroupPlan> groups;  // in the order the file first has them
  std::vector<int> owner;         // by identifier 0..MAXID: the group it belongs to (0: none)
  std::vector<int> egoptr;        // by identifier: its case number (1..n) in its group, identifiers ascending
};

// The first record (store index) whose group number lies outside
// 1..MAXGROUPS, or whose ego or alter lies outside 1..MAXID; 0: none.
int first_group_out_of_range(const DyadStor& STORE);
int first_identifier_out_of_range(const DyadStor& STORE);

// Whether the records 1..NDYADS cannot be a network of their group, so that
// they are taken for data that are not network data: the first and the last
// record have the same ego in the same group with no other group between,
// and either every record has that ego or a record's alter is no ego of the
// group. A network's records in any order are not.
bool not_network_data(const DyadStor& STORE);

// The judgement of records 1..NDYADS of STORE (group numbers in
// 1..MAXGROUPS, identifiers in 1..MAXID: see the two checks above).
// PAST_STOP (by group number, 0..MAXGROUPS; shorter: false beyond): the file
// has records of the group past the load's stop; a short group among them
// is Cut.
GroupJudgement judge_groups(const DyadStor& STORE, const std::vector<bool>& PAST_STOP);

// One stretch of the rebuilt store: a group's records, or one place of a
// group number that stands for two groups.
struct StoreStretch {
  int plan = 0;   // index into GroupJudgement::groups
  int first = 0;  // store indices after the rebuild
  int last = 0;
};

// The store rebuilt from the plans (the Short groups' `square` set by the
// caller): each group together where the file first has it, a whole group
// out of order and a squared one in the standard order (a pair no record
// holds gets MISSVAL in every variable), any other group's records in file
// order; the places of a Split number stay apart, each where the file has
// it. Returns the stretches in store order; MOVED (out) tells whether any
// record moved or was added. The records are moved at one point, after all
// are laid out.
std::vector<StoreStretch> rebuild_store(DyadStor& STORE, const GroupJudgement& JUDGEMENT, double MISSVAL, bool& MOVED);

}  // namespace kebo
