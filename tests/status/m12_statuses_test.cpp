// Model 12's statuses on a group's records: the records are cleared only
// when a fit of the group gave statuses, and then each takes its own value.
// The command fills its variable's column apart from the store; the tests
// fill the column of variable VAR of a store and put it back, so that the
// other variables and the records past the store show what was touched.
#include "status/m12_statuses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "kebo_limits.h"

namespace kebo::testing {
namespace {

constexpr double MISS = -99.0;
constexpr int VAR = 2;  // the variable model 12 fills; variables 1 and 3 are the user's

// M12FILL on variable VAR's column of the store (every record the store has
// room for), put back afterwards.
bool fill(int FIRSTDY, int N, const M12GroupFits& FITS) {
  std::vector<double> column(static_cast<std::size_t>(MAXDYADS) + 1, 0.0);
  for (int r = 1; r <= MAXDYADS; ++r) column[static_cast<std::size_t>(r)] = DYADSTOR.VARS(VAR, r);
  const bool replaced = M12FILL(column, DYADSTOR.NDYADS, FIRSTDY, N, FITS, MISS);
  for (int r = 1; r <= MAXDYADS; ++r) DYADSTOR.VARS(VAR, r) = column[static_cast<std::size_t>(r)];
  return replaced;
}

// Two groups of three persons: records 1-6 (group 1) and 7-12 (group 2),
// ego by ego with the alters ascending. Every variable holds an earlier
// value, 100 * v + r, on record r.
class M12Fill : public ::testing::Test {
 protected:
  void SetUp() override {
    DYADSTOR.reset();
    DyadStor& st = DYADSTOR;
    st.NVARS = 3;
    st.NDYADS = 12;
    for (int r = 1; r <= 12; ++r)
      for (int v = 1; v <= 3; ++v) st.VARS(v, r) = earlier(v, r);
  }
  void TearDown() override { DYADSTOR.reset(); }
  static double earlier(int v, int r) { return 100.0 * v + r; }
  // Variable VAR over records 1..12.
  static std::vector<double> column() {
    std::vector<double> c;
    for (int r = 1; r <= 12; ++r) c.push_back(DYADSTOR.VARS(VAR, r));
    return c;
  }
};

TEST_F(M12Fill, RecordsAreClearedOnlyOnceAFitGaveStatuses) {
  // The want columns are worked out by hand: the records of ego I are
  // (I, J) for J != I ascending, and (I, J) takes J's status from the fit
  // without I, J's place there being J before I and J - 1 after it.
  constexpr double e = -1.0e300;  // marks a record whose earlier value, earlier(VAR, r), stays
  struct Case {
    const char* what;
    int firstdy;
    M12GroupFits fits;
    bool replaced;
    std::vector<double> want;  // e: the earlier value stays
  };
  const Case cases[] = {
      {"no fit gave statuses: the group keeps its earlier values", 1, {{}, {}, {}}, false,
       {e, e, e, e, e, e, e, e, e, e, e, e}},
      {"only the fit without person 2: the other egos' records are missing", 1, {{}, {0.5, -0.5}, {}}, true,
       // (1,2) (1,3) | (2,1)=status of 1 (place 1), (2,3)=status of 3 (place 2) | (3,1) (3,2)
       {MISS, MISS, 0.5, -0.5, MISS, MISS, e, e, e, e, e, e}},
      {"every fit: every record takes its status", 1, {{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}}, true,
       {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, e, e, e, e, e, e}},
      {"the second group: the first keeps its values", 7, {{1.5, -1.5}, {}, {0.25, -0.25}}, true,
       {e, e, e, e, e, e, 1.5, -1.5, MISS, MISS, 0.25, -0.25}},
      {"fewer fits than persons (a command cut short) and none gave statuses", 7, {{}}, false,
       {e, e, e, e, e, e, e, e, e, e, e, e}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    EXPECT_EQ(fill(c.firstdy, 3, c.fits), c.replaced);
    const std::vector<double> got = column();
    for (int r = 1; r <= 12; ++r) {
      const double listed = c.want[static_cast<std::size_t>(r - 1)];
      const double want = listed == e ? earlier(VAR, r) : listed;
      EXPECT_EQ(got[static_cast<std::size_t>(r - 1)], want) << "record " << r;
    }
    // The user's variables are never touched.
    for (int r = 1; r <= 12; ++r) {
      EXPECT_EQ(DYADSTOR.VARS(1, r), earlier(1, r)) << r;
      EXPECT_EQ(DYADSTOR.VARS(3, r), earlier(3, r)) << r;
    }
  }
}

TEST_F(M12Fill, EveryGroupSizeAndEverySetOfFitsThatGaveStatuses) {
  // Groups of 2 to 6 persons after a group of three (records 1-6), every
  // subset of egos whose fit gave statuses. The fit without I gives person J
  // the status 100 I + J, so each record, read by its own ego and alter,
  // says which value it must hold: 100 ego + alter when the ego's fit gave
  // statuses, the missing code when another fit did, the earlier value when
  // none did.
  for (int n = 2; n <= 6; ++n) {
    for (int mask = 0; mask < (1 << n); ++mask) {
      SCOPED_TRACE("n " + std::to_string(n) + ", fits " + std::to_string(mask));
      DYADSTOR.reset();
      DyadStor& st = DYADSTOR;
      st.NVARS = 3;
      int r = 0;
      auto add = [&](int group, int ego, int alter) {
        ++r;
        st.COMID[static_cast<std::size_t>(r)] = group;
        st.EGO[static_cast<std::size_t>(r)] = ego;
        st.ALTER[static_cast<std::size_t>(r)] = alter;
        for (int v = 1; v <= 3; ++v) st.VARS(v, r) = earlier(v, r);
      };
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          if (i != j) add(1, i, j);
      const int firstdy = r + 1;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
          if (i != j) add(2, i, j);
      st.NDYADS = r;
      M12GroupFits fits(static_cast<std::size_t>(n));
      for (int i = 1; i <= n; ++i) {
        if ((mask & (1 << (i - 1))) == 0) continue;
        for (int j = 1; j <= n; ++j)
          if (j != i) fits[static_cast<std::size_t>(i - 1)].push_back(100.0 * i + j);
      }
      EXPECT_EQ(fill(firstdy, n, fits), mask != 0);
      for (int d = 1; d <= st.NDYADS; ++d) {
        const int ego = st.EGO[static_cast<std::size_t>(d)];
        const int alter = st.ALTER[static_cast<std::size_t>(d)];
        double want = earlier(VAR, d);
        if (st.COMID[static_cast<std::size_t>(d)] == 2 && mask != 0)
          want = (mask & (1 << (ego - 1))) != 0 ? 100.0 * ego + alter : MISS;
        EXPECT_EQ(st.VARS(VAR, d), want) << "record " << d;
        EXPECT_EQ(st.VARS(1, d), earlier(1, d));
        EXPECT_EQ(st.VARS(3, d), earlier(3, d));
      }
    }
  }
}

TEST_F(M12Fill, RecordsPastTheStoreAreNotTouched) {
  // A group said to start at record 10 with three persons would reach record
  // 15; the store ends at 12, and the values past it stay as they were.
  DYADSTOR.VARS(VAR, 13) = 7.0;
  EXPECT_TRUE(fill(10, 3, {{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}}));
  EXPECT_EQ(DYADSTOR.VARS(VAR, 10), 1.0);
  EXPECT_EQ(DYADSTOR.VARS(VAR, 11), 2.0);
  EXPECT_EQ(DYADSTOR.VARS(VAR, 12), 3.0);
  EXPECT_EQ(DYADSTOR.VARS(VAR, 13), 7.0);
  EXPECT_EQ(DYADSTOR.VARS(VAR, 9), earlier(VAR, 9));
}

}  // namespace
}  // namespace kebo::testing
