// The README's examples/friends.dat as a spreadsheet, R or an editor writes
// it, each changed in one way: loaded, saved, and the saved records compared
// with what the file means, or the file refused at its line with nothing of
// it loaded. IMPORT appended to persons whose identifiers have gaps.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "support/file_text.h"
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

std::string with_line_ends(const std::string& text, const std::string& eol) {
  std::string out;
  for (char c : text) out += c == '\n' ? eol : std::string(1, c);
  return out;
}

// TEXT with SEP at the end of every line but its first (the count line).
std::string ended_by(const std::string& text, const std::string& sep) {
  std::string out;
  std::istringstream in(text);
  bool first = true;
  for (std::string line; std::getline(in, line); first = false) out += line + (first ? "" : sep) + "\n";
  return out;
}

// friends.dat with the records of LINES (by record from 1) replaced.
std::string friends_with(const std::map<int, std::string>& lines, const std::string& head = "Group Ego Alter friend talk") {
  std::string text = friends(" ", 0, "", head);
  std::string out;
  std::istringstream in(text);
  int k = -2;  // the count and names lines come first
  for (std::string line; std::getline(in, line); ++k) {
    auto it = lines.find(k + 1);
    out += (k >= 0 && it != lines.end() ? it->second : line) + "\n";
  }
  return out;
}

// friends.dat with its first K records short of TALK, as R's write.table(na =
// "", quote = FALSE) writes missing values.
std::string talk_left_out(int K) {
  std::map<int, std::string> lines;
  for (int k = 1; k <= K; ++k) {
    const Rec& r = FRIENDS[static_cast<std::size_t>(k - 1)];
    lines[k] = n(r.g) + " " + n(r.e) + " " + n(r.a) + " " + n(r.friend_);
  }
  return friends_with(lines);
}

// friends.dat as R's write.table writes it by default: quoted titles, a
// first column of quoted row names.
std::string row_names() {
  std::map<int, std::string> lines;
  for (int k = 1; k <= 18; ++k) {
    const Rec& r = FRIENDS[static_cast<std::size_t>(k - 1)];
    lines[k] = "\"" + std::to_string(k) + "\" " + n(r.g) + " " + n(r.e) + " " + n(r.a) + " " + n(r.friend_) + " " +
               n(r.talk);
  }
  return friends_with(lines, "\"Group\" \"Ego\" \"Alter\" \"friend\" \"talk\"");
}

// R's write.csv(d[order(d$alter, d$ego), ]) of friends.dat read with
// read.table(header = TRUE, skip = 1) and its names lower-cased, as R wrote it.
const std::string SORTED_WRITE_CSV =
    "\"\",\"group\",\"ego\",\"alter\",\"friend\",\"talk\"\n"
    "\"3\",1,2,1,1,4\n\"5\",1,3,1,1,2\n\"1\",1,1,2,1,5\n\"6\",1,3,2,0,1\n\"2\",1,1,3,0,0\n\"4\",1,2,3,1,3\n"
    "\"10\",2,5,4,1,5\n\"13\",2,6,4,0,0\n\"16\",2,7,4,0,1\n\"7\",2,4,5,1,6\n\"14\",2,6,5,1,3\n\"17\",2,7,5,0,1\n"
    "\"8\",2,4,6,0,1\n\"11\",2,5,6,1,4\n\"18\",2,7,6,1,6\n\"9\",2,4,7,1,2\n\"12\",2,5,7,0,0\n\"15\",2,6,7,1,7\n";

// A file R or pandas wrote of friends.dat (tests/data/writers, made by
// writers.R and writers.py there), whole.
std::string written(const std::string& name) {
  return text_of(std::string(KEBO_SOURCE_DIR) + "/tests/data/writers/" + name);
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
    std::string typed = "";          // typed after the count of cases (the number of variables)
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
      // A spreadsheet's empty last column: a comma ends every line, the head's too.
      {"an empty last column", ended_by(friends(",", 0, "", "Group,Ego,Alter,friend,talk"), ","), {"friend", "talk"}, 0,
       0, {" KEBO read    18 dyads from  2 groups of in.dat."}},
      {"a byte-order mark", "\xEF\xBB\xBF" + friends(), {"friend", "talk"}, 0, 0,
       {" KEBO read    18 dyads from  2 groups of in.dat."}},
      {"R's quoted names", friends(" ", 0, "", "\"Group\" \"Ego\" \"Alter\" \"friend\" \"talk\""), {"friend", "talk"},
       0, 0, {" KEBO read    18 dyads from  2 groups of in.dat."}},
      {"a name exit", friends(" ", 0, "", "Group Ego Alter exit talk"), {"exit_", "talk"}, 0, 0,
       {" Variable 1's name exit is the word that leaves every question, so no question can choose it; it is called "
        "EXIT_."}},
      {"CRLF line ends", with_line_ends(friends(), "\r\n"), {"friend", "talk"}, 0, 0,
       {" KEBO read    18 dyads from  2 groups of in.dat."}},
      // A spreadsheet's "CSV (Macintosh)": CR alone ends a line.
      {"CR line ends", with_line_ends(friends(",", 0, "", "Group,Ego,Alter,friend,talk"), "\r"), {"friend", "talk"},
       0, 0, {" KEBO read    18 dyads from  2 groups of in.dat."}},
      // A spreadsheet's "Text (Tab delimited)": titles with blanks keep their columns.
      {"TAB titles with blanks", friends("\t", 0, "", "Group\tEgo\tAlter\tclose friend\ttalk often"),
       {"close_fr", "talk_oft"}, 0, 0,
       {" Variable 1's name close friend holds a blank, which ends a name in a list; it is called CLOSE_FR.",
        " Variable 2's name talk often holds a blank, which ends a name in a list; it is called TALK_OFT."}},
      // A control byte of a title is shown escaped, never sent to the terminal.
      {"a TAB title holding a bell", friends("\t", 0, "", "Group\tEgo\tAlter\tclose\x07 friend\ttalk"),
       {"close__f", "talk"}, 0, 0,
       {" Variable 1's name close\\x07 friend holds a blank, which ends a name in a list; it is called CLOSE__F."}},
      // A title that begins with a quote once its own quotes are off: SAVE
      // would write a name that reads back otherwise.
      {"a title beginning with a quote", friends(" ", 0, "", "Group Ego Alter \"\"\"q\"\"\" talk"), {"_q\"", "talk"},
       0, 0,
       {" Variable 1's name \"q\" starts with a quote, which a names line takes as quoting it; it is called _Q\"."}},
      {"an empty TAB title", friends("\t", 0, "", "Group\tEgo\tAlter\t\ttalk"), {"Var#1", "talk"}, 0, 0,
       {" KEBO read    18 dyads from  2 groups of in.dat."}},
      {"CSV titles with blanks", friends(",", 0, "", "Group,Ego,Alter,close friend,talk often"),
       {"close_fr", "talk_oft"}, 0, 0,
       {" Variable 1's name close friend holds a blank, which ends a name in a list; it is called CLOSE_FR."}},
      {"write.csv's quoted titles", friends(",", 0, "", "\"Group\",\"Ego\",\"Alter\",\"close friend\",\"talk\""),
       {"close_fr", "talk"}, 0, 0,
       {" Variable 1's name close friend holds a blank, which ends a name in a list; it is called CLOSE_FR."}},
      {"quoted titles in a file of blanks", friends(" ", 0, "", "Group Ego Alter \"close friend\" \"talk often\""),
       {"close_fr", "talk_oft"}, 0, 0,
       {" Variable 1's name close friend holds a blank, which ends a name in a list; it is called CLOSE_FR."}},
      // A header left out: no title is put on another column.
      {"a header left out", friends(" ", 0, "", "Ego Alter friend talk"), {"Var#1", "Var#2"}, 0, 0,
       {" The names line (line 2) holds 4 titles where the records hold 5 items; no title can be put on its column, "
        "so the variables are called Var#1 to Var#2."}},
      // The cures of the refusals applied by the programs that wrote the
      // files: R's d$X <- NULL, pandas' index_col=0, the groups and the
      // persons numbered.
      {"R's X round trip, X dropped", written("friends_X_cured.csv"), {"friend", "talk"}, 0, 0,
       {" KEBO read    18 dyads from  2 groups of in.dat."}, "2\n"},
      {"pandas' Unnamed: 0, index_col=0", written("friends_unnamed_cured.csv"), {"friend", "talk"}, 0, 0,
       {" KEBO read    18 dyads from  2 groups of in.dat."}, "2\n"},
      {"group labels numbered", written("friends_labels_cured.csv"), {"friend", "talk"}, 0, 0,
       {" KEBO read    18 dyads from  2 groups of in.dat."}, "2\n"},
      {"person codes numbered", written("friends_codes_cured.csv"), {"friend", "talk"}, 0, 0,
       {" KEBO read    18 dyads from  2 groups of in.dat."}, "2\n"},
      {"a name beyond ASCII", friends(" ", 0, "", "Group Ego Alter gr\xC3\xB6\xC3\x9F" "e talk"), {"gr__e", "talk"}, 0, 0,
       {" Variable 1's name gr\xC3\xB6\xC3\x9F" "e holds letters beyond ASCII, which a list of names does not match as "
        "typed; it is called GR__E."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"in.dat", c.text}};
    s.input = "in.dat\n\n" + c.typed + "SAVE\nn\nEXIT\n\n";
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

TEST(SpreadsheetFiles, AFileThatCannotBeReadAsItMeansIsRefusedAtItsLine) {
  std::string nvar3 = friends();
  nvar3.replace(0, 9, "$NVAR:  3");
  std::string too_far = friends();
  too_far.replace(0, 9, "$NVAR:   2");  // the count a column too far
  // Decimal commas on lines 4, 9 and 15 (records 2, 7 and 13).
  std::string commas = friends(" ", 2, "1 1 3 0 0,5");
  commas.replace(commas.find("2 4 5 1 6\n"), 10, "2 4 5 1 6,25\n");
  commas.replace(commas.find("2 6 4 0 0\n"), 10, "2 6 4 0 3,5\n");
  const std::string number = " where a number is due; KEBO reads numbers only: write a missing value as the "
                             "missing-value code, -99.";
  const std::string short_line = " holds 4 items (1 1 2 1) where a record has 5: group, ego, alter and 2 values.";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> said;  // consecutive lines of the log, before the line that the file is not loaded
    int line;                       // the line to correct
  };
  const Case cases[] = {
      {"decimal commas", commas, {" Line 4 of the data file holds 0,5: decimals are written with a point."}, 4},
      {"a count line of 3 on 2 variables", nvar3,
       {" Line 1 of the data file gives 3 variables, where every record line holds 5 items: group, ego, alter and 2 "
        "values."},
       1},
      {"a count line a column too far", too_far,
       {" Line 1 of the data file gives 0 variables ($NVAR:   2): the count stands in columns 7 to 9, as in $NVAR:  "
        "2."},
       1},
      // TALK of record 1 2 3 left out in a file of blanks: nothing is taken from line 7.
      {"an item left out", friends(" ", 4, "1 2 3 1"),
       {" Line 6 of the data file holds 4 items (1 2 3 1) where a record has 5: group, ego, alter and 2 values."}, 6},
      // R's write.table(na = "", quote = FALSE): refused at the first short
      // line, whatever share of the lines are short.
      {"TALK left out on 9 lines", talk_left_out(9), {" Line 3 of the data file" + short_line}, 3},
      {"TALK left out on 10 lines", talk_left_out(10), {" Line 3 of the data file" + short_line}, 3},
      {"a record broken over two lines", friends(" ", 4, "1 2 3\n1 3"),
       {" Line 6 of the data file holds 3 items (1 2 3) where a record has 5: group, ego, alter and 2 values."}, 6},
      {"one item more on one line", friends(" ", 5, "1 3 1 1 2 9"),
       {" Line 7 of the data file holds 6 items (1 3 1 1 2 9) where a record has 5: group, ego, alter and 2 "
        "values."},
       7},
      {"an empty ego", friends("\t", 4, "1\t\t3\t1\t3"),
       {" Line 6 of the data file has no ego (1 3 1 3): a record's group, ego and alter cannot be missing."}, 6},
      // R's missing values and words where numbers are due.
      {"NA", friends(" ", 4, "1 2 3 NA 3"), {" Line 6 of the data file holds NA" + number}, 6},
      {"Inf", friends(" ", 4, "1 2 3 1 Inf"), {" Line 6 of the data file holds Inf" + number}, 6},
      {"NaN", friends(" ", 4, "1 2 3 NaN 3"), {" Line 6 of the data file holds NaN" + number}, 6},
      {"TRUE", friends(" ", 4, "1 2 3 TRUE 3"),
       {" Line 6 of the data file holds TRUE where a number is due; KEBO reads numbers only: write TRUE as 1 and "
        "FALSE as 0."},
       6},
      {"R's row names", row_names(),
       {" Line 3 of the data file begins with \"1\", a row name: the first column has no title of its own and never "
        "repeats within a group, where a group number would; write the file without it: in R, row.names = FALSE; in "
        "pandas, index=False."},
       3},
      // R's write.csv(d[order(d$alter, d$ego), ]): its row names, sorted, under "".
      {"R's write.csv of a sorted frame", SORTED_WRITE_CSV,
       {" Line 2 of the data file begins with \"3\", a row name: the first column has no title of its own and never "
        "repeats within a group, where a group number would; write the file without it: in R, row.names = FALSE; in "
        "pandas, index=False."},
       2},
      // R's read.csv of a file with row names, written back with
      // row.names = FALSE: the row names are a column X (in examples/friends.dat's order).
      {"R's X round trip", written("friends_X.csv"),
       {" Line 2 of the data file begins with 1 under the title X: the first column never repeats, so it holds row "
        "numbers, not group numbers; drop that column (in R, d$X <- NULL or read.csv(..., row.names = 1); in "
        "pandas, index_col=0 or drop(columns=\"X\")) and load the file again."},
       2},
      {"pandas' Unnamed: 0", written("friends_unnamed.csv"),
       {" Line 2 of the data file begins with 0 under the title Unnamed: 0: the first column never repeats, so it "
        "holds row numbers, not group numbers; drop that column (in R, d[[1]] <- NULL or read.csv(..., row.names = "
        "1); in pandas, index_col=0 or drop(columns=\"Unnamed: 0\")) and load the file again."},
       2},
      {"group labels", written("friends_labels.csv"),
       {" Line 2 of the data file begins with \"A\", a group label where a group number is due: a data file numbers "
        "its groups; number the groups 1 to 99 (one number for each label) and load the file again."},
       2},
      {"a spreadsheet's title line", "Friendship study,,,,\n" + friends(",", 0, "", "Group,Ego,Alter,friend,talk").substr(10),
       {" Line 1 of the data file holds a title (Friendship study,,,,) above the names line; a data file opens with "
        "its names line (or its $NVAR: line): remove line 1."},
       1},
      {"a ; separator", friends(";", 0, "", "Group;Ego;Alter;friend;talk"),
       {" Line 3 of the data file separates its items with ;, which KEBO does not read: save the file with blanks, "
        "TABs or commas between items and points in decimals."},
       3},
      // Control bytes of an item are shown escaped.
      {"a terminal's colour", friends(" ", 4, "1 2 3 \x1b[31m 3"),
       {" Line 6 of the data file holds \\x1B[31m" + number}, 6},
      // (A NUL byte on any of the first lines makes the file a binary one.)
      {"a control byte", friends(" ", 4, "1 2 3 1\x01 3"), {" Line 6 of the data file holds 1\\x01" + number}, 6},
  };
  // The settings name the file loaded before, friends.dat: the offer is
  // declined, and the settings stay as they were.
  const std::string settings = settings_file([] {
    DATASET.DATANAME = "friends.dat";
    DATASET.NRECREAD = 18;
    DATASET.NVARREAD = 2;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"in.dat", c.text}, {"friends.dat", friends()}, {"KEBO.STS", settings}};
    s.input = "n\nin.dat\n$NONE\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    std::vector<std::string> then = c.said;
    then.push_back(" The data file in.dat is not loaded: correct line " + std::to_string(c.line) +
                   " and load it again.");
    then.push_back(" Data file? (Include extension if other than DAT)");
    EXPECT_TRUE(has_blocks(r.log(), {then})) << r.log();
    for (const std::string& line : c.said) EXPECT_NE(r.screen.find(line + "\n"), std::string::npos) << r.screen;
    // Nothing of it is loaded or asked, and nothing is said of an end of file.
    EXPECT_EQ(r.log().find("dyads from"), std::string::npos);
    EXPECT_EQ(r.screen.find("Enter number of cases"), std::string::npos);
    EXPECT_EQ(r.log().find("Surprised by End of File"), std::string::npos);
    EXPECT_EQ(r.log().find("holds more"), std::string::npos);
    EXPECT_EQ(r.files["in.dat"], c.text);
    EXPECT_EQ(r.files["KEBO.STS"], settings);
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

TEST(SpreadsheetFiles, AMatrixWithRowAndColumnNamesIsNamedWithItsCure) {
  // R's write.table(m) of group 1's TALK matrix with the persons' names,
  // then the file the cure writes (write.table(m, row.names = FALSE,
  // col.names = FALSE)), imported as a series of one group.
  Session s;
  s.files = {{"tn1.dat", written("talk_names.txt")}, {"tc1.dat", written("talk_names_cured.txt")}};
  s.input = "$NONE\nIMPORT\nout.dat\ny\ntn\n1\n\n\nIMPORT\nout.dat\ny\ntc\n1\n\n\nSAVE\nn\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(has_blocks(r.log(), {{" Line 1 of tn1.dat holds names (\"ann\" \"bob\" \"cy\"), not values: a matrix "
                                    "file holds its values alone, one row a line; write it without row and column "
                                    "names (in R, write.table(m, row.names = FALSE, col.names = FALSE)) and import it "
                                    "again."}}))
      << r.log();
  EXPECT_EQ(r.log().find("paragraph or tab marks"), std::string::npos);
  // The cure imported: group 1's TALK, ego by ego (friends.dat's first six records).
  const Saved file = saved(r.files["out.dat"]);
  ASSERT_EQ(file.records.size(), 6u) << r.files["out.dat"];
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k + 1);
    const Rec& want = FRIENDS[k];
    EXPECT_EQ(file.records[k], (std::vector<double>{1.0, static_cast<double>(want.e), static_cast<double>(want.a),
                                                    want.talk}));
  }
}

}  // namespace
}  // namespace kebo::testing
