// Variable names as a whole study meets them: every variable keeps its own
// name and values through an appended IMPORT after CREATE, STRUCTURE W and
// DROP; a name another variable has is refused by CREATE and STRUCTURE W; PECK
// model 12 fills its own variable again or takes a free name; names that a
// load cuts to one name, or that differ only in case, or that no list or
// CREATE could name, are made unique with a line each, and the block
// constraint, VIEW, QAP and SAVE reach the variable renamed. Names and values
// are checked by name (VIEW), in the saved file and after a fresh load.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/dyadstore.h"
#include "options.h"
#include "platform/text_tokens.h"
#include "support/session.h"
#include "support/text.h"

namespace kebo::testing {
namespace {

// One group of three persons; A is 10 ego + alter, B, C and D are A plus
// 100, 200 and 300.
const std::string BASE =
    "$NVAR:  4\n"
    "Group Ego Alter A B C D\n"
    "1 1 2 12 112 212 312\n1 1 3 13 113 213 313\n1 2 1 21 121 221 321\n"
    "1 2 3 23 123 223 323\n1 3 1 31 131 231 331\n1 3 2 32 132 232 332\n";

// The matrix of TIE (no self values kept): rows ego 1..3.
const std::string TIE1 = "0 11 12\n13 0 14\n15 16 0\n";

std::string menu_record(const std::string& name, const std::string& label, const std::string& prog) {
  return padded(name, 8) + padded(label, 45) + prog + "\n";
}
// RECIP: the base variable transposed.
const std::string MENU = menu_record("RECIP", "Reciprocated tie", "$$T!");

using Columns = std::map<std::string, std::vector<double>>;

// Splits a line at blanks.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The last VIEW table of a log: each column's values by its (upper-cased)
// header name, records in order.
Columns view_table(const std::string& log) {
  std::istringstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Columns table;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(" Grp  Ego  Alter")) continue;
    table.clear();
    std::vector<std::string> head = words(lines[i]);
    for (std::size_t k = i + 1; k < lines.size(); ++k) {
      std::vector<std::string> cells = words(lines[k]);
      if (cells.size() != head.size()) break;
      for (std::size_t c = 3; c < head.size(); ++c) {
        std::string name = head[c];
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        table[name].push_back(std::stod(cells[c]));
      }
    }
  }
  return table;
}

// A saved data file's columns by the (upper-cased) names of its names line.
Columns saved_table(const std::string& file) {
  std::istringstream in(file);
  std::string line;
  std::getline(in, line);  // the count line
  std::getline(in, line);
  std::vector<std::string> head = words(line);
  Columns table;
  while (std::getline(in, line)) {
    std::vector<std::string> cells = words(line);
    if (cells.size() != head.size()) {
      table["(bad line)"].push_back(0);
      continue;
    }
    for (std::size_t c = 3; c < head.size(); ++c) {
      std::string name = head[c];
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      table[name].push_back(std::stod(cells[c]));
    }
  }
  return table;
}

// The names LIST shows last on the screen: the lines before the blank line
// that ends the list, after the main-menu prompt.
std::vector<std::string> last_list(const std::string& screen, const std::vector<std::string>& names) {
  // LIST writes the names one a line right after the prompt's ">".
  std::string block = ">";
  for (const std::string& n : names) block += n + "\n";
  block += "  \n";
  return screen.find(block) == std::string::npos ? std::vector<std::string>{"(not listed)"} : names;
}

TEST(NamesSession, EveryVariableKeepsItsNameAndValuesThroughAnAppendedImport) {
  // A = 10 ego + alter on the records (1,2) (1,3) (2,1) (2,3) (3,1) (3,2).
  const std::vector<double> A = {12, 13, 21, 23, 31, 32};
  auto plus = [](const std::vector<double>& x, double k) {
    std::vector<double> y = x;
    for (double& v : y) v += k;
    return y;
  };
  const std::vector<double> B = plus(A, 100), C = plus(A, 200), D = plus(A, 300);
  const std::vector<double> TIE = {11, 12, 13, 14, 15, 16};  // the matrix's off-diagonal cells, row by row
  struct Case {
    const char* what;
    std::string typed;               // before the IMPORT
    std::vector<std::string> names;  // in store order, after the IMPORT
    Columns values;                  // by hand from BASE and TIE1
  };
  const std::vector<Case> cases = {
      // MUTUAL = A + B: 124, 126, 142, 146, 162, 164.
      {"CREATE",
       "CREATE\n\nMUTUAL\n$A\n$B\n+\nEND\n\n\n",
       {"A", "B", "C", "D", "MUTUAL", "TIE"},
       {{"A", A}, {"B", B}, {"C", C}, {"D", D}, {"MUTUAL", {124, 126, 142, 146, 162, 164}}, {"TIE", TIE}}},
      // ARECIP(e, a) = A(a, e).
      {"STRUCTURE W",
       "STRUCTUR\nW\nA\nRECIP\n\nX\n",
       {"A", "B", "C", "D", "ARECIP", "TIE"},
       {{"A", A}, {"B", B}, {"C", C}, {"D", D}, {"ARECIP", {21, 31, 12, 32, 13, 23}}, {"TIE", TIE}}},
      {"DROP of a middle variable", "DROP\nB\n", {"A", "C", "D", "TIE"}, {{"A", A}, {"C", C}, {"D", D}, {"TIE", TIE}}},
      // NEWV = C + D: 524, 526, 542, 546, 562, 564.
      {"DROP then CREATE",
       "DROP\nB\nCREATE\n\nNEWV\n$C\n$D\n+\nEND\n\n\n",
       {"A", "C", "D", "NEWV", "TIE"},
       {{"A", A}, {"C", C}, {"D", D}, {"NEWV", {524, 526, 542, 546, 562, 564}}, {"TIE", TIE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string all;
    for (const std::string& n : c.names) all += n + " ";
    Session s;
    s.files = {{"base.dat", BASE}, {"tie1.dat", TIE1}, {"kebo.mnu", MENU}};
    s.input = "base.dat\n\n" + c.typed +
              "IMPORT\nout\nA\ny\ntie\n1\n\n\n"  // tie appended, diagonals not kept
              "LIST\nVIEW\n" +
              all + "\nSAVE\nn\nEXIT\n\n";
    SessionResult r = run_session(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(last_list(r.screen, c.names), c.names);
    EXPECT_EQ(view_table(r.log()), c.values);
    ASSERT_EQ(r.files.count("out.dat"), 1U);
    EXPECT_EQ(saved_table(r.files["out.dat"]), c.values);
    EXPECT_EQ(r.files["base.dat"], BASE);

    // A fresh run loads the saved file (named in the settings) and finds the
    // same names with the same values.
    Session again;
    again.files = r.files;
    again.files.erase(r.log_name);
    again.input = "\n\nLIST\nVIEW\n" + all + "\nEXIT\n\n";
    SessionResult back = run_session(again);
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(last_list(back.screen, c.names), c.names);
    EXPECT_EQ(view_table(back.log()), c.values);
  }
}

TEST(NamesSession, CreateAndStructureWriteRefuseANameTheStoreHas) {
  const std::string taken = " The name B is that of variable 2 already; type another name for the new variable.";
  const std::string taken_case = " The name b is that of variable 2 already; type another name for the new variable.";
  const std::string proposed =
      " The name ARECIP is that of variable 6 already; type another name for the new variable.";
  const std::string proposed_case =
      " The name arecip is that of variable 6 already; type another name for the new variable.";
  Session s;
  s.files = {{"base.dat", BASE}, {"kebo.mnu", MENU}};
  s.input =
      "base.dat\n\n"
      "CREATE\n\nB\nb\nNEWV\n$A\n$B\n+\nEND\n\n\n"  // B and b refused; NEWV = A + B
      "STRUCTUR\nW\nA\nRECIP\n\n"                   // ARECIP
      "W\nA\nRECIP\n\narecip\nAREC2\nX\n"           // ARECIP proposed and refused, then arecip
      "LIST\nVIEW\nA B C D NEWV ARECIP AREC2\nSAVE\nn\nEXIT\n\n";
  SessionResult r = run_session(s);
  EXPECT_EQ(r.status, 0);
  for (const std::string* text : {&r.screen, &r.files[r.log_name]}) {
    EXPECT_NE(text->find(taken + "\n"), std::string::npos);
    EXPECT_NE(text->find(taken_case + "\n"), std::string::npos);
    EXPECT_NE(text->find(proposed + "\n"), std::string::npos);
    EXPECT_NE(text->find(proposed_case + "\n"), std::string::npos);
  }
  // Each refusal asks again: the name question after the line.
  // The name question's echo holds the name in 8 columns.
  EXPECT_TRUE(has_blocks(r.log(), {{padded(" Variable Name: B", 24), taken, padded(" Variable Name: b", 24), taken_case,
                                    padded(" Variable Name: NEWV", 24)},
                                   {"  > ", proposed, "  > arecip", proposed_case, "  > AREC2"}}));
  const std::vector<std::string> names = {"A", "B", "C", "D", "NEWV", "ARECIP", "AREC2"};
  EXPECT_EQ(last_list(r.screen, names), names);
  // By hand from BASE: B = A + 100, NEWV = A + B, ARECIP and AREC2 A transposed.
  const Columns values = {{"A", {12, 13, 21, 23, 31, 32}},          {"B", {112, 113, 121, 123, 131, 132}},
                          {"C", {212, 213, 221, 223, 231, 232}},    {"D", {312, 313, 321, 323, 331, 332}},
                          {"NEWV", {124, 126, 142, 146, 162, 164}}, {"ARECIP", {21, 31, 12, 32, 13, 23}},
                          {"AREC2", {21, 31, 12, 32, 13, 23}}};
  EXPECT_EQ(view_table(r.log()), values);
  EXPECT_EQ(saved_table(r.files["base.dat"]), values);
  EXPECT_TRUE(
      r.files["base.dat"].starts_with("$NVAR:  7\nGroup    Ego      Alter    A        B        C        D        "
                                      "NEWV     ARECIP   AREC2     \n"));
}

// A data file of one group of three persons whose names line holds NAMES;
// variable v holds v on every record.
std::string named_file(const std::vector<std::string>& names) {
  const std::string count = std::to_string(names.size());
  std::string text = "$NVAR:" + std::string(3 - count.size(), ' ') + count + "\nGroup Ego Alter";
  for (const std::string& n : names) text += " " + n;
  text += "\n";
  const int pairs[6][2] = {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}};
  for (const auto& p : pairs) {
    text += "1 " + std::to_string(p[0]) + " " + std::to_string(p[1]);
    for (std::size_t v = 1; v <= names.size(); ++v) text += " " + std::to_string(v);
    text += "\n";
  }
  return text;
}

TEST(NamesSession, NamesThatMeetAtLoadAreMadeUniqueWithALineEach) {
  struct Case {
    const char* what;
    std::vector<std::string> header;
    std::vector<std::string> said;   // the lines of the renamed variables, in order
    std::vector<std::string> saved;  // the names line of the saved file, after Group Ego Alter
  };
  // The new names by hand: the first 8 characters, or the cut name with its
  // number in the last places (FRIENDSH, FRIENDS2, ...; NETWOR10).
  const std::vector<Case> cases = {
      {"8-character cut",
       {"friendship1", "friendship2"},
       {" Variable 2's name friendship2 is cut to FRIENDSH, the name of variable 1; it is called FRIENDS2."},
       {"friendsh", "friends2"}},
      {"case only",
       {"TRUST", "trust"},
       {" Variable 2's name trust is, case aside, TRUST, the name of variable 1; it is called TRUST2."},
       {"TRUST", "trust2"}},
      // The earlier name as the file writes it.
      {"case only, the earlier name in mixed case",
       {"friend", "Respect", "RESPECT"},
       {" Variable 3's name RESPECT is, case aside, Respect, the name of variable 2; it is called RESPECT2."},
       {"friend", "Respect", "RESPECT2"}},
      {"cut and case",
       {"BlockVar1", "BLOCKVAR2"},
       {" Variable 2's name BLOCKVAR2 is cut to BLOCKVAR, the name of variable 1; it is called BLOCKVA2."},
       {"BlockVar", "BLOCKVA2"}},
      {"the same name twice",
       {"like", "like"},
       {" Variable 2's name like is the name of variable 1; it is called LIKE2."},
       {"like", "like2"}},
      {"three-way clash",
       {"advice_w1", "advice_w2", "advice_w3"},
       {" Variable 2's name advice_w2 is cut to ADVICE_W, the name of variable 1; it is called ADVICE_2.",
        " Variable 3's name advice_w3 is cut to ADVICE_W, the name of variable 1; it is called ADVICE_3."},
       {"advice_w", "advice_2", "advice_3"}},
      {"the free name is a later variable's own",
       {"friendship1", "friendship2", "FRIENDS2"},
       {" Variable 2's name friendship2 is cut to FRIENDSH, the name of variable 1; it is called FRIENDS3."},
       {"friendsh", "friends3", "FRIENDS2"}},
      {"the free name is an earlier variable's own",
       {"X", "X2", "x"},
       {" Variable 3's name x is, case aside, X, the name of variable 1; it is called X3."},
       {"X", "X2", "x3"}},
      {"ten of one name: the number takes two places",
       {"networks", "networks", "networks", "networks", "networks", "networks", "networks", "networks", "networks",
        "networks"},
       {" Variable 2's name networks is the name of variable 1; it is called NETWORK2.",
        " Variable 3's name networks is the name of variable 1; it is called NETWORK3.",
        " Variable 4's name networks is the name of variable 1; it is called NETWORK4.",
        " Variable 5's name networks is the name of variable 1; it is called NETWORK5.",
        " Variable 6's name networks is the name of variable 1; it is called NETWORK6.",
        " Variable 7's name networks is the name of variable 1; it is called NETWORK7.",
        " Variable 8's name networks is the name of variable 1; it is called NETWORK8.",
        " Variable 9's name networks is the name of variable 1; it is called NETWORK9.",
        " Variable 10's name networks is the name of variable 1; it is called NETWOR10."},
       {"networks", "network2", "network3", "network4", "network5", "network6", "network7", "network8", "network9",
        "networ10"}},
      {"comma",
       {"a,b", "c"},
       {" Variable 1's name a,b holds a comma, so no list of names can choose it; it is called A_B."},
       {"a_b", "c"}},
      {"leading $",
       {"$pay", "pay"},
       {" Variable 1's name $pay starts with $, so CREATE cannot use it; it is called _PAY."},
       {"_pay", "pay"}},
      {"comma, and the name it becomes is taken",
       {"a_b", "a,b"},
       {" Variable 2's name a,b holds a comma, so no list of names can choose it; it is called A_B2."},
       {"a_b", "a_b2"}},
      {"nothing to rename", {"alpha", "beta"}, {}, {"alpha", "beta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.files = {{"names.dat", named_file(c.header)}};
    s.input = "names.dat\n\nLIST\nSAVE\nn\nEXIT\n\n";
    SessionResult r = run_session(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    std::vector<std::vector<std::string>> blocks;
    for (const std::string& line : c.said) blocks.push_back({line});
    EXPECT_TRUE(has_blocks(r.log(), blocks)) << r.log();
    EXPECT_TRUE(has_blocks(r.screen, blocks)) << r.screen;
    EXPECT_EQ(r.log().find(" Variable "), c.said.empty() ? std::string::npos : r.log().find(c.said[0]));
    std::vector<std::string> listed;
    for (const std::string& n : c.saved) listed.push_back(upper(n));
    EXPECT_EQ(last_list(r.screen, listed), listed);
    // Each variable keeps its values under its name: variable v holds v.
    std::string names_line = "Group    Ego      Alter    ";
    Columns values;
    for (std::size_t v = 1; v <= c.saved.size(); ++v) {
      names_line += padded(c.saved[v - 1], 9);
      values[upper(c.saved[v - 1])] = std::vector<double>(6, static_cast<double>(v));
    }
    const std::string& saved = r.files["names.dat"];
    EXPECT_EQ(saved.substr(saved.find('\n') + 1, names_line.size() + 2), names_line + " \n");
    EXPECT_EQ(saved_table(saved), values);

    // The saved file loads without a rename.
    Session again;
    again.files = {{"names.dat", saved}};
    again.input = "names.dat\n\nLIST\nEXIT\n\n";
    SessionResult back = run_session(again);
    EXPECT_EQ(back.log().find(" Variable "), std::string::npos);
    EXPECT_EQ(last_list(back.screen, listed), listed);
  }
}

// constraint_reference.R's data: BLOCKVAR1 (blocks {1,3,5} {2,4,6}), BLOCKVAR2
// (blocks {1,2,3} {4,5,6}), Y and X of the 30 records of one group of six.
const std::string BLOCKS =
    "$NVAR:  4\n"
    "Group Ego Alter BLOCKVAR1 BLOCKVAR2 Y X\n"
    "1 1 2 1 1 322 2\n1 1 3 1 1 344 3\n1 1 4 1 1 32 3\n1 1 5 1 1 148 2\n1 1 6 1 1 19 2\n"
    "1 2 1 2 1 283 4\n1 2 3 2 1 152 4\n1 2 4 2 1 17 1\n1 2 5 2 1 117 0\n1 2 6 2 1 155 1\n"
    "1 3 1 1 1 232 3\n1 3 2 1 1 283 2\n1 3 4 1 1 7 2\n1 3 5 1 1 70 1\n1 3 6 1 1 195 0\n"
    "1 4 1 2 2 8 1\n1 4 2 2 2 93 3\n1 4 3 2 2 47 2\n1 4 5 2 2 251 2\n1 4 6 2 2 158 3\n"
    "1 5 1 1 2 118 3\n1 5 2 1 2 129 0\n1 5 3 1 2 40 1\n1 5 4 1 2 243 4\n1 5 6 1 2 255 5\n"
    "1 6 1 2 2 199 3\n1 6 2 2 2 118 0\n1 6 3 2 2 44 3\n1 6 4 2 2 186 5\n1 6 5 2 2 193 5\n";

// X's one-tailed p-value, exact (constraint_reference.R, every permutation
// enumerated): 30/36 within BLOCKVAR2's blocks; within BLOCKVAR1's 4/36, and
// 71/720 without a constraint, so a test constrained by the wrong variable or
// by none is far off.
constexpr double P_BLOCKVAR2 = 30.0 / 36.0;
constexpr int NPERM = 3000;

TEST(NamesSession, TheBlockConstraintReachesAVariableRenamedAtLoad) {
  Session s;
  s.files = {{"blocks.dat", BLOCKS},
             {"KEBO.STS", settings_file([] {
                DATASET.DATANAME = "blocks.dat";
                DATASET.NRECREAD = 30;
                DATASET.NVARREAD = 4;
                MAINOPTS.CONSTRAIN = true;
                MAINOPTS.BLOCKVAR = 2;
                MAINOPTS.VARPERM = false;
                MAINOPTS.NFIXPERM = NPERM;
                MAINOPTS.BEEP = false;
              })}};
  // OLS of Y on X with the permutation test; VIEW and SAVE by the new name.
  s.input = "\n\nQAP\nR\n\nY\nX\n\nX\nVIEW\nBLOCKVA2 BLOCKVAR\n\nSAVE\nn\nEXIT\n\n";
  SessionResult r = run_session(s);
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string renamed =
      " Variable 2's name BLOCKVAR2 is cut to BLOCKVAR, the name of variable 1; it is called BLOCKVA2.";
  const std::string by_block = " Permutations were constrained within blocks of BLOCKVA2.";
  EXPECT_TRUE(has_blocks(r.log(), {{renamed}, {by_block}}));
  EXPECT_TRUE(has_blocks(r.screen, {{renamed}, {by_block}}));
  // X's p-value: the line (1X,A8,A1,' coefficient=',F12.5,'  p-value=',F7.5);
  // after n drawn permutations within 4 sqrt(p(1-p)/n) + 1/n of the exact p.
  const std::size_t at = r.log().rfind(" X         coefficient=");
  ASSERT_NE(at, std::string::npos);
  const double p = std::stod(r.log().substr(r.log().find("p-value=", at) + 8, 7));
  EXPECT_NEAR(p, P_BLOCKVAR2, 4.0 * std::sqrt(P_BLOCKVAR2 * (1.0 - P_BLOCKVAR2) / NPERM) + 1.0 / NPERM);
  // VIEW shows each block variable's own values, in store order: ego 1..6
  // in BLOCKVAR1's blocks 1 2 1 2 1 2 and BLOCKVAR2's 1 1 1 2 2 2, five
  // records each.
  std::vector<double> block1, block2;
  for (int ego = 1; ego <= 6; ++ego) {
    block1.insert(block1.end(), 5, ego % 2 == 1 ? 1.0 : 2.0);
    block2.insert(block2.end(), 5, ego <= 3 ? 1.0 : 2.0);
  }
  const std::string head = " Grp  Ego  AlterBLOCKVAR  BLOCKVA2\n";
  const std::size_t view = r.log().find(head);
  ASSERT_NE(view, std::string::npos) << r.log();
  std::istringstream rows(r.log().substr(view + head.size()));
  std::vector<double> shown1, shown2;
  for (int k = 0; k < 30; ++k) {
    double g = 0, ego = 0, alter = 0, v1 = 0, v2 = 0;
    rows >> g >> ego >> alter >> v1 >> v2;
    shown1.push_back(v1);
    shown2.push_back(v2);
  }
  EXPECT_EQ(shown1, block1);
  EXPECT_EQ(shown2, block2);
  // SAVE writes two names.
  EXPECT_TRUE(r.files["blocks.dat"].starts_with(
      "$NVAR:  4\nGroup    Ego      Alter    BLOCKVAR BLOCKVA2 Y        X         \n"));
  EXPECT_EQ(saved_table(r.files["blocks.dat"])["BLOCKVA2"], block2);
}

}  // namespace
}  // namespace kebo::testing
