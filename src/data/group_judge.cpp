#include "data/group_judge.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "kebo_limits.h"

namespace kebo {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool valid_id(int id) { return id >= 1 && id <= MAXID; }

// Sets of places joined by a person they share.
class Joined {
 public:
  explicit Joined(std::size_t n) : up_(n) { std::iota(up_.begin(), up_.end(), std::size_t{0}); }
  std::size_t top(std::size_t k) {
    while (up_[k] != k) k = up_[k] = up_[up_[k]];
    return k;
  }
  void join(std::size_t a, std::size_t b) {
    a = top(a);
    b = top(b);
    if (a != b) up_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<std::size_t> up_;
};

// The group's records that hold only its own persons, split into the
// groups their places make: places that share a person are one.
std::vector<GroupPart> parts_of(const DyadStor& st, const GroupPlan& p, const std::vector<int>& owner) {
  // The places, as runs of consecutive store indices.
  std::vector<std::pair<int, int>> places;
  for (int d : p.records) {
    if (places.empty() || places.back().second != d - 1) {
      places.emplace_back(d, d);
    } else {
      places.back().second = d;
    }
  }
  auto own = [&](int d) { return owner[at(st.EGO[at(d)])] == p.g && owner[at(st.ALTER[at(d)])] == p.g; };
  Joined joined(places.size());
  std::vector<int> place_of(MAXID + 1, -1);  // by identifier: a place that holds it
  std::vector<bool> holds_own(places.size(), false);
  for (std::size_t k = 0; k < places.size(); ++k) {
    for (int d = places[k].first; d <= places[k].second; ++d) {
      if (!own(d)) continue;
      holds_own[k] = true;
      for (int id : {st.EGO[at(d)], st.ALTER[at(d)]}) {
        if (place_of[at(id)] < 0) {
          place_of[at(id)] = static_cast<int>(k);
        } else {
          joined.join(k, static_cast<std::size_t>(place_of[at(id)]));
        }
      }
    }
  }
  std::vector<GroupPart> parts;
  std::vector<int> part_of(places.size(), -1);  // by top place
  for (std::size_t k = 0; k < places.size(); ++k) {
    if (!holds_own[k]) continue;
    const std::size_t top = joined.top(k);
    if (part_of[top] < 0) {
      part_of[top] = static_cast<int>(parts.size());
      parts.emplace_back();
    }
    GroupPart& part = parts[at(part_of[top])];
    part.places.push_back(places[k]);
    for (int d = places[k].first; d <= places[k].second; ++d) {
      if (!own(d)) continue;
      part.records.push_back(d);
      part.persons.push_back(st.EGO[at(d)]);
      part.persons.push_back(st.ALTER[at(d)]);
    }
  }
  for (GroupPart& part : parts) {
    std::sort(part.persons.begin(), part.persons.end());
    part.persons.erase(std::unique(part.persons.begin(), part.persons.end()), part.persons.end());
  }
  return parts;
}

}  // namespace

int first_group_out_of_range(const DyadStor& STORE) {
  for (int r = 1; r <= STORE.NDYADS; ++r) {
    const int g = STORE.COMID[at(r)];
    if (g < 1 || g > MAXGROUPS) return r;
  }
  return 0;
}

int first_identifier_out_of_range(const DyadStor& STORE) {
  for (int r = 1; r <= STORE.NDYADS; ++r)
    if (!valid_id(STORE.EGO[at(r)]) || !valid_id(STORE.ALTER[at(r)])) return r;
  return 0;
}

bool not_network_data(const DyadStor& STORE) {
  const int n = STORE.NDYADS;
  if (n < 1) return false;
  const int g = STORE.COMID[1], ego = STORE.EGO[1];
  if (STORE.EGO[at(n)] != ego || STORE.COMID[at(n)] != g) return false;
  // A record of another group between them: a group split in the file.
  for (int r = 2; r < n; ++r)
    if (STORE.COMID[at(r)] != g) return false;
  // Records 1..n are one group's. Every record of one ego, or an alter
  // that is no ego of the group: no network of the group.
  std::vector<int> egos;
  bool one_ego = true;
  for (int r = 1; r <= n; ++r) {
    egos.push_back(STORE.EGO[at(r)]);
    one_ego = one_ego && STORE.EGO[at(r)] == ego;
  }
  if (one_ego) return true;
  std::sort(egos.begin(), egos.end());
  for (int r = 1; r <= n; ++r)
    if (!std::binary_search(egos.begin(), egos.end(), STORE.ALTER[at(r)])) return true;
  return false;
}

GroupJudgement judge_groups(const DyadStor& STORE, const std::vector<bool>& PAST_STOP) {
  const DyadStor& st = STORE;
  GroupJudgement j;
  std::vector<GroupPlan>& plans = j.groups;
  // The groups in the order the file first has them, each with its records
  // in file order, wherever in the file they stand.
  std::array<int, MAXGROUPS + 1> plan_of{};  // by group number: 1 + index into plans, 0 for none yet
  for (int r = 1; r <= st.NDYADS; ++r) {
    const int g = st.COMID[at(r)];
    if (plan_of[at(g)] == 0) {
      plans.emplace_back();
      plans.back().g = g;
      plans.back().past_stop = at(g) < PAST_STOP.size() && PAST_STOP[at(g)];
      plan_of[at(g)] = static_cast<int>(plans.size());
    }
    GroupPlan& p = plans[at(plan_of[at(g)] - 1)];
    if (p.records.empty() || p.records.back() != r - 1) ++p.places;
    p.records.push_back(r);
  }

  // Each person belongs to the group whose record the file has it in first,
  // record by record in file order (the ego before the alter).
  j.owner.assign(MAXID + 1, 0);
  for (int r = 1; r <= st.NDYADS; ++r)
    for (int id : {st.EGO[at(r)], st.ALTER[at(r)]})
      if (j.owner[at(id)] == 0) j.owner[at(id)] = st.COMID[at(r)];

  // Each group's persons, numbered in ascending identifier order, and what
  // its records are.
  j.egoptr.assign(MAXID + 1, 0);
  std::vector<std::vector<int>> persons(plans.size());
  for (int id = 1; id <= MAXID; ++id)
    if (j.owner[at(id)] != 0) persons[at(plan_of[at(j.owner[at(id)])] - 1)].push_back(id);
  using V = GroupPlan::Verdict;
  for (std::size_t k = 0; k < plans.size(); ++k) {
    GroupPlan& p = plans[k];
    for (std::size_t i = 0; i < persons[k].size(); ++i) j.egoptr[at(persons[k][i])] = static_cast<int>(i) + 1;
    p.persons = static_cast<int>(persons[k].size());
    for (int d : p.records) {
      const int eo = j.owner[at(st.EGO[at(d)])], ao = j.owner[at(st.ALTER[at(d)])];
      if (eo == p.g && ao == p.g) continue;
      p.foreign.push_back(d);
      if (p.borrowed_from == 0) p.borrowed_from = eo != p.g ? eo : ao;
    }
    p.order = record_places(st, p.records);
    if (p.places > 1) {
      std::vector<GroupPart> parts = parts_of(st, p, j.owner);
      if (parts.size() > 1) p.parts = std::move(parts);
    }
    if (!p.parts.empty()) {
      p.verdict = V::Split;
    } else if (!p.foreign.empty()) {
      p.verdict = V::Borrowed;
    } else if (p.count() > p.need()) {
      p.verdict = V::Long;
    } else if (p.order.twice >= 0 || p.order.self >= 0) {
      p.verdict = V::Twice;
    } else if (p.count() == p.need()) {
      p.verdict = V::Usable;
    } else {
      p.verdict = p.past_stop ? V::Cut : V::Short;
    }
  }
  return j;
}

std::vector<StoreStretch> rebuild_store(DyadStor& STORE, const GroupJudgement& JUDGEMENT, double MISSVAL, bool& MOVED) {
  DyadStor& st = STORE;
  const std::vector<GroupPlan>& plans = JUDGEMENT.groups;
  // The stretches in store order: by their first record in the file.
  struct Piece {
    int plan;
    int first_record;                   // in the file
    const std::vector<int>* records;    // the records of a place or a group, file order
    std::vector<int> place_records;     // a Split number's place
  };
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < plans.size(); ++k) {
    const GroupPlan& p = plans[k];
    if (p.verdict != GroupPlan::Verdict::Split) {
      pieces.push_back(Piece{static_cast<int>(k), p.records.front(), &p.records, {}});
      continue;
    }
    // Each place where the file has it.
    Piece piece{static_cast<int>(k), 0, nullptr, {}};
    for (int d : p.records) {
      if (!piece.place_records.empty() && piece.place_records.back() != d - 1) {
        pieces.push_back(std::move(piece));
        piece = Piece{static_cast<int>(k), 0, nullptr, {}};
      }
      if (piece.place_records.empty()) piece.first_record = d;
      piece.place_records.push_back(d);
    }
    pieces.push_back(std::move(piece));
  }
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return a.first_record < b.first_record; });

  // Each place of the new store: a record of the store (from 1), or, for a
  // pair no record holds, 0 with the pair's group, ego and alter.
  struct Slot {
    int from;
    int g, ego, alter;
  };
  std::vector<Slot> slots;
  std::vector<StoreStretch> stretches;
  for (const Piece& piece : pieces) {
    const GroupPlan& p = plans[at(piece.plan)];
    const int first = static_cast<int>(slots.size()) + 1;
    const std::vector<int>& records = piece.records != nullptr ? *piece.records : piece.place_records;
    if (piece.records == nullptr || !p.standard()) {
      for (int d : records) slots.push_back({d, 0, 0, 0});
    } else {
      // Every pair in the standard order: its record, or a new one of missing values.
      const std::vector<int>& ids = p.order.persons;
      const int n = static_cast<int>(ids.size());
      std::size_t next = 0;  // into by_place
      for (long long place = 0; place < p.order.pairs(); ++place) {
        if (next < p.order.by_place.size() && p.order.place[at(p.order.by_place[next])] == place) {
          slots.push_back({p.records[at(p.order.by_place[next++])], 0, 0, 0});
          continue;
        }
        int e = 0, a = 0;
        standard_pair(place, n, e, a);
        slots.push_back({0, p.g, ids[at(e - 1)], ids[at(a - 1)]});
      }
    }
    stretches.push_back({piece.plan, first, static_cast<int>(slots.size())});
  }

  MOVED = static_cast<int>(slots.size()) != st.NDYADS;
  for (std::size_t k = 0; k < slots.size() && !MOVED; ++k) MOVED = slots[k].from != static_cast<int>(k) + 1;
  if (!MOVED) return stretches;
  const int nvars = std::max(st.NVARS, 0);
  std::vector<int> comid, ego, alter;
  std::vector<double> values;
  comid.reserve(slots.size());
  ego.reserve(slots.size());
  alter.reserve(slots.size());
  values.reserve(slots.size() * at(nvars));
  for (const Slot& s : slots) {
    if (s.from == 0) {
      comid.push_back(s.g);
      ego.push_back(s.ego);
      alter.push_back(s.alter);
      for (int v = 1; v <= nvars; ++v) values.push_back(MISSVAL);
      continue;
    }
    comid.push_back(st.COMID[at(s.from)]);
    ego.push_back(st.EGO[at(s.from)]);
    alter.push_back(st.ALTER[at(s.from)]);
    for (int v = 1; v <= nvars; ++v) values.push_back(st.VARS(v, s.from));
  }
  st.NDYADS = static_cast<int>(comid.size());
  for (int d = 1; d <= st.NDYADS; ++d) {
    st.COMID[at(d)] = comid[at(d - 1)];
    st.EGO[at(d)] = ego[at(d - 1)];
    st.ALTER[at(d)] = alter[at(d - 1)];
    for (int v = 1; v <= nvars; ++v) st.VARS(v, d) = values[at((d - 1) * nvars + v - 1)];
  }
  return stretches;
}

}  // namespace kebo
