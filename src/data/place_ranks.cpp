#include "data/place_ranks.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace kebo {

void PlaceRanks::number(int NEAR, std::size_t PAST, std::function<int(int)> PLACE, std::vector<int> OTHERS) {
  near_ = NEAR;
  past_ = PAST;
  place_ = std::move(PLACE);
  others_ = std::move(OTHERS);
  past_in_order_ = true;
  for (std::size_t k = 1; k < past_ && past_in_order_; ++k) past_in_order_ = place_past(k - 1) <= place_past(k);
  const int listed = past_in_order_ ? near_ : near_ + static_cast<int>(past_);
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  // The listed records in order of place and number are sorted into rank_
  // itself, which is then turned into its inverse in place, so that no
  // second list as long as the records is held.
  rank_.assign(at(listed) + 1, 0);
  std::iota(rank_.begin() + 1, rank_.end(), 1);
  std::sort(rank_.begin() + 1, rank_.end(), [&](int a, int b) {
    const int pa = place_(a), pb = place_(b);
    return pa != pb ? pa < pb : a < b;
  });
  near_places_.clear();
  if (past_in_order_)
    for (int i = 1; i <= listed; ++i) near_places_.push_back(place_(rank_[at(i)]));
  // rank_[k] is the record of rank k: each cycle of that permutation is
  // walked once, each record given its rank as a negative mark of being
  // done, and the marks are taken off at the end.
  for (int i = 1; i <= listed; ++i) {
    if (rank_[at(i)] < 0) continue;
    int before = i, r = rank_[at(i)];
    while (r != i) {
      const int next = rank_[at(r)];
      rank_[at(r)] = -before;
      before = r;
      r = next;
    }
    rank_[at(i)] = -before;
  }
  for (int i = 1; i <= listed; ++i) rank_[at(i)] = -rank_[at(i)];
}

int PlaceRanks::others_before(int PLACE) const {
  return static_cast<int>(std::lower_bound(others_.begin(), others_.end(), PLACE) - others_.begin());
}

int PlaceRanks::rank(int R) const {
  // Among the listed records and those past the stop, then counted on by
  // the further records before it.
  return ranked(R) + (others_.empty() ? 0 : others_before(place_(R)));
}

int PlaceRanks::ranked(int R) const {
  if (!past_in_order_ || past_ == 0) return rank_[static_cast<std::size_t>(R)];
  if (R <= near_) {
    // After the listed records before it and the records past the stop at
    // an earlier place (at its own place, their higher numbers put them
    // after it).
    const int place = place_(R);
    std::size_t low = 0, high = past_;  // the first record past the stop at the place or after
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (place_past(mid) < place) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return rank_[static_cast<std::size_t>(R)] + static_cast<int>(low);
  }
  // After the listed records at its place or before it (their numbers are
  // lower) and the records past the stop before it in file order.
  const std::size_t k = static_cast<std::size_t>(R - near_ - 1);
  const auto before = std::upper_bound(near_places_.begin(), near_places_.end(), place_past(k));
  return static_cast<int>(before - near_places_.begin()) + static_cast<int>(k) + 1;
}

}  // namespace kebo
