// Every record of a data file is judged as one set, as a user meets it: a
// self record is a record of its group (one typed with another group's
// person makes that person disputed, whatever the order of the lines, and
// SAVE writes each self record the file holds once, with its group number),
// the diagonal a fit takes does not depend on the order of the lines, and
// what a load in part cut stays cut when IMPORT appends to the data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/session.h"

namespace kebo::testing {
namespace {

// Two groups (1: persons 1-8; 2: persons 9-14), one variable TIE, a self
// record for every person in its place, ego by ego; with SLIP, group 2's
// self record of person 12 is typed "2 3 3 1", group 1's person 3 (whose own
// self record is "1 3 3 0"). GROUP2_FIRST puts group 2's block first.
std::string two_groups(bool slip, bool group2_first) {
  auto tie = [](int e, int a) { return (e * 7 + a * 3) % 5 < 2 ? 1 : 0; };
  auto own = [](int p) { return p % 2; };
  std::string block[2];
  for (int g = 1; g <= 2; ++g) {
    const int first = g == 1 ? 1 : 9, last = g == 1 ? 8 : 14;
    std::ostringstream out;
    for (int e = first; e <= last; ++e)
      for (int a = first; a <= last; ++a) {
        if (a != e) {
          out << g << ' ' << e << ' ' << a << ' ' << tie(e, a) << '\n';
        } else if (slip && e == 12) {
          out << "2 3 3 1\n";
        } else {
          out << g << ' ' << e << ' ' << e << ' ' << own(e) << '\n';
        }
      }
    block[g - 1] = out.str();
  }
  return "$NVAR:  1\nGroup Ego Alter TIE\n" + (group2_first ? block[1] + block[0] : block[0] + block[1]);
}

// The self records of a saved data file: group, person and value, with how
// many times each stands in the file.
std::map<std::tuple<int, int, double>, int> self_records(const std::string& text) {
  std::map<std::tuple<int, int, double>, int> out;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // the count line
  std::getline(in, line);  // the names line
  while (std::getline(in, line)) {
    std::istringstream items(line);
    int g = 0, e = 0, a = 0;
    double v = 0;
    items >> g >> e >> a >> v;
    if (e == a) ++out[{g, e, v}];
  }
  return out;
}

// Loads the study, asks PECK's horizontal spatial model (item 15, the
// diagonal fitted: "Fit Quasi-Dependence?" no, p fixed at 1, one dimension,
// conjugate gradients) of group 1, then saves with "Add diagonals to file?".
SessionResult load_fit_and_save(bool slip, bool group2_first) {
  Session s;
  s.files = {{"study.dat", two_groups(slip, group2_first)}};
  const std::string peck = slip ? "PECK\nTIE\nn\ny\ny\n1\n" : "PECK\nTIE\nn\ny\ny\n1\n15\n\nn\ny\n1\n1\nC\n\n";
  s.input = "study.dat\n\n" + peck + "SAVE\ny\nEXIT\n\n";
  return run_session(s);
}

TEST(WholeFile, ASelfRecordTypedWithAnotherGroupsPersonDisputesItInEitherOrder) {
  // By hand: the count and names lines are lines 1 and 2, each group's
  // records ego by ego (8 a person in group 1, 6 in group 2). Group 1's
  // records holding person 3: alter 3 of egos 1 and 2 (lines 5 and 13), ego
  // 3's row (lines 19-26, its self record among them) and alter 3 of egos 4
  // to 8 (5 more places); group 2's slip is ego 12's fourth record, line 88
  // (line 24 with group 2 first). The counts do not change with the order.
  const std::string left_out =
      "; a person belongs to one group: groups 1 and 2 are left out; correct the group number of the record that is "
      "wrong and load the file again.";
  const std::string said[] = {
      " Person 3 is held in 15 records of group 1 (lines 5, 13, 19-26 and 5 more places) and in 1 record of group 2 "
      "(line 88)" + left_out,
      " Person 3 is held in 15 records of group 1 (lines 41, 49, 55-62 and 5 more places) and in 1 record of group 2 "
      "(line 24)" + left_out};
  for (const bool group2_first : {false, true}) {
    SCOPED_TRACE(group2_first);
    SessionResult r = load_fit_and_save(/*slip=*/true, group2_first);
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string log = r.log();
    EXPECT_TRUE(has_blocks(log, {{" KEBO read    86 dyads from  2 groups of study.dat.", said[group2_first ? 1 : 0]},
                                 {" group 1 was eliminated when the data were loaded; it is in no analysis."}}))
        << log;
    // SAVE writes each self record the file holds once, under the number the
    // file gives it (person 3's under both), and one of missing values for
    // person 12, who has none, held by group 2 alone.
    std::map<std::tuple<int, int, double>, int> want;
    for (int p = 1; p <= 14; ++p)
      if (p != 12) want[{p <= 8 ? 1 : 2, p, p % 2}] = 1;
    want[{2, 3, 1.0}] = 1;
    want[{2, 12, -99.0}] = 1;
    EXPECT_EQ(self_records(r.files["study.dat"]), want) << r.files["study.dat"];
  }
}

TEST(WholeFile, TheDiagonalAFitTakesDoesNotDependOnTheOrderOfTheLines) {
  // The study without the slip: PECK's item 15 with the diagonal fitted (the
  // persons' self values on it) ends alike with the records in the standard
  // order and with group 2 first, and SAVE writes each self record back once.
  std::string fits[2];
  for (const bool group2_first : {false, true}) {
    SCOPED_TRACE(group2_first);
    SessionResult r = load_fit_and_save(/*slip=*/false, group2_first);
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string log = r.log();
    const std::size_t from = log.find(" Analysis of network number  1");
    const std::size_t to = log.find(" Likelihood of Null Model:");
    ASSERT_NE(from, std::string::npos) << log;
    ASSERT_NE(to, std::string::npos) << log;
    fits[group2_first ? 1 : 0] = log.substr(from, to - from);
    EXPECT_NE(fits[group2_first ? 1 : 0].find(" Final likelihood: "), std::string::npos);
    std::map<std::tuple<int, int, double>, int> want;
    for (int p = 1; p <= 14; ++p) want[{p <= 8 ? 1 : 2, p, p % 2}] = 1;
    EXPECT_EQ(self_records(r.files["study.dat"]), want);
  }
  EXPECT_EQ(fits[0], fits[1]);
}

TEST(WholeFile, ImportAppendingToALoadInPartKeepsWhatTheLoadCut) {
  // friends.dat read to its 10th record, and friends.dat whose 13th line
  // (group 2's ego 5 to alter 6) has group number 0, which stops the load
  // there: group 2 is cut. IMPORT then appends a series whose group-2 matrix
  // is missing: the check of the store keeps group 2 cut (no squaring asked,
  // no record of missing values made up for the pairs the file holds); SAVE
  // writes the new name without asking about the part, and says that
  // friends.dat is as it was.
  const std::string friends = R"($NVAR:  2
Group Ego Alter friend talk
1 1 2 1 5
1 1 3 0 0
1 2 1 1 4
1 2 3 1 3
1 3 1 1 2
1 3 2 0 1
2 4 5 1 6
2 4 6 0 1
2 4 7 1 2
2 5 4 1 5
2 5 6 1 4
2 5 7 0 0
2 6 4 0 0
2 6 5 1 3
2 6 7 1 7
2 7 4 0 1
2 7 5 0 1
2 7 6 1 6
)";
  std::string stopped = friends;
  stopped.replace(stopped.find("2 5 6 1 4"), 1, "0");
  struct Case {
    const char* name;
    std::string file;
    std::string count;     // typed at "Enter number of cases"
    int records_of_two;    // group 2's records the load holds
    int read;              // the records read
  };
  const Case cases[] = {{"10 records asked", friends, "10", 4, 10}, {"a group number out of range", stopped, "", 4, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"friends.dat", c.file}, {"ff1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
    // IMPORT: the output name, Append, a series, root ff, groups 1 to 2,
    // diagonals present, not preserved; then SAVE, Enter at "Add diagonals to file?".
    s.input = "friends.dat\n" + c.count + "\nIMPORT\nout.dat\nA\ny\nff\n2\n\n\nSAVE\n\nEXIT\n\nn\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string log = r.log();
    const std::string cut = " The load stopped inside group 2, after " + std::to_string(c.records_of_two) +
                            " records of it; a part of a group is not made square.";
    EXPECT_TRUE(has_blocks(log, {{" KEBO read    10 dyads from  2 groups of friends.dat.",
                                  " Number of rows of data for group # 2 does not match group size.", cut,
                                  " Group # 2 is eliminated from further analysis."},
                                 {" ff: 1 of 2 files found; group 2 has no values"},
                                 {" KEBO read    10 dyads from  2 groups.",
                                  " Number of rows of data for group # 2 does not match group size.", cut,
                                  " Group # 2 is eliminated from further analysis."},
                                 {" New data file saved to out.dat.",
                                  " Only " + std::to_string(c.read) + " records of friends.dat were read; out.dat "
                                  "holds them and what was added, and friends.dat is as it was."}}))
        << log;
    EXPECT_EQ(log.find("square data matrix"), std::string::npos);
    EXPECT_EQ(log.find("Squaring added"), std::string::npos);
    EXPECT_EQ(log.find("Save anyway?"), std::string::npos);
    EXPECT_EQ(r.files["friends.dat"], c.file);  // the file read is as it was
    const std::string out = r.files["out.dat"];
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2 + c.read);
  }
}

}  // namespace
}  // namespace kebo::testing
