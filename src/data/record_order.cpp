#include "data/record_order.h"

#include <algorithm>
#include <numeric>

namespace kebo {

namespace {

std::size_t at(long long i) { return static_cast<std::size_t>(i); }

}  // namespace

long long standard_place(int EGO, int ALTER, int N) {
  // Row EGO holds the N-1 other persons; ALTER's column skips the ego's own.
  return static_cast<long long>(EGO - 1) * (N - 1) + (ALTER < EGO ? ALTER : ALTER - 1) - 1;
}

void standard_pair(long long PLACE, int N, int& EGO, int& ALTER) {
  EGO = static_cast<int>(PLACE / (N - 1)) + 1;
  const int column = static_cast<int>(PLACE % (N - 1)) + 1;
  ALTER = column < EGO ? column : column + 1;
}

long long RecordPlaces::pairs() const {
  const long long n = static_cast<long long>(persons.size());
  return n * (n - 1);
}

bool RecordPlaces::whole() const {
  return self < 0 && twice < 0 && static_cast<long long>(place.size()) == pairs();
}

bool RecordPlaces::in_order() const {
  if (!whole()) return false;
  for (std::size_t k = 0; k < place.size(); ++k)
    if (place[k] != static_cast<long long>(k)) return false;
  return true;
}

RecordPlaces record_places(const DyadStor& STORE, const std::vector<int>& RECORDS) {
  RecordPlaces r;
  for (int d : RECORDS) {
    r.persons.push_back(STORE.EGO[at(d)]);
    r.persons.push_back(STORE.ALTER[at(d)]);
  }
  std::sort(r.persons.begin(), r.persons.end());
  r.persons.erase(std::unique(r.persons.begin(), r.persons.end()), r.persons.end());
  const int n = static_cast<int>(r.persons.size());
  auto case_of = [&](int id) {
    return static_cast<int>(std::lower_bound(r.persons.begin(), r.persons.end(), id) - r.persons.begin()) + 1;
  };
  r.place.resize(RECORDS.size());
  for (std::size_t k = 0; k < RECORDS.size(); ++k) {
    const int ego = case_of(STORE.EGO[at(RECORDS[k])]), alter = case_of(STORE.ALTER[at(RECORDS[k])]);
    r.place[k] = ego == alter ? -1 : standard_place(ego, alter, n);
    // The record of a person to itself named is that of the lowest person.
    if (ego == alter && (r.self < 0 || ego < case_of(STORE.EGO[at(RECORDS[at(r.self)])]))) r.self = static_cast<int>(k);
  }
  r.by_place.resize(RECORDS.size());
  std::iota(r.by_place.begin(), r.by_place.end(), 0);
  // By place, records of one place in the listed order.
  std::sort(r.by_place.begin(), r.by_place.end(), [&](int a, int b) {
    return r.place[at(a)] != r.place[at(b)] ? r.place[at(a)] < r.place[at(b)] : a < b;
  });
  // A pair held twice: the first such pair in the standard order (so that
  // the pair named does not depend on the order of the records), and of its
  // records the second listed.
  for (std::size_t k = 1; k < r.by_place.size(); ++k) {
    const int later = r.by_place[k];
    if (r.place[at(later)] < 0 || r.place[at(later)] != r.place[at(r.by_place[k - 1])]) continue;
    r.twice = later;
    break;
  }
  return r;
}

std::vector<int> record_range(int FIRST, int LAST) {
  std::vector<int> out;
  for (int d = FIRST; d <= LAST; ++d) out.push_back(d);
  return out;
}

}  // namespace kebo
