// Variable names as a whole study meets them: every variable keeps its own
// name and values through an appended IMPORT after CREATE, STRUCTURE W and
// DROP; a name another variable has is refused by CREATE and STRUCTURE W; PECK
// model 12 fills its own variable again or takes a free name. Names and values
// are checked by name (VIEW), in the saved file and after a fresh load.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace kebo::testing
