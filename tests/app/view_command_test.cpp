#include "app/view_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/qap_state.h"
#include "console/dialogue_memory.h"
#include "data/dyadstore.h"
#include "options.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

// The columns of one design, sized for a field of 9 (all by hand:
// D = trunc(log10(largest)) + 1, one more with a negative value).
TEST(ViewSize, ColumnsTakeDigitsFromTheirLargestValue) {
  struct Case {
    const char* what;
    std::vector<double> values;
    int pre, post, divfac;
  };
  const Case cases[] = {
      {"-5 to 120: D 3 and a sign", {-5.0, 120.0, 7.0}, 4, 4, 0},
      {"up to 2.5e10: D 11", {1.0, 2.5e10}, 8, 0, 2},
      {"up to 0.0005: D -2", {0.0001, 0.0005}, -2, 10, 0},
      {"up to 0.005: D -1", {0.001, 0.005}, -1, 9, 0},
      {"up to 0.1 exactly: D 0", {0.1, 0.05}, 0, 8, 0},
      {"up to 1e-12: D -11", {1e-12}, 0, 8, 2},
      {"-500 to -5: the largest by its absolute value, D 1 and a sign", {-500.0, -5.0}, 2, 6, 0},
      {"9 digits", {123456789.0}, 9, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.values.size());
    int pre = 99, post = 99, divfac = 0;
    CHECK_SIZE(c.values.data(), n, 1, n, 1, VIEW_WIDTH, &pre, &post, &divfac, false);
    EXPECT_EQ(pre, c.pre);
    EXPECT_EQ(post, c.post);
    EXPECT_EQ(divfac, c.divfac);
  }
}

TEST(ViewSize, AColumnWithoutADigitCountTakesThePreviousOnesAndDivfacIsLeft) {
  // Column 1 all zeros (4 before the first column), column 2 up to 2.5e10,
  // column 3 all zeros (11 from column 2); 3 rows, leading dimension 4.
  const double x[] = {0, 0, 0, 0, 1, 2.5e10, 3, 0, 0, 0, 0, 0};
  int pre[3], post[3], divfac[3] = {7, 7, 7};
  CHECK_SIZE(x, 3, 3, 4, 3, VIEW_WIDTH, pre, post, divfac, false);
  EXPECT_EQ(pre[0], 4);
  EXPECT_EQ(post[0], 4);
  EXPECT_EQ(divfac[0], 7);  // not scaled: left as it was
  EXPECT_EQ(pre[1], 8);
  EXPECT_EQ(divfac[1], 2);
  EXPECT_EQ(pre[2], 8);
  EXPECT_EQ(divfac[2], 2);
  // No rows at all: every column takes the count before it.
  int pre0[2], post0[2], div0[2] = {0, 0};
  CHECK_SIZE(x, 0, 2, 4, 2, VIEW_WIDTH, pre0, post0, div0, false);
  EXPECT_EQ(pre0[0], 4);
  EXPECT_EQ(pre0[1], 4);
  // By rows: row 1 of the 2 x 2 matrix is 5, 120.
  const double m[] = {5.0, 1.0, 120.0, 2.0};
  int pr[2], po[2], dv[2] = {0, 0};
  CHECK_SIZE(m, 2, 2, 2, 2, VIEW_WIDTH, pr, po, dv, true);
  EXPECT_EQ(pr[0], 3);
  EXPECT_EQ(pr[1], 1);
}

TEST(ViewField, ValuesStandRightAlignedInTenColumns) {
  struct Case {
    double value;
    int pre, post, divfac;
    const char* field;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {120.0, 4, 4, 0, "  120.0000"},
      {-5.0, 4, 4, 0, "   -5.0000"},
      {2.5e10, 8, 0, 2, " 250000000"},
      {0.05, 0, 8, 0, " .05000000"},
      {0.005, -1, 9, 0, ".005000000"},
      {-0.5, 1, 7, 0, " -.5000000"},
      {0.5, 1, 7, 0, " 0.5000000"},
      {-99.0, 4, 4, 0, "         ."},
      {nan, 4, 4, 0, "         ."},
      {1000.0, 2, 6, 0, "**********"},
      {7.0, 4, 4, 0, "    7.0000"},
      // Values that round to zero stand without a sign, as 0.4 scaled does.
      {-400.0, 8, 0, 3, "         0"},
      {400.0, 8, 0, 3, "         0"},
      {-1e-9, 1, 7, 0, " 0.0000000"},
      {-1e-9, 0, 8, 0, " .00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(view_field(c.value, c.pre, c.post, c.divfac, -99.0), c.field);
  }
}

TEST(ViewHeader, NamesStandOverTheirFields) {
  // Fields of 10 from column 15: the names end in columns 24, 34 and 44.
  EXPECT_EQ(view_header({"AGE", "LONGNAME", "X Y"}), " Grp  Ego  Alter     AGE  LONGNAME         X");
  EXPECT_EQ(view_header({"EIGHTCHR"}), " Grp  Ego  AlterEIGHTCHR");
}

class View : public ::testing::Test {
 protected:
  // Groups 1 and 2 of two persons each; X = 1..4 by record.
  void SetUp() override {
    reset_all_options();
    DYADSTOR.reset();
    DATASET.reset();
    DATAOPTS.reset();
    MAIN.reset();
    QAP.reset();
    DIALOGUE_MEMORY.reset();
    DyadStor& st = DYADSTOR;
    st.NDYADS = 4;
    st.NVARS = 1;
    const int rec[4][3] = {{1, 1, 2}, {1, 2, 1}, {2, 3, 4}, {2, 4, 3}};
    for (int r = 1; r <= 4; ++r) {
      st.COMID[r] = rec[r - 1][0];
      st.EGO[r] = rec[r - 1][1];
      st.ALTER[r] = rec[r - 1][2];
      st.VARS(1, r) = r;
    }
    st.CAPSNAME[1] = "X";
    DATASET.VARNAME[1] = "X";
    DATASET.HAVENAMES = true;
    DATASET.GROUPIN[1] = DATASET.GROUPIN[2] = true;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(View, TheQapGroupChoiceLimitsTheRecordsAndPagesPause) {
  QAP.HAVEGROUPS = true;
  QAP.DOGROUP[2] = true;
  QAP.GPSTACK[1] = 2;
  QAP.NGPDO = 1;
  MODOPTS.PAGELEN = 3;  // a pause after every two lines
  ScriptConsole script("X\n\n");
  view_command();
  // Group 2 only; X sized from its records 3 and 4: D 1.
  const testing::Lines log = script.log_lines();
  EXPECT_EQ(
      testing::Lines(log.begin() + 2, log.end()),
      (testing::Lines{"  > X", " Grp  Ego  Alter       X", "   2    3    4 3.0000000", "   2    4    3 4.0000000"}));
  const std::string screen = script.screen_text();
  EXPECT_NE(screen.find(" Grp  Ego  Alter       X\n   2    3    4 3.0000000\n Press <CR> to continue...\n"),
            std::string::npos);
  EXPECT_TRUE(QAP.IVDO[1]);  // the choice stays for the next analysis
}

TEST_F(View, ExitAtAPauseLeavesTheListing) {
  // Four records of X = 1..4; a pause after every two lines (the header
  // counts). The counts of records listed follow from the pauses, by hand.
  struct Case {
    const char* what;
    int pagelen;
    int nvars;              // X, then V2..V11 all chosen
    std::string at_pauses;  // the lines typed at the pauses
    int records_logged;     // record lines in the log
    std::string said;       // the closing line, or empty: none
  };
  const Case cases[] = {
      {"EXIT at the first pause", 3, 1, "EXIT\n", 1, " VIEW left at EXIT: 1 of 4 records listed."},
      {"Enter, then exit in lower case with blanks", 3, 1, "\n  exit \n", 3,
       " VIEW left at EXIT: 3 of 4 records listed."},
      {"EXIT at the pause after the last line", 6, 1, "EXIT\n", 4, " VIEW left at EXIT: 4 of 4 records listed."},
      {"a longer word is no EXIT", 3, 1, "EXITS\nX\n", 4, ""},
      // Block 1 (ten columns): header and 4 records; block 2's header is the
      // sixth line, and the pause after it comes before any of its records.
      {"EXIT before the second block's records", 7, 11, "EXIT\n", 4,
       " VIEW left at EXIT: 0 of 4 records of block 2 of 2 listed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DyadStor& st = DYADSTOR;
    st.NVARS = c.nvars;
    std::string names = "X";
    for (int v = 2; v <= c.nvars; ++v) {
      st.CAPSNAME[static_cast<std::size_t>(v)] = DATASET.VARNAME[static_cast<std::size_t>(v)] = "V" + std::to_string(v);
      for (int r = 1; r <= 4; ++r) st.VARS(v, r) = 10.0 * v + r;
      names += " V" + std::to_string(v);
    }
    MODOPTS.PAGELEN = c.pagelen;
    ScriptConsole script(names + "\n" + c.at_pauses);
    view_command();
    const testing::Lines log = script.log_lines();
    int records = 0;
    for (const std::string& l : log)
      if (l.starts_with("   1 ") || l.starts_with("   2 ")) ++records;
    EXPECT_EQ(records, c.records_logged);
    if (c.said.empty()) {
      EXPECT_EQ(script.log_text().find("VIEW left"), std::string::npos);
    } else {
      EXPECT_EQ(log.back(), c.said);  // the last line: nothing is listed after it
      EXPECT_NE(script.screen_text().find(c.said + "\n"), std::string::npos);
    }
    // The store and the choice are as VIEW leaves them without EXIT.
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(st.VARS(1, r), r);
    EXPECT_TRUE(QAP.IVDO[1]);
    EXPECT_FALSE(DATASET.DATACHANGED);
  }
}

TEST_F(View, EachColumnIsSizedOverTheValuesItLists) {
  // X: 1, 123, -7, 2; Y: 5, missing, missing, 6; Z: 2.5e10, -400, missing,
  // 1. Records 2 and 3 have Y missing yet are listed, so X's 123 and -7
  // count: D = trunc(log10 123) + 1 = 3, one more for the sign: PRE 4, POST
  // 4. Y over 5 and 6: D 1, PRE 1, POST 7. Z: D = trunc(log10 2.5e10) + 1 =
  // 11, one more for the sign = 12 > 9: divided by 10**3, no decimals; -400
  // is then -0.4 and 1 is 0.001, both shown as 0 (all by hand).
  DyadStor& st = DYADSTOR;
  st.NVARS = 3;
  const double values[4][3] = {{1, 5, 2.5e10}, {123, -99, -400}, {-7, -99, -99}, {2, 6, 1}};
  for (int r = 1; r <= 4; ++r) {
    for (int v = 1; v <= 3; ++v) st.VARS(v, r) = values[r - 1][v - 1];
  }
  st.CAPSNAME[2] = DATASET.VARNAME[2] = "Y";
  st.CAPSNAME[3] = DATASET.VARNAME[3] = "Z";
  ScriptConsole script("X Y Z\n");
  view_command();
  const testing::Lines log = script.log_lines();
  EXPECT_EQ(
      testing::Lines(log.begin() + 2, log.end()),
      (testing::Lines{"  > X Y Z", " Values / 10**                             3",
                      " Grp  Ego  Alter       X         Y         Z", "   1    1    2    1.0000 5.0000000  25000000",
                      "   1    2    1  123.0000         .         0", "   2    3    4   -7.0000         .         .",
                      "   2    4    3    2.0000 6.0000000         0"}));
  // A column with no value listed takes the digits of the column before.
  QAP.reset();
  for (int r = 1; r <= 4; ++r) st.VARS(2, r) = -99;
  ScriptConsole again("X Y\n");
  view_command();
  EXPECT_EQ(again.log_lines().back(), "   2    4    3    2.0000         .");
}

}  // namespace
}  // namespace kebo
