// The standard order of a group's records: ego by ego, the egos' identifiers
// ascending, and within an ego its alters' identifiers ascending; n persons
// make n(n-1) records, none of a person to itself. The data check puts every
// usable group in this order, and the per-group loader builds a matrix only
// from a group so ordered, by the places of its records.
#pragma once

#include <vector>

#include "data/dyadstore.h"

namespace kebo {

// The place (from 0) of the pair of case numbers EGO and ALTER (1..N,
// EGO != ALTER) in the standard order of N persons.
long long standard_place(int EGO, int ALTER, int N);

// The case numbers (1..N) of the pair at place PLACE (0..N(N-1)-1) of the
// standard order of N persons.
void standard_pair(long long PLACE, int N, int& EGO, int& ALTER);

// A group's records set against the standard order of the persons they hold.
struct RecordPlaces {
  std::vector<int> persons;      // the identifiers the records hold, ascending, once each
  std::vector<long long> place;  // by record as listed: its place from 0; -1 for a person to itself
  std::vector<int> by_place;     // the listed records by place (those of a person to itself first), stable
  int twice = -1;                // of the first pair in the standard order held twice, the listed index of
                                 // its second record; -1: none
  int self = -1;                 // listed index of a record of the lowest person to itself; -1: none

  // The records of the persons' standard order: n(n-1).
  long long pairs() const;
  // Every pair held once, by a record of two persons.
  bool whole() const;
  // Whole, and the k-th listed record at place k.
  bool in_order() const;
};

// The places of records RECORDS (store indices, in the order given) of STORE.
RecordPlaces record_places(const DyadStor& STORE, const std::vector<int>& RECORDS);

// The records FIRST..LAST (store indices) as a list.
std::vector<int> record_range(int FIRST, int LAST);

}  // namespace kebo
