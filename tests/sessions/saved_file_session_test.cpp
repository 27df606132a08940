// What the data set holds of its file once a SAVE has replaced that file:
// a later SAVE writes every record the file on disk holds, the lines a later
// check names are those of the file on disk, a part saved under another
// name leaves its file alone, and a self record the file holds past the
// stop of a load in part is never made up again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "support/session.h"

namespace kebo::testing {
namespace {

std::string friends_text() {
  return "$NVAR:  2\nGroup Ego Alter friend talk\n"
         "1 1 2 1 5\n1 1 3 0 0\n1 2 1 1 4\n1 2 3 1 3\n1 3 1 1 2\n1 3 2 0 1\n"
         "2 4 5 1 6\n2 4 6 0 1\n2 4 7 1 2\n2 5 4 1 5\n2 5 6 1 4\n2 5 7 0 0\n"
         "2 6 4 0 0\n2 6 5 1 3\n2 6 7 1 7\n2 7 4 0 1\n2 7 5 0 1\n2 7 6 1 6\n";
}

// A record line as SAVE writes it: group, ego, alter and the values.
std::string saved_line(int g, int ego, int alter, const std::vector<std::string>& values) {
  auto field = [](int v, std::size_t w) {
    std::string s = std::to_string(v);
    return std::string(w - s.size(), ' ') + s;
  };
  std::string line = field(g, 2) + " " + field(ego, 5) + " " + field(alter, 5) + " ";
  for (const std::string& v : values) line += std::string(15 - v.size(), ' ') + v;
  return line + " \n";
}

TEST(SavedFile, ASecondSaveKeepsEveryRecordTheFirstWrote) {
  // IMPORT appends to the new name out a matrix of group 1 with 7, 8 and 9
  // on its diagonal, kept; SAVE with "Add diagonals" writes them and a self
  // record of missing values for persons 4 to 7; SAVE again, declining
  // "Add diagonals", writes the same records: they are the file's now.
  Session s;
  s.files = {{"friends.dat", friends_text()}, {"net1.dat", "7 1 2\n3 8 4\n5 6 9\n"}};
  s.input = "friends.dat\n\nIMPORT\nout\nA\ny\nnet\n1\n\ny\nSAVE\ny\nSAVE\nn\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string first = r.files["out.BAK"], second = r.files["out.dat"];
  EXPECT_EQ(second, first);
  const std::string miss = "-99.0000000";
  for (const std::string& line :
       {saved_line(1, 1, 1, {miss, miss, "7.0000000"}), saved_line(1, 2, 2, {miss, miss, "8.0000000"}),
        saved_line(1, 3, 3, {miss, miss, "9.0000000"}), saved_line(2, 4, 4, {miss, miss, miss}),
        saved_line(2, 7, 7, {miss, miss, miss})})
    EXPECT_NE(second.find(line), std::string::npos) << line << second;
  // 18 pairs and 7 self records, under the count and names lines.
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 2 + 18 + 7);
  EXPECT_TRUE(has_blocks(r.log(), {{" New data file saved to out.dat."},
                                   {" Changed file saved to out.dat; old given .bak extension: out.BAK."}}))
      << r.log();
}

TEST(SavedFile, ALaterCheckNamesTheLinesOfTheFileSaved) {
  struct Case {
    const char* name;
    std::string file;
    std::string loaded, checked;  // the line of the load's check, and of IMPORT's after SAVE
  };
  std::string late = friends_text();
  late.erase(late.find("1 2 1 1 4\n"), 10);
  late += "3 8 9 1 1\n3 8 10 0 2\n2 9 8 1 3\n3 9 10 1 4\n3 10 8 0 5\n3 10 9 1 6\n1 2 1 1 4\n";
  const std::string dispute = " Persons 8 and 9 are held in 1 record of group 2 (line %1) and in 5 records of group 3 "
                              "(lines %2); a person belongs to one group: groups 2 and 3 are left out; correct the "
                              "group number of the record that is wrong and load the file again.";
  auto with = [](std::string text, const std::string& one, const std::string& two) {
    text.replace(text.find("%1"), 2, one);
    text.replace(text.find("%2"), 2, two);
    return text;
  };
  std::string pairs = friends_text().substr(0, friends_text().find("2 4 5")) + "\n2 4 5 1 6\n2 5 4 1 5\n2 6 7 1 7\n2 7 6 1 6\n";
  const std::string split = " Group 2's number stands for 2 groups with no person in common: lines %1 (persons 4 and "
                            "5) and lines %2 (persons 6 and 7); renumber one of them to use it.";
  // By hand: the saved file holds group 1's six records on lines 3-8, the
  // late answer among them; group 2's twelve on lines 9-20; the slip and
  // group 3's five in the file's order on lines 21-26. The blank line of the
  // second file is not written.
  const Case cases[] = {{"a late answer and a slip", late, with(dispute, "22", "20-21, 23-25"),
                         with(dispute, "23", "21-22, 24-26")},
                        {"a number for two groups after a blank line", pairs, with(split, "10-11", "12-13"),
                         with(split, "9-10", "11-12")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"s.dat", c.file}, {"net1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
    s.input = "s.dat\n\nSAVE\n\nIMPORT\nout1\nA\ny\nnet\n1\n\ny\nEXIT\n\nn\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(has_blocks(r.log(), {{c.loaded}, {" Changed file saved to s.dat; old given .bak extension: s.BAK."},
                                     {c.checked}}))
        << r.log();
    // The lines named hold, in the file on disk, the records named.
    const std::string saved = r.files["s.dat"];
    std::vector<std::string> lines;
    for (std::size_t at = 0, next = 0; (next = saved.find('\n', at)) != std::string::npos; at = next + 1)
      lines.push_back(saved.substr(at, next - at));
    if (c.file == late) {
      EXPECT_EQ(lines.at(22), saved_line(2, 9, 8, {"1.0000000", "3.0000000"}).substr(0, lines.at(22).size()));
    } else {
      EXPECT_EQ(lines.at(10), saved_line(2, 6, 7, {"1.0000000", "7.0000000"}).substr(0, lines.at(10).size()));
    }
  }
}

TEST(SavedFile, APartSavedUnderAnotherNameLeavesItsFileAlone) {
  // Ten records read, IMPORT appending to the new name out1; EXIT with
  // Enter at every question writes out1.dat, asks nothing about the part
  // and leaves friends.dat as it was.
  Session s;
  s.files = {{"friends.dat", friends_text()}, {"ff1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
  s.input = "friends.dat\n10\nIMPORT\nout1\nA\ny\nff\n1\n\n\nEXIT\n\n\n\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.files["friends.dat"], friends_text());
  ASSERT_EQ(r.files.count("out1.dat"), 1u);
  EXPECT_EQ(r.log().find("Save anyway?"), std::string::npos) << r.log();
  EXPECT_EQ(r.log().find("Changes erased"), std::string::npos) << r.log();
  EXPECT_TRUE(has_blocks(r.log(), {{" New data file saved to out1.dat.",
                                    " Only 10 records of friends.dat were read; out1.dat holds them and what was "
                                    "added, and friends.dat is as it was."}}))
      << r.log();
  // The ten records read, each with the imported variable.
  const std::string out = r.files["out1.dat"];
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2 + 10);
}

TEST(SavedFile, APartSavedOverItsFileKeepsItsCutAndMakesUpNoSelfRecordTheFileHeld) {
  // friends.dat with self records of persons 6 and 7 past the stop: ten
  // records read, group 2 cut after 4 of them.
  const std::string file = friends_text() + "2 6 6 0 0\n2 7 7 1 1\n";
  const std::string cut = " The load stopped inside group 2, after 4 records of it; a part of a group is not made square.";
  struct Case {
    const char* name;
    std::string diagonals;  // the answer to "Add diagonals to file?"
    int selfs;              // self records the saved part holds
  };
  const Case cases[] = {{"diagonals added", "y", 5}, {"no diagonals", "n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"friends.dat", file}, {"ff1.dat", "0 1 2\n3 0 4\n5 6 0\n"}};
    // SAVE over the file, "Save anyway?" y; then IMPORT appending a series
    // whose group-2 matrix is missing.
    s.input = "friends.dat\n10\nSAVE\ny\n" + c.diagonals + "\nIMPORT\nout\nA\ny\nff\n2\n\n\nEXIT\n\nn\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string saved = r.files["friends.BAK"].empty() ? "" : r.files["friends.dat"];
    ASSERT_FALSE(saved.empty());
    // Persons 1 to 5 get a self record of missing values under "Add
    // diagonals"; 6 and 7, whose self records the file held, none.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 2 + 10 + c.selfs) << saved;
    EXPECT_EQ(saved.find(" 2     6     6"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(" 2     7     7"), std::string::npos) << saved;
    if (c.diagonals == "y") {
      EXPECT_NE(saved.find(saved_line(2, 5, 5, {"-99.0000000", "-99.0000000"})), std::string::npos) << saved;
      continue;
    }
    // IMPORT's check keeps group 2 cut as the load did: the same line, no
    // squaring asked.
    const std::string log = r.log();
    EXPECT_TRUE(has_blocks(log, {{" KEBO read    10 dyads from  2 groups of friends.dat.",
                                  " Number of rows of data for group # 2 does not match group size.", cut},
                                 {" Changed file saved to friends.dat; old given .bak extension: friends.BAK."},
                                 {" KEBO read    10 dyads from  2 groups.",
                                  " Number of rows of data for group # 2 does not match group size.", cut,
                                  " Group # 2 is eliminated from further analysis."}}))
        << log;
    EXPECT_EQ(log.find("square data matrix"), std::string::npos) << log;
  }
}

TEST(SavedFile, APartSavedWithDiagonalsMakesUpNoSelfRecordOfAPersonHeldPastTheStopAlone) {
  // Eight records read: group 2 is cut after its records 4-5 and 4-6, and
  // person 7 is held only past the stop. "Add diagonals" makes up a self
  // record of missing values for persons 1 to 6, whom the part holds, and
  // none for person 7: no record of the part holds it, so the file would
  // hold a self record of a person no other record of group 2 holds.
  Session s;
  s.files = {{"friends.dat", friends_text()}};
  s.input = "friends.dat\n8\nSAVE\ny\ny\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string saved = r.files["friends.dat"];
  ASSERT_NE(saved, friends_text());
  const std::string miss = "-99.0000000";
  for (int p = 1; p <= 6; ++p) {
    EXPECT_NE(saved.find(saved_line(p <= 3 ? 1 : 2, p, p, {miss, miss})), std::string::npos) << p << "\n" << saved;
  }
  EXPECT_EQ(saved.find(" 2     7     7"), std::string::npos) << saved;
  // The count and names lines, 8 pairs and 6 self records.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 2 + 8 + 6) << saved;
}

TEST(SavedFile, ALoadStoppedInItsCheckLeavesTheSettingsOfTheFileBefore) {
  // The settings name friends.dat, whose self values are not kept; a file
  // with a self record, loaded instead, stops at its squaring question (the
  // end of input): KEBO.STS still names friends.dat, item 97 as it was.
  const auto before = [] {
    DATASET.DATANAME = "friends.dat";
    DATASET.NRECREAD = 18;
    DATASET.NVARREAD = 2;
  };
  Session s;
  s.files = {{"KEBO.STS", settings_file(before)},
             {"friends.dat", friends_text()},
             {"short.dat", "$NVAR:  1\n1 1 1 7\n1 1 2 1\n1 2 1 2\n1 1 3 4\n"}};
  s.input = "n\nshort.dat\n\n";
  SessionResult r = run_session(s);
  EXPECT_TRUE(has_blocks(r.log(), {{" Diagonals included; they will be removed for most analyses."},
                                   {" Number of rows of data for group # 1 does not match group size."},
                                   {" Input ended."}}))
      << r.log();
  EXPECT_EQ(r.files["KEBO.STS"], settings_file(before));
}

}  // namespace
}  // namespace kebo::testing
