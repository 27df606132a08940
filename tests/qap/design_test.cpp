#include "qap/design.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/arrays.h"
#include "support/group_store.h"

namespace kebo {
namespace {

using testing::GroupStore;
using testing::Rows;

constexpr double MISS = -99.0;

// Two groups of three persons: records d1..d6 of group 1 are the pairs
// (1,2) (1,3) (2,1) (2,3) (3,1) (3,2), d7..d12 of group 2 the same pairs of
// persons 4..6. Variable 1 is the response, 2 and 3 independent variables,
// 4 an offset or weight, 5 constant on every record.
struct Fixture {
  GroupStore s{{{1, 3}, {2, 3}}};
  std::vector<double> x = std::vector<double>(static_cast<std::size_t>(MAXDYADS) * DESIGN_MAXCOL, -7.0);
  std::vector<double> y = std::vector<double>(MAXDYADS, -7.0), offset = std::vector<double>(MAXDYADS, -7.0);
  std::vector<int> gplist = std::vector<int>(MAXDYADS, -7);
  std::vector<double> dv;
  VarFlags ivdo{}, reverse{}, ivflag{};
  GroupFlags dogroup{};
  GroupList gpstack{};
  int ngpdo = 2;
  DesignWork work;
  DesignInput in;
  DesignOutput out;
  DesignReport rep;
  int wtvar = 0, offvar = 0;

  Fixture() {
    s.set(1, {1, 0, 1, 1, 0, 0, 1, 1, 0, MISS, 1, 0});
    s.set(2, {2, 3, MISS, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    s.set(3, {1, 1, 2, 2, 3, 3, 1, 2, 1, 2, 1, 2});
    s.set(4, {1, MISS, 1, 2, 2, 3, 1, 1, 2, 2, 3, 3});
    s.set(5, std::vector<double>(12, 4.0));
    dv = s.column(1);
    ivdo[2] = ivdo[3] = true;
    dogroup[1] = dogroup[2] = true;
    gpstack[1] = 1;
    gpstack[2] = 2;
    in.EGO = s.EGO.data();
    in.ALTER = s.ALTER.data();
    in.COMID = s.COMID.data();
    in.REVLIST = s.REVLIST.data();
    in.DV = dv.data();
    in.VARS = s.VARS.data();
    in.NVARS = 5;
    in.NDYADS = s.NDYADS;
    in.IVDO = &ivdo;
    in.REVERSE = &reverse;
    in.DOGROUP = &dogroup;
    in.MISSVAL = MISS;
    in.MODEL = 6;
    in.CONSTANT = false;
    out.X = x.data();
    out.Y = y.data();
    out.GPLIST = gplist.data();
    out.OFFSET = offset.data();
  }
  bool build(bool first = true) {
    bool ierr = first;
    build_design(work, in, out, wtvar, offvar, ngpdo, gpstack, ivflag, ierr, rep);
    return ierr;
  }
  Rows<double> rows() { return testing::to_rows(x.data(), MAXDYADS, out.NOBS, out.NCOLBUILT); }
  std::vector<double> ys() { return std::vector<double>(y.begin(), y.begin() + out.NOBS); }
  std::vector<int> groups() { return std::vector<int>(gplist.begin(), gplist.begin() + out.NOBS); }
};

TEST(DesignBuilder, ListwiseDeletionConstantAndResponseApartForLeastSquares) {
  // By hand: d10 lacks the response, d3 variable 2; the other ten records
  // give rows (v2, v3, constant) in store order.
  Fixture f;
  f.in.CONSTANT = true;
  EXPECT_FALSE(f.build());
  EXPECT_EQ(f.rows(), (Rows<double>{{2, 1, 1},
                                    {3, 1, 1},
                                    {5, 2, 1},
                                    {6, 3, 1},
                                    {7, 3, 1},
                                    {8, 1, 1},
                                    {9, 2, 1},
                                    {10, 1, 1},
                                    {12, 1, 1},
                                    {13, 2, 1}}));
  EXPECT_EQ(f.ys(), (std::vector<double>{1, 0, 1, 0, 0, 1, 1, 0, 1, 0}));
  EXPECT_EQ(f.groups(), (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(f.out.NCOL, 3);
  EXPECT_EQ(f.out.NIVCOL, 2);
  EXPECT_EQ(f.offset[0], 0.0);
}

TEST(DesignBuilder, OnlyTheChosenGroupsGiveRows) {
  // The store may hold a group the load eliminated; the chooser leaves it
  // out of DOGROUP and the builder takes no record of it, whichever way the
  // groups were chosen. By hand: group 2 out leaves the five rows of group 1
  // above; group 1 out leaves those of group 2; no group chosen, no row.
  struct Case {
    bool one, two;
    std::vector<double> ys;
    std::vector<int> groups;
  };
  const Case cases[] = {{true, false, {1, 0, 1, 0, 0}, {1, 1, 1, 1, 1}},
                        {false, true, {1, 1, 0, 1, 0}, {2, 2, 2, 2, 2}},
                        {false, false, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.one) + std::to_string(c.two));
    Fixture f;
    f.dogroup[1] = c.one;
    f.dogroup[2] = c.two;
    const bool failed = f.build();
    EXPECT_EQ(failed, c.ys.empty());
    EXPECT_EQ(f.out.NOBS, static_cast<int>(c.ys.size()));
    EXPECT_EQ(f.ys(), c.ys);
    EXPECT_EQ(f.groups(), c.groups);
  }
}

TEST(DesignBuilder, EachRowKnowsItsRecordUntilCompressionMergesRows) {
  // By hand: d3 and d10 are left out (as above); merged rows stand for
  // several records and have none.
  Fixture f;
  std::vector<int> rowrec(MAXDYADS, -7);
  f.out.ROWREC = rowrec.data();
  EXPECT_FALSE(f.build());
  EXPECT_EQ(std::vector<int>(rowrec.begin(), rowrec.begin() + f.out.NOBS),
            (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 11, 12}));
  f.ivdo[2] = false;
  f.in.COMPRESSDATA = true;
  EXPECT_FALSE(f.build());
  bool ierr = false;
  compress_design(f.work, f.in, f.out, f.wtvar, ierr, f.rep);
  EXPECT_EQ(std::vector<int>(rowrec.begin(), rowrec.begin() + f.out.NOBS), std::vector<int>(8, 0));
}

struct LayoutCase {
  const char* name;
  void (*setup)(Fixture&);
  Rows<double> rows;
  int ncol, offvar, wtvar, parmcol;
};

TEST(DesignBuilder, ColumnLayouts) {
  const LayoutCase cases[] = {
      // Variable 2 from the reverse record: d1's reverse d3 lacks it; d3 takes d1's 2.
      {"reverse",
       [](Fixture& f) {
         f.reverse[2] = true;
         f.ivdo[3] = false;
       },
       {{6}, {2}, {7}, {3}, {5}, {10}, {12}, {8}, {9}, {11}},
       1,
       0,
       0,
       0},
      // One row per pair: ego below alter (d1, d2, d4, d7, d8; d10 lacks the response).
      {"symmetric", [](Fixture& f) { f.in.SYMMETRIC = true; }, {{2, 1}, {3, 1}, {5, 2}, {8, 1}, {9, 2}}, 2, 0, 0, 0},
      // The offset column after the independent variables; d2's offset is missing.
      {"offset",
       [](Fixture& f) {
         f.offvar = 4;
         f.ivdo[2] = false;
         f.in.SYMMETRIC = true;
       },
       {{1, 1}, {2, 2}, {1, 1}, {2, 1}},
       2,
       2,
       0,
       0},
      // Aggregated weights go to PARMCOL; WTVAR keeps the variable number.
      {"aggregated weight",
       [](Fixture& f) {
         f.wtvar = 4;
         f.in.AGGREGATED = true;
         f.ivdo[2] = false;
         f.in.SYMMETRIC = true;
         f.in.CONSTANT = true;
       },
       {{1, 1, 1}, {2, 1, 2}, {1, 1, 1}, {2, 1, 1}},
       3,
       0,
       4,
       3},
      // Logit under ALTLOG: constant last before the response; the offset moves left.
      {"logit constant last",
       [](Fixture& f) {
         f.in.MODEL = 3;
         f.in.ALTLOG = true;
         f.in.CONSTANT = true;
         f.offvar = 4;
         f.ivdo[2] = false;
         f.in.SYMMETRIC = true;
       },
       {{1, 1, 1, 1}, {2, 2, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}},
       4,
       2,
       0,
       0},
      // YFIRST: the response first, positions counted before it.
      {"response first",
       [](Fixture& f) {
         f.in.MODEL = 12;
         f.in.YFIRST = true;
         f.in.CONSTANT = true;
         f.wtvar = 4;
         f.ivdo[2] = false;
         f.in.SYMMETRIC = true;
       },
       {{1, 1, 1, 1}, {1, 2, 1, 2}, {1, 1, 1, 1}, {1, 2, 1, 1}},
       4,
       0,
       3,
       0},
      // Model 1 with a parameter other than 1.0: its column last.
      {"distribution parameter",
       [](Fixture& f) {
         f.in.MODEL = 1;
         f.in.DISTPARM = 2.5;
         f.ivdo[2] = false;
         f.in.SYMMETRIC = true;
       },
       {{1, 1, 2.5}, {1, 0, 2.5}, {2, 1, 2.5}, {1, 1, 2.5}, {2, 1, 2.5}},
       3,
       0,
       0,
       3},
      {"distribution parameter 1.0",
       [](Fixture& f) {
         f.in.MODEL = 1;
         f.ivdo[2] = false;
         f.in.SYMMETRIC = true;
       },
       {{1, 1}, {1, 0}, {2, 1}, {1, 1}, {2, 1}},
       2,
       0,
       0,
       0},
      // No response: NCOL counts only the independent variables.
      {"no response",
       [](Fixture& f) {
         f.in.DVMODEL = false;
         f.in.CONSTANT = true;
         f.ivdo[2] = false;
         f.in.SYMMETRIC = true;
       },
       {{1, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1}, {2, 1}},
       1,
       0,
       0,
       0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.setup(f);
    EXPECT_FALSE(f.build());
    EXPECT_EQ(f.rows(), c.rows);
    EXPECT_EQ(f.out.NCOL, c.ncol);
    EXPECT_EQ(f.offvar, c.offvar);
    EXPECT_EQ(f.wtvar, c.wtvar);
    EXPECT_EQ(f.out.PARMCOL, c.parmcol);
  }
}

TEST(DesignBuilder, NegativeBinomialOffsetStaysOutOfTheDesign) {
  Fixture f;
  f.in.MODEL = 11;
  f.offvar = 4;
  f.ivdo[2] = false;
  f.in.SYMMETRIC = true;
  EXPECT_FALSE(f.build());
  EXPECT_EQ(f.rows(), (Rows<double>{{1}, {2}, {1}, {2}}));  // d1, d4, d7, d8 (d2's offset missing)
  EXPECT_EQ(f.offvar, 4);
  EXPECT_EQ(std::vector<double>(f.offset.begin(), f.offset.begin() + 4), (std::vector<double>{1, 2, 1, 1}));
}

TEST(DesignBuilder, CompressionKeepsResponseGroupAndOffsetAligned) {
  // By hand, rows (v3 | y, group): d1 (1|1,1) d2 (1|0,1) d3 d4 (2|1,1) d5 d6 (3|0,1)
  // d7 d11 (1|1,2) d8 (2|1,2) d9 (1|0,2) d12 (2|0,2).
  Fixture f;
  f.ivdo[2] = false;
  f.in.COMPRESSDATA = true;
  EXPECT_FALSE(f.build());
  bool ierr = false;
  compress_design(f.work, f.in, f.out, f.wtvar, ierr, f.rep);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(f.out.NOBS, 8);
  EXPECT_EQ(f.wtvar, 2);
  EXPECT_EQ(f.out.NCOL, 1);
  EXPECT_EQ(testing::to_rows(f.x.data(), MAXDYADS, 8, 2),
            (Rows<double>{{1, 1}, {1, 1}, {2, 2}, {3, 2}, {1, 2}, {2, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(f.ys(), (std::vector<double>{1, 0, 1, 0, 1, 1, 0, 0}));
  EXPECT_EQ(f.groups(), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(DesignBuilder, NoRowsIsAnError) {
  Fixture f;
  f.s.set(1, std::vector<double>(12, MISS));
  f.dv = f.s.column(1);
  f.in.DV = f.dv.data();
  f.in.CONSTANT = true;
  EXPECT_TRUE(f.build());
  EXPECT_EQ(f.out.NOBS, 0);
  EXPECT_EQ(f.out.NCOL, 0);
  EXPECT_EQ(f.out.NIVCOL, 0);
  EXPECT_TRUE(f.rep.no_rows);
}

TEST(DesignBuilder, VariablesWithoutVariance) {
  // Variable 5 is 4.0 on every record: a first build flags it and is not to
  // be fitted; a rebuild takes its column out and goes on.
  Fixture f;
  f.ivdo[5] = true;
  f.in.DROP_VAR = true;
  f.in.CONSTANT = true;
  EXPECT_TRUE(f.build(true));
  EXPECT_TRUE(f.ivflag[5]);
  EXPECT_FALSE(f.ivflag[2]);
  EXPECT_TRUE(f.rep.flagged_variance);
  EXPECT_FALSE(f.build(false));
  EXPECT_TRUE(f.ivflag[5]);
  EXPECT_EQ(f.out.NIVCOL, 2);
  EXPECT_EQ(f.out.NCOL, 3);
  EXPECT_EQ(f.rows()[0], (std::vector<double>{2, 1, 1}));
}

TEST(DesignBuilder, VarianceCountsOnlyAcceptedRows) {
  // Variable 2 is 5 on every accepted row; its other value sits on d3, which
  // the missing variable 3 rejects.
  Fixture f;
  f.s.set(2, std::vector<double>(12, 5.0));
  f.s.var(2, 3) = 6.0;
  f.s.var(3, 3) = MISS;
  f.in.DROP_VAR = true;
  EXPECT_TRUE(f.build(true));
  EXPECT_TRUE(f.ivflag[2]);
  EXPECT_FALSE(f.ivflag[3]);
}

TEST(DesignBuilder, TooManyColumns) {
  Fixture f;
  for (int v = 1; v <= MAXVARS; ++v) f.ivdo[v] = true;
  f.in.NVARS = MAXVARS;
  f.in.DVMODEL = false;
  f.in.CONSTANT = true;
  EXPECT_TRUE(f.build());
  EXPECT_EQ(f.rep.columns_needed, 101);
}

// Fixed effects: groups 3, 5 and 9 of two persons each (records d1, d2 of
// group 3; d3, d4 of group 5; d5, d6 of group 9).
struct FixedFixture : Fixture {
  FixedFixture() {
    s = GroupStore{{{3, 2}, {5, 2}, {9, 2}}};
    s.set(1, {1, 2, 4, 3, 6, 5});
    s.set(2, {1, 2, 3, 5, 8, 13});
    s.set(3, {1, 1, 0, 0, 0, 0});  // the dummy of group 3
    dv = s.column(1);
    in.EGO = s.EGO.data();
    in.ALTER = s.ALTER.data();
    in.COMID = s.COMID.data();
    in.REVLIST = s.REVLIST.data();
    in.DV = dv.data();
    in.VARS = s.VARS.data();
    in.NDYADS = s.NDYADS;
    ivdo = {};
    ivdo[2] = true;
    dogroup = {};
    dogroup[3] = dogroup[5] = dogroup[9] = true;
    gpstack[1] = 3;
    gpstack[2] = 5;
    gpstack[3] = 9;
    ngpdo = 3;
    in.CONSTANT = true;
    in.FIXEFF = true;
  }
};

TEST(DesignBuilder, FixedEffectDummiesWithTheLastGroupAsReference) {
  FixedFixture f;
  EXPECT_FALSE(f.build());
  EXPECT_EQ(f.rows(),
            (Rows<double>{{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 0, 1}, {5, 1, 0, 1}, {8, 1, 0, 0}, {13, 1, 0, 0}}));
  EXPECT_EQ(f.ngpdo, 3);
  EXPECT_TRUE(f.rep.rank_tested);
  EXPECT_FALSE(f.rep.rank_deficient);
}

TEST(DesignBuilder, EmptyReferenceGroupLeavesTheList) {
  FixedFixture f;
  f.dv[5] = f.dv[6] = MISS;
  EXPECT_FALSE(f.build());
  EXPECT_EQ(f.rep.n_empty, 1);
  EXPECT_EQ(f.rep.empty_groups[1], 9);
  EXPECT_EQ(f.ngpdo, 2);
  EXPECT_EQ(f.gpstack[1], 3);
  EXPECT_EQ(f.gpstack[2], 5);
  EXPECT_EQ(f.rows(), (Rows<double>{{1, 1, 1}, {2, 1, 1}, {3, 1, 0}, {5, 1, 0}}));
}

TEST(DesignBuilder, RepairDropsTheRedundantDummy) {
  // Variable 3 equals group 3's dummy. Dropping group 5's dummy leaves the
  // deficiency (restored); dropping group 3's gives full rank.
  FixedFixture f;
  f.ivdo[3] = true;
  f.in.AUTODROP = true;
  EXPECT_FALSE(f.build());
  EXPECT_TRUE(f.rep.repair_tried);
  EXPECT_FALSE(f.rep.rank_deficient);
  EXPECT_FALSE(f.rep.repair_failed);
  ASSERT_EQ(f.rep.n_dropped, 1);
  EXPECT_EQ(f.rep.dropped_groups[1], 3);
  EXPECT_EQ(f.ngpdo, 2);
  EXPECT_EQ(f.gpstack[1], 5);
  EXPECT_EQ(f.gpstack[2], 9);
  EXPECT_EQ(f.out.NCOL, 4);
  EXPECT_EQ(f.rows()[2], (std::vector<double>{3, 0, 1, 1}));

  // A rebuild with SAMEPAR starts from the saved list and skips the test.
  f.gpstack[1] = 3;
  f.gpstack[2] = 5;
  f.gpstack[3] = 9;
  f.ngpdo = 3;
  EXPECT_FALSE(f.build(false));
  EXPECT_FALSE(f.rep.rank_tested);
  EXPECT_EQ(f.ngpdo, 2);
  EXPECT_EQ(f.gpstack[1], 5);
}

TEST(DesignBuilder, SameColumnsTellsARepairOfOnePermutationApart) {
  // The observed design keeps groups 3, 5, 9; a rebuild without SAMEPAR whose
  // repair drops group 3's dummy has other columns.
  FixedFixture f;
  f.in.AUTODROP = true;
  EXPECT_FALSE(f.build());
  const DesignOutput observed = f.out;
  const GroupList gp_observed = f.gpstack;
  const int ngp_observed = f.ngpdo;
  EXPECT_TRUE(same_design_columns(observed, ngp_observed, gp_observed, f.out, f.ngpdo, f.gpstack));
  f.in.SAMEPAR = false;
  f.ivdo[3] = true;  // now equal to group 3's dummy
  f.ivdo[2] = false;
  EXPECT_FALSE(f.build(false));
  EXPECT_EQ(f.rep.n_dropped, 1);
  EXPECT_FALSE(same_design_columns(observed, ngp_observed, gp_observed, f.out, f.ngpdo, f.gpstack));
}

TEST(DesignBuilder, RankDeficiencyWithoutRepair) {
  struct Case {
    const char* name;
    bool autodrop;
    bool collinear_ivs;
    bool failed;
  };
  const Case cases[] = {{"autodrop off", false, false, false}, {"only independent variables", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedFixture f;
    f.ivdo[3] = true;
    if (c.collinear_ivs) {
      f.s.set(3, {2, 4, 6, 10, 16, 26});  // twice variable 2
    }
    f.in.AUTODROP = c.autodrop;
    EXPECT_TRUE(f.build());
    EXPECT_TRUE(f.rep.rank_deficient);
    EXPECT_EQ(f.rep.repair_tried, c.autodrop);
    EXPECT_EQ(f.rep.repair_failed, c.failed);
    EXPECT_EQ(f.rep.n_dropped, 0);
    EXPECT_EQ(f.ngpdo, 3);
  }
}

TEST(AddFixed, DropsInvalidGroupsAndLeavesTheLastAsReference) {
  struct Case {
    const char* name;
    std::vector<int> list;
    std::vector<int> valid;
    std::vector<int> kept;
  };
  const Case cases[] = {{"one group", {4}, {4}, {4}},
                        {"all but one empty", {2, 3, 1}, {1}, {1}},
                        {"three groups", {4, 7, 9}, {4, 7, 9}, {4, 7, 9}},
                        {"last group empty", {4, 7, 9}, {4, 7}, {4, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroupList gp{};
    int ngp = 0;
    for (int g : c.list) gp[++ngp] = g;
    GroupFlags valid{};
    for (int g : c.valid) valid[g] = true;
    const std::vector<int> rows = {4, 7, 9, 4};
    std::vector<double> x(4 * 5, -7.0);
    int col = 0;
    ADDFIXED(x.data(), 4, 5, ngp, gp, 4, 1, rows.data(), valid, col);
    ASSERT_EQ(ngp, static_cast<int>(c.kept.size()));
    for (int k = 1; k <= ngp; ++k) EXPECT_EQ(gp[k], c.kept[k - 1]);
    EXPECT_EQ(col, 1 + ngp - 1);
    for (int k = 1; k <= ngp - 1; ++k) {
      for (int r = 0; r < 4; ++r) EXPECT_EQ(x[r + k * 4], rows[r] == c.kept[k - 1] ? 1.0 : 0.0);
    }
  }
}

TEST(CheckIv, FlagsColumnsWithFewerThanTwoValuesOrNoVariance) {
  // By hand: (1,1,1) has no variance, (miss,2,miss) one value; (1,2,3) stays as column 1.
  std::vector<double> x = testing::from_rows<double>(3, 3, {{1, MISS, 1}, {1, 2, 2}, {1, MISS, 3}});
  bool bad[3] = {false, false, false};
  bool ierr = true;
  int ncolout = 0;
  CHECKIV(x.data(), 3, 3, 3, 3, MISS, ierr, bad, ncolout, 0);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(bad[0]);
  EXPECT_TRUE(bad[1]);
  EXPECT_FALSE(bad[2]);
  EXPECT_EQ(ncolout, 1);
  EXPECT_EQ(testing::to_rows(x.data(), 3, 3, 1), (Rows<double>{{1}, {2}, {3}}));
  // The skipped column is neither flagged nor removed.
  std::vector<double> y = testing::from_rows<double>(2, 2, {{5, 1}, {5, 2}});
  bool bad2[2] = {true, true};
  CHECKIV(y.data(), 2, 2, 2, 2, MISS, ierr, bad2, ncolout, 1);
  EXPECT_FALSE(bad2[0]);
  EXPECT_FALSE(bad2[1]);
  EXPECT_EQ(ncolout, 2);
}

}  // namespace
}  // namespace kebo
