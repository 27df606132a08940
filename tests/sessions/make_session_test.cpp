// The MAKE command as a user meets it: the raw, DL and KrackPlot files of
// the chosen groups, the notes in the log, and the files it must not touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/dyadstore.h"
#include "data/settings.h"
#include "options.h"
#include "support/session.h"
#include "support/temp_folder.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// Group 3: persons 1-3 with the ties 1->2 and 2->3. Group 12: persons 4-8
// with a value of 12 (4->8) and a missing value (6->8).
const std::string FIXTURE =
    "$NVAR:  1\n"
    "Group Ego Alter SALES\n"
    "3 1 2 1\n3 1 3 0\n3 2 1 0\n3 2 3 1\n3 3 1 0\n3 3 2 0\n"
    "12 4 5 1\n12 4 6 0\n12 4 7 0\n12 4 8 12\n"
    "12 5 4 0\n12 5 6 1\n12 5 7 0\n12 5 8 0\n"
    "12 6 4 0\n12 6 5 0\n12 6 7 1\n12 6 8 -99\n"
    "12 7 4 1\n12 7 5 0\n12 7 6 0\n12 7 8 0\n"
    "12 8 4 0\n12 8 5 0\n12 8 6 0\n12 8 7 0\n";

Session make_session(const std::string& typed) {
  Session s;
  s.files = {{"fix.dat", FIXTURE}};
  s.input = "fix.dat\n\n" + typed;
  return s;
}

// Settings for the ranking road: every question keeps its value except
// "Assume data are Choice (as opposed to ranking)?", answered n.
const std::string RANKING_SETTINGS = "y\n\n\n\nn\n\n\n\n\n";

TEST(MakeCommand, RawDlAndKrackPlotFilesFromTheMenuLine) {
  // Objects from the menu line; ranking road; all groups; SALES; the word
  // defaults to the variable's name.
  SessionResult r = run_session(make_session("MAKE RAW DL KP\n" + RANKING_SETTINGS + "\nSALES\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0) << r.screen;
  // By hand: largest value 1, fields of 1 column.
  EXPECT_EQ(r.files["SALES3.dat"], "0 1 0 \n0 0 1 \n0 0 0 \n");
  EXPECT_EQ(r.files["SALES3.dl"],
            " dl n= 3\n format=fullmatrix\n labels:\n P1 P2 P3\n data:\n0 1 0 \n0 0 1 \n0 0 0 \n");
  // Scores 1, 0, -1: (43, 99), (57, 50), (43, 1) stretched to 5..95.
  EXPECT_EQ(r.files["SALES3.kp"],
            " 3\n   5   95 P1          \n  95   50 P2          \n   5    5 P3          \n010\n001\n000\n");
  // Largest value 12 gives fields of 2, widened to 3 by -99.
  const std::string rows12 =
      "  0   1   0   0  12 \n"
      "  0   0   1   0   0 \n"
      "  0   0   0   1 -99 \n"
      "  1   0   0   0   0 \n"
      "  0   0   0   0   0 \n";
  EXPECT_EQ(r.files["SALES12.dat"], rows12);
  EXPECT_EQ(r.files["SALES12.dl"], " dl n= 5\n format=fullmatrix\n labels:\n P4 P5 P6 P7 P8\n data:\n" + rows12);
  // Scores 1, 0, 0, 0, -1 recoded 99, 50, 50, 50, 1; sorted 8, 5, 6, 7, 4:
  // node 8 alone 43, the run 5-7 35/50/65, node 4 alone 57; x stretched by
  // 3(x-35)+5, y by (y-1)*90/98+5.
  EXPECT_EQ(r.files["SALES12.kp"],
            " 5\n"
            "  71   95 P4          \n"
            "   5   50 P5          \n"
            "  50   50 P6          \n"
            "  95   50 P7          \n"
            "  29    5 P8          \n"
            "0100*\n00100\n0001*\n10000\n00000\n");
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{" Raw matrix written to SALES3.dat (3 rows)."},
                               {" DL file written to SALES3.dl (3 persons)."},
                               {" KrackPlot file written to SALES3.kp (3 nodes)."},
                               {" Raw matrix written to SALES12.dat (5 rows)."},
                               {" DL file written to SALES12.dl (5 persons)."},
                               {" Group 12: 1 missing cell(s) written as -99."},
                               {" KrackPlot file written to SALES12.kp (5 nodes)."},
                               {" Group 12: 2 cell(s) outside 0 to 9 written as * in SALES12.kp"}}))
      << log;
  // The changed setting reaches the settings file at EXIT.
  EXPECT_NE(r.files["KEBO.STS"], "");
}

TEST(MakeCommand, MissingDiagonalsAndTheLogListing) {
  // Settings: "Write designated missing value instead of zero on diagonals?"
  // y; the other questions keep their values.
  SessionResult r = run_session(make_session("MAKE RAW LOG\ny\ny\n\n\n\n\n\nSALES\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0) << r.screen;
  // By hand: fields of 1 widened to 3 by the diagonal's -99.
  EXPECT_EQ(r.files["SALES3.dat"], "-99   1   0 \n  0 -99   1 \n  0   0 -99 \n");
  EXPECT_EQ(r.files["SALES12.dat"],
            "-99   1   0   0  12 \n"
            "  0 -99   1   0   0 \n"
            "  0   0 -99   1 -99 \n"
            "  1   0   0 -99   0 \n"
            "  0   0   0   0 -99 \n");
  EXPECT_EQ(r.files.count("SALES3.dl"), 0u);
  const std::string log = r.log();
  EXPECT_TRUE(has_blocks(log, {{" Data for group   3 with   3 persons:"},
                               {" Group 12: 1 missing cell(s) written as -99."},
                               {" Variable not single digit in group  12; Output suppressed."}}))
      << log;
  EXPECT_EQ(log.find("Group 3:"), std::string::npos);  // its only missing cells are diagonal
}

TEST(MakeCommand, LargeValuesAreWrittenWhole) {
  // Group 3 with the value 90 for 1->2: from 90 on the fields are as wide
  // as the widest value's digits (2 columns, not (90 div 10) + 1 = 10), and
  // no error 131 since every number is written.
  Session s;
  s.files = {{"big.dat", "$NVAR:  1\nGroup Ego Alter SALES\n3 1 2 90\n3 1 3 0\n3 2 1 0\n3 2 3 1\n3 3 1 0\n3 3 2 0\n"}};
  s.input = "big.dat\n\nMAKE RAW DL\nn\n\nSALES\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  auto f = [](const std::string& v) { return std::string(2 - v.size(), ' ') + v + " "; };
  const std::string rows =
      f("0") + f("90") + f("0") + "\n" + f("0") + f("0") + f("1") + "\n" + f("0") + f("0") + f("0") + "\n";
  EXPECT_EQ(r.files["SALES3.dat"], rows);
  EXPECT_TRUE(r.files["SALES3.dl"].ends_with(" data:\n" + rows));
  EXPECT_EQ(r.log().find("ERROR #131"), std::string::npos) << r.log();
  EXPECT_EQ(r.screen.find("ERROR #131"), std::string::npos);
}

TEST(MakeCommand, PositionsFromTwoVariables) {
  // X and Y hold each ego's own value; person 2's X is missing, and in group
  // 20 every X is.
  Session s;
  s.files = {{"pos.dat",
              "$NVAR:  3\nGroup Ego Alter SALES X Y\n"
              "3 1 2 1 10 0\n3 1 3 0 10 0\n3 2 1 0 -99 5\n3 2 3 1 -99 5\n3 3 1 0 30 10\n3 3 2 0 30 10\n"
              "12 4 5 1 0 4\n12 4 6 0 0 4\n12 4 7 0 0 4\n12 4 8 12 0 4\n12 5 4 0 1 3\n12 5 6 1 1 3\n"
              "12 5 7 0 1 3\n12 5 8 0 1 3\n12 6 4 0 2 2\n12 6 5 0 2 2\n12 6 7 1 2 2\n12 6 8 -99 2 2\n"
              "12 7 4 1 3 1\n12 7 5 0 3 1\n12 7 6 0 3 1\n12 7 8 0 3 1\n12 8 4 0 4 0\n12 8 5 0 4 0\n"
              "12 8 6 0 4 0\n12 8 7 0 4 0\n"
              "20 9 10 1 -99 0\n20 9 11 0 -99 0\n20 10 9 0 -99 5\n20 10 11 1 -99 5\n20 11 9 0 -99 10\n"
              "20 11 10 0 -99 10\n"}};
  // "MAKE KP" alone is too short to carry words, so LOG comes along.
  // Settings: diagonal kept, "Use other variables for position?" y, second
  // plot kept, X-axis X, Y-axis Y, arrows, debug and library level kept.
  s.input = "pos.dat\n\nMAKE KP LOG\ny\n\ny\n\nX\nY\n\n\n\n\n\nSALES\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0) << r.screen;
  // By hand: X 10, mean 20, 30 -> 5, 50, 95; Y 0, 5, 10 -> 5, 50, 95.
  EXPECT_EQ(r.files["SALES3.kp"],
            " 3\n   5    5 P1          \n  50   50 P2          \n  95   95 P3          \n010\n001\n000\n")
      << r.screen;
  // X 0..4 -> 5, 27, 50, 72, 95 (22.5 steps truncated); Y 4..0 the reverse.
  EXPECT_TRUE(
      r.files["SALES12.kp"].starts_with(" 5\n"
                                        "   5   95 P4          \n"
                                        "  27   72 P5          \n"
                                        "  50   50 P6          \n"
                                        "  72   27 P7          \n"
                                        "  95    5 P8          \n"));
  // X missing at every node: every x is 50; Y 0, 5, 10 -> 5, 50, 95.
  EXPECT_EQ(r.files["SALES20.kp"],
            " 3\n  50    5 P9          \n  50   50 P10         \n  50   95 P11         \n010\n001\n000\n");
}

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The answers of one MAKE after its objects: settings not changed, all
// groups, the variable SALES, the file-name word WORD, and one Enter for each
// of the two groups' pauses when SCREEN is on.
std::string make_rest(const std::string& word, bool screen) {
  return "n\n\nSALES\n" + word + "\n" + (screen ? "\n\n" : "");
}

TEST(MakeCommand, ObjectWords) {
  struct Case {
    const char* before;  // the objects of an earlier MAKE of the run (word V), or none
    const char* answer;  // the lines typed for the objects
    const char* made;    // what the MAKE with the word W made, of RAW DL KP LOG SCREEN
    int errors;          // "Command not recognized." lines before the objects were taken
    bool menu = false;   // the six questions instead of object words
  };
  const Case cases[] = {
      {nullptr, "RAW", "RAW", 0},
      {nullptr, "raw screen", "RAW SCREEN", 0},
      {nullptr, "Scr", "SCREEN", 0},
      {nullptr, "SCREENS LOG", "LOG SCREEN", 0},
      {nullptr, "RAW DL KP LOG", "RAW DL KP LOG", 0},
      // The chooser reports the unmatched word with its own error 110.
      {nullptr, "SC\nRAW", "RAW", 2},
      {nullptr, "D\nRAW", "RAW", 2},
      {nullptr, "\nRAW", "RAW", 1},
      {nullptr, "RAW XYZ\nDL", "DL", 2},
      // An over-long word: its own message, error 110 and the question
      // again, wherever it stands; the line is not used in part.
      {nullptr, "RAW ABCDEFGHIJK DL\nDL", "DL", 1},
      {nullptr, "ABCDEFGHIJK\nDL", "DL", 1},
      {nullptr, "LAST", "", 0},  // LAST at the first MAKE selects nothing
      {"DL", "RAW LAST", "DL", 0},
      {nullptr, "y\nn\nn\nn\nn\ny", "RAW SCREEN", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string made = c.made;
    const bool screen = made.find("SCREEN") != std::string::npos;
    Session s;
    s.files = {{"fix.dat", FIXTURE}, {"KEBO.STS", settings_file([&] {
                                        MAINOPTS.MENU = c.menu;
                                        DATASET.DATANAME = "fix.dat";
                                      })}};
    s.input = "\n\n";  // load the data file the settings offer
    if (c.before) s.input += "MAKE\n" + std::string(c.before) + "\n" + make_rest("V", false);
    s.input += "MAKE\n" + std::string(c.answer) + "\n" + make_rest("W", screen) + "EXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.files.count("W3.dat") == 1, made.find("RAW") != std::string::npos);
    EXPECT_EQ(r.files.count("W3.dl") == 1, made.find("DL") != std::string::npos);
    EXPECT_EQ(r.files.count("W3.kp") == 1, made.find("KP") != std::string::npos);
    // The listings of this MAKE: after its file-name word in the log, after
    // its file-name question on the screen.
    const std::string log = r.log(), listed = " Data for group   3 with   3 persons:";
    EXPECT_EQ(log.find(listed, log.rfind(" > W")) != std::string::npos, made.find("LOG") != std::string::npos);
    EXPECT_EQ(r.screen.find(listed, r.screen.rfind("Choose a mneumonic")) != std::string::npos, screen);
    EXPECT_EQ(count_of(log, "Command not recognized."), c.errors) << log;
  }
}

// Names for the persons of group 3; group 12 has none.
const std::string NAMES_FILE = "3 1 Ann\n3 2 Bob\n3 3 \"Cyrus Longname\"\n";

// The rows of the settings dialogue that a log shows between the answer to
// "Change Settings?" and the group choice, by their numbers: the questions
// and notes as the program words them (rows 23, 26 and 27 show nothing).
std::vector<int> settings_rows(const std::string& log) {
  static const std::vector<std::pair<int, std::string>> ROWS = {
      {1, "Write designated missing value instead of zero on diagonals?"},
      {2, "Use other variables for position?"},
      {3, "Enable second matrix plot?"},
      {4, "Select a X-axis variable to use."},
      {4, "Select a Y-axis variable to use."},
      {5, "Assume data are Choice (as opposed to ranking)?"},
      {6, "Use multidimensional scaling for position placement?"},
      {7, "Treat dyadic data as distance?"},
      {8, "Use Boing for 2-D placement?"},
      {9, "Set an equation to transform N into spring tension"},
      {10, "Set an equation to transform N into spring length"},
      {11, "Power of spring?"},
      {12, "Compression of spring?"},
      {13, "Increase in power of spring?"},
      {14, "Number of nodes to move at once?"},
      {15, "Maximum number of iterations?"},
      {16, "Minimum move?"},
      {17, "Maximum number of collisions?"},
      {18, "Plot intermediate solutions?"},
      {19, "Slowing factor?"},
      {20, "Using circular placement by default"},
      {21, "Vertical position indicates in-degree vs. out- degree"},
      {22, "Use node names?"},
      {24, "Arrow width?"},
      {25, "Arrow length?"},
      {28, "Save pictures as bitmaps?"},
      {29, "Debug Position Making?"},
      {30, "ISML Routine Information Level: 0 (none), 1 (basic) or 2 (verbose)"},
  };
  std::vector<int> rows;
  bool in_dialogue = false;
  for (std::string line : lines_of(log)) {
    line = trimmed(line);
    line.erase(0, line.find_first_not_of(' '));
    if (line == "Change Settings?") in_dialogue = true;
    if (line == "Do only some groups?") in_dialogue = false;
    if (!in_dialogue) continue;
    for (const auto& [row, text] : ROWS)
      if (line == text) rows.push_back(row);
  }
  return rows;
}

TEST(MakeCommand, SettingsRowsForEachMixOfObjectsAndRoads) {
  // Each case answers the rows in turn (one line each; a rule of the spring
  // embedder takes three), then takes all groups and leaves MAKE with EXIT at
  // the variable choice. Expected rows by the dialogue's table.
  struct Case {
    const char* name;
    const char* objects;  // typed after MAKE
    const char* change;   // the answer to "Change Settings?"
    std::vector<std::string> answers;
    std::vector<int> rows;
    bool names = false;  // a names file is loaded
  };
  // Rows 1-3, 5, 6 and 8, the two rules of rows 9 and 10, rows 11-17.
  std::vector<std::string> spring_head = {"", "n", "n", "y", "n", "y"};
  spring_head.resize(spring_head.size() + 3 + 3 + 7);
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& tail) {
    a.insert(a.end(), tail.begin(), tail.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"raw file", "RAW", "y", {"", "", "", "", ""}, {1, 24, 25, 29, 30}},
      {"first character counts", "RAW", "Yes", {"", "", "", "", ""}, {1, 24, 25, 29, 30}},
      {"settings kept", "RAW", "n", {}, {}},
      {"settings kept on Enter", "RAW", "", {}, {}},
      {"log listing only", "LOG", "y", {"", "", "", ""}, {24, 25, 29, 30}},
      {"ranking", "KP LOG", "y", {"", "n", "n", "n", "", "", "", ""}, {1, 2, 3, 5, 21, 24, 25, 29, 30}},
      {"scaling, picture only",
       "PIC LOG",
       "y",
       {"n", "n", "y", "y", "", "", "", "", "", ""},
       {2, 3, 5, 6, 7, 24, 25, 28, 29, 30}},
      {"spring with intermediate plots",
       "KP LOG",
       "y",
       with(spring_head, {"y", "", "", "", "", ""}),
       {1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 24, 25, 29, 30}},
      {"spring without intermediate plots",
       "KP LOG",
       "y",
       with(spring_head, {"n", "", "", "", ""}),
       {1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 24, 25, 29, 30}},
      {"circle",
       "DL PIC",
       "y",
       {"", "n", "n", "y", "n", "n", "", "", "", "", ""},
       {1, 2, 3, 5, 6, 8, 20, 24, 25, 28, 29, 30}},
      // Y-axis offers X-axis's answer, so Enter takes SALES again.
      {"position variables",
       "KP LOG",
       "y",
       {"", "y", "n", "SALES", "", "", "", "", ""},
       {1, 2, 3, 4, 4, 24, 25, 29, 30}},
      {"names loaded", "RAW", "y", {"", "", "", "", "", ""}, {1, 22, 24, 25, 29, 30}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string typed = "MAKE " + std::string(c.objects) + "\n" + c.change + "\n";
    for (const std::string& a : c.answers) typed += a + "\n";
    Session s = make_session(typed + "\nEXIT\nEXIT\n\n");
    if (c.names) s.files["fix.NAM"] = NAMES_FILE;
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string log = r.log();
    EXPECT_EQ(settings_rows(log), c.rows) << log;
    // The dialogue ends where the case's answers end: the group choice and
    // the variable choice follow, and nothing is made.
    EXPECT_TRUE(has_blocks(log, {{padded("Do only some groups?", 80), "  ?  "},
                                 {" Select a primary variable to use.         ", "  > EXIT             "}}))
        << log;
    for (const auto& [name, bytes] : r.files) EXPECT_FALSE(name.starts_with("SALES")) << name;
  }
}

TEST(MakeCommand, SpringCountsOutOfRangeAreRefusedAndAskedAgain) {
  // The spring road's counts: nodes moved at once 0 to 120 (the persons of
  // the largest group), the pass limit and the collisions 0 to 10000000 (the
  // layout's int counters; a pass limit of the largest int never ended). Each
  // answer outside is refused with SET's line and the question comes again.
  const std::string NODES = " The number must lie between 0 and 120; the current value is kept.";
  const std::string COUNT = " The number must lie between 0 and 10000000; the current value is kept.";
  std::vector<std::string> answers = {"", "n", "n", "y", "n", "y", "", "", "", "", "", "", "", "", ""};
  for (const char* a : {"-1", "121", "120"}) answers.emplace_back(a);               // nodes moved
  for (const char* a : {"2147483647", "-1", "10000000"}) answers.emplace_back(a);  // passes
  answers.emplace_back("");                                                       // minimum move
  for (const char* a : {"-5", "10000001", "0"}) answers.emplace_back(a);           // collisions
  for (const char* a : {"n", "", "", "", ""}) answers.emplace_back(a);  // plots, arrows, debug, level
  std::string typed = "MAKE KP LOG\ny\n";
  for (const std::string& a : answers) typed += a + "\n";
  SessionResult r = run_session(make_session(typed + "\nEXIT\nEXIT\n\n"));
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string log = r.log();
  auto typed_line = [](const char* a) { return "  ? " + padded(a, 80); };
  const std::string NQ = "Number of nodes to move at once?", IQ = "Maximum number of iterations?",
                    CQ = "Maximum number of collisions?";
  EXPECT_TRUE(has_blocks(
      log, {{NQ, "Press <CR> to keep current value of 3...", typed_line("-1"), NODES, NQ,
             "Press <CR> to keep current value of 3...", typed_line("121"), NODES, NQ,
             "Press <CR> to keep current value of 3...", typed_line("120")},
            {IQ, "Press <CR> to keep current value of 300...", typed_line("2147483647"), COUNT, IQ,
             "Press <CR> to keep current value of 300...", typed_line("-1"), COUNT, IQ,
             "Press <CR> to keep current value of 300...", typed_line("10000000")},
            {CQ, "Press <CR> to keep current value of 10...", typed_line("-5"), COUNT, CQ,
             "Press <CR> to keep current value of 10...", typed_line("10000001"), COUNT, CQ,
             "Press <CR> to keep current value of 10...", typed_line("0")}}))
      << log;
  EXPECT_EQ(count_of(log, NQ), 3);
  EXPECT_EQ(count_of(log, IQ), 3);
  EXPECT_EQ(count_of(log, CQ), 3);
  // The counts taken are saved at EXIT (items 83 and 95) and read back.
  std::istringstream in(r.files["KEBO.STS"]);
  reset_all_options();
  EXPECT_EQ(read_settings(in).read, SettingsRead::Complete);
  EXPECT_EQ(MAINOPTS.NMOVE, 120);
  EXPECT_EQ(LAYOUT.MAXCOLL, 0);
  reset_all_options();
}

TEST(MakeCommand, NeverWritesOverTheDataFile) {
  // The data file is SALES3.dat, which the word SALES and group 3 name too.
  Session s;
  s.files = {{"SALES3.dat", FIXTURE}};
  s.input = "SALES3.dat\n\nMAKE RAW\nn\n\nSALES\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.files["SALES3.dat"], FIXTURE);
  EXPECT_TRUE(has_blocks(r.log(), {{" SALES3.dat is a file of the data in use; it is not written over."}})) << r.log();
  EXPECT_EQ(r.files.count("SALES12.dat"), 1u);
}

// A pixel of a saved picture, in the bitmap's columns and rows (row 0 at the
// top), with its palette index.
struct Pixel {
  const char* what;
  int x, y, colour;
};

// The 620 x 460 bitmap of a 640 x 480 window, decoded by hand: rows are
// stored bottom-up after the 118 bytes of headers and colour table.
int palette_index(const std::string& bmp, int x, int y) {
  constexpr int WIDTH = 620, HEIGHT = 460, OFFSET = 118;
  return static_cast<unsigned char>(bmp.at(static_cast<std::size_t>(OFFSET + (HEIGHT - 1 - y) * WIDTH + x)));
}

// The same pixel as netpbm's bmptopnm decodes the file: red, green, blue.
// Empty when bmptopnm is not installed.
std::vector<std::vector<int>> decoded(const std::string& bmp, const std::vector<Pixel>& pixels) {
  if (std::system("command -v bmptopnm >/dev/null 2>&1") != 0) return {};
  TempFolder folder("make_pic");
  {
    std::ofstream out("pic.bmp", std::ios::binary);
    out << bmp;
  }
  EXPECT_EQ(std::system("bmptopnm pic.bmp > pic.ppm 2>/dev/null"), 0);
  std::ifstream ppm("pic.ppm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  ppm >> magic >> w >> h >> maxval;
  ppm.get();
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(w, 620);
  EXPECT_EQ(h, 460);
  std::string rgb((std::istreambuf_iterator<char>(ppm)), {});
  std::vector<std::vector<int>> out;
  for (const Pixel& p : pixels) {
    const std::size_t k = static_cast<std::size_t>(3 * (p.y * w + p.x));
    if (k + 2 >= rgb.size()) return {};
    out.push_back({static_cast<unsigned char>(rgb[k]), static_cast<unsigned char>(rgb[k + 1]),
                   static_cast<unsigned char>(rgb[k + 2])});
  }
  return out;
}

// The colours of the palette indices in a picture: 0 black, 2 green (frame
// and ties), 14 yellow (title and labels).
std::vector<int> rgb_of(int index) {
  switch (index) {
    case 2:
      return {0x00, 0xAA, 0x00};
    case 14:
      return {0xFF, 0xFF, 0x55};
    default:
      return {0, 0, 0};
  }
}

// Checks the pixels of a bitmap both ways.
void expect_pixels(const std::string& bmp, const std::vector<Pixel>& pixels) {
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(palette_index(bmp, p.x, p.y), p.colour) << p.x << ", " << p.y;
  }
  const std::vector<std::vector<int>> rgb = decoded(bmp, pixels);
  if (rgb.empty()) return;  // no bmptopnm here
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    SCOPED_TRACE(std::string(pixels[k].what) + " (bmptopnm)");
    EXPECT_EQ(rgb[k], rgb_of(pixels[k].colour));
  }
}

TEST(MakeCommand, PicturesSavedAsBitmaps) {
  // Objects PIC and LOG; settings: positions from the ranking road, arrows
  // kept, "Save pictures as bitmaps?" y; all groups, SALES, the word SALES;
  // one Enter after each of the two pictures.
  SessionResult r = run_session(make_session("MAKE PIC LOG\ny\n\n\nn\n\n\ny\n\n\n\nSALES\n\n\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.files.count("SALES3.kp"), 0u);  // KP not chosen
  std::vector<std::string> bitmaps;
  for (const auto& [name, bytes] : r.files)
    if (name.ends_with(".bmp")) bitmaps.push_back(name);
  // One for each group, named by the first 8 characters of the KrackPlot
  // name and the time stamp of the session's clock.
  ASSERT_EQ(bitmaps,
            (std::vector<std::string>{"SALES12. 05-Mar-09--- 2-07 PM.bmp", "SALES3.k 05-Mar-09--- 2-07 PM.bmp"}))
      << r.screen;
  // By hand: the window 640 x 480 has XPIXELS 639 and YPIXELS 479, so the
  // capture (20, 0)-(639, 459) is 620 x 460 pixels; rows of 620 bytes (a
  // multiple of 4); pixels 620 * 460 = 285200 = 0x45A10 from offset
  // 14 + 40 + 16 * 4 = 118 = 0x76; file 285318 = 0x45A86 bytes.
  for (const std::string& name : bitmaps) {
    SCOPED_TRACE(name);
    const std::string& b = r.files[name];
    ASSERT_EQ(b.size(), 285318u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(b.substr(2, 4), std::string("\x86\x5A\x04\x00", 4));            // file size
    EXPECT_EQ(b.substr(10, 4), std::string("\x76\x00\x00\x00", 4));           // pixel offset 118
    EXPECT_EQ(b.substr(14, 4), std::string("\x28\x00\x00\x00", 4));           // info header 40
    EXPECT_EQ(b.substr(18, 4), std::string("\x6C\x02\x00\x00", 4));           // width 620
    EXPECT_EQ(b.substr(22, 4), std::string("\xCC\x01\x00\x00", 4));           // height 460
    EXPECT_EQ(b.substr(26, 4), std::string("\x01\x00\x08\x00", 4));           // 1 plane, 8 bits
    EXPECT_EQ(b.substr(30, 4), std::string("\x00\x00\x00\x00", 4));           // uncompressed
    EXPECT_EQ(b.substr(34, 4), std::string("\x10\x5A\x04\x00", 4));           // pixel bytes
    EXPECT_EQ(b.substr(46, 4), std::string("\x10\x00\x00\x00", 4));           // 16 colours
    EXPECT_EQ(b.substr(54 + 2 * 4, 4), std::string("\x00\xAA\x00\x00", 4));   // colour 2 green (B, G, R)
    EXPECT_EQ(b.substr(54 + 14 * 4, 4), std::string("\x55\xFF\xFF\x00", 4));  // colour 14 yellow
  }
  // Group 3, worked by hand. The world 0..100 (y upward) fills the capture:
  // world (x, y) is capture pixel (round(6.19 x), 459 - round(4.59 y)).
  // - Frame: world x 0 and 100 are columns 0 and 619, y 100 and 0 rows 0
  //   and 459. World (75, 80) lies off every tie and label.
  // - Tie 1->2 runs from (5, 95) to (95, 50), shortened by 3 (the label size
  //   for 3 nodes) at both ends: pixels (48, 29) to (571, 223); at column
  //   310 (world x 50) its row is 29 + 194 * 262/523 = 126.19, so 126.
  //   Tie 2->3 runs from (95, 50) to (5, 5): pixels (571, 236) to (48, 430);
  //   at column 310 its row is 236 + 194 * 261/523 = 332.8, so 333.
  // - Title "G3: SALES" in characters 18 pixels high and 14 wide, its upper
  //   left corner at world (5, 10) = pixel (31, 413). The built-in font is 5 x 7
  //   in a cell of 6 x 8: pixel row y of a character is glyph row y*8/18,
  //   column x glyph column x*6/14. "G": left stroke in glyph rows 1-5, not
  //   in row 0; glyph row 3 (pixel rows 7-8) is 10111. "3" starts at column
  //   45 and its glyph row 0 is 11111 (a 1 or 2 would leave column 0 blank).
  expect_pixels(r.files["SALES3.k 05-Mar-09--- 2-07 PM.bmp"], {{"frame left", 0, 230, 2},
                                                               {"frame right", 619, 230, 2},
                                                               {"frame top", 310, 0, 2},
                                                               {"frame bottom", 310, 459, 2},
                                                               {"frame corner", 0, 0, 2},
                                                               {"background", 464, 92, 0},
                                                               {"tie 1->2", 310, 126, 2},
                                                               {"above tie 1->2", 310, 120, 0},
                                                               {"below tie 1->2", 310, 132, 0},
                                                               {"tie 2->3", 310, 333, 2},
                                                               {"above tie 2->3", 310, 327, 0},
                                                               {"below tie 2->3", 310, 339, 0},
                                                               {"G, left stroke", 31, 420, 14},
                                                               {"G, top row left", 31, 413, 0},
                                                               {"G, inside", 34, 420, 0},
                                                               {"3, top row left", 45, 413, 14}});
}

TEST(MakeCommand, NodeNamesInTheKrackPlotFileAndThePicture) {
  // The names file names group 3's persons; the third name is cut to 12
  // characters. Settings: diagonal kept, position variables and second plot
  // n, ranking n, "Use node names?" as the case says, arrows kept, bitmaps y,
  // debug and library level kept; all groups, SALES, the word SALES, one
  // Enter for each picture.
  struct Case {
    const char* use_names;
    const char* kp3;     // group 3's KrackPlot node lines
    int label_top_left;  // bitmap pixel (24, 23), see below
  };
  const Case cases[] = {
      {"y", "   5   95 Ann         \n  95   50 Bob         \n   5    5 Cyrus Longna\n", 0},
      {"n", "   5   95 P1          \n  95   50 P2          \n   5    5 P3          \n", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use_names);
    Session s = make_session("MAKE KP DL PIC\ny\n\nn\nn\nn\n" + std::string(c.use_names) +
                             "\n\n\ny\n\n\n\nSALES\n\n\n\nEXIT\n\n");
    s.files["fix.NAM"] = NAMES_FILE;
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(has_blocks(r.log(), {{" Loading names file...."}})) << r.log();
    EXPECT_EQ(r.files["SALES3.kp"], " 3\n" + std::string(c.kp3) + "010\n001\n000\n");
    // The DL file keeps the identifier labels; group 12 has no names.
    EXPECT_TRUE(r.files["SALES3.dl"].find("\n labels:\n P1 P2 P3\n data:\n") != std::string::npos);
    EXPECT_TRUE(r.files["SALES12.kp"].starts_with(" 5\n  71   95 P4          \n"));
    // Node 1's label starts at world (5 - 3/2.5, 95) = pixel (24, 23) in
    // characters 28 high and 21 wide: glyph row 0 at pixel rows 0-3 and row
    // 1 at rows 4-6, glyph column 0 at pixel columns 0-3. "A" has 01110 and
    // then 10001, "P" 11110 and then 10001.
    expect_pixels(r.files["SALES3.k 05-Mar-09--- 2-07 PM.bmp"],
                  {{"label, top row left", 24, 23, c.label_top_left}, {"label, second row left", 24, 27, 14}});
  }
}

TEST(MakeCommand, ScreenListingPausesOnceAfterEachGroup) {
  // SCREEN only. After each group's listing or message one line is read and
  // dropped: the Q typed there is not taken as a command. A listing longer
  // than the page (25 lines here) still pauses only at its end.
  std::string big = "$NVAR:  1\nGroup Ego Alter SALES\n";
  for (const auto& [g, first, n] : {std::tuple{1, 1, 59}, std::tuple{2, 60, 60}})
    for (int e = first; e < first + n; ++e)
      for (int a = first; a < first + n; ++a)
        if (a != e)
          big += std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a) + " " +
                 (a == e + 1 ? "1" : "0") + "\n";
  // 59 columns print in blocks of 50 and 9; the listing ends with row 59 of
  // the second block: columns 51-59, no tie (person 59 ties to nobody).
  const std::string last_row = " 59|0 0 0 0 0 0 0 0 0 ";
  struct Case {
    const char* name;
    std::string data;
    std::string shown;  // consecutive screen text; each pause prompt ends without a line end
  };
  const Case cases[] = {
      {"groups 3 and 12", FIXTURE,
       " Data for group   3 with   3 persons:\n"
       "   |1 2 3 \n"
       " ---------\n"
       "  1|0 1 0 \n"
       "  2|0 0 1 \n"
       "  3|0 0 0 \n"
       " Press <CR> to continue Variable not single digit, dump suppressed .\n"
       " Press <CR> to continue "},
      // The largest value 10 is not a single digit; 9 is.
      {"largest values 10 and 9",
       "$NVAR:  1\nGroup Ego Alter SALES\n3 1 2 10\n3 1 3 0\n3 2 1 0\n3 2 3 1\n3 3 1 0\n3 3 2 0\n"
       "5 4 5 9\n5 4 6 0\n5 5 4 0\n5 5 6 1\n5 6 4 0\n5 6 5 0\n",
       " Variable not single digit, dump suppressed .\n"
       " Press <CR> to continue Data for group   5 with   3 persons:\n"
       "   |1 2 3 \n"
       " ---------\n"
       "  1|0 9 0 \n"
       "  2|0 0 1 \n"
       "  3|0 0 0 \n"
       " Press <CR> to continue "},
      {"59 and 60 persons", big,
       "\n" + last_row + "\n Press <CR> to continue Too many persons ( 60) in group   2 to print\n" +
           " Press <CR> to continue "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.files = {{"fix.dat", c.data}};
    s.input = "fix.dat\n\nMAKE SCREEN\nn\n\nSALES\n\nQ\nQ\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find(c.shown), std::string::npos) << r.screen;
    EXPECT_EQ(count_of(r.screen, "Press <CR> to continue"), 2) << r.screen;
    const std::string log = r.log();
    EXPECT_EQ(log.find("Command not recognized."), std::string::npos) << log;
    EXPECT_EQ(log.find("Data for group"), std::string::npos) << log;  // the screen's alone
  }
}

TEST(MakeCommand, ChangedSettingsAreSavedAtExitAndReadBack) {
  // First MAKE (KP LOG): diagonal y; positions n, second plot n; choice y,
  // scaling n, spring embedder y; tension 2 + 0.5 N^1 (c kept), length
  // 1 + 1.5 N^0.25 (b kept); power 3, compression 5, increase 0.125, nodes 4,
  // iterations 200, minimum move 2.5, collisions 12, intermediate plots y,
  // slowing 3.5; node names, arrows, debug and library level kept. EXIT at the
  // variable choice. Second MAKE (PIC LOG): positions n, second plot n,
  // choice n (ranking), node names y, arrow width 25, length 2, bitmaps,
  // debug kept, library level 1. EXIT at the variable choice, then EXIT.
  Session s = make_session(
      "MAKE KP LOG\ny\ny\nn\nn\ny\nn\ny\n2\n0.5\n\n1\n\n0.25\n3\n5\n0.125\n4\n200\n2.5\n12\ny\n3.5\n\n\n\n\n\n"
      "\nEXIT\n"
      "MAKE PIC LOG\ny\nn\nn\nn\ny\n25\n2\n\n\n1\n"
      "\nEXIT\n"
      "EXIT\n\n");
  s.files["fix.NAM"] = NAMES_FILE;
  SessionResult first = run_session(s);
  ASSERT_EQ(first.status, 0) << first.screen;
  EXPECT_TRUE(
      has_blocks(first.log(), {{"Maximum number of iterations?", "Press <CR> to keep current value of 300..."}}));
  // The iteration limit lasts for the run only; the rest is saved. The data
  // file has 6 + 20 record lines and 1 variable.
  const std::string saved = settings_file([] {
    DATASET.DATANAME = "fix.dat";
    DATASET.NRECREAD = 26;
    DATASET.NVARREAD = 1;
    DATAOPTS.DIAGMISS = true;
    MAINOPTS.ECHOLOG = true;
    MAINOPTS.ISCHOICE = false;
    MAINOPTS.USENODENAMES = true;
    MAINOPTS.ARROWWID = 25.0;
    MAINOPTS.ARROWLEN = 2.0;
    MAINOPTS.NMOVE = 4;
    MAINOPTS.MINMOVE = 2.5;
    GLMOPTS.IMSLLEV = 1;
    LAYOUT.TENSA = 2.0;
    LAYOUT.TENSB = 0.5;
    LAYOUT.LENA = 1.0;
    LAYOUT.LENC = 0.25;
    LAYOUT.SPRPOW = 3.0;
    LAYOUT.COMPRESS = 5.0;
    LAYOUT.POWINC = 0.125;
    LAYOUT.MAXCOLL = 12;
    LAYOUT.SLOWFAC = 3.5;
  });
  EXPECT_EQ(first.files["KEBO.STS"], saved);

  // The next run reads them: the data file and its 26 lines are offered, the
  // dialogue offers the saved values (every row kept), and the diagonal
  // holds -99.
  Session next;
  next.files = {{"fix.dat", FIXTURE}, {"fix.NAM", NAMES_FILE}, {"KEBO.STS", saved}};
  next.input = "\n\nMAKE RAW LOG\ny\n\n\n\n\n\n\n\nSALES\n\nEXIT\n\n";
  SessionResult r = run_session(next);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(has_blocks(r.log(), {{"Arrow width?", "Press <CR> to keep current value of 25...."},
                                   {"Arrow length?", "Press <CR> to keep current value of 2...."},
                                   {"ISML Routine Information Level: 0 (none), 1 (basic) or 2 (verbose)",
                                    "Press <CR> to keep current value of 1..."}}))
      << r.log();
  EXPECT_EQ(r.files["SALES3.dat"], "-99   1   0 \n  0 -99   1 \n  0   0 -99 \n");
  EXPECT_EQ(r.files["KEBO.STS"], saved);
}

TEST(MakeCommand, LeavingTheChoicesMakesNothing) {
  // EXIT at the variable choice and at the X-axis choice each end MAKE
  // (EXIT at the group list asks again, and no there chooses every group);
  // the main menu follows and no file is made.
  const char* cases[] = {
      "MAKE RAW KP\nn\ny\nEXIT\nn\nEXIT\n",
      "MAKE RAW KP\nn\n\nEXIT\n",
      "MAKE RAW KP\ny\n\ny\nn\nEXIT\n",
  };
  for (const char* typed : cases) {
    SCOPED_TRACE(typed);
    SessionResult r = run_session(make_session(std::string(typed) + "EXIT\n\n"));
    ASSERT_EQ(r.status, 0) << r.screen;
    for (const auto& [name, bytes] : r.files) EXPECT_FALSE(name.starts_with("SALES")) << name;
    EXPECT_TRUE(has_blocks(r.log(), {{" *** MAIN MENU ***"}, {" Session ended relatively normally"}}));
  }
}

TEST(MakeCommand, FileNameWords) {
  // The variable's name "S*LES" as the default word follows the rule for
  // names from data (S_LES). A typed word is a plain name: one holding a
  // folder part is refused with one line and asked again. Then the word W:
  // W3.dat is a folder (it cannot be written) and W3.kp holds a data set (it
  // is not replaced): one line for each, saying why it is not written, and
  // group 12's files all the same.
  std::string data = FIXTURE;
  data.replace(data.find("SALES"), 5, "S*LES");
  const std::string held = "$NVAR:  1\n1 1 2 5\n1 2 1 6\n";
  Session s;
  s.files = {{"star.dat", data}, {"W3.kp", held}};
  s.folders = {"W3.dat"};
  s.input = "star.dat\n\nMAKE RAW KP\nn\n\nS*LES\n\nMAKE RAW KP\nn\n\nS*LES\nnodir/W\n../W\nW\\x\nW\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  for (const char* name : {"S_LES3.dat", "S_LES3.kp", "S_LES12.dat", "S_LES12.kp", "W12.dat", "W12.kp"})
    EXPECT_EQ(r.files.count(name), 1u) << name;
  EXPECT_EQ(r.files["W3.kp"], held);
  EXPECT_EQ(r.files["W12.dat"], r.files["S_LES12.dat"]);
  const std::string refusal = " The files are made in the current folder; the name may not hold /, \\ or ..";
  const std::vector<std::string> asked = {" Choose a mneumonic (8 char or less) for the file names",
                                          " Or press <CR> to use S*LES.", " "};
  EXPECT_TRUE(has_blocks(r.log(), {{" Or press <CR> to use S*LES."},
                                   {" Raw matrix written to S_LES3.dat (3 rows)."},
                                   {" > nodir/W", refusal},
                                   asked,
                                   {" > ../W", refusal},
                                   asked,
                                   {" > W\\x", refusal},
                                   asked,
                                   {" > W"},
                                   {" W3.dat is a folder, so no file of that name can be written."},
                                   {" W3.kp is there already and was not made in this run, so it is not written over."},
                                   {" Raw matrix written to W12.dat (5 rows)."},
                                   {" KrackPlot file written to W12.kp (5 nodes)."},
                                   {" *** MAIN MENU ***"}}))
      << r.log();
  // On the screen each refusal follows the prompt.
  int shown = 0;
  for (std::size_t at = r.screen.find(refusal + "\n"); at != std::string::npos;
       at = r.screen.find(refusal + "\n", at + 1))
    ++shown;
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(r.log().find("written to W3"), std::string::npos);
  for (const auto& [name, bytes] : r.files) EXPECT_FALSE(name.starts_with("nodir")) << name;
}

TEST(MakeCommand, AKrackPlotFileThatCannotBeWrittenIsReportedBeforeThePicture) {
  // KP and PIC, settings kept, all groups, SALES, the word SALES; SALES3.kp
  // is a folder. The input ends where the first picture waits for Enter, so
  // only what came before the picture is in the log.
  Session s = make_session("MAKE KP PIC\nn\n\nSALES\n\n");
  s.folders = {"SALES3.kp"};
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      has_blocks(r.log(), {{" SALES3.kp is a folder, so no file of that name can be written."}, {" Input ended."}}))
      << r.log();
}

// The KrackPlot file's node lines as (x, y) pairs, after the count line.
std::vector<std::pair<int, int>> kp_positions(const std::string& kp, int n) {
  std::istringstream in(kp);
  std::string line;
  std::getline(in, line);
  std::vector<std::pair<int, int>> xy;
  for (int i = 0; i < n && std::getline(in, line); ++i)
    xy.emplace_back(std::stoi(line.substr(0, 4)), std::stoi(line.substr(5, 4)));
  return xy;
}

TEST(MakeCommand, SpringPlacement) {
  // Settings: diagonal, position variables and second plot kept; choice y,
  // scaling n, spring embedder y; its rules kept; "Plot intermediate
  // solutions?" n; arrows, debug and library level kept.
  SessionResult r = run_session(
      make_session("MAKE KP LOG\ny\n\n\n\ny\nn\ny\n" + std::string(13, '\n') + "n\n\n\n\n\n\nSALES\n\nEXIT\n\n"));
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::string log = r.log();
  EXPECT_EQ(log.find("Placement routine failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("Unable to position nodes nicely."), std::string::npos) << log;
  EXPECT_TRUE(has_blocks(
      log, {{" KrackPlot file written to SALES3.kp (3 nodes)."}, {" KrackPlot file written to SALES12.kp (5 nodes)."}}))
      << log;
  // The circle road (the fallback) would put group 3 at x = 100 cos(6.28 i/3)
  // = -49, -49, 99 and y = 100 sin = 86, -86, 0, stretched (5, 95), (5, 5),
  // (95, 50): the spring road gives another layout.
  EXPECT_NE(kp_positions(r.files["SALES3.kp"], 3), (std::vector<std::pair<int, int>>{{5, 95}, {5, 5}, {95, 50}}));
  struct Case {
    const char* file;
    int n;
    const char* rows;  // the ties as written, from the fixture by hand
  };
  const Case cases[] = {{"SALES3.kp", 3, "010\n001\n000\n"}, {"SALES12.kp", 5, "0100*\n00100\n0001*\n10000\n00000\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string& kp = r.files[c.file];
    ASSERT_TRUE(kp.starts_with(" " + std::to_string(c.n) + "\n")) << kp;
    EXPECT_TRUE(kp.ends_with(c.rows)) << kp;
    const auto xy = kp_positions(kp, c.n);
    ASSERT_EQ(xy.size(), static_cast<std::size_t>(c.n));
    // Each axis is stretched onto 5..95 at the end, so its least value is 5
    // and its greatest 95, and no two nodes are within 5 on both axes.
    int xmin = 100, xmax = 0, ymin = 100, ymax = 0;
    for (const auto& [x, y] : xy) {
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
    EXPECT_EQ(xmin, 5);
    EXPECT_EQ(xmax, 95);
    EXPECT_EQ(ymin, 5);
    EXPECT_EQ(ymax, 95);
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(std::abs(xy[i].first - xy[j].first) < 5 && std::abs(xy[i].second - xy[j].second) < 5)
            << i + 1 << " and " << j + 1;
  }
}

TEST(MakeCommand, ArrowSizesHeldInBounds) {
  // Each case sets the arrow width and length at one MAKE; the next MAKE
  // offers what was kept. By hand: a length above 50 becomes 5.0 and a width
  // above 100 becomes 30.0; the shown value is F(w.d) with w the integer
  // digits plus 1 and d the fraction digits, followed by "...".
  struct Case {
    const char* width;
    const char* length;
    const char* width_shown;
    const char* length_shown;
  };
  const Case cases[] = {
      {"150", "60", "30....", "5...."},
      {"100", "50", "100....", "50...."},
      {"100.5", "50.5", "30....", "5...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " " + c.length);
    // RAW only: the diagonal, the two arrow questions and the last two.
    const std::string first = "MAKE RAW\ny\n\n" + std::string(c.width) + "\n" + c.length + "\n\n\n\nSALES\n\n";
    const std::string second = "MAKE RAW\ny\n\n\n\n\n\n\nSALES\n\n";
    SessionResult r = run_session(make_session(first + second + "EXIT\n\n"));
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(
        has_blocks(r.log(), {{"Arrow width?", "Press <CR> to keep current value of 20...."},
                             {"Arrow length?", "Press <CR> to keep current value of 1.5..."},
                             {"Arrow width?", std::string("Press <CR> to keep current value of ") + c.width_shown},
                             {"Arrow length?", std::string("Press <CR> to keep current value of ") + c.length_shown}}))
        << r.log();
  }
}

TEST(MakeCommand, ListingStopsAtSixtyPersons) {
  // Group 1: persons 1-59; group 2: persons 60-119; each person ties to the
  // next one in the group (value 1), all other values 0.
  std::string data = "$NVAR:  1\nGroup Ego Alter SALES\n";
  for (const auto& [g, first, n] : {std::tuple{1, 1, 59}, std::tuple{2, 60, 60}})
    for (int e = first; e < first + n; ++e)
      for (int a = first; a < first + n; ++a)
        if (a != e)
          data += std::to_string(g) + " " + std::to_string(e) + " " + std::to_string(a) + " " +
                  (a == e + 1 ? "1" : "0") + "\n";
  Session s;
  s.files = {{"big.dat", data}};
  s.input = "big.dat\n\nMAKE RAW LOG\nn\n\nSALES\n\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0) << r.screen;
  const std::string log = r.log();
  EXPECT_TRUE(
      has_blocks(log, {{" Data for group   1 with  59 persons:"}, {" Too many persons ( 60) in group   2 to print"}}))
      << log;
  EXPECT_EQ(log.find("Too many persons ( 59)"), std::string::npos);
  EXPECT_EQ(log.find("Data for group   2"), std::string::npos);
  // The raw files are written for both groups all the same.
  EXPECT_EQ(r.files.count("SALES1.dat"), 1u);
  EXPECT_EQ(r.files.count("SALES2.dat"), 1u);
}

}  // namespace
}  // namespace kebo::testing
