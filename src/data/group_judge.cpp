#include "data/group_judge.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <tuple>

#include "kebo_limits.h"

namespace kebo {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool valid_id(int id) { return id >= 1 && id <= MAXID; }

// Sets joined by what they share (union-find over 0..n-1).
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

// The record with the lowest (group, ego, alter) among those BAD says.
template <class Bad>
int lowest_record(const DyadStor& st, Bad bad) {
  int best = 0;
  auto key = [&](int r) { return std::make_tuple(st.COMID[at(r)], st.EGO[at(r)], st.ALTER[at(r)]); };
  for (int r = 1; r <= st.NDYADS; ++r)
    if (bad(r) && (best == 0 || key(r) < key(best))) best = r;
  return best;
}

// The groups a number's records make: persons joined by a record holding
// both. Each part holds its records in file order and its persons
// ascending; the parts come by their lowest identifier.
std::vector<GroupPart> parts_of(const DyadStor& st, const GroupPlan& p) {
  const std::vector<int>& ids = p.order.persons;  // ascending
  auto index_of = [&](int id) {
    return static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
  };
  Joined joined(ids.size());
  for (int d : p.records) joined.join(index_of(st.EGO[at(d)]), index_of(st.ALTER[at(d)]));
  std::vector<GroupPart> parts;
  std::vector<int> part_of(ids.size(), -1);  // by top person
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const std::size_t top = joined.top(k);
    if (part_of[top] < 0) {
      part_of[top] = static_cast<int>(parts.size());
      parts.emplace_back();
    }
    parts[at(part_of[top])].persons.push_back(ids[k]);
  }
  for (int d : p.records) parts[at(part_of[joined.top(index_of(st.EGO[at(d)]))])].records.push_back(d);
  return parts;
}

}  // namespace

int first_group_out_of_range(const DyadStor& STORE) {
  return lowest_record(STORE, [&](int r) {
    const int g = STORE.COMID[at(r)];
    return g < 1 || g > MAXGROUPS;
  });
}

int first_identifier_out_of_range(const DyadStor& STORE, const std::vector<FileRecord>& SELF, FileRecord& FOUND) {
  int best = lowest_record(STORE, [&](int r) { return !valid_id(STORE.EGO[at(r)]) || !valid_id(STORE.ALTER[at(r)]); });
  if (best != 0) FOUND = {STORE.COMID[at(best)], STORE.EGO[at(best)], STORE.ALTER[at(best)], 0};
  auto key = [](const FileRecord& r) { return std::make_tuple(r.G, r.EGO, r.ALTER); };
  for (std::size_t k = 0; k < SELF.size(); ++k) {
    const FileRecord& r = SELF[k];
    if (valid_id(r.EGO) && valid_id(r.ALTER)) continue;
    if (best != 0 && !(key(r) < key(FOUND))) continue;
    best = STORE.NDYADS + 1 + static_cast<int>(k);
    FOUND = r;
  }
  return best;
}

bool not_network_data(const DyadStor& STORE, const std::vector<FileRecord>& SELF, const PastList& PAST) {
  const int n = STORE.NDYADS;
  if (n < 1) return false;
  for (int r = 2; r <= n; ++r)
    if (STORE.COMID[at(r)] != STORE.COMID[1] || STORE.EGO[at(r)] != STORE.EGO[1]) return false;
  auto one_ego = [&](const FileRecord& r) { return r.G == STORE.COMID[1] && r.EGO == STORE.EGO[1]; };
  return std::all_of(SELF.begin(), SELF.end(), one_ego) && std::all_of(PAST.begin(), PAST.end(), one_ego);
}

GroupJudgement judge_groups(const DyadStor& STORE, const std::vector<FileRecord>& SELF,
                            const PastList& PAST, const std::vector<int>& CUT) {
  const DyadStor& st = STORE;
  GroupJudgement j;
  std::vector<GroupPlan>& plans = j.groups;
  // Every record the judgement counts, by its number from 1: the store's,
  // the self records, the records past the stop (one of a group or an
  // identifier out of range counts for nothing: group 0).
  const int n = st.NDYADS;
  const int first_self = n + 1;
  const int first_past = first_self + static_cast<int>(SELF.size());
  const int total = first_past - 1 + static_cast<int>(PAST.size());
  // Read where they lie, never copied (the records past a stop may be many).
  const auto record = [&](int r) {
    FileRecord rec;
    if (r < first_self) {
      rec = {st.COMID[at(r)], st.EGO[at(r)], st.ALTER[at(r)], 0};
    } else if (r < first_past) {
      rec = SELF[at(r - first_self)];
    } else {
      rec = PAST[at(r - first_past)];
    }
    if (rec.G < 1 || rec.G > MAXGROUPS || !valid_id(rec.EGO) || !valid_id(rec.ALTER)) rec.G = 0;
    return rec;
  };
  // Each number's records, by their numbers (ascending: the store's, the self records, those past the stop).
  // The records past the stop are counted by number, not listed: they may
  // be many, and only those holding a disputed person are named.
  std::array<std::vector<int>, MAXGROUPS + 1> of_number;
  std::array<int, MAXGROUPS + 1> past_of{};
  for (int r = 1; r <= total; ++r) {
    const int g = record(r).G;
    if (g == 0) continue;
    if (r < first_past) {
      of_number[at(g)].push_back(r);
    } else {
      ++past_of[at(g)];
    }
  }
  std::array<int, MAXGROUPS + 1> plan_of{};  // by group number: index into plans, -1 for none
  plan_of.fill(-1);
  for (int g = 1; g <= MAXGROUPS; ++g) {
    GroupPlan p;
    p.g = g;
    for (int r : of_number[at(g)]) (r < first_self ? p.records : p.selfs).push_back(r);
    p.past = past_of[at(g)];
    if (p.records.empty() && p.selfs.empty()) continue;  // none, or held only past the stop
    for (std::size_t k = 0; k < p.records.size(); ++k)
      if (k == 0 || p.records[k] != p.records[k - 1] + 1) ++p.places;
    plan_of[at(g)] = static_cast<int>(plans.size());
    plans.push_back(std::move(p));
  }

  // Persons held under two or more numbers, and the numbers they join.
  std::vector<int> first_number(MAXID + 1, 0);  // by identifier: a number that holds it (0: none)
  std::vector<bool> disputed(MAXID + 1, false);
  for (int r = 1; r <= total; ++r) {
    const FileRecord rec = record(r);
    if (rec.G == 0) continue;
    for (int id : {rec.EGO, rec.ALTER}) {
      if (first_number[at(id)] == 0) {
        first_number[at(id)] = rec.G;
      } else if (first_number[at(id)] != rec.G) {
        disputed[at(id)] = true;
      }
    }
  }
  Joined numbers(MAXGROUPS + 1);
  std::vector<bool> holds_disputed(MAXGROUPS + 1, false);
  for (int r = 1; r <= total; ++r) {
    const FileRecord rec = record(r);
    if (rec.G == 0) continue;
    for (int id : {rec.EGO, rec.ALTER}) {
      if (!disputed[at(id)]) continue;
      holds_disputed[at(rec.G)] = true;
      numbers.join(at(rec.G), at(first_number[at(id)]));
    }
  }
  // The records past the stop holding a disputed person, by number, in one pass.
  std::array<std::vector<int>, MAXGROUPS + 1> past_held;
  for (int r = first_past; r <= total; ++r) {
    const FileRecord rec = record(r);
    if (rec.G != 0 && (disputed[at(rec.EGO)] || disputed[at(rec.ALTER)])) past_held[at(rec.G)].push_back(r);
  }
  std::array<int, MAXGROUPS + 1> dispute_of{};  // by top number: index into disputes, -1 for none
  dispute_of.fill(-1);
  for (int g = 1; g <= MAXGROUPS; ++g) {
    if (!holds_disputed[at(g)]) continue;
    const std::size_t top = numbers.top(at(g));
    if (dispute_of[top] < 0) {
      dispute_of[top] = static_cast<int>(j.disputes.size());
      j.disputes.emplace_back();
    }
    Dispute& d = j.disputes[at(dispute_of[top])];
    d.groups.push_back(g);
    std::vector<int>& held = d.records.emplace_back();
    for (int r : of_number[at(g)])
      if (disputed[at(record(r).EGO)] || disputed[at(record(r).ALTER)]) held.push_back(r);
    held.insert(held.end(), past_held[at(g)].begin(), past_held[at(g)].end());
    if (plan_of[at(g)] >= 0) plans[at(plan_of[at(g)])].dispute = dispute_of[top];
  }
  for (int id = 1; id <= MAXID; ++id)
    if (disputed[at(id)]) j.disputes[at(dispute_of[numbers.top(at(first_number[at(id)]))])].persons.push_back(id);

  // What each number's records are.
  using V = GroupPlan::Verdict;
  bool from_one = plans.size() >= 2;
  for (GroupPlan& p : plans) {
    p.order = record_places(st, p.records);
    p.persons = static_cast<int>(p.order.persons.size());
    // Its lowest person, self records included.
    int lowest = p.order.persons.empty() ? MAXID + 1 : p.order.persons.front();
    for (int r : p.selfs) lowest = std::min(lowest, record(r).EGO);
    from_one = from_one && lowest == 1;
    if (p.dispute >= 0) {
      p.verdict = V::Disputed;
      continue;
    }
    // The self records against the persons of the pairs: a person with no
    // pair of the number, and a person's self record held twice.
    std::vector<std::pair<int, int>> self_of;  // person, record
    for (int r : p.selfs) {
      const int id = record(r).EGO;
      self_of.emplace_back(id, r);
      if (!std::binary_search(p.order.persons.begin(), p.order.persons.end(), id)) p.lone.push_back(r);
    }
    std::sort(self_of.begin(), self_of.end());
    for (std::size_t k = 1; k < self_of.size() && p.self_twice.empty(); ++k) {
      if (self_of[k].first != self_of[k - 1].first) continue;
      for (const auto& [id, r] : self_of)
        if (id == self_of[k].first) p.self_twice.push_back(r);
    }
    std::vector<GroupPart> parts = parts_of(st, p);
    if (p.past > 0 || std::binary_search(CUT.begin(), CUT.end(), p.g)) {
      p.verdict = V::Cut;
    } else if (parts.size() > 1) {
      p.parts = std::move(parts);
      p.verdict = V::Split;
    } else if (p.count() > p.need()) {
      p.verdict = V::Long;
    } else if (p.order.twice >= 0 || p.order.self >= 0 || !p.self_twice.empty()) {
      p.verdict = V::Twice;
    } else if (!p.lone.empty()) {
      p.verdict = V::LoneSelf;
    } else if (p.persons > MAXGPSIZE) {
      p.verdict = V::TooLarge;
    } else {
      p.verdict = p.count() == p.need() ? V::Usable : V::Short;
    }
  }
  j.numbered_from_one = from_one;
  return j;
}

std::vector<StoreStretch> rebuild_store(DyadStor& STORE, const GroupJudgement& JUDGEMENT, double MISSVAL, bool& MOVED,
                                        std::vector<int>* FROM) {
  DyadStor& st = STORE;
  const std::vector<GroupPlan>& plans = JUDGEMENT.groups;
  // The pieces in store order, by their first record in the file: a kept
  // group whole, and each record of a group left out on its own, so that
  // those stay in file order.
  struct Piece {
    int plan;  // -1: one record of a group left out
    int first_record;
  };
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < plans.size(); ++k) {
    const GroupPlan& p = plans[k];
    if (p.usable) {
      pieces.push_back({static_cast<int>(k), p.records.front()});
    } else {
      for (int d : p.records) pieces.push_back({-1, d});
    }
  }
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.first_record < b.first_record; });

  // Each place of the new store: a record of the store (from 1), or, for a
  // pair no record holds, 0 with the pair's group, ego and alter.
  struct Slot {
    int from;
    int g, ego, alter;
  };
  std::vector<Slot> slots;
  std::vector<StoreStretch> stretches;
  for (const Piece& piece : pieces) {
    if (piece.plan < 0) {
      slots.push_back({piece.first_record, 0, 0, 0});
      continue;
    }
    const GroupPlan& p = plans[at(piece.plan)];
    const int first = static_cast<int>(slots.size()) + 1;
    if (!p.standard()) {
      for (int d : p.records) slots.push_back({d, 0, 0, 0});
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

  if (FROM != nullptr) {
    FROM->assign(slots.size() + 1, 0);
    for (std::size_t k = 0; k < slots.size(); ++k) (*FROM)[k + 1] = slots[k].from;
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
