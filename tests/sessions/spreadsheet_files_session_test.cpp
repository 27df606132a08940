// The README's examples/friends.dat as a spreadsheet, R or an editor writes
// it, each changed in one way: loaded, saved, and the saved records compared
// with what the file means, or the file refused at its line with nothing of
// it loaded. IMPORT appended to persons whose identifiers have gaps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// examples/friends.dat record by record (group, ego, alter, friend, talk),
// copied by hand from the file.
struct Rec {
  int g, e, a;
  double friend_, talk;
};
const std::vector<Rec> FRIENDS = {
    {1, 1, 2, 1, 5}, {1, 1, 3, 0, 0}, {1, 2, 1, 1, 4}, {1, 2, 3, 1, 3}, {1, 3, 1, 1, 2}, {1, 3, 2, 0, 1},
    {2, 4, 5, 1, 6}, {2, 4, 6, 0, 1}, {2, 4, 7, 1, 2}, {2, 5, 4, 1, 5}, {2, 5, 6, 1, 4}, {2, 5, 7, 0, 0},
    {2, 6, 4, 0, 0}, {2, 6, 5, 1, 3}, {2, 6, 7, 1, 7}, {2, 7, 4, 0, 1}, {2, 7, 5, 0, 1}, {2, 7, 6, 1, 6},
};

std::string n(double x) { return std::to_string(static_cast<int>(x)); }

// friends.dat's text: HEAD as its names line, SEP between items, record K's
// (from 1) line replaced by LINE when K > 0; PERSON maps the identifiers.
std::string friends(const std::string& sep = " ", int k = 0, const std::string& line = "",
                    const std::string& head = "Group Ego Alter friend talk", int (*person)(int) = nullptr) {
  std::string text = "$NVAR:  2\n" + head + "\n";
  for (std::size_t i = 0; i < FRIENDS.size(); ++i) {
    const Rec& r = FRIENDS[i];
    if (static_cast<int>(i) + 1 == k) {
      text += line + "\n";
      continue;
    }
    const int e = person ? person(r.e) : r.e, a = person ? person(r.a) : r.a;
    text += n(r.g) + sep + std::to_string(e) + sep + std::to_string(a) + sep + n(r.friend_) + sep + n(r.talk) + "\n";
  }
  return text;
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A saved data file's names line and records.
struct Saved {
  std::vector<std::string> names;            // after the three headers
  std::vector<std::vector<double>> records;  // group, ego, alter, values
};
Saved saved(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  Saved s;
  std::getline(in, line);  // the count line
  std::getline(in, line);
  std::vector<std::string> head = words_of(line);
  if (head.size() > 3) s.names.assign(head.begin() + 3, head.end());
  while (std::getline(in, line)) {
    std::vector<double> r;
    for (const std::string& w : words_of(line)) r.push_back(std::stod(w));
    s.records.push_back(r);
  }
  return s;
}

TEST(SpreadsheetFiles, EachShapeIsReadAsItMeansAndSavedSo) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;  // as saved
    int missing_record;              // the record (from 1) one of whose values is missing (0: none)
    int missing_var;                 // 1 friend, 2 talk
    std::vector<std::string> said;   // lines of the log, in order
  };
  const std::string empty6 = " Line 6 of the data file has an empty item, read as the missing value -99.";
  const Case cases[] = {
      // write.table(sep = "\t", na = ""): FRIEND of record 1 2 3 empty.
      {"an empty TAB cell", friends("\t", 4, "1\t2\t3\t\t3", "Group\tEgo\tAlter\tfriend\ttalk"), {"friend", "talk"},
       4, 1, {empty6, " KEBO read    18 dyads from  2 groups of in.dat."}},
      // write.csv(na = ""), without quotes or row names: a CSV head and an empty item.
      {"a CSV empty item", friends(",", 4, "1,2,3,,3", "Group,Ego,Alter,friend,talk"), {"friend", "talk"}, 4, 1,
       {empty6, " KEBO read    18 dyads from  2 groups of in.dat."}},
      {"a CSV empty last item", friends(",", 18, "2,7,6,1,", "Group,Ego,Alter,friend,talk"), {"friend", "talk"}, 18,
       2, {" Line 20 of the data file has an empty item, read as the missing value -99."}},
      {"a byte-order mark", "\xEF\xBB\xBF" + friends(), {"friend", "talk"}, 0, 0,
       {" KEBO read    18 dyads from  2 groups of in.dat."}},
      {"R's quoted names", friends(" ", 0, "", "\"Group\" \"Ego\" \"Alter\" \"friend\" \"talk\""), {"friend", "talk"},
       0, 0, {" KEBO read    18 dyads from  2 groups of in.dat."}},
      {"a name exit", friends(" ", 0, "", "Group Ego Alter exit talk"), {"exit_", "talk"}, 0, 0,
       {" Variable 1's name exit is the word that leaves every question, so no question can choose it; it is called "
        "EXIT_."}},
      {"a name beyond ASCII", friends(" ", 0, "", "Group Ego Alter gr\xC3\xB6\xC3\x9F" "e talk"), {"gr__e", "talk"}, 0, 0,
       {" Variable 1's name gr\xC3\xB6\xC3\x9F" "e holds letters beyond ASCII, which a list of names does not match as "
        "typed; it is called GR__E."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"in.dat", c.text}};
    s.input = "in.dat\n\nSAVE\nn\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    std::vector<std::vector<std::string>> blocks;
    for (const std::string& line : c.said) blocks.push_back({line});
    EXPECT_TRUE(has_blocks(r.log(), blocks)) << r.log();
    EXPECT_EQ(r.log().find("Surprised by End of File"), std::string::npos);
    EXPECT_EQ(r.log().find("holds more"), std::string::npos);
    EXPECT_EQ(r.log().find("ERROR"), std::string::npos);
    const Saved file = saved(r.files["in.dat"]);
    EXPECT_EQ(file.names, c.names);
    ASSERT_EQ(file.records.size(), FRIENDS.size()) << r.files["in.dat"];
    for (std::size_t k = 0; k < FRIENDS.size(); ++k) {
      const Rec& want = FRIENDS[k];
      const bool missing = static_cast<int>(k) + 1 == c.missing_record;
      const std::vector<double> expected = {static_cast<double>(want.g), static_cast<double>(want.e),
                                            static_cast<double>(want.a),
                                            missing && c.missing_var == 1 ? -99.0 : want.friend_,
                                            missing && c.missing_var == 2 ? -99.0 : want.talk};
      EXPECT_EQ(file.records[k], expected) << "record " << k + 1;
    }
  }
}

TEST(SpreadsheetFiles, ALineThatIsNotOneRecordRefusesTheFileAtThatLine) {
  std::string nvar3 = friends();
  nvar3.replace(0, 9, "$NVAR:  3");
  // Decimal commas on lines 4, 9 and 15 (records 2, 7 and 13).
  std::string commas = friends(" ", 2, "1 1 3 0 0,5");
  commas.replace(commas.find("2 4 5 1 6\n"), 10, "2 4 5 1 6,25\n");
  commas.replace(commas.find("2 6 4 0 0\n"), 10, "2 6 4 0 3,5\n");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> said;  // consecutive lines of the log
  };
  const Case cases[] = {
      {"decimal commas", commas,
       {" Line 4 of the data file holds 0,5: decimals are written with a point.",
        " The data file in.dat is not loaded: correct line 4 and load it again."}},
      {"a count line of 3 on 2 variables", nvar3,
       {" Line 3 of the data file holds 5 items (1 1 2 1 5) where a record has 6: group, ego, alter and 3 values.",
        " Every record line of the data file holds 5 items: 2 values, where its $NVAR: line gives 3.",
        " The data file in.dat is not loaded: correct line 3 and load it again."}},
      // TALK of record 1 2 3 left out in a file of blanks: nothing is taken from line 7.
      {"an item left out", friends(" ", 4, "1 2 3 1"),
       {" Line 6 of the data file holds 4 items (1 2 3 1) where a record has 5: group, ego, alter and 2 values.",
        " The data file in.dat is not loaded: correct line 6 and load it again."}},
      {"an empty ego", friends("\t", 4, "1\t\t3\t1\t3"),
       {" Line 6 of the data file has no ego (1 3 1 3): a record's group, ego and alter cannot be missing.",
        " The data file in.dat is not loaded: correct line 6 and load it again."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"in.dat", c.text}};
    s.input = "in.dat\n\n$NONE\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    std::vector<std::string> then = c.said;
    then.push_back(" Data file? (Include extension if other than DAT)");
    EXPECT_TRUE(has_blocks(r.log(), {then})) << r.log();
    EXPECT_TRUE(has_blocks(r.screen, {c.said})) << r.screen;
    // Nothing of it is loaded, and nothing is said of an end of file.
    EXPECT_EQ(r.log().find("KEBO read"), std::string::npos);
    EXPECT_EQ(r.log().find("Surprised by End of File"), std::string::npos);
    EXPECT_EQ(r.log().find("holds more"), std::string::npos);
    EXPECT_EQ(r.files["in.dat"], c.text);
  }
}

// friends.dat with persons 101, 105, 110 and 201 to 204.
int gapped(int p) {
  static const int IDS[] = {0, 101, 105, 110, 201, 202, 203, 204};
  return IDS[p];
}

TEST(SpreadsheetFiles, ImportAppendsToPersonsWhoseIdentifiersHaveGaps) {
  // The TALK matrices of the two groups, rows and columns in ascending
  // identifier order, written by hand from friends.dat (diagonals 0).
  const std::string tk1 = "0 5 0\n4 0 3\n2 1 0\n";
  const std::string tk2 = "0 6 1 2\n5 0 4 0\n0 3 0 7\n1 1 6 0\n";
  Session s;
  s.files = {{"gaps.dat", friends(" ", 0, "", "Group Ego Alter friend talk", gapped)}, {"tk1.dat", tk1},
             {"tk2.dat", tk2}};
  s.input = "gaps.dat\n\nIMPORT\nout.dat\nA\ny\ntk\n2\ny\nn\nSAVE\nn\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.log().find("ERROR"), std::string::npos) << r.log();
  const Saved file = saved(r.files["out.dat"]);
  EXPECT_EQ(file.names, (std::vector<std::string>{"friend", "talk", "tk"}));
  ASSERT_EQ(file.records.size(), FRIENDS.size()) << r.files["out.dat"];
  for (std::size_t k = 0; k < FRIENDS.size(); ++k) {
    SCOPED_TRACE(k + 1);
    ASSERT_EQ(file.records[k].size(), 6u);
    EXPECT_EQ(file.records[k][1], gapped(FRIENDS[k].e));
    EXPECT_EQ(file.records[k][2], gapped(FRIENDS[k].a));
    EXPECT_EQ(file.records[k][5], FRIENDS[k].talk);  // TK equals TALK record by record
  }
}

TEST(SpreadsheetFiles, AnImportedDecimalAndAMissingSingleFileAreNamed) {
  Session s;
  s.files = {{"tk1.dat", "0 0.5\n1 0\n"}, {"m2.dat", "0 1\n1 0\n"}};
  // Series tk: the decimal is refused, naming the file and the line.
  // Single mode: m2 is looked for as m2.BAK, and said so; then EXIT.
  s.input = "$NONE\nIMPORT\nout.dat\ny\ntk\n1\n\n\nIMPORT\nout.dat\n\n\n\nm2\nEXIT\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(has_blocks(
      r.log(),
      {{numbered_line(186,
                      "Unable to read data file.  Look for paragraph or tab marks and replace with space and line "
                      "returns."),
        " Line 1 of tk1.dat holds 0.5: the values of a matrix file are whole numbers."},
       {"  > m2", " No file m2.BAK was found: a name typed without an extension is looked for with .BAK added."}}))
      << r.log();
}

}  // namespace
}  // namespace kebo::testing
