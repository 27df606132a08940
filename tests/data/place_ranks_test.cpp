// The ranks the data check names a group's records by: each record's place
// among all of them by place and then by number, the records past a stop
// counted rather than listed where they lie in file order.
#include "data/place_ranks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace kebo {
namespace {

// The ranks by sorting every record (place, number): the reference. The
// further records at OTHERS are numbered after them all.
std::vector<int> sorted_ranks(const std::vector<int>& places, const std::vector<int>& others = {}) {
  std::vector<std::pair<int, int>> order;
  for (std::size_t r = 1; r < places.size(); ++r) order.emplace_back(places[r], static_cast<int>(r));
  for (std::size_t k = 0; k < others.size(); ++k)
    order.emplace_back(others[k], static_cast<int>(places.size() + k));
  std::sort(order.begin(), order.end());
  std::vector<int> rank(places.size() + others.size(), 0);
  for (std::size_t k = 0; k < order.size(); ++k)
    rank[static_cast<std::size_t>(order[k].second)] = static_cast<int>(k) + 1;
  rank.resize(places.size());
  return rank;
}

TEST(PlaceRanks, EveryRankIsTheOneSortingAllRecordsGives) {
  // Families of records: the listed ones at random places (0 for a record
  // of no line, places shared), those past the stop in file order (places
  // rising or level, among and beyond the listed ones) or, in a third of
  // the cases, in any order; in half the cases, further records that are
  // ranked but never asked about (the record a load stopped at), some at a
  // place a record has too.
  std::mt19937 draw(4711);
  int in_order = 0, out_of_order = 0, past_before_listed = 0, with_others = 0;
  for (int c = 0; c < 600; ++c) {
    const int near = static_cast<int>(draw() % 30);
    const std::size_t past = draw() % 3 == 0 ? 0 : draw() % 60;
    std::vector<int> places(static_cast<std::size_t>(near) + past + 1, 0);
    for (int r = 1; r <= near; ++r)
      places[static_cast<std::size_t>(r)] = draw() % 4 == 0 ? 0 : static_cast<int>(draw() % 50);
    const bool ordered = draw() % 3 != 0;
    int place = static_cast<int>(draw() % 50);
    for (std::size_t k = 0; k < past; ++k) {
      place += static_cast<int>(draw() % 3);
      places[static_cast<std::size_t>(near) + k + 1] = ordered ? place : static_cast<int>(draw() % 80);
    }
    std::vector<int> others;
    if (draw() % 2 == 0)
      for (std::size_t k = draw() % 4; k > 0; --k) others.push_back(static_cast<int>(draw() % 80));
    std::sort(others.begin(), others.end());
    with_others += others.empty() ? 0 : 1;
    const std::vector<int> want = sorted_ranks(places, others);
    PlaceRanks ranks;
    ranks.number(near, past, [&](int r) { return places[static_cast<std::size_t>(r)]; }, others);
    for (std::size_t r = 1; r < places.size(); ++r)
      ASSERT_EQ(ranks.rank(static_cast<int>(r)), want[r]) << c << " " << r;
    if (past > 1) ++(ordered ? in_order : out_of_order);
    for (int r = 1; r <= near && ordered && past > 0; ++r)
      if (places[static_cast<std::size_t>(near) + 1] < places[static_cast<std::size_t>(r)]) {
        ++past_before_listed;
        break;
      }
  }
  // The family spans both ways of ranking, and records past the stop that
  // come before listed ones.
  EXPECT_GT(in_order, 100);
  EXPECT_GT(out_of_order, 50);
  EXPECT_GT(past_before_listed, 50);
  EXPECT_GT(with_others, 200);
}

}  // namespace
}  // namespace kebo
