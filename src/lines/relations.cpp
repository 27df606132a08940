#include "lines/relations.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>

#include "lines/lines_state.h"

namespace kebo {

namespace {

using Bits = std::bitset<LINES_MAX + 1>;  // a set of lines 1..LINES_MAX

bool included_code(int code) { return code == 1 || code == 2; }

// Whether line a is included in line b over the active columns (less a and b
// when `near`).
bool included(MatrixView<const int> Y, const Bits& active, int a, int b, int N, bool near) {
  for (int l = 1; l <= N; ++l) {
    if (!active[static_cast<std::size_t>(l)]) continue;
    if (near && (l == a || l == b)) continue;
    if (Y(a, l) == 1 && Y(b, l) != 1) return false;
  }
  return true;
}

// Whether at most m of `sets` together cover `need`. An exact search: it
// branches on the needed line that the fewest sets cover, and gives up early
// when even the widest sets could not cover the rest.
bool cover_within(const std::vector<Bits>& sets, std::size_t from, const Bits& need, int m) {
  if (need.none()) return true;
  if (m <= 0) return false;
  std::size_t widest = 0;
  for (std::size_t s = from; s < sets.size(); ++s) widest = std::max(widest, (sets[s] & need).count());
  if (widest == 0 || widest * static_cast<std::size_t>(m) < need.count()) return false;
  // The needed line with the fewest covering sets.
  std::size_t pick = 0;
  std::size_t fewest = sets.size() + 1;
  for (std::size_t r = 1; r < need.size(); ++r) {
    if (!need[r]) continue;
    std::size_t n = 0;
    for (std::size_t s = from; s < sets.size(); ++s) n += sets[s][r] ? 1 : 0;
    if (n < fewest) {
      fewest = n;
      pick = r;
    }
  }
  if (fewest == 0) return false;
  for (std::size_t s = from; s < sets.size(); ++s) {
    if (sets[s][pick] && cover_within(sets, from, need & ~sets[s], m - 1)) return true;
  }
  return false;
}

// The lexicographic walk over combinations of one size, collecting the new
// members of every combination that covers the target. Subtrees that cannot
// cover it, or whose lines are all collected already, are passed over: they
// hold nothing that the walk would add.
struct MemberWalk {
  const std::vector<int>& lines;  // the possible members, ascending
  const std::vector<Bits>& ties;  // their ties
  const Bits& target;
  std::vector<bool> listed;
  std::vector<int> order;  // the members in the order met
  std::vector<std::size_t> pos;
  bool found = false;

  bool all_listed() const { return order.size() == lines.size(); }

  bool suffix_listed(std::size_t from) const {
    for (std::size_t j = from; j < lines.size(); ++j) {
      if (!listed[j]) return false;
    }
    return true;
  }

  void walk(std::size_t start, std::size_t depth, std::size_t k, const Bits& covered) {
    if (depth == k) {
      found = true;
      for (std::size_t d = 0; d < k; ++d) {
        if (!listed[pos[d]]) {
          listed[pos[d]] = true;
          order.push_back(lines[pos[d]]);
        }
      }
      return;
    }
    std::size_t left = k - depth - 1;  // members still to choose after this one
    for (std::size_t j = start; j + left < lines.size(); ++j) {
      pos[depth] = j;
      bool prefix_listed = listed[j];
      for (std::size_t d = 0; d < depth && prefix_listed; ++d) prefix_listed = listed[pos[d]];
      if (prefix_listed && suffix_listed(j + 1)) continue;
      Bits now = covered | ties[j];
      if (!cover_within(ties, j + 1, target & ~now, static_cast<int>(left))) continue;
      walk(j + 1, depth + 1, k, now);
      if (all_listed()) return;
    }
  }
};

}  // namespace

void SETUPR(MatrixView<const int> YMAT, MatrixView<int> RMAT, bool& RELFOUND, VectorView<int> NUMINC, int N,
            bool NEARMODE) {
  RELFOUND = false;
  Bits active;
  for (int i = 1; i <= N; ++i) {
    NUMINC(i) = 0;
    if (RMAT(i, i) != 0) active.set(static_cast<std::size_t>(i));
  }
  for (int j = 1; j <= N; ++j) {
    if (!active[static_cast<std::size_t>(j)]) continue;
    for (int k = j + 1; k <= N; ++k) {
      if (!active[static_cast<std::size_t>(k)]) continue;
      RMAT(j, k) = 0;
      RMAT(k, j) = 0;
      bool jk = included(YMAT, active, j, k, N, NEARMODE);
      bool kj = included(YMAT, active, k, j, N, NEARMODE);
      if (jk) RMAT(j, k) = NEARMODE ? 1 : 2;
      if (kj) RMAT(k, j) = NEARMODE ? 1 : 2;
      if (jk && kj) {
        RELFOUND = true;
        RMAT(j, k) = NEARMODE ? 4 : 3;
        RMAT(k, j) = RMAT(j, k);
      } else if (jk) {
        NUMINC(k) += 1;
        RELFOUND = true;
      } else if (kj) {
        NUMINC(j) += 1;
        RELFOUND = true;
      }
    }
  }
}

int union_size_limit(int UNILIMIT, bool RESTUNI, int UNILEVEL) {
  return (RESTUNI && UNILEVEL < UNILIMIT) ? UNILEVEL : UNILIMIT;
}

UnionFound union_search(int TESTLINE, MatrixView<const int> RMAT, MatrixView<const int> YMAT, int N, bool LIST, int L) {
  UnionFound out;
  if (L < 2) return out;
  const int t = TESTLINE;
  Bits active;
  for (int r = 1; r <= N; ++r) {
    if (RMAT(r, r) != 0) active.set(static_cast<std::size_t>(r));
  }
  auto ties_of = [&](int x) {
    Bits b;
    for (int r = 1; r <= N; ++r) {
      if (active[static_cast<std::size_t>(r)] && YMAT(x, r) == 1) b.set(static_cast<std::size_t>(r));
    }
    return b;
  };
  const Bits target = ties_of(t);
  // The candidates whose ties lie within t's: only they can be members.
  std::vector<int> lines;
  std::vector<Bits> ties;
  for (int x = 1; x <= N; ++x) {
    if (x == t || !active[static_cast<std::size_t>(x)] || !included_code(RMAT(x, t))) continue;
    Bits b = ties_of(x);
    if ((b & ~target).none()) {
      lines.push_back(x);
      ties.push_back(b);
    }
  }
  const std::size_t g = lines.size();
  if (g < 2) return out;
  Bits all;
  for (const Bits& b : ties) all |= b;
  if (all != target) return out;  // not even all of them together reproduce t
  if (!LIST) {
    // A cover within L lines can be filled up to any size up to L with
    // further members, so one of size 2..L exists exactly when a cover of at
    // most L lines does.
    out.ISUNION = g <= static_cast<std::size_t>(L) || cover_within(ties, 0, target, L);
    return out;
  }
  MemberWalk w{lines, ties, target, std::vector<bool>(g, false), {}, std::vector<std::size_t>(g, 0)};
  std::size_t top = std::min(g, static_cast<std::size_t>(L));
  for (std::size_t k = 2; k <= top && !w.all_listed(); ++k) {
    // No combination of this size covers t when no cover of at most k lines does.
    if (!cover_within(ties, 0, target, static_cast<int>(k))) continue;
    w.walk(0, 0, k, Bits());
  }
  out.ISUNION = w.found;
  out.members = std::move(w.order);
  return out;
}

std::vector<UnionListing> union_pass(MatrixView<const int> YMAT, MatrixView<int> RMAT, VectorView<int> NUMINC,
                                     bool LIST, int NLPOW, int UNILEVEL, bool RESTUNI, int N,
                                     VectorView<bool> UNCHECK) {
  std::vector<UnionListing> listings;
  std::array<bool, LINES_MAX + 1> undid{};
  for (int i = 1; i <= N; ++i) UNCHECK(i) = false;
  auto search = [&](int line) {
    int limit = std::min({NUMINC(line), UNILEVEL, NLPOW});
    UnionFound f = union_search(line, RMAT, YMAT, N, LIST, union_size_limit(limit, RESTUNI, UNILEVEL));
    UNCHECK(line) = f.ISUNION;
    if (!f.members.empty()) listings.push_back({line, std::move(f.members)});
    undid[static_cast<std::size_t>(line)] = true;
  };
  for (int i = 1; i <= N; ++i) {
    if (RMAT(i, i) == 0) continue;
    for (int k = i + 1; k <= N; ++k) {
      if ((RMAT(i, k) == 0 && RMAT(k, i) == 0) || RMAT(i, k) == 3) continue;
      if (!undid[static_cast<std::size_t>(i)] && NUMINC(i) > 1) search(i);
      if (!UNCHECK(i) && !undid[static_cast<std::size_t>(k)] && NUMINC(k) > 1) search(k);
      if (UNCHECK(i) || UNCHECK(k)) {
        RMAT(i, k) = 0;
        RMAT(k, i) = 0;
      }
    }
  }
  return listings;
}

}  // namespace kebo
