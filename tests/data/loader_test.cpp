#include "data/loader.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "data/dyadstore.h"
#include "kebo_limits.h"
#include "platform/console.h"

namespace kebo {
namespace {

constexpr int LD = 10;

// The walk's variables, as a caller keeps them.
struct Walk {
  int iptr = 0, igroup = 0, prevego = 0, curego = 0, ncount = 0, npers = 0, saveptr = 0;
  bool endstore = false, gpskip = false, loopend = false, ierr = false;
  int lowval = 0, highval = 0;
  double fracmiss = 0;
  std::array<double, LD * LD> mat{}, two{};
  Walk() { SETDOMATS(igroup, curego, saveptr, ncount, loopend, iptr); }
  double m(int i, int j) const { return mat[static_cast<std::size_t>((i - 1) + (j - 1) * LD)]; }
  double t(int i, int j) const { return two[static_cast<std::size_t>((i - 1) + (j - 1) * LD)]; }
  void domats(const bool* dogroup, int ivar = 1, bool zeromiss = false, bool loadtwo = false, int ivar2 = 2,
              bool diagon = false, int ld = LD) {
    DOMATS(iptr, mat.data(), ld, ivar, igroup, dogroup, prevego, curego, ncount, npers, endstore, lowval, highval,
           saveptr, gpskip, zeromiss, loadtwo, two.data(), ivar2, fracmiss, diagon,
           MatrixView<const double>(DATASET.diags.data(), MAXID), ierr);
  }
};

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    DYADSTOR.reset();
    DATAOPTS.reset();
    DATASET.reset();
  }
  void TearDown() override { SetUp(); }

  // Appends a complete group in the standard order; variable 1 holds the
  // record's place in the store and variable 2 that place plus 100.
  static void add_group(int g, const std::vector<int>& ids, DyadStor& st = DYADSTOR) {
    st.NVARS = 2;
    for (int e : ids) {
      for (int a : ids) {
        if (a == e) continue;
        const int d = ++st.NDYADS;
        st.COMID[static_cast<std::size_t>(d)] = g;
        st.EGO[static_cast<std::size_t>(d)] = e;
        st.ALTER[static_cast<std::size_t>(d)] = a;
        st.VARS(1, d) = d;
        st.VARS(2, d) = 100 + d;
      }
    }
  }
  static void three_groups() {
    DYADSTOR.NDYADS = 0;
    add_group(1, {1, 2, 3});
    add_group(2, {4, 6, 8, 9});
    add_group(3, {11, 12, 13});
  }
  static std::array<bool, MAXGROUPS + 1> chosen(std::initializer_list<int> groups) {
    std::array<bool, MAXGROUPS + 1> dogroup{};
    for (int g : groups) dogroup[static_cast<std::size_t>(g)] = true;
    return dogroup;
  }
};

TEST_F(Loader, AWalkOverEveryGroup) {
  three_groups();
  auto dogroup = chosen({1, 2, 3});
  Walk w;
  struct Step {
    int igroup, npers, first, last;
    bool endstore;
  };
  // Groups of 3, 4 and 3 persons: 6, 12 and 6 records.
  for (Step s : {Step{1, 3, 1, 6, false}, Step{2, 4, 7, 18, false}, Step{3, 3, 19, 24, true}}) {
    SCOPED_TRACE(s.igroup);
    w.domats(dogroup.data());
    EXPECT_FALSE(w.gpskip);
    EXPECT_EQ(w.igroup, s.igroup);
    EXPECT_EQ(w.npers, s.npers);
    EXPECT_EQ(w.ncount, s.npers - 1);
    EXPECT_EQ(DATAOPTS.FIRSTDY, s.first);
    EXPECT_EQ(DATAOPTS.LASTDY, s.last);
    EXPECT_EQ(w.endstore, s.endstore);
    EXPECT_EQ(w.saveptr, s.last + 1);
  }
}

TEST_F(Loader, GroupsNotChosenArePassedOver) {
  three_groups();
  auto only2 = chosen({2});
  Walk w;
  w.domats(only2.data());
  EXPECT_FALSE(w.gpskip);
  EXPECT_EQ(w.igroup, 2);
  EXPECT_EQ(w.npers, 4);
  EXPECT_EQ(DATAOPTS.FIRSTDY, 7);
  EXPECT_EQ(DATAOPTS.LASTDY, 18);
  EXPECT_FALSE(w.endstore);
  w.mat.fill(7777);
  w.domats(only2.data());
  EXPECT_TRUE(w.gpskip);  // the store ended in group 3
  EXPECT_TRUE(w.endstore);
  EXPECT_EQ(w.saveptr, 19);    // kept from the last load
  EXPECT_EQ(w.m(1, 2), 7777);  // nothing loaded

  auto only3 = chosen({3});
  Walk w3;
  w3.domats(only3.data());
  EXPECT_FALSE(w3.gpskip);
  EXPECT_EQ(w3.igroup, 3);
  EXPECT_EQ(w3.npers, 3);
  EXPECT_TRUE(w3.endstore);
}

TEST_F(Loader, AChosenGroupFollowedByGroupOneIsFound) {
  DYADSTOR.NDYADS = 0;
  add_group(2, {1, 2});
  add_group(1, {3, 4, 5});
  auto only2 = chosen({2});
  Walk w;
  w.domats(only2.data());
  EXPECT_FALSE(w.gpskip);
  EXPECT_EQ(w.igroup, 2);
  EXPECT_EQ(w.npers, 2);
  EXPECT_EQ(w.m(2, 1), 2.0);
}

TEST_F(Loader, RecordsFillTheRowsAroundTheDiagonal) {
  three_groups();
  auto dogroup = chosen({1});
  for (bool diagmiss : {false, true}) {
    SCOPED_TRACE(diagmiss);
    DATAOPTS.DIAGMISS = diagmiss;
    Walk w;
    w.domats(dogroup.data());
    const double d = diagmiss ? -99.0 : 0.0;
    // Values 1..6 in record order: rows (d,1,2), (3,d,4), (5,6,d).
    const double expected[3][3] = {{d, 1, 2}, {3, d, 4}, {5, 6, d}};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(w.m(i, j), expected[i - 1][j - 1]) << i << "," << j;
    }
    EXPECT_EQ(w.t(2, 2), d);  // the second matrix's diagonal is written even when it is not loaded
    EXPECT_EQ(w.lowval, 1);
    EXPECT_EQ(w.highval, 6);
    EXPECT_EQ(w.fracmiss, 0.0);
  }
}

TEST_F(Loader, AGroupLoadsWithoutASecondMatrix) {
  three_groups();
  std::vector<double> mat(static_cast<std::size_t>(LD) * LD, 7.0);
  int lowval = 0, highval = 0;
  double fracmiss = 0.0;
  load_group_matrix(DYADSTOR, GroupRange{1, 6}, load_options(DATAOPTS), mat.data(), LD, 1, lowval, highval, 3,
                    /*ZEROMISS=*/false, /*LOADTWO=*/false, /*MATTWO=*/nullptr, 2, fracmiss);
  MatrixView<const double> m(mat.data(), LD, 3, 3);
  EXPECT_EQ(m(1, 1), 0.0);
  EXPECT_EQ(m(1, 2), 1.0);
  EXPECT_EQ(m(3, 2), 6.0);
  EXPECT_EQ(m(3, 3), 0.0);
}

TEST_F(Loader, MissingValuesUnderZeroMissAndTheSecondVariable) {
  three_groups();
  DYADSTOR.VARS(1, 2) = -99.0;  // cell (1,3) of the first variable
  DYADSTOR.VARS(2, 3) = -99.0;  // cell (2,1) of the second
  auto dogroup = chosen({1});
  Walk w;
  w.domats(dogroup.data(), 1, /*zeromiss=*/true, /*loadtwo=*/true, 2);
  EXPECT_EQ(w.m(1, 3), 0.0);
  EXPECT_EQ(w.t(1, 3), 102.0);
  EXPECT_EQ(w.t(2, 1), -99.0);  // ZEROMISS does not touch the second matrix
  EXPECT_EQ(w.t(3, 2), 106.0);
  EXPECT_EQ(w.lowval, 1);
  EXPECT_EQ(w.highval, 6);
  EXPECT_DOUBLE_EQ(w.fracmiss, 1.0 / 6.0);  // one of the group's six records
}

TEST_F(Loader, LowestAndHighestAreTheTrueValues) {
  struct Case {
    double value;  // every value of the group
    int low, high;
    double fracmiss;
  };
  for (Case c : {Case{150.0, 150, 150, 0.0}, Case{-5.7, -5, -5, 0.0}, Case{-99.0, 99, -1, 1.0}}) {
    SCOPED_TRACE(c.value);
    three_groups();
    for (int d = 1; d <= 6; ++d) DYADSTOR.VARS(1, d) = c.value;
    auto dogroup = chosen({1});
    Walk w;
    w.domats(dogroup.data());
    EXPECT_EQ(w.lowval, c.low);
    EXPECT_EQ(w.highval, c.high);
    EXPECT_EQ(w.fracmiss, c.fracmiss);
  }
}

TEST_F(Loader, SelfPairValuesOnTheDiagonalByEachPersonsIdentifier) {
  three_groups();
  for (int id : {4, 6, 8, 9, 11, 12, 13}) DATASET.DIAGS(id, 1) = 100.0 * id;
  DATASET.DIAGS(5, 1) = -1;  // not a person of group 2
  auto dogroup = chosen({2, 3});
  Walk w;
  w.domats(dogroup.data(), 1, false, false, 2, /*diagon=*/true);
  EXPECT_EQ(w.igroup, 2);
  EXPECT_EQ(w.m(1, 1), 400.0);
  EXPECT_EQ(w.m(2, 2), 600.0);
  EXPECT_EQ(w.m(3, 3), 800.0);
  EXPECT_EQ(w.m(4, 4), 900.0);
  EXPECT_EQ(w.m(1, 2), 7.0);
  w.domats(dogroup.data(), 1, false, false, 2, true);
  EXPECT_EQ(w.m(1, 1), 1100.0);
  EXPECT_EQ(w.m(3, 3), 1300.0);
}

TEST_F(Loader, AGroupLargerThanTheMatrixIsNotLoaded) {
  three_groups();
  auto dogroup = chosen({2});
  Walk w;
  w.mat.fill(7777);
  ScriptConsole script;
  w.domats(dogroup.data(), 1, false, false, 2, true, /*ld=*/3);
  EXPECT_TRUE(w.ierr);
  EXPECT_FALSE(w.gpskip);
  EXPECT_EQ(w.npers, 4);
  EXPECT_EQ(w.m(1, 1), 7777);
  EXPECT_EQ(w.saveptr, 1);
  EXPECT_EQ(script.log_lines(),
            (std::vector<std::string>{" Group # 2 has     4 persons; at most   3 fit here.  It is not loaded."}));
}

TEST_F(Loader, AWalkTakesItsStoreRangeAndMissingCodeAsArguments) {
  // Group 1 of persons 1, 2, 3 with values 1..6 in record order; record 2
  // (cell (1,3)) holds -9 and record 5 (cell (3,1)) holds -99.
  auto fill = [](DyadStor& st) {
    st.NDYADS = 0;
    add_group(1, {1, 2, 3}, st);
    st.VARS(1, 2) = -9.0;
    st.VARS(1, 5) = -99.0;
  };
  auto dogroup = chosen({1});
  for (bool settings_form : {false, true}) {
    SCOPED_TRACE(settings_form);
    SetUp();
    DyadStor own;
    Walk w;
    if (settings_form) {
      // The settings' code: the forms without arguments read DATAOPTS.
      fill(DYADSTOR);
      DATAOPTS.MISSVAL = -9.0;
      DATAOPTS.DIAGMISS = true;
      w.domats(dogroup.data(), 1, /*zeromiss=*/true);
      EXPECT_EQ(DATAOPTS.FIRSTDY, 1);
      EXPECT_EQ(DATAOPTS.LASTDY, 6);
    } else {
      // A store of its own and a code of -9, while the settings say -99.
      fill(own);
      DATAOPTS.FIRSTDY = 555;
      DATAOPTS.LASTDY = 555;
      GroupRange range;
      DOMATS(own, range, LoadOptions{/*MISSVAL=*/-9.0, /*DIAGMISS=*/true}, w.iptr, w.mat.data(), LD, 1, w.igroup,
             dogroup.data(), w.prevego, w.curego, w.ncount, w.npers, w.endstore, w.lowval, w.highval, w.saveptr,
             w.gpskip, /*ZEROMISS=*/true, false, w.two.data(), 2, w.fracmiss, false,
             MatrixView<const double>(DATASET.diags.data(), MAXID), w.ierr);
      EXPECT_EQ(range.FIRSTDY, 1);
      EXPECT_EQ(range.LASTDY, 6);
      EXPECT_EQ(DATAOPTS.FIRSTDY, 555);  // the settings' range is not touched
      EXPECT_EQ(DATAOPTS.LASTDY, 555);
    }
    EXPECT_FALSE(w.ierr);
    EXPECT_EQ(w.npers, 3);
    EXPECT_TRUE(w.endstore);
    EXPECT_EQ(w.m(1, 1), -9.0);  // DIAGMISS writes the code given
    EXPECT_EQ(w.m(3, 3), -9.0);
    EXPECT_EQ(w.m(1, 3), 0.0);    // -9 is missing: ZEROMISS makes it 0
    EXPECT_EQ(w.m(3, 1), -99.0);  // -99 is a value like any other here
    EXPECT_EQ(w.lowval, -99);
    EXPECT_EQ(w.highval, 6);
    EXPECT_DOUBLE_EQ(w.fracmiss, 1.0 / 6.0);  // by hand: one -9 among six records
  }
}

}  // namespace
}  // namespace kebo
