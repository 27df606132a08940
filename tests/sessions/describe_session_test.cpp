// The DESCRIBE command as a user meets it: the DESCRIPTIVES MENU, the
// frequency table and moments of one variable over the chosen groups, and
// its chain lengths group by group with their file.
#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/dyadstore.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

const std::vector<std::string> MENU = {
    " *** DESCRIPTIVES MENU ***", " (F) Frequencies",   " (M) Mean and standard deviation",
    " (A) Both (F) and (M)",      " (C) Chain lengths", " (X) eXit"};
const std::string HEADER_LOG = "    VALUE     Number % of Valid  % of Total  Cum % Valid  Cum % Total";
const std::string HEADER_SCREEN = "    VALUE     Number % of Valid % of Total  Cum % Valid  Cum % Total";
const std::string RULE = " " + std::string(68, '-');
const std::string NOT_RECOGNIZED = numbered_line(110, "Command not recognized.");
const std::string DIVIDE_BY_ZERO = numbered_line(224, "Divide by zero problem.");

// Values 1, 1 (group 1), 2 and one missing (group 2); group 3 is not chosen.
const std::string WORKED = "$NVAR:  1\nGroup Ego Alter X\n1 1 2 1\n1 2 1 1\n2 3 4 2\n2 4 3 -99\n3 5 6 5\n3 6 5 5\n";

Session worked_session(const std::string& typed) {
  Session s;
  s.files = {{"fix.dat", WORKED}};
  s.input = "fix.dat\n\nDESCRIBE\n" + typed + "X\nEXIT\n\n";
  return s;
}

// The worked example's table and moments, as laid out (numbers by hand:
// 2/3, 2/4, 1/3, 1/4 of 100; R: mean, sd, var, median of c(1, 1, 2)).
const std::vector<std::string> WORKED_ROWS = {"        1.000     2     66.67%      50.00%      66.67%       50.00%",
                                              "        2.000     1     33.33%      25.00%     100.00%       75.00%",
                                              " Missing:         1                 25.00%                  100.00%",
                                              " TOTAL:                     3           4"};
const std::vector<std::string> WORKED_MOMENTS = {
    " Mean:                       1.333333",  // R: mean(c(1,1,2))
    " Standard Deviation:         0.577350",  // R: sd(c(1,1,2))
    " Variance:                   0.333333",  // R: var(c(1,1,2))
    " Median:                     1.000000",  // R: median(c(1,1,2))
    " Mode:                       1.000000",
    " Maximum:                    2.000000",
    " Minimum:                    1.000000",
    " Number of valid cases:      3; number of missing values:      1; total:      4"};

std::vector<std::string> with_head(const std::string& header, const std::vector<std::string>& rows) {
  std::vector<std::string> b = {"                      Frequency Table", "  ", header, RULE};
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

TEST(Describe, WorkedExampleAllGivesTableThenMomentsOnScreenAndLog) {
  SessionResult r = run_session(worked_session("A\ny\n1 2\nX\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      has_blocks(r.log(), {MENU, {"  > A"}, with_head(HEADER_LOG, WORKED_ROWS), WORKED_MOMENTS, MENU, {"  > X"}}));
  // On the screen the title follows the variable prompt on its line.
  std::vector<std::string> screen_table = {HEADER_SCREEN, RULE};
  screen_table.insert(screen_table.end(), WORKED_ROWS.begin(), WORKED_ROWS.end());
  EXPECT_TRUE(has_blocks(r.screen, {screen_table, WORKED_MOMENTS}));
}

TEST(Describe, LettersAndWordsChooseTheRunAndOthersAreRefused) {
  struct Case {
    const char* typed;
    bool table, moments;
  };
  const Case cases[] = {{"f\ny\n1 2\nX\n", true, false},
                        {"Frequencies\ny\n1 2\nX\n", true, false},
                        {"m\ny\n1 2\nX\n", false, true},
                        // The logged form describes the variable's own values.
                        {"F\ny\n1 2\n$LN(X\n", true, false},
                        {"Z\n\n", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SessionResult r = run_session(worked_session(c.typed));
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    EXPECT_EQ(static_cast<bool>(has_blocks(log, {WORKED_ROWS})), c.table);
    EXPECT_EQ(static_cast<bool>(has_blocks(log, {WORKED_MOMENTS})), c.moments);
    if (!c.table && !c.moments) {
      // Z and then an empty line: error 110 each time, and the menu again.
      EXPECT_TRUE(has_blocks(log, {{"  > Z", NOT_RECOGNIZED}, MENU, {"  >  ", NOT_RECOGNIZED}, MENU, {"  > X"}}));
    }
  }
}

TEST(Describe, ExitAtTheGroupListAsksAgainAndExitAtTheVariableLeaves) {
  // EXIT at the typed group list: error 192 and "Do only some groups?"
  // again; no chooses every group; then EXIT at the variable question
  // returns to the menu.
  SessionResult r = run_session(worked_session("F\ny\nEXIT\nn\nEXIT\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.log().find("Frequency Table"), std::string::npos);
  // The second question offers the first answer (yes).
  EXPECT_TRUE(has_blocks(r.screen, {{" (default=no)"}, {" (default=yes)"}}));
  EXPECT_TRUE(has_blocks(r.log(), {MENU,
                                   {"  > F"},
                                   {" ignore end of line (don't press <CR> until all done).", numbered_line(192, "Group entry error."), padded("Do only some groups?", 80)},
                                   {padded(" Select a  variable to use.", 43)},
                                   MENU,
                                   {"  > X"}}))
      << r.log();
}

TEST(Describe, NoValidValueShowsCountsAndOneValueNoSpread) {
  // Group 2 alone, its value 2 valid; then X of group 3 set missing: none.
  const std::string data = "$NVAR:  1\nGroup Ego Alter X\n1 1 2 1\n1 2 1 1\n2 3 4 2\n2 4 3 -99\n3 5 6 -99\n3 6 5 -99\n";
  Session s;
  s.files = {{"fix.dat", data}};
  s.input = "fix.dat\n\nDESCRIBE\nA\ny\n2\nX\nA\ny\n3\nX\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      has_blocks(r.log(), {{"        2.000     1    100.00%      50.00%     100.00%       50.00%",
                            " Missing:         1                 50.00%                  100.00%"},
                           {DIVIDE_BY_ZERO, " Mean:                       2.000000",
                            " Median:                     2.000000", " Mode:                       2.000000",
                            " Maximum:                    2.000000", " Minimum:                    2.000000",
                            " Number of valid cases:      1; number of missing values:      1; total:      2"},
                           {RULE, " Missing:         2                100.00%                  100.00%",
                            " TOTAL:                     0           2", "  ", DIVIDE_BY_ZERO,
                            " Number of valid cases:      0; number of missing values:      2; total:      2"}}));
  EXPECT_EQ(r.log().find("Standard Deviation"), std::string::npos);
}

TEST(Describe, UserMissingCodeIsKeptAndCountedAndTheRestMatchesR) {
  // Missing code -9; -99 is then a valid value. Groups 1 and 3 are chosen.
  const std::string data =
      "$NVAR:  1\nGroup Ego Alter X\n"
      "1 1 2 2\n1 1 3 5\n1 2 1 -9\n1 2 3 3.5\n1 3 1 2\n1 3 2 5\n"
      "2 4 5 1\n2 4 6 -9\n2 5 4 1\n2 5 6 1\n2 6 4 1\n2 6 5 1\n"
      "3 7 8 -99\n3 7 9 5\n3 8 7 2\n3 8 9 -9\n3 9 7 7\n3 9 8 0.25\n";
  const std::string settings = settings_file([] { DATAOPTS.MISSVAL = -9.0; });
  Session s;
  s.files = {{"fix.dat", data}, {"KEBO.STS", settings}};
  s.input = "n\nfix.dat\n\nDESCRIBE\nA\ny\n1 3\nX\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  // y <- c(2,5,3.5,2,5,-99,5,2,7,0.25), 2 missing:
  // R: t <- table(y); 100*prop.table(t); 100*t/12; cumsum of each
  EXPECT_TRUE(
      has_blocks(r.log(), {{"      -99.000     1     10.00%       8.33%      10.00%        8.33%",
                            "        0.250     1     10.00%       8.33%      20.00%       16.67%",
                            "        2.000     3     30.00%      25.00%      50.00%       41.67%",
                            "        3.500     1     10.00%       8.33%      60.00%       50.00%",
                            "        5.000     3     30.00%      25.00%      90.00%       75.00%",
                            "        7.000     1     10.00%       8.33%     100.00%       83.33%",
                            " Missing:         2                 16.67%                  100.00%",
                            " TOTAL:                    10          12"},
                           {" Mean:                      -6.725000",  // R: mean(y)
                            " Standard Deviation:        32.484280",  // R: sd(y)
                            " Variance:                1055.228472",  // R: var(y)
                            " Median:                     2.750000",  // R: median(y)
                            " Mode:                       2.000000",  // R: names(which.max(table(y)))
                            " Maximum:                    7.000000",  // R: max(y)
                            " Minimum:                  -99.000000",  // R: min(y)
                            " Number of valid cases:     10; number of missing values:      2; total:     12"}}));
  EXPECT_EQ(r.files["KEBO.STS"], settings_file([] {
              DATAOPTS.MISSVAL = -9.0;
              DATASET.DATANAME = "fix.dat";
              DATASET.NRECREAD = 18;
              DATASET.NVARREAD = 1;
            }));
}

// --- Chain lengths -------------------------------------------------------

struct ChainGroup {
  int n;
  std::map<std::pair<int, int>, double> cells;  // (ego, alter) from 1 -> value; others 0
};

// One group per case; persons numbered on from group to group.
const std::vector<ChainGroup> CHAIN_GROUPS = {
    {3, {{{1, 2}, 1}, {{2, 3}, 1}}},                            // 1: path 1 -> 2 -> 3
    {4, {{{1, 2}, 1}, {{3, 4}, 1}}},                            // 2: two separate ties
    {2, {{{1, 2}, 1}, {{2, 1}, 1}}},                            // 3: reciprocal pair
    {3, {{{1, 2}, 1}, {{2, 3}, 1}, {{3, 1}, 1}}},               // 4: 3-cycle
    {4, {{{1, 2}, 1}, {{1, 3}, 1}, {{2, 4}, 1}, {{3, 4}, 1}}},  // 5: two shortest paths 1 to 4
    {3, {{{1, 2}, -99}, {{2, 3}, -99}}},                        // 6: zeros and missing values
    {3, {{{1, 2}, 2}, {{2, 3}, 3}}},                            // 7: valued path
    {3, {{{1, 2}, 1}, {{1, 3}, 1}, {{2, 1}, 1}, {{2, 3}, 1}, {{3, 1}, 1}, {{3, 2}, 1}}},    // 8: complete
    {5, {{{1, 2}, 1}, {{2, 3}, 1}, {{3, 4}, 1}, {{4, 5}, 1}, {{1, 3}, 1}, {{5, 3}, -99}}},  // 9: mixed
};

std::string chain_data() {
  std::ostringstream out;
  out << "$NVAR:  1\nGroup Ego Alter X\n";
  int first = 1;
  for (std::size_t g = 0; g < CHAIN_GROUPS.size(); ++g) {
    const ChainGroup& grp = CHAIN_GROUPS[g];
    for (int i = 1; i <= grp.n; ++i)
      for (int j = 1; j <= grp.n; ++j) {
        if (i == j) continue;
        auto it = grp.cells.find({i, j});
        out << g + 1 << ' ' << first + i - 1 << ' ' << first + j - 1 << ' ' << (it == grp.cells.end() ? 0 : it->second)
            << '\n';
      }
    first += grp.n;
  }
  return out.str();
}

// Independent count for 0/1 ties (missing as no tie): per length, the number
// of shortest paths between pairs (i, j) whose start receives from no third
// person and whose end sends to none, by breadth-first search from each i.
std::vector<long long> bfs_counts(const ChainGroup& grp) {
  const int n = grp.n;
  auto tie = [&](int i, int j) {
    auto it = grp.cells.find({i, j});
    return i != j && it != grp.cells.end() && it->second == 1;
  };
  std::vector<long long> counts;
  for (int i = 1; i <= n; ++i) {
    std::vector<int> dist(n + 1, -1);
    std::vector<long long> paths(n + 1, 0);
    dist[i] = 0;
    paths[i] = 1;
    std::queue<int> q;
    q.push(i);
    while (!q.empty()) {
      int u = q.front();
      q.pop();
      for (int v = 1; v <= n; ++v) {
        if (!tie(u, v)) continue;
        if (dist[v] < 0) {
          dist[v] = dist[u] + 1;
          q.push(v);
        }
        if (dist[v] == dist[u] + 1) paths[v] += paths[u];
      }
    }
    for (int j = 1; j <= n; ++j) {
      if (j == i || dist[j] <= 0) continue;
      bool maximal = true;
      for (int k = 1; k <= n; ++k)
        if (k != i && k != j && (tie(k, i) || tie(j, k))) maximal = false;
      if (static_cast<int>(counts.size()) < dist[j]) counts.resize(static_cast<std::size_t>(dist[j]), 0);
      if (maximal) counts[static_cast<std::size_t>(dist[j] - 1)] += paths[j];
    }
  }
  return counts;
}

// The counts per length the log shows for group g.
std::vector<long long> logged_counts(const std::string& log, int g) {
  std::ostringstream head;
  head << " Chains for group " << (g < 10 ? "  " : " ") << g << ":";
  std::vector<long long> counts;
  std::size_t at = log.find(head.str());
  if (at == std::string::npos) return counts;
  at = log.find("Length_____ Number\n", at);
  if (at == std::string::npos) return counts;
  std::istringstream in(log.substr(at + 19));
  std::string line;
  while (std::getline(in, line) && !line.starts_with(" For group") && !line.starts_with(" ERROR")) {
    std::istringstream f(line);
    long long l = 0, c = 0;
    f >> l >> c;
    counts.push_back(c);
  }
  return counts;
}

SessionResult chain_session(bool diagmiss, const std::string& groups = "\n") {
  Session s;
  s.files = {{"chains.dat", chain_data()}, {"KEBO.STS", settings_file([diagmiss] { DATAOPTS.DIAGMISS = diagmiss; })}};
  s.input = "n\nchains.dat\n\nDESCRIBE\nC\n" + groups + "X\nX\nEXIT\n\n";
  return run_session(s);
}

std::string chain_file(const SessionResult& r) {
  for (const auto& [name, text] : r.files)
    if (name.starts_with("KEBODESC") && name.ends_with(".DAT")) return text;
  return "(none)";
}

TEST(DescribeChains, CountsSummariesAndFileRecordsPerGroupWithAndWithoutDiagonalMissing) {
  for (bool diagmiss : {false, true}) {
    SCOPED_TRACE(diagmiss ? "DIAGMISS on" : "DIAGMISS off");
    SessionResult r = chain_session(diagmiss);
    EXPECT_EQ(r.status, 0);
    const std::string log = r.log();
    // Counts, longest, mean and median by hand from the cases' drawings.
    EXPECT_TRUE(
        has_blocks(log, {{"  ", " Chains for group   1:  total number of links: 2", "        Length_____ Number",
                          " 1 0", " 2 1", " For group  1 with   3 members, max=  2; mean=  2.00; median= 2."},
                         {" Chains for group   2:  total number of links: 2", "        Length_____ Number", " 1 2",
                          " For group  2 with   4 members, max=  1; mean=  1.00; median= 1."},
                         {" Chains for group   3:  total number of links: 2", "        Length_____ Number", " 1 2",
                          " For group  3 with   2 members, max=  1; mean=  1.00; median= 1."},
                         {" Chains for group   4:  total number of links: 3", "        Length_____ Number", " 1 0",
                          " 2 3", " For group  4 with   3 members, max=  2; mean=  2.00; median= 2."},
                         {" Chains for group   5:  total number of links: 4", "        Length_____ Number", " 1 0",
                          " 2 2", " For group  5 with   4 members, max=  2; mean=  2.00; median= 2."},
                         {" Chains for group   6:  total number of links: 0", " Group  6 has no ties."},
                         // 1 -> 2 worth 2 and 2 -> 3 worth 3: 2 x 3 = 6 paths of length 2.
                         {" Chains for group   7:  total number of links: 5", "        Length_____ Number", " 1 0",
                          " 2 6", " For group  7 with   3 members, max=  2; mean=  2.00; median= 2."},
                         {" Chains for group   8:  total number of links: 6", "        Length_____ Number", " 1 0",
                          DIVIDE_BY_ZERO, " For group  8 with   3 members, max=  1; mean=     .; median=  ."}}));
    // Group 9: 1->2->3->4->5 with the shortcut 1->3; the pairs ending at 5
    // from 1 (length 3, through 3 and 4) are the maximal chains.
    for (int g : {1, 2, 3, 4, 5, 9}) {
      SCOPED_TRACE(g);
      EXPECT_EQ(logged_counts(log, g), bfs_counts(CHAIN_GROUPS[static_cast<std::size_t>(g - 1)]));
    }
    // (The first summary follows the variable prompt on its screen line.)
    EXPECT_TRUE(has_blocks(r.screen, {{" For group  7 with   3 members, max=  2; mean=  2.00; median= 2."},
                                      {" For group  8 with   3 members, max=  1; mean=     .; median=  ."}}));
    EXPECT_EQ(r.screen.find("has no ties"), std::string::npos);
    // One record per described group: g, n, longest, mean, median, mode.
    const std::string file = chain_file(r);
    EXPECT_TRUE(has_blocks(file, {{" 1 3 2 2 2 2", " 2 4 1 1 1 1", " 3 2 1 1 1 1", " 4 3 2 2 2 2", " 5 4 2 2 2 2",
                                   " 7 3 2 2 2 2", " 8 3 1 -99 -99 -99"}}));
  }
}

TEST(DescribeChains, ChosenGroupsOnlyAndTheFileIsClosedWhenTheLastGroupIsNotChosen) {
  // Groups 1 and 8 of nine: the store ends in a group that is not chosen.
  SessionResult r = chain_session(false, "y\n1 8\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(chain_file(r), " 1 3 2 2 2 2\n 8 3 1 -99 -99 -99\n");
  EXPECT_EQ(r.log().find("Chains for group   2"), std::string::npos);
  EXPECT_TRUE(
      has_blocks(r.log(), {{" For group  8 with   3 members, max=  1; mean=     .; median=  ."}, MENU, {"  > X"}}));
}

TEST(DescribeChains, AMedianOfOneHundredOrMorePrintsInFull) {
  // One group of 120 persons tied in a line 1 -> 2 -> ... -> 120: the only
  // maximal chain runs from person 1 to person 120, 119 steps (by hand), so
  // the longest, mean, median and mode are all 119. The median's field of
  // three columns is widened by one for "119.".
  std::ostringstream data;
  data << "$NVAR:  1\nGroup Ego Alter X\n";
  for (int i = 1; i <= 120; ++i)
    for (int j = 1; j <= 120; ++j)
      if (i != j) data << "1 " << i << ' ' << j << ' ' << (j == i + 1 ? 1 : 0) << '\n';
  Session s;
  s.files = {{"line.dat", data.str()}};
  s.input = "line.dat\n\nDESCRIBE\nC\n\nX\nX\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  const std::string summary = " For group  1 with 120 members, max=119; mean=119.00; median=119.";
  EXPECT_TRUE(has_blocks(r.log(), {{" Chains for group   1:  total number of links: 119"}, {summary}}));
  EXPECT_NE(r.screen.find(summary), std::string::npos);
  EXPECT_TRUE(has_blocks(chain_file(r), {{" 1 120 119 119 119 119"}}));
}

}  // namespace
}  // namespace kebo::testing
