// The per-group loader builds a matrix from the places of a group's records,
// so it takes only a group whose records are its pairs ego by ego with alters
// ascending; any other group is refused with a line.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/dyadstore.h"
#include "data/loader.h"
#include "kebo_limits.h"
#include "platform/console.h"

namespace kebo {
namespace {

constexpr int LD = 10;

struct Pair {
  int ego, alter;
};

std::vector<Pair> standard(const std::vector<int>& ids) {
  std::vector<Pair> out;
  for (int e : ids)
    for (int a : ids)
      if (a != e) out.push_back({e, a});
  return out;
}

// A store of group 5 holding PAIRS in that order.
DyadStor& store_of(const std::vector<Pair>& pairs) {
  static DyadStor st;
  st.reset();
  st.NDYADS = 0;
  st.NVARS = 1;
  for (const Pair& p : pairs) {
    const int d = ++st.NDYADS;
    st.COMID[static_cast<std::size_t>(d)] = 5;
    st.EGO[static_cast<std::size_t>(d)] = p.ego;
    st.ALTER[static_cast<std::size_t>(d)] = p.alter;
    st.VARS(1, d) = 10.0 * p.ego + p.alter;
  }
  return st;
}

TEST(LoaderOrder, OnlyTheStandardOrderIsTaken) {
  const std::vector<int> ids = {3, 8, 9, 20};
  std::vector<Pair> swapped = standard(ids);
  std::swap(swapped[0], swapped[1]);
  std::vector<Pair> by_alter;
  for (int a : ids)
    for (int e : ids)
      if (a != e) by_alter.push_back({e, a});
  std::vector<Pair> descending = standard({20, 9, 8, 3});
  std::vector<Pair> short_one = standard(ids);
  short_one.pop_back();
  std::vector<Pair> twice = standard(ids);
  twice[4] = twice[3];  // (8,9) twice, (8,20) missing
  struct Case {
    const char* name;
    std::vector<Pair> pairs;
    int npers;
    bool taken;
  };
  const Case cases[] = {
      {"standard", standard(ids), 4, true},
      {"two persons", standard({6, 7}), 2, true},
      {"two records swapped", swapped, 4, false},
      {"alter by alter", by_alter, 4, false},
      {"egos descending", descending, 4, false},
      {"a pair short", short_one, 4, false},
      {"a pair twice", twice, 4, false},
      {"persons miscounted", standard(ids), 3, false},
      {"one record", {{1, 2}}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DyadStor& st = store_of(c.pairs);
    const GroupRange range{1, st.NDYADS};
    EXPECT_EQ(in_standard_order(st, range, c.npers), c.taken);
    std::array<double, LD * LD> mat{}, two{};
    mat.fill(7777);
    bool ierr = false;
    int low = 0, high = 0;
    double fracmiss = 0;
    ScriptConsole script;
    LOADMAT(st, range, LoadOptions{}, mat.data(), LD, 1, ierr, low, high, c.npers, false, false, two.data(), 1,
            fracmiss);
    EXPECT_EQ(ierr, !c.taken);
    if (c.taken) {
      EXPECT_EQ(script.log_text(), "");
      // Cell (1,2) is the first ego's first alter.
      EXPECT_EQ(mat[static_cast<std::size_t>(LD)], 10.0 * c.pairs[0].ego + c.pairs[0].alter);
    } else {
      EXPECT_EQ(script.log_lines(),
                (std::vector<std::string>{" Group 5's records are not the pairs of its persons ego by ego, alters "
                                          "ascending; it is not loaded."}));
      EXPECT_EQ(mat[static_cast<std::size_t>(LD)], 7777);  // nothing loaded
    }
  }
}

}  // namespace
}  // namespace kebo
