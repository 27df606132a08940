/*
 * Runs POLYSCAN over small in-memory files and checks the category range it finds for each item,
 * the record count and the lines it shows or logs. Each test goes through scan(), which feeds the
 * text in, captures the console and gathers the results in one Scan. The cases go from complete
 * tables to missing combinations, unusable category ranges, other layouts and too many records.
 */
#include "data/polyscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/text.h"

namespace kebo {
namespace {

using testing::Lines;

// Compares whole lines untrimmed, so the column padding in an expected line is checked too.
bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// maxj starts empty, so POLYSCAN must size it before the tests read it from index 1. The -1 tells
// a count never set from a count of 0.
struct Scan {
  std::vector<int> maxj;
  bool ierr = false;
  int npatterns = -1;
  Lines screen, log;
};

Scan scan(const std::string& file, int nitems, int dataform = 4, int mode = 1) {
  std::istringstream in(file);
  ScriptConsole script;
  Scan s;
  POLYSCAN(s.maxj, nitems, s.ierr, s.npatterns, dataform, mode, in);
  s.screen = script.screen_lines();
  s.log = script.log_lines();
  // A finished scan leaves the file at its start.
  if (!s.ierr || s.npatterns == 0) {
    // If the stream were left at its end, getline would give an empty string and fail the
    // comparison for a file with text.
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, file.substr(0, file.find('\n')));
  }
  return s;
}

const std::string SIX = "1 1 5\n1 2 3\n2 1 4\n2 2 1\n3 1 2\n3 2 6\n";

TEST(Polyscan, EveryCombinationPresent) {
  const Scan s = scan(SIX, 2);
  EXPECT_FALSE(s.ierr);
  EXPECT_EQ(s.npatterns, 6);
  EXPECT_EQ(s.maxj[1], 3);
  EXPECT_EQ(s.maxj[2], 2);
  EXPECT_EQ(s.screen, (Lines{" Scanning data.....", " Variable  1 read as going from   1 to   3.",
                             " Variable  2 read as going from   1 to   2."}));
  EXPECT_TRUE(s.log.empty());  // MODE 1 logs no range line
}

TEST(Polyscan, MissingCombinationsWarnByMode) {
  // Dropping "3 2 6" leaves category 3 seen in "3 1 2", so the ranges still multiply to 3 * 2 = 6
  // against 5 records.
  const std::string five = SIX.substr(0, SIX.rfind("3 2 6"));
  const std::string counts = "          6 possible combinations; only          5 lines read.";
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    const Scan s = scan(five, 2, 4, mode);
    EXPECT_FALSE(s.ierr);
    EXPECT_EQ(s.npatterns, 5);
    EXPECT_TRUE(has(s.screen, counts));
    EXPECT_TRUE(has(s.screen, " Check results carefully"));
    // Comparing with the mode test also demands that the line is absent in the other mode.
    EXPECT_EQ(has(s.screen, " VINTRAL assumes that ommitted cells are zero freq."), mode == 3);
    EXPECT_EQ(has(s.log, " Look out for problems!!!"), mode == 1);
    EXPECT_EQ(has(s.log, " Variable  1 read as going from   1 to   3."), mode == 3);
  }
}

TEST(Polyscan, CategoriesMustRunFromOneWithoutAGap) {
  const std::string refused = " Need to recode variable   1--this routine not made";
  struct Case {
    const char* file;
    bool warning;  // the product of the ranges differs from the records
  };
  const Case cases[] = {
      {"1 4\n3 2\n", true},   // P = 3 against 2 records, and 2 never seen
      {"2 4\n3 2\n", false},  // P = 2, but the lowest is not 1
      {"0 4\n1 2\n", false},  // a category below 1
      {"", true},             // empty: 1000 to 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Scan s = scan(c.file, 1);
    EXPECT_TRUE(s.ierr);
    EXPECT_TRUE(has(s.screen, refused));
    EXPECT_EQ(has(s.screen, " Check results carefully"), c.warning);
  }
  // The lowest category stays at 1000, too wide for the three-column field, hence the asterisks.
  EXPECT_TRUE(has(scan("", 1).screen, " Variable  1 read as going from *** to   0."));
}

TEST(Polyscan, SpssLayoutsAndUnreadableRecords) {
  // Layout 5: two integers, the frequency, the categories; layout 6 truncates.
  Scan s = scan("0 0 4.0 2 1\n0 0 1.0 1 1\n", 2, 5);
  EXPECT_FALSE(s.ierr);
  EXPECT_EQ(s.maxj[1], 2);
  // Truncation turns 2.7 and 1.9 into 2 and 1; rounding would give 3 and 2.
  s = scan("0 0 4.0 2.7 1.2\n0 0 1.0 1.9 1\n", 2, 6);
  EXPECT_FALSE(s.ierr);
  EXPECT_EQ(s.maxj[1], 2);
  EXPECT_EQ(s.maxj[2], 1);
  s = scan("1 5\n1 x\n", 1);
  EXPECT_TRUE(s.ierr);
  EXPECT_TRUE(has(s.screen, " ERROR reading data!!!"));
}

TEST(Polyscan, MoreThan3072RecordsAreRefused) {
  std::string file;
  // Identical records show that lines are counted, not distinct combinations.
  for (int k = 0; k < 3073; ++k) file += "1 1\n";
  const Scan s = scan(file, 1);
  EXPECT_TRUE(s.ierr);
  EXPECT_TRUE(has(s.screen, " Too Many Patterns for Current Version (<3072)"));
}

}  // namespace
}  // namespace kebo
