#include "data/pattern_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_testing.h"
#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

bool has(const Lines& lines, const std::string& line) {
  const Lines t = testing::trimmed_lines(lines);
  return std::find(t.begin(), t.end(), line) != t.end();
}

// One DATAIN call on a file of the given text.
struct Datain : testing::DataFolder {
  PatternTables t;
  bool descending = false, leftfast = false, ierr = false;
  std::vector<int> maxj = std::vector<int>(17, 0);
  Lines screen, log;

  void run(const std::string& text, int form, int npatterns, int nitems, bool poly = false, bool groups = false,
           int ngrp = 1, const std::string& typed = "", int mode = 1) {
    write("pat.dat", text);
    ScriptConsole script(typed);
    ierr = false;
    DATAIN("pat.dat", form, descending, leftfast, t, ierr, npatterns, nitems, poly, groups, ngrp, maxj, mode);
    screen = script.screen_lines();
    log = script.log_lines();
    patterns = npatterns;
  }
  // Codes and frequencies of group g, positions 1..n.
  std::vector<int> codes(int g, int n) {
    std::vector<int> c;
    for (int k = 1; k <= n; ++k) c.push_back(t.INPAT(g, k));
    return c;
  }
  std::vector<double> freqs(int g, int n) {
    std::vector<double> f;
    for (int k = 1; k <= n; ++k) f.push_back(t.FREQ(g, k));
    return f;
  }
  bool loaded() const { return has(screen, " INPUT FILE LOADED"); }
  int patterns = 0;
};

TEST_F(Datain, OnlyFrequenciesFastestOnTheRightOrTheLeft) {
  run("5 3 2 0\n", 1, 4, 2);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(codes(1, 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(freqs(1, 4), (std::vector<double>{5, 3, 2, 0}));
  EXPECT_EQ(t.TOTAL(1), 10.0);
  EXPECT_FALSE(leftfast);
  EXPECT_FALSE(descending);
  EXPECT_TRUE(loaded());
  EXPECT_TRUE(has(log, " INPUT FILE LOADED"));
  // The first item fastest: file order f1..f4 has codes 0, 2, 1, 3.
  run("1\n2 3\n4\n", 2, 4, 2);
  EXPECT_EQ(codes(1, 4), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_TRUE(leftfast);
  // Two groups, one block each.
  run("1 2 3 4\n5 6 7 8\n", 1, 4, 2, false, true, 2);
  EXPECT_EQ(t.TOTAL(2), 26.0);
}

TEST_F(Datain, OnlyFrequenciesNeedEveryPattern) {
  run("5 3 2\n", 1, 3, 2);
  EXPECT_TRUE(ierr);
  EXPECT_TRUE(has(screen, " Error--must read in all patterns in this format,"));
  EXPECT_FALSE(loaded());
  // A block that ends early is not stored.
  t.FREQ(1, 1) = -1;
  run("5 3 2\n", 1, 4, 2);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(t.TOTAL(1), 0.0);
  EXPECT_EQ(t.FREQ(1, 1), -1.0);
  EXPECT_TRUE(loaded());
}

TEST_F(Datain, UserFormatRecordsAndTheOrderTest) {
  // A format with a comma is typed between quotes.
  run("00  9\n01  7\n10  7\n11  2\n", 3, 4, 2, false, false, 1, "'(2I1,F3.0)'\n");
  EXPECT_FALSE(ierr);
  EXPECT_EQ(codes(1, 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(descending);  // 9, 7, 7, 2
  EXPECT_TRUE(has(log, " INPUT FORMAT:  (2I1,F3.0)"));
  run("00  9\n01  7\n10  8\n", 3, 3, 2, false, false, 1, "\"(2I1, F3.0)\"\n");
  EXPECT_FALSE(descending);  // 8 after 7
  // Groups written 1, 2, 1, 2 take positions 1 and 2 of their own group;
  // the order test looks within a group only (group 2: 1 then 1).
  run("0 1 9\n0 2 1\n1 1 3\n1 2 1\n", 3, 2, 1, false, true, 2, "'(I1,1X,I1,F2.0)'\n");
  EXPECT_EQ(freqs(1, 2), (std::vector<double>{9, 3}));
  EXPECT_EQ(freqs(2, 2), (std::vector<double>{1, 1}));
  EXPECT_EQ(codes(2, 2), (std::vector<int>{0, 1}));
  EXPECT_TRUE(descending);
  // Another descriptor is refused and the format asked again, as is one
  // typed without quotes, which ends at its first comma.
  run("00 9\n", 3, 1, 2, false, false, 1, "'(2I1,E3.0)'\n(2I1,F2.0)\n'(2I1,F2.0)'\n");
  EXPECT_EQ(t.FREQ(1, 1), 9.0);
  EXPECT_NE(
      std::find_if(screen.begin(), screen.end(),
                   [](const std::string& l) { return l.find("This format cannot be read") != std::string::npos; }),
      screen.end());
  // Polytomous data: nothing is read.
  run("1 1 5\n", 3, -1, 2, true);
  EXPECT_EQ(t.TOTAL(1), 0.0);
  EXPECT_TRUE(loaded());
}

TEST_F(Datain, TableLayoutWithGroupsCountedFromZero) {
  // One item; records: item, group, frequency.
  const std::string file = "0 0 5\n1 0 3\n0 1 4\n1 1 2\n";
  run(file, 4, 2, 1, false, true, 2);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(has(screen, " Group numbers incremented by 1."));
  EXPECT_TRUE(has(log, " Group numbers incremented by 1."));
  EXPECT_EQ(freqs(1, 2), (std::vector<double>{5, 3}));
  EXPECT_EQ(freqs(2, 2), (std::vector<double>{4, 2}));
  EXPECT_EQ(t.TOTAL(2), 6.0);
  EXPECT_FALSE(has(screen, testing::numbered_line(81, "Number of groups does not check!  Beware!")));
  // Three groups expected: the file ends early, and the groups do not check.
  run(file, 4, 2, 1, false, true, 3);
  EXPECT_FALSE(ierr);
  EXPECT_TRUE(has(screen, testing::trimmed(testing::numbered_line(81, "Number of groups does not check!  Beware!"))));
  EXPECT_TRUE(loaded());
  // A group beyond 3 after the increase stops the reading.
  run("0 0 5\n1 3 3\n", 4, 2, 1, false, true, 2);
  EXPECT_TRUE(ierr);
  EXPECT_FALSE(loaded());
}

TEST_F(Datain, TableLayoutStopsAtEndOfFileAndOnUnreadableFields) {
  run("0 1 4\n1 1 2\n", 4, 4, 2);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(codes(1, 2), (std::vector<int>{1, 3}));
  EXPECT_EQ(t.TOTAL(1), 6.0);
  EXPECT_TRUE(loaded());
  run("0 1 4\n1 x 2\n", 4, 4, 2);
  EXPECT_TRUE(ierr);
  EXPECT_TRUE(has(screen, " Record 2 of the file cannot be read in this layout."));
}

TEST_F(Datain, SpssLayoutsOneBasedAndTruncated) {
  // First item 1: every item reduced by 1, so 1 2 2 gives 0 1 1, code 3.
  run("0 0 5.0 1 2 2\n0 0 2.0 2 1 1\n", 5, 2, 3);
  EXPECT_EQ(codes(1, 2), (std::vector<int>{3, 4}));
  EXPECT_TRUE(leftfast);
  // First item 0: nothing reduced.
  run("0 0 5.0 0 1 1\n", 5, 1, 3);
  EXPECT_EQ(t.INPAT(1, 1), 3);
  // Layout 6: 1.9 reads as 1.
  run("0 0 3.0 0.0 1.9\n", 6, 1, 2);
  EXPECT_EQ(t.INPAT(1, 1), 1);
  EXPECT_EQ(t.TOTAL(1), 3.0);
  // Three records of four: three stored, no message.
  run("0 0 1 0 0\n0 0 1 0 1\n0 0 1 1 0\n", 5, 4, 2);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(t.TOTAL(1), 3.0);
  EXPECT_TRUE(loaded());
}

TEST_F(Datain, PolytomousIndexFollowsTheScannedCategories) {
  // Two items with categories 1..3 and 1..2, in a shuffled order.
  run("0 0 1 3 2\n0 0 1 1 1\n0 0 1 2 1\n0 0 1 1 2\n0 0 1 2 2\n0 0 1 3 1\n", 5, -1, 2, true);
  EXPECT_FALSE(ierr);
  EXPECT_EQ(patterns, 6);
  EXPECT_EQ(maxj[1], 3);
  EXPECT_EQ(maxj[2], 2);
  // By hand: 1 + (a - 1) * 2 + (b - 1).
  EXPECT_EQ(codes(1, 6), (std::vector<int>{6, 1, 3, 2, 4, 5}));
  // A failed scan returns at once.
  run("0 0 1 2\n0 0 1 3\n", 5, -1, 1, true);
  EXPECT_TRUE(ierr);
  EXPECT_FALSE(loaded());
}

TEST(RecordFormat, DescriptorsWithRepeatCounts) {
  std::vector<FormatField> f;
  ASSERT_TRUE(parse_record_format("(3I2, 2X, F6.2)", f));
  ASSERT_EQ(f.size(), 5U);
  EXPECT_EQ(f[0].kind, 'I');
  EXPECT_EQ(f[2].width, 2);
  EXPECT_EQ(f[3].kind, 'X');
  EXPECT_EQ(f[3].width, 2);
  EXPECT_EQ(f[4].decimals, 2);
  for (const char* bad : {"(2I1,E5.0)", "(2I1,A3)", "(2(I1),F3.0)", "(I,F3.0)", "2I1,F3", "", "(2I1,F3.0"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_record_format(bad, f));
  }
}

}  // namespace
}  // namespace kebo
