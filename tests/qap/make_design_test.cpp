/*
 * Builds small regression designs through DMAKEXY and MAKEXY and checks the messages for groups
 * without rows, linear combinations, and too many columns or rows. MessagesFixture owns the
 * arrays, points DesignInput and DesignOutput at them, and starts with three chosen groups in
 * gpstack slots 1 to 3. Fixed effects and the automatic repair are switched on through the global
 * DATAOPTS for DMAKEXY, and fixed effects through DesignInput for MAKEXY. DATAOPTS is reset around
 * each fixture so that options do not pass between tests.
 */
#include "qap/make_design.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "platform/console.h"
#include "support/group_store.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::GroupStore;
using testing::Lines;

// Groups 3, 5 and 9 of two persons (records d1 d2, d3 d4, d5 d6); variable 1
// the response, 2 an independent variable, 3 equal to group 3's dummy.
struct MessagesFixture {
  GroupStore s{{{3, 2}, {5, 2}, {9, 2}}};
  std::vector<double> x = std::vector<double>(static_cast<std::size_t>(MAXDYADS) * DESIGN_MAXCOL, 0.0);
  std::vector<double> y = std::vector<double>(MAXDYADS), offset = std::vector<double>(MAXDYADS);
  std::vector<int> gplist = std::vector<int>(MAXDYADS);
  // A copy of column 1, so a test can make responses missing here while the store keeps its
  // values.
  std::vector<double> dv;
  VarFlags ivdo{}, reverse{}, ivflag{};
  GroupFlags dogroup{};
  GroupList gpstack{};
  int ngpdo = 3, wtvar = 0, offvar = 0;
  DesignWork work;
  DesignInput in;
  DesignOutput out;
  MessagesFixture() {
    DATAOPTS.reset();
    s.set(1, {1, 2, 4, 3, 6, 5});
    s.set(2, {1, 2, 3, 5, 8, 13});
    // Records 1 and 2 belong to group 3, so this column equals that group's dummy and a design
    // holding both is rank deficient.
    s.set(3, {1, 1, 0, 0, 0, 0});
    dv = s.column(1);
    ivdo[2] = ivdo[3] = true;
    dogroup[3] = dogroup[5] = dogroup[9] = true;  // the chosen groups, as the chooser marks them
    gpstack[1] = 3;
    gpstack[2] = 5;
    gpstack[3] = 9;
    in.EGO = s.EGO.data();
    in.ALTER = s.ALTER.data();
    in.COMID = s.COMID.data();
    in.REVLIST = s.REVLIST.data();
    in.DV = dv.data();
    in.VARS = s.VARS.data();
    in.NVARS = 3;
    in.NDYADS = s.NDYADS;
    in.IVDO = &ivdo;
    in.REVERSE = &reverse;
    in.DOGROUP = &dogroup;
    in.MODEL = 6;
    out.X = x.data();
    out.Y = y.data();
    out.GPLIST = gplist.data();
    out.OFFSET = offset.data();
  }
  ~MessagesFixture() { DATAOPTS.reset(); }
  // The value passed in ierr matters: with true, the repair announces itself with the "Please
  // wait" line, with false that line is left out. The same variable returns the result.
  bool run(bool first) {
    bool ierr = first;
    DMAKEXY(work, in, out, wtvar, offvar, ngpdo, gpstack, ivflag, false, ierr);
    return ierr;
  }
};

TEST(MakeDesign, EmptyGroupAndRepairMessages) {
  ScriptConsole sc;
  MessagesFixture f;
  DATAOPTS.FIXEFF = true;
  DATAOPTS.AUTODROP = true;
  f.dv[5] = f.dv[6] = -99.0;  // group 9 has no rows: group 5 becomes the reference
  f.s.set(3, {1, 1, 0, 0, 0, 0});
  EXPECT_FALSE(f.run(true));
  EXPECT_EQ(testing::trimmed_lines(sc.screen_lines()),
            (Lines{" There were no valid cases for group  9.",
                   " The corresponding fixed parameter accordingly does not appear.",
                   testing::trimmed(
                       testing::numbered_line(166, "There seems to be a linear combination in this set of variables.")),
                   " Please wait a moment while KEBO attempts to select a valid model.",
                   " Dropping fixed effect corresponding to group  3."}));
  // Group 9 leaves for want of rows and group 3 with its dropped dummy, so of the three groups 5
  // alone remains, moved from slot 2 to slot 1.
  EXPECT_EQ(f.ngpdo, 1);
  EXPECT_EQ(f.gpstack[1], 5);
}

TEST(MakeDesign, FailedRepairAndRebuildWithoutPleaseWait) {
  ScriptConsole sc;
  MessagesFixture f;
  DATAOPTS.FIXEFF = true;
  DATAOPTS.AUTODROP = true;
  DATAOPTS.SAMEPAR = false;
  f.s.set(3, {2, 4, 6, 10, 16, 26});  // twice variable 2: no dummy can mend it
  EXPECT_TRUE(f.run(false));
  EXPECT_EQ(
      testing::trimmed_lines(sc.screen_lines()),
      (Lines{
          testing::trimmed(
              testing::numbered_line(166, "There seems to be a linear combination in this set of variables.")),
          testing::trimmed(testing::numbered_line(
              169, "KEBO was unable to automatically eliminate the linear combination in this set of variables."))}));
}

TEST(MakeDesign, ColumnLimitLine) {
  ScriptConsole sc;
  MessagesFixture f;
  for (int v = 1; v <= MAXVARS; ++v) f.ivdo[v] = true;
  f.in.NVARS = MAXVARS;
  f.in.CONSTANT = true;
  // No column goes to the response, so all 100 can hold coefficients; the 100 variables and the
  // constant need 101.
  f.in.DVMODEL = false;
  EXPECT_TRUE(f.run(true));
  EXPECT_EQ(sc.log_lines(), (Lines{" Number of IVs in model 101 exceeds maximum possible in this version=100"}));
  EXPECT_EQ(sc.screen_lines(), sc.log_lines());
}

TEST(MakeDesign, ColumnLimitLineCountsCoefficients) {
  // The design's 100 columns hold the coefficients (the constant included)
  // and the columns a model adds: the response of the likelihood models, the
  // distribution constant of the negative binomial, the frequency column of a
  // compressed design. The line names the coefficients needed and the most
  // that fit, worked out by hand from those counts.
  struct Case {
    const char* what;
    int model;
    double distparm;
    bool compress;
    int ivs;           // independent variables chosen, besides the constant
    const char* line;  // the column-limit line, or "" when the design fits
  };
  // Worked through for the negative binomial: 98 variables and the constant are 99 coefficients,
  // and with the response and the distribution constant the design needs 101 columns, one too
  // many. With 97 variables it needs exactly 100.
  const Case cases[] = {
      {"logit, 98 IVs: 99 coefficients and the response", MODEL_LOGIT, 1.0, false, 98, ""},
      {"logit, 99 IVs: 100 coefficients", MODEL_LOGIT, 1.0, false, 99,
       " Number of IVs in model 100 exceeds maximum possible in this version= 99"},
      {"negative binomial with its constant, 98 IVs", MODEL_NEGBIN_DIST, 2.0, false, 98,
       " Number of IVs in model  99 exceeds maximum possible in this version= 98"},
      {"negative binomial with its constant, 97 IVs", MODEL_NEGBIN_DIST, 2.0, false, 97, ""},
      {"logit compressed, 98 IVs", MODEL_LOGIT, 1.0, true, 98,
       " Number of IVs in model  99 exceeds maximum possible in this version= 98"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptConsole sc;
    MessagesFixture f;
    f.ivdo = VarFlags{};
    // Starts at 2 to leave out the response, variable 1; 98 variables are numbers 2 to 99.
    for (int v = 2; v <= c.ivs + 1; ++v) f.ivdo[v] = true;
    f.in.NVARS = MAXVARS;
    f.in.CONSTANT = true;
    f.in.DVMODEL = true;
    f.in.MODEL = c.model;
    f.in.DISTPARM = c.distparm;
    f.in.COMPRESSDATA = c.compress;
    // The result is ignored: six rows cannot give so many columns full rank, so the call may fail
    // for a reason other than the column limit.
    f.run(true);
    const std::string limit = " Number of IVs in model ";
    std::string found;
    for (const std::string& line : sc.log_lines()) {
      if (line.starts_with(limit)) found = line;
    }
    EXPECT_EQ(found, c.line);
  }
}

TEST(MakeDesign, LibraryBuilderMessages) {
  {
    SCOPED_TRACE("no row");
    ScriptConsole sc;
    MessagesFixture f;
    // A response of -99.0 counts as missing, so no row survives: the three groups are named first
    // and error 143 follows.
    for (int d = 1; d <= 6; ++d) f.dv[d] = -99.0;
    GroupFlags valgroup{};
    bool ierr = true;
    MAKEXY(f.work, f.in, f.out, f.wtvar, f.offvar, f.ngpdo, f.gpstack, f.ivflag, false, ierr, valgroup);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(testing::trimmed_lines(sc.screen_lines()),
              (Lines{" There were no valid cases for group  3.", " There were no valid cases for group  5.",
                     " There were no valid cases for group  9.",
                     testing::trimmed(testing::numbered_line(143, "No case had valid data on all variables."))}));
  }
  {
    SCOPED_TRACE("deficient without the repair");
    ScriptConsole sc;
    MessagesFixture f;
    // Variable 3 equals the dummy of group 3, and the repair is not asked for, so the deficiency
    // ends the build.
    f.in.FIXEFF = true;
    f.in.CONSTANT = true;
    GroupFlags valgroup{};
    bool ierr = true;
    MAKEXY(f.work, f.in, f.out, f.wtvar, f.offvar, f.ngpdo, f.gpstack, f.ivflag, false, ierr, valgroup);
    EXPECT_TRUE(ierr);
    EXPECT_EQ(sc.log_lines().back(), " Analysis aborted.");
    EXPECT_TRUE(valgroup[3] && valgroup[5] && valgroup[9]);
  }
  {
    SCOPED_TRACE("more rows than the extent");
    ScriptConsole sc;
    MessagesFixture f;
    // Room for four rows: groups 3 and 5 fill them and the two rows of group 9 do not fit. The 6
    // in the expected line is the number of rows, not the model number set in the fixture.
    f.out.LDX = 4;
    GroupFlags valgroup{};
    bool ierr = true;
    MAKEXY(f.work, f.in, f.out, f.wtvar, f.offvar, f.ngpdo, f.gpstack, f.ivflag, false, ierr, valgroup);
    EXPECT_TRUE(ierr);
    // Group 9's rows lie beyond the extent, so it has none in the design.
    EXPECT_EQ(sc.log_lines(), (Lines{" There were no valid cases for group  9.",
                                     " Number of dyads in model    6 exceeds maximum possible in this version=   4"}));
  }
}

}  // namespace
}  // namespace kebo
