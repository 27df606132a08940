// Each record's rank among the records a check names, by its place in the
// file and then by its number: the data check names a group's records by
// runs of consecutive ranks ("lines 3-8, 21-26"). The records past the stop
// of a load in part, which may be millions, are not listed where they lie
// in file order.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace kebo {

class PlaceRanks {
 public:
  // Ranks records 1..NEAR + PAST, record r at place PLACE(r): records
  // NEAR + 1.. are those past a stop. Where their places never fall from
  // one to the next (file order, as a load leaves them), only records
  // 1..NEAR are sorted and a later record's rank is counted from the
  // places of the others; else all are sorted. PLACE is kept, and must
  // give the same places while the ranks are used. OTHERS (ascending): the
  // places of further records of the file, never asked about, which rank
  // among the others all the same, so that two records with one of them
  // between never have consecutive ranks (the record a load stopped at).
  void number(int NEAR, std::size_t PAST, std::function<int(int)> PLACE, std::vector<int> OTHERS = {});

  // Record R's rank, from 1.
  int rank(int R) const;

 private:
  int place_past(std::size_t K) const { return place_(near_ + static_cast<int>(K) + 1); }
  // Record R's rank among the listed records and those past the stop.
  int ranked(int R) const;
  // The records of OTHERS before PLACE.
  int others_before(int PLACE) const;

  int near_ = 0;
  std::size_t past_ = 0;
  bool past_in_order_ = true;  // the records past the stop are not listed in rank_
  std::function<int(int)> place_;
  std::vector<int> rank_;         // by record listed, its rank among those listed
  std::vector<int> near_places_;  // with the records past the stop in order: the listed records' places, by rank
  std::vector<int> others_;       // OTHERS
};

}  // namespace kebo
